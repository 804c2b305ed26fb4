#pragma once
// The four fiscal document types, the host tables and modules that hold them, and the names
// of a document's CFD files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace core {

namespace DocumentType {
inline constexpr std::int16_t Invoice = 5;
inline constexpr std::int16_t CreditNote = 6;
inline constexpr std::int16_t ChargeNote = 7;
inline constexpr std::int16_t FeeReceipt = 8;
}  // namespace DocumentType

struct DocumentTypeInfo {
    std::int16_t type;
    std::string_view table;         // tvInvoices
    std::string_view keyField;      // InvoiceID
    std::int32_t module;            // host module of its list
    std::string_view moduleName;    // name of that module in engModules
    std::string_view fileWord;      // Factura
    std::string_view numberField;   // InvoiceNumber
    std::string_view seriesField;   // SeriesInvoiceNumber, or empty
};

// The row of a document type; nullptr for any other number.
const DocumentTypeInfo* documentTypeInfo(std::int16_t documentType);

std::string getDocumentTableName(std::int16_t documentType);  // "" for another number
std::string getDocumentKeyField(std::int16_t documentType);   // "" for another number

// The document type of a module: fixed for the four document modules, else by the module's
// name in engModules (exact comparison); nullopt when it is not a document module.
std::optional<std::int16_t> getDocumentTypeByModule(db::Connection* conn, std::int32_t moduleId);

// The table and key column of a module's list, from engModules. An empty name of a document
// module is derived and written back (the key column from the stored table name, so the table
// name is asked first). A stored name that is not a plain identifier is treated as missing:
// such a name never reaches a statement. "" when unknown. The write-back raises on failure.
std::string getModuleTableName(db::Connection* conn, std::int32_t moduleId);
std::string getModuleFieldName(db::Connection* conn, std::int32_t moduleId);

// "<CompanyVAT>_<file word>_<series><number>.<extension>", without folder. Raises when the
// company RFC or the series holds a character that is not safe in a file name.
std::string getCFDFileName(db::Connection* conn, std::int16_t documentType, std::int32_t documentId,
                           std::string_view extension);

// Whether every character may stand in a file name built from host data: letters, digits,
// "-", "_", "&" and ".", and letters beyond ASCII.
bool isSafeFileNamePart(std::string_view text);

// The folder a document's CFD files go into, as a prefix to put before the file name (it ends
// with "/" whether or not the setting does): the setting "CFDDocumentsPath" (a Windows path
// translated) when not empty, else the subfolder "CFD" beside the component.
// `alwaysSubfolder` skips the setting. Not created here.
std::string cfdDocumentsFolder(db::Connection* conn, bool alwaysSubfolder = false);

}  // namespace core
