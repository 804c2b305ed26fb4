// clsDocuments.Load: one document per selected host document, filled from the host's CFD views.
// A document whose filling fails leaves the collection with its message, so that nothing half
// loaded is ever stamped, and is kept aside for the run's report; the others load on. Any other failure ends the load with a message.

#include "cfdi/loader/load.h"

#include "cfdi/loader/conversions.h"
#include "cfdi/loader/load_state.h"
#include "cfdi/model/collections.h"
#include "cfdi/model/host_services.h"
#include "cfdi/model/issuer_entity.h"
#include "core/busy_host.h"
#include "core/data_access.h"
#include "core/selection.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfdi::loader {

namespace {

struct TypeViews {
    std::int16_t type;
    const char* word;
    const char* header;
    const char* items;
    const char* discounts;
};

const TypeViews olderLayoutViews[] = {
    {5, "FACTURA", "vwCFDInvoices", "vwCFDInvoiceItems", "vwCFDInvoiceDiscounts"},
    {6, "NOTA_DE_CREDITO", "vwCFDCreditNotes", "vwCFDCreditNoteItems", "vwCFDCreditNoteDiscounts"},
    {7, "NOTA_DE_CARGO", "vwCFDCreditNotes", "vwCFDCreditNoteItems", "vwCFDCreditNoteDiscounts"},
    {8, "RECIBO_DE_HONORARIOS", "vwCFDHonoraryNotes", "vwCFDHonoraryNoteItems", "vwCFDHonoraryNoteDiscounts"},
    {9, "RECIBO_DE_ARRENDAMIENTO", "vwCFDHonoraryNotes", "vwCFDHonoraryNoteItems", "vwCFDHonoraryNoteDiscounts"},
    {10, "RECIBO_DE_DONATIVOS", "vwCFDInvoices", "vwCFDInvoiceItems", "vwCFDInvoiceDiscounts"},
};

// The selection as it may enter a query: whole numbers separated by commas, at least one.
std::string validatedIds(const automation::Variant& ids) {
    const std::string list = ids.textOr("");
    const auto keys = core::parseSelection(list);
    if (!keys || keys->empty())
        automation::raise(automation::errors::InvalidCall,
                          "La selección de documentos no es una lista de números: " + list);
    return core::joinSelection(*keys);
}

void chooseViews(LoadState& state) {
    for (const auto& views : olderLayoutViews) {
        if (views.type != state.documentTypeId) continue;
        state.typeWord = views.word;
        state.headerView = views.header;
        state.itemView = views.items;
        state.discountView = views.discounts;
    }
    if (state.newerLayout) {
        state.headerView = "vwCFDDocuments";
        state.itemView = "vwCFDDocumentItems";
        state.discountView = "vwCFDDocumentDiscounts";
    }
}

// The older layout's look at invoices with negative lines; the adjustment it feeds does
// nothing, but a failing query still ends the load.
void visitNegativeLineInvoices(db::Connection& conn, const std::string& ids) {
    auto rows = conn.openRecordset(
        "SELECT InvoiceID FROM tvInvoicesItems WHERE Total<0 GROUP BY InvoiceID HAVING InvoiceID In (" + ids + ")");
    while (!rows->eof()) {
        (void)rows->value("InvoiceID").toLong();
        rows->moveNext();
    }
    rows->close();
}

std::shared_ptr<db::Recordset> openIssuer(const LoadState& state) {
    if (!state.newerLayout) return state.conn->openRecordset("SELECT * FROM vwCFDDatosEmisor");
    return state.conn->openRecordset("SELECT * FROM vwCFDDatosEmisor WHERE BusinessEntityID=?",
                                      db::CursorKind::ForwardOnly, db::LockKind::ReadOnly,
                                      {automation::Variant(model::issuerBusinessEntityId())});
}

void setIdentity(const LoadState& state, Document& d, bool getDocumentId) {
    d.DocumentID = longValue(*state.header, "DocumentID");
    if (core::toNumber(model::getParameter("CFDDocumentIDRange")) > 0) {
        const double range = core::toNumber(model::getParameter("CFDDocumentIDRange"));
        d.DocumentID = toLong(static_cast<double>(d.DocumentID) + range * 1000000);
    }
    d.DocumentCFDID = wholeNumber(*state.header, "DocumentCFDID");
    if (d.DocumentCFDID == 0 && getDocumentId) d.DocumentCFDID = model::getDocumentCfdId(d.DocumentID);
    d.DocumentTypeID = state.documentTypeId;
}

void fillDocument(LoadState& state, Document& document, db::Recordset& bankQuery, bool getDocumentId) {
    setIdentity(state, document, getDocumentId);
    setStoredAndIssuerFields(state, document, bankQuery);
    bankQuery.close();
    setReceiverAndTotals(state, document);
    setExtensionFields(state, document);
    if (state.cascadingDiscounts) readDocumentDiscounts(state, document);
    const NegativePools pools = readItems(state, document);
    settleDiscounts(state, document, pools);
}

void loadDocuments(model::Documents& documents, std::int16_t documentTypeId, const automation::Variant& ids,
                   const automation::Variant& versionZvk, bool getDocumentId) {
    LoadState state;
    state.conn = model::hostConnection();
    state.documentTypeId = documentTypeId;
    state.newerLayout = automation::looseEquals(versionZvk, automation::Variant(10)).value_or(false);

    const std::string list = validatedIds(ids);
    if (documentTypeId == 5 && model::dataStructureVersion() != 10) visitNegativeLineInvoices(*state.conn, list);
    chooseViews(state);
    if (documentTypeId == 5) state.cascadingDiscounts = model::getParameter("CascadingDiscountSumItem").toText() == "1";

    state.issuer = openIssuer(state);
    model::showProcessText("Generando consulta...");
    ui::doEvents();
    const std::string headerQuery = state.headerView.empty()
                                        ? std::string()
                                        : "SELECT * FROM " + state.headerView + " WHERE DocumentID in(" + list + ")";
    state.header = state.conn->openRecordset(headerQuery, db::CursorKind::Static, db::LockKind::ReadOnly);
    const long count = state.header->recordCount();
    if (count > 0) model::setProcessMaximum(static_cast<int>(count));

    long counter = 0;
    while (!state.header->eof()) {
        const std::string hostId = state.header->value("DocumentID").toText();
        auto bankQuery = openBankAccounts(state);
        auto document = documents.add("ID" + hostId);
        ++counter;
        model::showProcessText("Documento " + std::to_string(counter) + " de " + std::to_string(count));
        model::showProcessStep(static_cast<int>(counter));
        ui::doEvents();

        try {
            fillDocument(state, *document, *bankQuery, getDocumentId);
        } catch (const std::exception& failure) {
            // A host out of reach (another desk keeps it past the wait, its file could not be
            // read) holds up every document alike: told once, by the call.
            if (core::isHostOutOfReach(failure)) throw;
            documents.remove(automation::Variant("ID" + hostId));
            const std::string why = automation::clerkWords(failure);
            documents.leaveOut(hostId, why);
            ui::messageBox("Documento " + hostId + ": " + why, ui::Buttons::OK, ui::Icon::Information,
                           "Carga de documentos");
        }
        state.header->moveNext();
    }
}

}  // namespace

void load(model::Documents& documents, std::int16_t documentTypeId, const automation::Variant& ids,
          const automation::Variant& versionZvk, bool getDocumentId) {
    try {
        loadDocuments(documents, documentTypeId, ids, versionZvk, getDocumentId);
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        ui::messageBox(automation::clerkWords(failure), ui::Buttons::OK, ui::Icon::Information,
                       "Carga de documentos");
    }
}

}  // namespace cfdi::loader
