#include "cfd/stamp_import.h"

#include <filesystem>
#include <vector>

#include "cfd/document_tables.h"
#include "core/documents.h"
#include "core/text_helpers.h"
#include "core/thread_state.h"
#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/codepage.h"

namespace cfd {

using automation::Variant;

namespace {

constexpr int SealWidth = 90;
constexpr std::string_view quote = "\"";

// The folder the files go into, created (one level) when missing.
std::string documentsFolder(db::Connection* conn) {
    const std::string folder = core::cfdDocumentsFolder(conn);
    fs::createFolder(folder);
    return folder;
}

// Writes the file's bytes (replacing an older file) and reads it back as one line of text.
std::string writeAndReadBack(const std::string& path, const Variant& bytes, std::string_view kind) {
    // The issuing process may mark a document done before it has stored every file.
    if (bytes.isNull())
        automation::raise(automation::errors::InvalidUseOfNull,
                          "El servidor de CFD todavía no tiene el archivo " + std::string(kind) + " del documento");
    fs::writeBytes(path, bytes.toBytes());
    std::string text = fs::readFile(path);
    std::erase(text, '\r');
    std::erase(text, '\n');
    // The issuing process writes UTF-8 or Windows-1252.
    return runtime::textFromBytes(text);
}

// The document's detail row, added with its key when missing.
db::RecordsetRef detailRow(db::Connection& conn, const DocumentTables& tables, std::int32_t documentId) {
    const std::string key(tables.info.keyField);
    auto row = conn.openRecordset("SELECT * FROM " + std::string(tables.detailTable) + " WHERE " + key + "=" +
                                      std::to_string(documentId),
                                  db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    if (row->eof()) {
        row->addNew();
        row->setValue(key, documentId);
    }
    return row;
}

std::string wrapped(const std::string& text) { return core::wrapText(text, SealWidth); }

std::string sealOf(const std::string& xml) { return wrapped(core::getTagValue(xml, "sello", quote, quote, "")); }

void storeXmlData(db::Recordset& row, const std::string& xml) {
    auto attribute = [&](std::string_view name) { return core::getTagValue(xml, name, quote, quote, ""); };
    row.setValue("CFDFileXML", xml);
    row.setValue("CFDSello", sealOf(xml));
    row.setValue("CFDCadenaOriginal", wrapped(core::getTagValue(xml, "CadenaOriginal", ">", "<", "")));
    row.setValue("CFDCertificado", attribute("noCertificado"));
    // The leading blank keeps " noAprobacion" from matching inside " anoAprobacion".
    row.setValue("CFDAprobacion", attribute(" noAprobacion") + "/" + attribute(" anoAprobacion"));
}

void storeHtmlData(db::Recordset& row, const std::string& html) {
    struct Label {
        const char* column;
        const char* label;
        bool wrap;
    };
    static constexpr Label labels[] = {
        {"CFDIFolioFiscal", "FOLIO FISCAL: </b>", false},
        {"CFDIFechaCertificacion", "FECHA DE CERTIFICACIÓN: </b>", false},
        {"CFDINumSerieCertificadoSAT", "NÚMERO DE SERIE DEL CERTIFICADO DEL SAT: </b>", false},
        {"CFDINumSerieCertificadoEmisor", "NÚMERO DE SERIE DEL CERTIFICADO DEL EMISOR: </b>", false},
        {"CFDISelloDigitalSAT", "SELLO DIGITAL DEL SAT:</b><br><pre>", true},
        {"CFDISelloDigitalEmisor", "SELLO DIGITAL DEL EMISOR:</b><br><pre>", true},
        {"CFDICadenaOriginal", "CADENA ORIGINAL DEL COMPLEMENTO DE CERTIFICACIÓN DIGITAL DEL SAT:</b><br><pre>", true},
    };
    for (const auto& entry : labels) {
        const std::string value = valueAfterLabel(html, entry.label);
        row.setValue(entry.column, value.empty() ? Variant::null() : Variant(entry.wrap ? wrapped(value) : value));
    }
    const std::string image = core::getTagValue(html, "<img src=\"data:image/gif;base64,", ",", quote, "");
    row.setValue("CFDITimbreImage", image.empty() ? Variant::null() : Variant("data:image/gif;base64," + image));
}

}  // namespace

std::string valueAfterLabel(std::string_view html, std::string_view label) {
    const auto at = html.find(label);
    if (label.empty() || at == std::string_view::npos) return {};
    const auto start = at + label.size();
    const auto end = html.find('<', start);
    std::string value(html.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    std::erase(value, ' ');
    return value;
}

std::string importStamp(db::Connection* conn, const db::Recordset& server, std::int16_t documentType,
                        std::int32_t documentId) {
    db::Connection& host = core::requireConnection(conn);
    const auto tables = documentTables(documentType);
    const std::string folder = documentsFolder(conn);

    const std::string xml =
        writeAndReadBack(folder + core::getCFDFileName(conn, documentType, documentId, "xml"), server.value("CFDFileXML"),
                         "XML");
    if (!xml.empty()) {
        auto row = detailRow(host, tables, documentId);
        storeXmlData(*row, xml);
        row->update();
        row->close();
    }

    const std::string html = writeAndReadBack(folder + core::getCFDFileName(conn, documentType, documentId, "html"),
                                              server.value("CFDFileHTML"), "HTML");
    if (!html.empty()) {
        auto row = detailRow(host, tables, documentId);
        storeHtmlData(*row, html);
        row->update();
        row->close();
    }
    return sealOf(xml);
}

}  // namespace cfd
