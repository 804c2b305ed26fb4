#include "operations/official_rate.h"

#include <charconv>
#include <string>

#include "core/component.h"
#include "core/text_helpers.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/http/soap_client.h"

namespace operations {

namespace {

std::string_view seriesOf(std::string_view symbol) {
    if (symbol == "USD") return "SF60653";
    if (symbol == "EUR") return "SF46410";
    return {};
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the answer names the series, blanks aside, as the value search reads it.
bool mentions(std::string_view answer, std::string_view seriesId) {
    std::string squeezed;
    for (char c : answer)
        if (!blank(c)) squeezed += c;
    return squeezed.find(seriesId) != std::string::npos;
}

}  // namespace

float seriesRate(std::string_view answer, std::string_view seriesId) {
    // Without its series the search would start at the beginning of the answer and give
    // another currency's rate.
    if (!mentions(answer, seriesId))
        automation::raise(automation::errors::ObjectError,
                          "La respuesta del servicio de tipos de cambio no trae la serie " + std::string(seriesId));
    const std::string text = core::getTagValue(answer, "OBS_VALUE", "\"", "", seriesId);
    float rate = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) automation::raiseTypeMismatch();
    return rate;
}

float getRateDiarioOficial(std::string_view currencySymbol) {
    http::SoapClient client;
    client.initFromWsdl("http://" + config::require(core::componentName(), "CentralBankHost") +
                        "/DgieWSWeb/DgieWS?WSDL");
    const std::string answer = client.call("tiposDeCambioBanxico").text();
    const std::string_view series = seriesOf(currencySymbol);
    if (series.empty()) return 0;
    return seriesRate(answer, series);
}

}  // namespace operations
