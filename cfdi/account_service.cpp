#include "cfdi/account_service.h"

#include "cfdi/service_config.h"
#include "cfdi/thread_state.h"
#include "platform/http/form.h"

namespace cfdi {

std::string accountServicePage(std::string_view normalPath, std::string_view fallbackPath) {
    if (serviceAccount().useFallbackServer)
        return service_config::value(service_config::AccountServiceFallbackAddress) + std::string(fallbackPath);
    return service_config::value(service_config::AccountServiceAddress) + std::string(normalPath);
}

std::string postForm(const std::string& address) {
    // The whole request is the address's query: no fields are added and the body stays empty.
    const http::Response response = http::postFormQuery(address, {}, http::Timeouts{});
    // An error page is no answer of the service, whatever text it holds.
    response.raiseOnFailure();
    return response.text();
}

}  // namespace cfdi
