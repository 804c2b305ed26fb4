#include "cfdi/account_service.h"

#include "cfdi/service_config.h"
#include "cfdi/thread_state.h"
#include "platform/http/request.h"

namespace cfdi {

std::string accountServicePage(std::string_view normalPath, std::string_view fallbackPath) {
    if (serviceAccount().useFallbackServer)
        return service_config::value(service_config::AccountServiceFallbackAddress) + std::string(fallbackPath);
    return service_config::value(service_config::AccountServiceAddress) + std::string(normalPath);
}

InsecureAccountService::InsecureAccountService(const std::string& address)
    : automation::AutomationError(
          automation::errors::ObjectError + 0x2520,
          "El servidor de CFDI solo se consulta por HTTPS, porque sus respuestas llevan las credenciales de la cuenta; "
          "la dirección '" + address + "' no empieza con https:// y no se le envió nada. Corrija las direcciones " +
              std::string(service_config::AccountServiceAddress) + " y " +
              std::string(service_config::AccountServiceFallbackAddress) + " de la configuración del componente.") {}

std::string postForm(const std::string& address, std::string_view body) {
    http::Request request;
    request.url = address;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = std::string(body);
    // The answer carries the account's credentials: the exchange goes over verified HTTPS only,
    // under the one rule of every exchange that carries secrets.
    request.carriesSecrets = true;
    const http::Response response = http::send(request);
    if (response.error.kind == http::TransportErrorKind::NotSecure)
        throw InsecureAccountService(address.substr(0, address.find('?')));
    // An error page is no answer of the service, whatever text it holds.
    response.raiseOnFailure();
    return response.text();
}

}  // namespace cfdi
