#include "core/documents.h"

#include <array>

#include "core/component.h"
#include "core/data_access.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/db/names.h"
#include "platform/fs/component_folder.h"
#include "platform/fs/windows_path.h"
#include "platform/runtime/text.h"
#include "platform/runtime/utf8.h"

namespace core {

namespace {

using automation::Variant;

constexpr std::array<DocumentTypeInfo, 4> documentTypes{{
    {DocumentType::Invoice, "tvInvoices", "InvoiceID", 6, "Facturas", "Factura", "InvoiceNumber", "SeriesInvoiceNumber"},
    {DocumentType::CreditNote, "tvCreditNotes", "CreditNoteID", 33, "Notas de crédito", "NotaCredito", "CreditNoteNo", ""},
    {DocumentType::ChargeNote, "tvCreditNotes", "CreditNoteID", 34, "Notas de cargo", "NotaCargo", "CreditNoteNo", ""},
    {DocumentType::FeeReceipt, "tvHonoraryNotes", "HonoraryNoteID", 321, "Notas de honorario", "NotaHonorario",
     "HonoraryNoteNumber", ""},
}};

std::string moduleCondition(std::int32_t moduleId) { return "ModuleID=" + std::to_string(moduleId); }

// A column of the module's engModules row as text; Null and Empty (a failed read) read as "".
std::string storedModuleText(db::Connection* conn, std::int32_t moduleId, std::string_view column) {
    return lookupField(conn, column, "engModules", moduleCondition(moduleId)).textOr("");
}

// A stored name as callers may use it: one that may not enter a statement is unknown ("").
std::string usableName(const std::string& stored) { return db::isPlainName(stored) ? stored : std::string(); }

const DocumentTypeInfo* byModule(db::Connection* conn, std::int32_t moduleId) {
    for (const auto& info : documentTypes)
        if (info.module == moduleId) return &info;
    const std::string name = lookupField(conn, "ModuleName", "engModules", moduleCondition(moduleId)).textOr("");
    for (const auto& info : documentTypes)
        if (info.moduleName == name) return &info;
    return nullptr;
}

void storeModuleName(db::Connection* conn, std::int32_t moduleId, std::string_view column, std::string_view name) {
    // Both texts are fixed names of the table above.
    requireConnection(conn).execute("UPDATE engModules SET " + std::string(column) + "='" + std::string(name) +
                                    "' WHERE " + moduleCondition(moduleId));
}

}  // namespace

const DocumentTypeInfo* documentTypeInfo(std::int16_t documentType) {
    for (const auto& info : documentTypes)
        if (info.type == documentType) return &info;
    return nullptr;
}

std::string getDocumentTableName(std::int16_t documentType) {
    const auto* info = documentTypeInfo(documentType);
    return info ? std::string(info->table) : std::string();
}

std::string getDocumentKeyField(std::int16_t documentType) {
    const auto* info = documentTypeInfo(documentType);
    return info ? std::string(info->keyField) : std::string();
}

std::optional<std::int16_t> getDocumentTypeByModule(db::Connection* conn, std::int32_t moduleId) {
    if (const auto* info = byModule(conn, moduleId)) return info->type;
    return std::nullopt;
}

std::string getModuleTableName(db::Connection* conn, std::int32_t moduleId) {
    // Only an empty column is filled in: a name the host stored is its own, even one that
    // cannot be used here.
    const std::string stored = storedModuleText(conn, moduleId, "TableName");
    if (!stored.empty()) return usableName(stored);
    const auto* info = byModule(conn, moduleId);
    if (!info) return {};
    storeModuleName(conn, moduleId, "TableName", info->table);
    return std::string(info->table);
}

std::string getModuleFieldName(db::Connection* conn, std::int32_t moduleId) {
    const std::string stored = storedModuleText(conn, moduleId, "FieldName");
    if (!stored.empty()) return usableName(stored);
    // A host without the modules' table was told so by the lookup: once is enough.
    if (!tableExists(conn, "engModules")) return {};
    const std::string table = usableName(storedModuleText(conn, moduleId, "TableName"));
    for (const auto& info : documentTypes) {
        if (info.table == table) {
            storeModuleName(conn, moduleId, "FieldName", info.keyField);
            return std::string(info.keyField);
        }
    }
    return {};
}

bool isSafeFileNamePart(std::string_view text) {
    for (char32_t c : runtime::utf8::decode(text)) {
        const bool ascii = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
                           c == U'-' || c == U'_' || c == U'&' || c == U'.';
        const bool letterBeyondAscii = c >= 0xC0 && c != 0xD7 && c != 0xF7 && c != 0xFFFD;
        if (!ascii && !letterBeyondAscii) return false;
    }
    return true;
}

std::string getCFDFileName(db::Connection* conn, std::int16_t documentType, std::int32_t documentId,
                           std::string_view extension) {
    const std::string rfc = getParameter(conn, "CompanyVAT").textOr("");
    // Another number reads from no table: the lookups fail (with their message) and give 0.
    const DocumentTypeInfo none{documentType, "", "", 0, "", "", "", ""};
    const DocumentTypeInfo* known = documentTypeInfo(documentType);
    const DocumentTypeInfo& info = known ? *known : none;
    const std::string condition = std::string(info.keyField) + "=" + std::to_string(documentId);

    std::string series;
    if (documentType == DocumentType::Invoice)
        series = lookupField(conn, info.seriesField, info.table, condition).textOr("");
    const double number = toNumber(lookupField(conn, info.numberField, info.table, condition));

    if (!isSafeFileNamePart(rfc) || !isSafeFileNamePart(series))
        automation::raise(automation::errors::ObjectError,
                          "El RFC de la empresa o la serie del documento " + std::to_string(documentId) +
                              " contiene caracteres que no pueden formar parte de un nombre de archivo");
    return rfc + "_" + std::string(info.fileWord) + "_" + series + runtime::numberToText(number) + "." +
           std::string(extension);
}

std::string cfdDocumentsFolder(db::Connection* conn, bool alwaysSubfolder) {
    if (!alwaysSubfolder) {
        const std::string setting = getParameter(conn, "CFDDocumentsPath").textOr("");
        if (!setting.empty()) return fs::folderPrefix(setting);
    }
    return fs::folderPrefix(fs::besideComponent(componentName().c_str(), "CFD", componentAddress()).string());
}

}  // namespace core
