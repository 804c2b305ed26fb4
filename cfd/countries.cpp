#include "cfd/countries.h"

#include "cfd/call_memo.h"
#include "platform/db/recordset.h"

namespace cfd {

namespace {

// The country table is reference data: each name or code is looked up once in a call.
std::string firstOrDefault(db::Connection& host, const char* column, const char* byColumn, std::string_view value,
                           const char* fallback) {
    const std::string query = std::string("SELECT ") + column + " FROM engRefCountry WHERE " + byColumn + " = ?";
    return remembered(query + "\n" + std::string(value), [&] {
               auto row = host.openRecordset(query, db::CursorKind::ForwardOnly, db::LockKind::ReadOnly,
                                             {automation::Variant(value)});
               automation::Variant result(row->eof() ? std::string(fallback) : row->value(column).toText());
               row->close();
               return result;
           }).toText();
}

}  // namespace

std::string getCountryISO2(db::Connection& host, std::string_view countryName) {
    return firstOrDefault(host, "ISO2", "CountryName", countryName, "MX");
}

std::string getCountryName(db::Connection& host, std::string_view iso2) {
    return firstOrDefault(host, "CountryName", "ISO2", iso2, "MEXICO");
}

}  // namespace cfd
