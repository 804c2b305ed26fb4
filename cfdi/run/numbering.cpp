#include "cfdi/run/numbering.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cfdi/document_files.h"
#include "cfdi/settings.h"
#include "cfdi/thread_state.h"
#include "core/data_access.h"
#include "core/number_format.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/db/recordset.h"
#include "platform/runtime/format.h"
#include "platform/runtime/utf8.h"
#include "platform/ui/message_box.h"

namespace cfdi::run {

namespace {

using automation::Variant;

// Every number of the kind and series is read and the largest numeric one wins: numbers are
// text columns, and neither an ordering on the text nor one on a padded form is safe for them
// (after "9" and "10" a text ordering gives "9").
struct FolioSearch {
    std::string statement;
    std::string seriesColumn;
    bool invoiceKind = false;  // subject to the ticket rule and the number mask
};

FolioSearch olderLayoutSearch(std::int32_t documentTypeId) {
    switch (documentTypeId) {
        case 5:
            return {"SELECT InvoiceNumber as Nbr FROM [tvInvoices] WHERE InvoiceNumber is not "
                    "null and InvoiceNumber<>'Automático' AND [Deleted]=False AND Donation=0 ",
                    "SeriesInvoiceNumber", true};
        case 6:
            return {"SELECT CreditNoteNo as Nbr FROM [tvCreditNotes] WHERE CreditNoteNo is not null and "
                    "CreditNoteNo<>'Automático' AND TypeNote=0 AND [Deleted]=False ",
                    "Serial"};
        case 7:
            return {"SELECT CreditNoteNo as Nbr FROM [tvCreditNotes] WHERE CreditNoteNo is not null and "
                    "CreditNoteNo<>'Automático' AND TypeNote=1 AND [Deleted]=False ",
                    "Serial"};
        case 8:
            return {"SELECT HonoraryNoteNumber as Nbr FROM [tvHonoraryNotes] WHERE HonoraryNoteNumber is not "
                    "null and HonoraryNoteNumber<>'Automático' AND DocType=1 AND [Deleted]=False ",
                    "SeriesHonoraryNoteNumber"};
        case 9:
            return {"SELECT HonoraryNoteNumber as Nbr FROM [tvHonoraryNotes] WHERE HonoraryNoteNumber is not "
                    "null and HonoraryNoteNumber<>'Automático' AND DocType<>1 AND [Deleted]=False ",
                    "SeriesHonoraryNoteNumber"};
        case 10:
            return {"SELECT InvoiceNumber as Nbr FROM [tvInvoices] WHERE InvoiceNumber is not null and "
                    "InvoiceNumber<>'Automático' AND [Deleted]=False AND Donation<>0 ",
                    "SeriesInvoiceNumber", true};
        default:
            throw automation::AutomationError(automation::errors::InvalidCall,
                                              "Tipo de documento desconocido: " + std::to_string(documentTypeId));
    }
}

int moduleOf(std::int32_t documentTypeId) {
    switch (documentTypeId) {
        case 5: return 21;
        case 6: return 142;
        case 7: return 164;
        case 8: return 165;
        default: return 0;
    }
}

std::string invoiceNumberMask() {
    std::string mask = parameterText("FormatInvoiceNbr");
    for (char& c : mask)
        if (c == 'N') c = '0';
    return mask;
}

// The counter of a number. A mask with text before its counter ("FAC-0000") writes numbers that
// are no number as a whole ("FAC-0206"): those are read from the counter's place, so that the
// next one is not the same again. Any other is read as a number.
double counterOf(const std::string& number, const std::string& mask) {
    const std::size_t counterAt = mask.find('0');
    if (counterAt != std::string::npos && counterAt > 0 && number.compare(0, counterAt, mask, 0, counterAt) == 0)
        return core::getNumeric(number, static_cast<int>(runtime::utf8::length(mask.substr(0, counterAt))) + 1);
    return core::toNumber(Variant(number));
}

}  // namespace

std::string getNextFolio(const model::Document& document) {
    const std::int32_t typeId = hostContext().documentTypeId;
    const bool newer = hostContext().dataStructureVersion == NewerLayout;
    FolioSearch search = newer ? FolioSearch{"SELECT Folio as Nbr FROM [docDocument] WHERE [DeletedOn] is Null ",
                                             "FolioPrefix"}
                               : olderLayoutSearch(typeId);
    std::string sql = search.statement;
    if (!newer && search.invoiceKind && core::isSwitchOn(getParameter("SameNumberForInvoiceAndNotes")))
        sql += " AND [Ticket] = False";
    if (newer) sql += " AND ModuleID=" + std::to_string(moduleOf(typeId));
    std::vector<Variant> params;
    if (document.Serial.empty()) {
        sql += " AND trim([" + search.seriesColumn + "] & '')=''";
    } else {
        sql += " AND [" + search.seriesColumn + "]=?";
        params.emplace_back(document.Serial);
    }

    db::Connection* conn = hostConnection();
    if (!conn) throw automation::AutomationError(automation::errors::ObjectError, "No hay conexión con la base de datos");
    auto rows = conn->openRecordset(sql, db::CursorKind::ForwardOnly, db::LockKind::ReadOnly, params);
    const std::string mask = !newer && search.invoiceKind ? invoiceNumberMask() : std::string();
    double last = 0;
    for (; !rows->eof(); rows->moveNext()) last = std::max(last, counterOf(rows->value("Nbr").textOr(""), mask));
    rows->close();

    const double next = last + 1;
    return mask.empty() ? runtime::format(next, "0") : runtime::format(next, mask);
}

bool canCancel(const model::Document& document) {
    if (hostContext().dataStructureVersion == NewerLayout) return true;
    const std::int32_t hostId = hostDocumentId(document.DocumentID);
    Variant paid;
    switch (hostContext().documentTypeId) {
        case 5:
            paid = core::lookupField(hostConnection(), "Paid", "tvinvoices", "InvoiceID=" + std::to_string(hostId));
            break;
        case 8:
        case 9:
            paid = core::lookupField(hostConnection(), "Paid", "tvHonoraryNotes",
                                     "HonoraryNoteID=" + std::to_string(hostId));
            break;
        default:
            return true;
    }
    if (core::toNumber(paid) > 0) {
        ui::messageBox("No se puede cancelar este documento porque tiene cobros asociados", ui::Buttons::OK,
                       ui::Icon::Information, "Validación CFDI");
        return false;
    }
    return true;
}

}  // namespace cfdi::run
