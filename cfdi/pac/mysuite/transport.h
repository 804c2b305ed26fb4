#pragma once
// The one transport to MySuite's RequestTransaction (full and stamp-only service alike): one
// SOAP 1.1 request with a transaction word and three data texts, posted to the test or the
// production endpoint of the thread's account settings, over verified HTTPS only
// (core/mysuite_exchange.h).
//
// Settings of the component's configuration (no value in code):
//   MySuiteProductionAddress  scheme and host of the production service (HTTPS)
//   MySuiteTestAddress        scheme and host of the test service (HTTPS)
//   MySuiteNamespaceDomain    the host name inside the service's namespace URI

#include <string>

#include "platform/http/request.h"

namespace cfdi::pac::mysuite {

inline constexpr const char* ServicePath = "/mx.com.fact.wsfront/FactWSFront.asmx";

// "http://" + MySuiteNamespaceDomain + "/schema/ws".
std::string serviceNamespace();

// The serialized request document; values are set through the document, so the serializer
// escapes them once (the "&" of the RFC and user name is replaced by "&amp;" before that).
std::string buildRequestText(const std::string& transaction, const std::string& data1, const std::string& data2,
                             const std::string& data3);

// Posts the request and gives the answer body, a SOAP fault included whatever its HTTP status.
// A transport failure (no connection, time-out, rejected certificate, a refused redirect), an
// HTTP error status without a SOAP fault or an error while building the request is shown in a
// box captioned "Error del Webservice de MySuite" and gives "". Never raises.
std::string mySuiteRequest(const std::string& transaction, const std::string& data1, const std::string& data2,
                           const std::string& data3);
// The same exchange for a caller that must tell an answer that never came from one it cannot
// read, and tells it in its own one box (a stamp request): nothing is shown, the failure is
// raised.
std::string mySuiteExchange(const std::string& transaction, const std::string& data1, const std::string& data2,
                            const std::string& data3);

// The time-outs of the exchange: the HTTP client's defaults unless a test shortens them.
void setRequestTimeouts(const http::Timeouts& timeouts);

}  // namespace cfdi::pac::mysuite
