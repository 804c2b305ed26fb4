#include "cfd/stamp_import.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "cfd/document_tables.h"
#include "core/documents.h"
#include "core/text_helpers.h"
#include "core/thread_state.h"
#include "platform/automation/clerk_words.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/codepage.h"

namespace cfd {

using automation::Variant;

namespace {

constexpr int SealWidth = 90;
constexpr std::string_view quote = "\"";

// The text of a stamp file as the server row holds it, read as the file written from it reads
// back: line breaks dropped, UTF-8 or Windows-1252 (the issuing process writes either).
// Nullopt while the server does not hold the file.
std::optional<std::string> serverText(const Variant& bytes) {
    if (bytes.isNull()) return std::nullopt;
    const automation::Bytes content = bytes.toBytes();
    std::string text(content.begin(), content.end());
    std::erase(text, '\r');
    std::erase(text, '\n');
    return runtime::textFromBytes(text);
}

// What keeps the import from being whole; the first reason is the one told.
void owe(StampImport& result, std::string reason) {
    if (result.owed.empty()) result.owed = std::move(reason);
}

// The file of one kind into the documents folder (replacing an older one), when the server holds
// it and the folder is there; what keeps it out is owed. Only the writing is caught: a failure
// of the host database still reaches the caller.
void writeFile(const std::optional<std::string>& path, const Variant& bytes, std::string_view kind,
               StampImport& result) {
    // The issuing process may mark a document done before it has stored every file.
    if (bytes.isNull())
        return owe(result, "El servidor de CFD todavía no tiene el archivo " + std::string(kind) + " del documento");
    if (!path) return;
    try {
        fs::writeBytes(*path, bytes.toBytes());
    } catch (const std::exception& failure) {
        owe(result, automation::clerkWords(failure));
    }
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

StampImport importStamp(db::Connection* conn, const db::Recordset& server, std::int16_t documentType,
                        std::int32_t documentId) {
    db::Connection& host = core::requireConnection(conn);
    const auto tables = documentTables(documentType);
    StampImport result;

    // The stamp data come from the server row itself: a folder that cannot be written keeps the
    // files out, never the seal out of the document's printouts.
    const std::string folder = core::cfdDocumentsFolder(conn);
    bool folderThere = true;
    try {
        fs::createFolder(folder);
    } catch (const std::exception& failure) {
        folderThere = false;
        owe(result, automation::clerkWords(failure));
    }
    auto pathOf = [&](const char* extension) -> std::optional<std::string> {
        if (!folderThere) return std::nullopt;
        return folder + core::getCFDFileName(conn, documentType, documentId, extension);
    };
    const Variant xmlBytes = server.value("CFDFileXML");
    const Variant htmlBytes = server.value("CFDFileHTML");
    writeFile(pathOf("xml"), xmlBytes, "XML", result);
    writeFile(pathOf("html"), htmlBytes, "HTML", result);
    const auto xml = serverText(xmlBytes);
    const auto html = serverText(htmlBytes);

    if (xml) {
        result.xmlIn = true;
        result.seal = sealOf(*xml);
        if (!xml->empty()) {
            auto row = detailRow(host, tables, documentId);
            storeXmlData(*row, *xml);
            row->update();
            row->close();
        }
    }
    if (html && !html->empty()) {
        auto row = detailRow(host, tables, documentId);
        storeHtmlData(*row, *html);
        row->update();
        row->close();
    }
    // A printout made before these data were in shows the document without them: the next
    // opening makes it again (cfd/files: openCFD).
    if (xml || html) {
        std::error_code ignored;
        std::filesystem::remove(
            core::cfdDocumentsFolder(conn, true) + core::getCFDFileName(conn, documentType, documentId, "htm"), ignored);
    }
    return result;
}

}  // namespace cfd
