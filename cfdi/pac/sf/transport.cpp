#include "cfdi/pac/sf/transport.h"

#include <string_view>

#include "cfdi/pac/sf/client.h"
#include "cfdi/pac/sf/envelopes.h"
#include "cfdi/pac/sf/issuer_files.h"
#include "cfdi/pac/sf/service.h"
#include "cfdi/service_config.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/automation/error.h"
#include "platform/http/request.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac::sf {

namespace {

// Characters, not bytes: the header counts the envelope as text.
std::size_t characterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

struct Exchange {
    std::string endpoint;
    std::string soapAction;
    std::string envelope;
};

Exchange buildExchange(std::string_view operation, std::string_view argument) {
    if (operation == "TIMBRAR") {
        const std::string endpoint = stampingEndpoint();
        return {endpoint, endpoint, stampEnvelope(threadAccount(), core::encodeTextBase64(argument))};
    }
    if (operation == "CANCELAR") {
        const IssuerFiles csd = csdFiles();
        const CancelCredentials credentials{fileBase64(csd.certificatePath), fileBase64(csd.keyPath), csd.password};
        const std::string endpoint = stampingEndpoint();
        return {endpoint, endpoint, cancelEnvelope(threadAccount(), std::string(argument), credentials)};
    }
    if (operation == "RegistraFirmaManifiesto") {
        const Account account = useModeAccount();
        const std::string envelope =
            registrationEnvelope(account, hostContext().rfc, sfCertificadoFIEL(), sfFirmarManifiesto());
        return {utilitiesEndpoint(), utilitiesNamespace(), envelope};
    }
    automation::raise(automation::errors::ObjectError, "Operación desconocida: " + std::string(operation));
}

}  // namespace

Account threadAccount() {
    const ServiceAccount& account = serviceAccount();
    return {account.pacUser, account.pacPassword};
}

Account useModeAccount() {
    ServiceAccount& account = serviceAccount();
    account.pacUser = service_config::sfUsuario();
    account.pacPassword = service_config::sfPassword();
    return {account.pacUser, account.pacPassword};
}

std::string postEnvelope(const std::string& endpoint, const std::string& soapAction, const std::string& envelope) {
    const http::Headers headers{{"Content-Type", "text/xml; charset=utf-8"},
                                {"SOAPAction", soapAction},
                                {"Content_Length", " " + std::to_string(characterCount(envelope))}};
    const http::Response response = http::post(endpoint, envelope, headers);
    response.raiseOnTransportError();
    return response.text();
}

std::string sfSolicitud(std::string_view operation, std::string_view argument) {
    try {
        const Exchange exchange = buildExchange(operation, argument);
        return postEnvelope(exchange.endpoint, exchange.soapAction, exchange.envelope);
    } catch (const std::exception& failure) {
        ui::inform(automation::describeFailure(failure), "Error del Webservice");
        return {};
    }
}

}  // namespace cfdi::pac::sf
