#include "cfdi/run/save.h"

#include <exception>
#include <string>

#include "cfdi/document_files.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/run/document_tables.h"
#include "cfdi/run/numbering.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "core/busy_host.h"
#include "core/data_access.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/recordset.h"
#include "platform/ui/message_box.h"

namespace cfdi::run {

namespace {

using automation::Variant;

constexpr std::int16_t Failed = -1;

Variant textOrNull(const std::string& text) { return text.empty() ? Variant::null() : Variant(text); }

std::shared_ptr<db::Recordset> openRow(db::Connection& conn, const std::string& query, std::int32_t key) {
    return conn.openRecordset(query + std::to_string(key), db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
}

// Older credit-note stamp tables were keyed by the invoice; that column (and its indexes) has
// to go before a credit note's row can be written.
// The host's own engine takes "DROP INDEX <name> ON <table>"; the embedded engine names indexes
// per database and has no index for the primary key, so a missing one is no failure there.
void dropIndex(db::Connection& conn, const std::string& index, const std::string& table) {
    try {
        conn.execute("DROP INDEX " + index + " ON " + table);
    } catch (const automation::AutomationError&) {
        conn.execute("DROP INDEX IF EXISTS [" + index + "]");
    }
}

void dropObsoleteCreditNoteKey(db::Connection& conn) {
    if (!core::tableHasField(&conn, "InvoiceID", "tvCreditNotesCFD")) return;
    dropIndex(conn, "InvoiceID", "tvCreditNotesCFD");
    dropIndex(conn, "PrimaryKey", "tvCreditNotesCFD");
    conn.execute("ALTER TABLE [tvCreditNotesCFD] DROP COLUMN [InvoiceID]");
}

void writeDocumentRow(db::Recordset& row, const model::Document& d) {
    row.setValue("DocumentCFDID", Variant(d.DocumentCFDID));
    row.setValue("CFDStatusID", Variant(d.CFDStatusID));
    if (d.RespuestaDateDocument.serial != 0) row.setValue("DateDocument", Variant(d.RespuestaDateDocument));
    row.setValue("CFDStatusError", Variant::null());
    if (!d.RespuestaError.empty() && d.CFDStatusID == Failed) row.setValue("CFDStatusError", Variant(d.RespuestaError));
    row.setValue("CFDStatusCancelledID", Variant(d.CFDStatusCancelledID));
    row.setValue("CFDStatusCancelledError", Variant::null());
    const Variant cancelledOn =
        d.RespuestaDateCancelled.serial == 0 ? Variant::null() : Variant(d.RespuestaDateCancelled);
    row.setValue("CancelledOn", cancelledOn);
    if (core::recordsetHasField("Canceled", &row)) row.setValue("Canceled", Variant(!cancelledOn.isNull()));
    if (!d.RespuestaError.empty() && d.CFDStatusCancelledID == Failed)
        row.setValue("CFDStatusCancelledError", Variant(d.RespuestaError));
    row.setValue("Serial", textOrNull(d.Serial));
    row.setValue("Folio", textOrNull(d.Folio));
}

std::string stampedXmlText(const model::Document& d) {
    const automation::Bytes bytes = core::decodeBase64ToBytes(d.RespuestaArchivoXML);
    return std::string(bytes.begin(), bytes.end());
}

void writeCfdRow(db::Recordset& row, const model::Document& d, std::int32_t key) {
    row.setValue("DocumentID", Variant(key));
    row.setValue("CFDSello", textOrNull(d.RespuestaCFDSello));
    row.setValue("CFDCadenaOriginal", textOrNull(d.RespuestaCFDCadenaOriginal));
    row.setValue("CFDCertificado", textOrNull(d.RespuestaCFDCertificado));
    row.setValue("CFDAprobacion", textOrNull(d.RespuestaCFDAprobacion));
    row.setValue("CFDIFolioFiscal", textOrNull(d.RespuestaCFDIFolioFiscal));
    row.setValue("CFDIFechaCertificacion", textOrNull(d.RespuestaCFDIFechaCertificacion));
    row.setValue("CFDINumSerieCertificadoSAT", textOrNull(d.RespuestaCFDINumSerieCertificadoSAT));
    row.setValue("CFDINumSerieCertificadoEmisor", textOrNull(d.RespuestaCFDINumSerieCertificadoEmisor));
    row.setValue("CFDISelloDigitalSAT", textOrNull(d.RespuestaCFDISelloDigitalSAT));
    row.setValue("CFDISelloDigitalEmisor", textOrNull(d.RespuestaCFDISelloDigitalEmisor));
    row.setValue("CFDICadenaOriginalCFDI", textOrNull(d.RespuestaCFDICadenaOriginal));
    row.setValue("CFDITimbreImage", textOrNull(d.RespuestaCFDITimbreImage));
    row.setValue("CFDIFechaExpedicion", textOrNull(d.RespuestaCFDIFechaExpedicion));
    // The PAC that stamped the document: its cancellation and its files go back there.
    if (d.PAC >= 1) row.setValue("PAC", Variant(std::int32_t{d.PAC}));
    // The older layout keeps the stamped XML beside the stamp, where a lost file is found again.
    if (!d.RespuestaArchivoXML.empty() && core::recordsetHasField("CFDFileXML", &row))
        row.setValue("CFDFileXML", Variant(stampedXmlText(d)));
}

void writeDisplayNumber(db::Connection& conn, const model::Document& d, std::int32_t key) {
    if (!core::tableExists(&conn, "docDocumentFlat")) return;
    auto row = openRow(conn, "SELECT * FROM docDocumentFlat WHERE DocumentID=", key);
    if (!row->eof()) {
        row->setValue("DocNumber", textOrNull(d.Serial + d.Folio));
        row->update();
    }
    row->close();
}

void save(const model::Document& d) {
    db::Connection* conn = hostConnection();
    if (!conn) throw automation::AutomationError(automation::errors::ObjectError, "No hay conexión con la base de datos");
    const std::int32_t layout = hostContext().dataStructureVersion;
    const std::int32_t key = hostDocumentId(d.DocumentID);
    const DocumentTables tables = documentTables(layout, d.DocumentTypeID);
    if (layout != NewerLayout && tables.creditNoteKind) dropObsoleteCreditNoteKey(*conn);

    auto documentRow = openRow(*conn, tables.documentRowQuery, key);
    if (!documentRow->eof()) {
        writeDocumentRow(*documentRow, d);
        documentRow->update();
    }
    documentRow->close();

    auto cfdRow = openRow(*conn, tables.cfdRowQuery, key);
    if (cfdRow->eof()) cfdRow->addNew();
    writeCfdRow(*cfdRow, d, key);
    cfdRow->update();
    cfdRow->close();

    if (layout == NewerLayout) writeDisplayNumber(*conn, d, key);
}

// The host document other than `d` that holds `uuid` as its stamp; "" when none does.
std::string uuidHolder(db::Connection& conn, const model::Document& d, const std::string& uuid) {
    if (uuid.empty()) return {};
    const std::int32_t key = hostDocumentId(d.DocumentID);
    const DocumentTables tables = documentTables(hostContext().dataStructureVersion, d.DocumentTypeID);
    const Variant holder = conn.scalar(tables.uuidHolderQuery + std::to_string(key), {Variant(uuid)});
    return holder.isEmptyOrNull() ? std::string() : holder.toText();
}

// A UUID is one document's: a PAC answers a CFDI text it stamped before with the stamp it gave,
// so two sales whose CFDIs came out the same text get one stamp, which stays the first's.
void refuseAnotherDocumentsStamp(db::Connection& conn, const model::Document& d) {
    const std::string holder = uuidHolder(conn, d, d.RespuestaCFDIFolioFiscal);
    if (holder.empty()) return;
    const std::int32_t key = hostDocumentId(d.DocumentID);
    throw model::StampOfAnotherDocument(
        "El PAC respondió al CFDI del documento " + std::to_string(key) + " con el timbre (UUID " +
        d.RespuestaCFDIFolioFiscal + ") que ya tiene el documento " + holder +
        ": los dos CFDI salieron iguales. Ese timbre no se guardó en el documento " + std::to_string(key) +
        "; vuelva a timbrarlo más tarde y su CFDI llevará otra fecha.");
}

// What became of the UUID this desk was given for a document another desk stamped meanwhile,
// and whether that leaves anything to do. Only a UUID that no document of the host holds is a
// CFDI at the PAC without a document: a UUID another document holds is that document's stamp
// (an alike sale whose CFDI came out the same text, as a desk of the previous version may send
// it), and nothing is to be cancelled.
struct OurUuid {
    std::string text;
    bool settled;
    bool same = false;  // the very stamp stored
};
OurUuid whatBecameOfOurUuid(db::Connection& conn, const model::Document& d, const std::string& stored) {
    const std::string& ours = d.RespuestaCFDIFolioFiscal;
    const std::string key = std::to_string(hostDocumentId(d.DocumentID));
    if (ours.empty()) return {" La respuesta que recibió esta estación no se guardó.", true};
    if (ours == stored)
        return {" El PAC respondió a esta estación con ese mismo timbre: no hay nada más que hacer.", true, true};
    const std::string answered = " El PAC respondió a esta estación con el UUID " + ours;
    if (const std::string holder = uuidHolder(conn, d, ours); !holder.empty())
        return {answered + ", que es el timbre que ya tiene el documento " + holder +
                    ", una venta igual a esta cuyo CFDI salió con el mismo texto: ese timbre es del documento " +
                    holder + " y no hay nada que cancelar.",
                true};
    if (stored.empty())
        return {answered + ", que no se guardó. Si el documento " + key +
                    " no queda con ese UUID, ese CFDI, enviado para el documento " + key +
                    ", quedó timbrado en el PAC sin documento: cancélelo con el PAC.",
                false};
    return {answered + ", que no se guardó ni lo tiene ningún documento: ese segundo CFDI, enviado para el documento " +
                key + ", quedó timbrado en el PAC sin documento; cancélelo con el PAC.",
            false};
}

// Another desk may have stamped the same document while this one waited for its answer: its
// stamp was stored first, and it keeps its number and its files.
void refuseStampedMeanwhile(db::Connection& conn, const model::Document& d) {
    const std::int32_t key = hostDocumentId(d.DocumentID);
    const DocumentTables tables = documentTables(hostContext().dataStructureVersion, d.DocumentTypeID);
    auto row = openRow(conn, tables.documentRowQuery, key);
    const bool stamped = !row->eof() && core::toNumber(row->value("CFDStatusID")) == model::StampedStatus;
    const std::string number = stamped ? row->value("Serial").textOr("") + row->value("Folio").textOr("") : "";
    row->close();
    if (!stamped) return;
    auto cfd = openRow(conn, tables.cfdRowQuery, key);
    const std::string stored = cfd->eof() ? std::string() : cfd->value("CFDIFolioFiscal").textOr("");
    cfd->close();
    const std::string text = "El documento " + std::to_string(key) +
                             " se timbró y se guardó desde otra estación mientras esta esperaba la respuesta del PAC "
                             "(UUID " +
                             (stored.empty() ? std::string("aún sin guardar") : stored) +
                             (number.empty() ? std::string() : ", número " + number) +
                             "); ese timbre, su número y sus archivos son los del documento.";
    const OurUuid ours = whatBecameOfOurUuid(conn, d, stored);
    if (ours.same) throw model::SameStampStoredMeanwhile(text + ours.text, true);
    throw model::StampedMeanwhile(text + ours.text, ours.settled);
}

}  // namespace

void storeStamp(model::Document& document, bool assignNumber) {
    db::Connection* conn = hostConnection();
    if (!conn) throw automation::AutomationError(automation::errors::ObjectError, "No hay conexión con la base de datos");
    // The write lock first, with the connection's bounded wait: nothing another desk commits can
    // come between what is read here and what is written.
    db::Transaction transaction(*conn);
    refuseStampedMeanwhile(*conn, document);
    refuseAnotherDocumentsStamp(*conn, document);
    if (assignNumber) document.Folio = getNextFolio(document);
    save(document);
    transaction.commit();
}

std::string documentHoldingStamp(const model::Document& document, const std::string& uuid) {
    db::Connection* conn = hostConnection();
    if (!conn) throw automation::AutomationError(automation::errors::ObjectError, "No hay conexión con la base de datos");
    return uuidHolder(*conn, document, uuid);
}

bool saveFailure(const model::Document& document, const FoundRow& found) {
    try {
        db::Connection* conn = hostConnection();
        if (!conn)
            throw automation::AutomationError(automation::errors::ObjectError, "No hay conexión con la base de datos");
        const std::int32_t key = hostDocumentId(document.DocumentID);
        const DocumentTables tables = documentTables(hostContext().dataStructureVersion, document.DocumentTypeID);
        db::Transaction transaction(*conn);
        auto row = openRow(*conn, tables.documentRowQuery, key);
        const auto statusOf = [&](const char* column) {
            const Variant value = row->value(column);
            return value.isEmptyOrNull() ? 0 : static_cast<std::int16_t>(core::toNumber(value));
        };
        if (row->eof() || !found.exists || statusOf("CFDStatusID") != found.status ||
            statusOf("CFDStatusCancelledID") != found.cancelledStatus) {
            // Another desk's outcome came meanwhile: it stays.
            row->close();
            return false;
        }
        const Variant identifier = row->value("DocumentCFDID");
        if ((identifier.isEmptyOrNull() || core::toNumber(identifier) == 0) && document.DocumentCFDID != 0)
            row->setValue("DocumentCFDID", Variant(document.DocumentCFDID));
        const bool cancelling = found.status == model::StampedStatus;
        const std::int16_t status = cancelling ? document.CFDStatusCancelledID : document.CFDStatusID;
        const Variant text =
            status == Failed && !document.RespuestaError.empty() ? Variant(document.RespuestaError) : Variant::null();
        row->setValue(cancelling ? "CFDStatusCancelledID" : "CFDStatusID", Variant(status));
        row->setValue(cancelling ? "CFDStatusCancelledError" : "CFDStatusError", text);
        row->update();
        row->close();
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        if (core::isHostOutOfReach(e)) throw;
        ui::messageBox("Documento " + std::to_string(document.DocumentID) + ": " + automation::clerkWords(e),
                       ui::Buttons::OK, ui::Icon::Information, "Guardando documento");
        return true;  // reported all the same, as a failed Save is
    }
}

void saveDocument(const model::Document& document) {
    try {
        save(document);
    } catch (const std::exception& e) {
        if (core::isHostOutOfReach(e)) throw;
        ui::messageBox("Documento " + std::to_string(document.DocumentID) + ": " + automation::clerkWords(e), ui::Buttons::OK,
                       ui::Icon::Information, "Guardando documento");
    }
}

}  // namespace cfdi::run
