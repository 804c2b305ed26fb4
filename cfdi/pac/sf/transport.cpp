#include "cfdi/pac/sf/transport.h"

#include <string_view>

#include "cfdi/pac/sf/client.h"
#include "cfdi/pac/sf/envelopes.h"
#include "cfdi/pac/sf/issuer_files.h"
#include "cfdi/pac/sf/service.h"
#include "cfdi/service_config.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/http/request.h"
#include "platform/http/soap_client.h"
#include "platform/runtime/utf8.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac::sf {

namespace {

constexpr const char* WebServiceTitle = "Error del Webservice";

}  // namespace

SfExchange buildExchange(std::string_view operation, std::string_view argument) {
    if (operation == "TIMBRAR") {
        const std::string endpoint = stampingEndpoint();
        // The document is sealed over its UTF-8 bytes and declares UTF-8: those bytes travel.
        return {endpoint, endpoint,
                stampEnvelope(threadAccount(), core::encodeBytesBase64(automation::Bytes(argument.begin(), argument.end())))};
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
    http::Request request;
    request.url = endpoint;
    // Characters, not bytes: the header counts the envelope as text.
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                       {"SOAPAction", soapAction},
                       {"Content_Length", " " + std::to_string(runtime::utf8::length(envelope))}};
    request.body = envelope;
    // Every request carries the account's password, the cancellation also the CSD key.
    request.carriesSecrets = true;
    const http::Response response = http::send(request);
    // A SOAP fault is the service's own answer, whatever status came with it.
    if (!http::isSoapFault(response)) response.raiseOnFailure();
    return response.text();
}

std::string sendExchange(const SfExchange& exchange) {
    return postEnvelope(exchange.endpoint, exchange.soapAction, exchange.envelope);
}

std::string sfSolicitud(std::string_view operation, std::string_view argument) {
    SfExchange exchange;
    try {
        exchange = buildExchange(operation, argument);
    } catch (const std::exception& failure) {
        ui::inform(automation::clerkWords(failure), WebServiceTitle);
        return {};
    }
    try {
        return sendExchange(exchange);
    } catch (const std::exception& failure) {
        // No answer to read: the caller's sending step has failed.
        ui::inform(automation::clerkWords(failure), WebServiceTitle);
        throw;
    }
}

}  // namespace cfdi::pac::sf
