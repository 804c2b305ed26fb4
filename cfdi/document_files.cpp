#include "cfdi/document_files.h"

#include <filesystem>
#include <system_error>

#include "cfdi/document_kinds.h"
#include "cfdi/model/host_services.h"
#include "cfdi/model/issuer_entity.h"
#include "cfdi/settings.h"
#include "cfdi/thread_state.h"
#include "core/busy_host.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/diagnostics.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/fs/component_folder.h"
#include "platform/fs/file_io.h"
#include "platform/fs/temporaries.h"
#include "platform/fs/windows_path.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"

namespace cfdi {

namespace {

using automation::Variant;

std::string withoutDashesAndBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '-' && c != ' ') out += c;
    return out;
}

// The table, key, series and number columns of the current kind in the current layout.
struct RowColumns {
    std::string table, key, series, number;
};

RowColumns rowColumns() {
    if (!isOlderLayout())
        return {std::string(NewerLayoutTable::Table), std::string(NewerLayoutTable::KeyField),
                std::string(NewerLayoutTable::SeriesColumn), std::string(NewerLayoutTable::NumberColumn)};
    if (const DocumentKind* kind = documentKind(hostContext().documentTypeId))
        return {std::string(kind->table), std::string(kind->keyField), std::string(kind->seriesColumn),
                std::string(kind->numberColumn)};
    return {};
}

// The receiver's RFC as the document's CFDI carries it: that of the document's CFD view, which
// the clerk may have corrected on the document itself; the client's own RFC for a document whose
// view holds none.
std::string receiverRfc(db::Connection* conn, const RowColumns& columns, const std::string& condition,
                        std::int32_t hostId) {
    if (!isOlderLayout()) return {};
    if (const DocumentKind* kind = documentKind(hostContext().documentTypeId)) {
        try {
            auto rows = core::requireConnection(conn).openRecordset(
                "SELECT RFCReceptor FROM " + std::string(kind->cfdView) + " WHERE DocumentID = ?",
                db::CursorKind::ForwardOnly, db::LockKind::ReadOnly, {Variant(hostId)});
            const std::string carried =
                rows->eof() ? std::string() : withoutDashesAndBlanks(rows->value("RFCReceptor").textOr(""));
            rows->close();
            if (!carried.empty()) return carried;
        } catch (const automation::AutomationError& failure) {
            // A database out of reach (busy, or its file unreadable) must not give the file another
            // name; any other failure leaves the client's RFC, as a host without the view has it.
            if (core::isHostOutOfReach(failure)) throw;
            core::logSkippedFailure("reading the receiver's RFC of " + std::string(kind->cfdView), failure);
        }
    }
    const double clientId = core::toNumber(core::lookupField(conn, "ClientID", columns.table, condition));
    if (clientId <= 0) return {};
    const std::string vat =
        core::lookupField(conn, "VAT", "tvClients", "ClientID=" + runtime::numberToText(clientId)).textOr("");
    return withoutDashesAndBlanks(vat);
}

// The issuer's RFC as the host gave it; when it gave none, that of the issuer view's row of the
// issuer the loader reads (in the newer layout the organisation that names the host's CFD
// entity). Never an account's RFC: a stamping run, whatever its PAC, and every later open, mail
// and re-creation, which fetch no account, name a document's files alike.
std::string issuerRfc(db::Connection* conn) {
    HostContext& host = hostContext();
    if (host.rfc.empty()) {
        const std::string condition =
            isOlderLayout() ? "clng(BusinessEntityID)=" + std::to_string(host.cfdiBusinessEntityId)
                            : "BusinessEntityID=" + std::to_string(model::issuerBusinessEntityId());
        host.rfc = core::lookupField(conn, "RFCEmisor", "vwCFDDatosEmisor", condition).textOr("");
    }
    return withoutDashesAndBlanks(host.rfc);
}

void requireSafe(std::string_view part, std::int32_t documentId) {
    if (!core::isSafeFileNamePart(part))
        automation::raise(automation::errors::ObjectError,
                          "El RFC o la serie del documento " + std::to_string(documentId) +
                              " contiene caracteres que no pueden formar parte de un nombre de archivo");
}

}  // namespace

std::int32_t hostDocumentId(std::int32_t documentId) {
    return model::hostDocumentId(documentId, getParameter("CFDDocumentIDRange"));
}

std::string buildCFDFileName(std::int32_t documentId, std::string_view extension) {
    db::Connection* conn = hostConnection();
    const std::int32_t hostId = hostDocumentId(documentId);
    const RowColumns columns = rowColumns();
    const std::string condition = columns.key + "=" + std::to_string(hostId);

    const std::string receiver = receiverRfc(conn, columns, condition, hostId);
    const std::string issuer = issuerRfc(conn);
    const std::string series = core::lookupField(conn, columns.series, columns.table, condition).textOr("");
    const double number = core::toNumber(core::lookupField(conn, columns.number, columns.table, condition));

    requireSafe(issuer, documentId);
    requireSafe(receiver, documentId);
    requireSafe(series, documentId);

    const std::string kind = documentTypeName();
    if (extension == "XML.A20")
        return issuer + "_" + kind + "ID-" + std::to_string(documentId) + "_" + receiver + ".XML";
    return issuer + "_" + kind + "_CFDi-" + series + runtime::numberToText(number) + "_" + receiver + "." +
           std::string(extension);
}

std::string componentFolder() {
    return fs::componentFolder(core::componentName().c_str(), core::componentAddress()).string();
}

std::string getCFDDocumentsFolder() {
    // The setting may be written with or without its final separator.
    std::string path = fs::folderPrefix(parameterText("CFDDocumentsPath"));
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_directory(path, ec)) path = fs::folderPrefix(componentFolder()) + "CFD/";
    fs::createFolder(path);
    return path;
}

void removeLeftTemporaries() {
    try {
        fs::removeLeftTemporaries(getCFDDocumentsFolder());
    } catch (const std::exception& failure) {
        // The folder's setting unread for a host out of reach: the run meets it at once.
        if (core::isHostOutOfReach(failure)) throw;
        core::logSkippedFailure("removeLeftTemporaries", failure);
    }
}

Variant documentDateText(std::int32_t documentId) {
    std::string table, key, column;
    if (isOlderLayout()) {
        const DocumentKind* kind = documentKind(hostContext().documentTypeId);
        if (!kind) return {};
        table = kind->table;
        key = kind->keyField;
        column = kind->dateColumn;
    } else {
        table = NewerLayoutTable::Table;
        key = NewerLayoutTable::KeyField;
        column = NewerLayoutTable::DateColumn;
    }
    const Variant value = core::lookupField(hostConnection(), column, table, key + "=" + std::to_string(documentId));
    if (value.isEmptyOrNull()) return value;
    return Variant(runtime::format(value.toDate(), "yyyy-mm-dd"));
}

}  // namespace cfdi
