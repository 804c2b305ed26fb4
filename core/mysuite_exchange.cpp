#include "core/mysuite_exchange.h"

#include "platform/http/soap_client.h"
#include "platform/runtime/utf8.h"

namespace core {

std::string exchangeWithMySuite(const MySuiteRequest& exchange) {
    http::Request request;
    request.url = exchange.url;
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                       {"SOAPAction", exchange.serviceNamespace + "/RequestTransaction"}};
    if (exchange.lengthHeader)
        request.headers.emplace_back("Content_Length", " " + std::to_string(runtime::utf8::length(exchange.body)));
    request.body = exchange.body;
    request.timeouts = exchange.timeouts;
    request.carriesSecrets = true;
    const http::Response response = http::send(request);
    if (!http::isSoapFault(response)) response.raiseOnFailure();
    return response.text();
}

}  // namespace core
