#include "cfd/countries.h"

#include "platform/db/recordset.h"

namespace cfd {

namespace {

std::string firstOrDefault(db::Connection& host, const char* column, const char* byColumn, std::string_view value,
                           const char* fallback) {
    auto row = host.openRecordset(std::string("SELECT ") + column + " FROM engRefCountry WHERE " + byColumn + " = ?",
                                  db::CursorKind::ForwardOnly, db::LockKind::ReadOnly, {automation::Variant(value)});
    std::string result = row->eof() ? std::string(fallback) : row->value(column).toText();
    row->close();
    return result;
}

}  // namespace

std::string getCountryISO2(db::Connection& host, std::string_view countryName) {
    return firstOrDefault(host, "ISO2", "CountryName", countryName, "MX");
}

std::string getCountryName(db::Connection& host, std::string_view iso2) {
    return firstOrDefault(host, "CountryName", "ISO2", iso2, "MEXICO");
}

}  // namespace cfd
