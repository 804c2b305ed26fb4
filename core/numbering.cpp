#include "core/numbering.h"

#include <cstdint>
#include <vector>

#include "core/data_access.h"
#include "core/number_format.h"
#include "core/thread_state.h"
#include "core/utf8.h"
#include "platform/automation/error.h"
#include "platform/runtime/utf8.h"

namespace core {

namespace {

using automation::Variant;

struct NumberSource {
    std::string format;
    std::string sql;
    std::vector<Variant> params;
};

NumberSource numberSource(db::Connection* conn, std::string_view strDoc, std::string_view series) {
    NumberSource source;
    const auto format = [&](const char* key) { return getParameter(conn, key).textOr(""); };
    if (strDoc == "Quotation") {
        source.format = utf8::upper(format("FormatQuotationNbr"));
        source.sql = "SELECT QuotationNumber as Nbr  FROM [tvQuotations]";
    } else if (strDoc == "ClientOrder") {
        source.format = format("FormatClientOrderNbr");
        source.sql = "SELECT OrderNumber as Nbr FROM [tvClientOrders] WHERE [Deleted]=False";
    } else if (strDoc == "Invoice" || strDoc == "Note") {
        source.format = format("FormatInvoiceNbr");
        // Separate counters unless the setting says otherwise; absent counts as 0.
        const auto same = getParameter(conn, "SameNumberForInvoiceAndNotes");
        const bool separate = looseEquals(same, Variant(0)).value_or(false);
        source.sql = "SELECT InvoiceNumber as Nbr FROM [tvInvoices] WHERE [Deleted]=False";
        if (separate) source.sql += strDoc == "Invoice" ? " AND [Ticket]=false" : " AND [Ticket]=true";
        if (!series.empty()) {
            source.sql += " AND [SeriesInvoiceNumber]=?";
            source.params.emplace_back(series);
        } else {
            source.sql += " AND trim([SeriesInvoiceNumber] & '')=''";
        }
    }
    return source;
}

}  // namespace

std::string docNumber2008(db::Connection* conn, std::string_view strDoc, std::string_view series) {
    NumberSource source = numberSource(conn, strDoc, series);
    std::string& format = source.format;
    if (format.find_first_not_of(' ') == std::string::npos) {
        format = "N";
    } else {
        for (char& c : format)
            if (c == '0') c = 'N';
        if (format.find('N') == std::string::npos) return {};
    }
    const int counterAt = static_cast<int>(runtime::utf8::length(format.substr(0, format.find('N')))) + 1;

    if (source.sql.empty()) automation::raise(automation::errors::InvalidCall, "Unknown document kind");
    auto rs = requireConnection(conn).openRecordset(source.sql, db::CursorKind::ForwardOnly,
                                                    db::LockKind::ReadOnly, source.params);
    std::int32_t highest = 0;
    std::string previous;
    for (; !rs->eof(); rs->moveNext()) {
        const std::string number = rs->value("Nbr").textOr("");
        const std::int32_t counter = getNumeric(number, counterAt);
        if (counter > highest) {
            highest = counter;
            previous = number;
        }
    }
    rs->close();

    if (highest == 0) return getFormatedNumber(format, format, 1);
    if (highest == INT32_MAX) automation::raiseOverflow();
    return getFormatedNumber(format, previous, highest + 1);
}

std::string getDocNumber2008(db::Connection* conn, std::string_view strDoc, std::string_view series) {
    try {
        return docNumber2008(conn, strDoc, series);
    } catch (const std::exception&) {
        return "Error";  // the callers tell this text apart from a number
    }
}

}  // namespace core
