#include "operations/official_rate.h"

#include <charconv>
#include <string>

#include "core/component.h"
#include "core/text_helpers.h"
#include "core/utf8.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/http/soap_client.h"
#include "platform/ui/message_box.h"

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

// The address of the service description: the host setting may carry its scheme
// ("https://host"); without one the service is reached over plain HTTP.
std::string serviceDescriptionAddress(std::string host) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    const std::string upper = core::utf8::upper(host);
    const bool hasScheme = upper.starts_with("HTTP://") || upper.starts_with("HTTPS://");
    return (hasScheme ? host : "http://" + host) + "/DgieWSWeb/DgieWS?WSDL";
}

// The service's answer. A failure to reach or read the service reaches the host as it came,
// led by what was being done, so that the user's box says it in the user's words.
std::string ratesAnswer(const std::string& descriptionAddress) {
    try {
        http::SoapClient client;
        client.initFromWsdl(descriptionAddress);
        return client.call("tiposDeCambioBanxico").text();
    } catch (const automation::AutomationError& failure) {
        throw automation::AutomationError(
            failure.number(), "No se pudo consultar el tipo de cambio al banco central: " + automation::clerkWords(failure),
            failure.source());
    }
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
    const std::string answer =
        ratesAnswer(serviceDescriptionAddress(config::require(core::componentName(), "CentralBankHost")));
    const std::string_view series = seriesOf(currencySymbol);
    if (series.empty()) return 0;
    if (!mentions(answer, series)) {
        ui::inform("El servicio de tipos de cambio del banco central no trae hoy la serie " + std::string(series) +
                       " (" + std::string(currencySymbol) + "); no se obtuvo el tipo de cambio.",
                   core::componentName());
        return 0;
    }
    return seriesRate(answer, series);
}

}  // namespace operations
