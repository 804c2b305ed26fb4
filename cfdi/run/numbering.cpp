#include "cfdi/run/numbering.h"

#include <string>
#include <vector>

#include "cfdi/document_files.h"
#include "cfdi/settings.h"
#include "cfdi/thread_state.h"
#include "core/data_access.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/db/recordset.h"
#include "platform/runtime/format.h"
#include "platform/ui/message_box.h"

namespace cfdi::run {

namespace {

using automation::Variant;

struct FolioSearch {
    std::string statement;
    std::string seriesColumn;
    std::string ordering;
    bool invoiceKind = false;  // subject to the ticket rule and the number mask
};

FolioSearch olderLayoutSearch(std::int32_t documentTypeId) {
    const std::string invoiceOrder = " ORDER BY Format(InvoiceNumber, '0000000000') Desc";
    const std::string noteOrder = " ORDER BY Format(CreditNoteNo, '0000000000') Desc";
    const std::string receiptOrder = " ORDER BY Format(HonoraryNoteNumber, '0000000000') Desc";
    switch (documentTypeId) {
        case 5:
            return {"SELECT Top 1 Format(InvoiceNumber,'0000000000') as Nbr FROM [tvInvoices] WHERE InvoiceNumber is not "
                    "null and InvoiceNumber<>'Automático' AND [Deleted]=False AND Donation=0 ",
                    "SeriesInvoiceNumber", invoiceOrder, true};
        case 6:
            return {"SELECT Top 1 CreditNoteNo as Nbr FROM [tvCreditNotes] WHERE CreditNoteNo is not null and "
                    "CreditNoteNo<>'Automático' AND TypeNote=0 AND [Deleted]=False ",
                    "Serial", noteOrder};
        case 7:
            return {"SELECT Top 1 CreditNoteNo as Nbr FROM [tvCreditNotes] WHERE CreditNoteNo is not null and "
                    "CreditNoteNo<>'Automático' AND TypeNote=1 AND [Deleted]=False ",
                    "Serial", noteOrder};
        case 8:
            return {"SELECT Top 1 HonoraryNoteNumber as Nbr FROM [tvHonoraryNotes] WHERE HonoraryNoteNumber is not "
                    "null and HonoraryNoteNumber<>'Automático' AND DocType=1 AND [Deleted]=False ",
                    "SeriesHonoraryNoteNumber", receiptOrder};
        case 9:
            return {"SELECT Top 1 HonoraryNoteNumber as Nbr FROM [tvHonoraryNotes] WHERE HonoraryNoteNumber is not "
                    "null and HonoraryNoteNumber<>'Automático' AND DocType<>1 AND [Deleted]=False ",
                    "SeriesHonoraryNoteNumber", receiptOrder};
        case 10:
            return {"SELECT Top 1 InvoiceNumber as Nbr FROM [tvInvoices] WHERE InvoiceNumber is not null and "
                    "InvoiceNumber<>'Automático' AND [Deleted]=False AND Donation<>0 ",
                    "SeriesInvoiceNumber", invoiceOrder, true};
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

}  // namespace

std::string getNextFolio(const model::Document& document) {
    const std::int32_t typeId = hostContext().documentTypeId;
    const bool newer = hostContext().dataStructureVersion == NewerLayout;
    FolioSearch search = newer ? FolioSearch{"SELECT Top 1 Folio as Nbr FROM [docDocument] WHERE [DeletedOn] is Null ",
                                             "FolioPrefix", " ORDER BY Folio Desc"}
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
    sql += search.ordering;

    db::Connection* conn = hostConnection();
    if (!conn) throw automation::AutomationError(automation::errors::ObjectError, "No hay conexión con la base de datos");
    auto rows = conn->openRecordset(sql, db::CursorKind::ForwardOnly, db::LockKind::ReadOnly, params);
    double last = 0;
    if (!rows->eof()) last = core::toNumber(Variant(rows->value("Nbr").textOr("")));
    rows->close();

    const std::string mask = !newer && search.invoiceKind ? invoiceNumberMask() : std::string();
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
