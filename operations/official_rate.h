#pragma once
// GetRateDiarioOficial: the official exchange rate of the US dollar or the euro, asked of the
// central bank's exchange-rate web service at every call. An answer without the currency's
// series is told to the user (the result is then 0); any other failure reaches the host as an
// automation error.

#include <string_view>

namespace operations {

// The rate of "USD" or "EUR" (exact symbols); 0 for any other symbol, after the service has been
// called all the same. The service's host is the configuration value "CentralBankHost": a host
// name (reached over http://) or an address with its scheme ("https://host").
float getRateDiarioOficial(std::string_view currencySymbol);

// The rate of one series in the service's answer: the first OBS_VALUE after the series
// identifier. Raises when the identifier is not in the answer or the value is not a number.
float seriesRate(std::string_view answer, std::string_view seriesId);

}  // namespace operations
