// The image of the two-dimensional code a stamped CFDI's printed form carries, from the
// maker's security service.

#include "cfdi/model/document.h"
#include "core/component.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/http/soap_client.h"
#include "platform/ui/message_box.h"

namespace cfdi::model {

namespace {

// The service's description under the tools server named by the component's configuration.
std::string securityServiceWsdl() {
    std::string server = config::get(core::componentName(), "ToolsServiceAddress");
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server + "/SecurityService.svc?wsdl";
}

}  // namespace

std::string Document::getQrCode() {
    try {
        http::SoapClient client;
        client.initFromWsdl(securityServiceWsdl());
        return client.call("ConvertStringtoQrCode", {http::SoapParameter::positional(qrText())}).text();
    } catch (const std::exception& e) {
        ui::messageBox(automation::clerkWords(e), ui::Buttons::OK, ui::Icon::Information,
                       "Error al generar el código bidimensional");
        return {};
    }
}

}  // namespace cfdi::model
