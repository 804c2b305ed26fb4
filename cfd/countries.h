#pragma once
// Country names of the host and their two-letter codes, from engRefCountry.

#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace cfd {

// The ISO2 of the first country of that name; "MX" when none. A stored Null code raises.
std::string getCountryISO2(db::Connection& host, std::string_view countryName);
// The name of the first country with that code; "MEXICO" when none. A stored Null name raises.
std::string getCountryName(db::Connection& host, std::string_view iso2);

}  // namespace cfd
