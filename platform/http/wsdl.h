#pragma once
// Inside the http service only: what the SOAP client takes from a service description.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/request.h"

namespace http::detail {

struct SoapOperation {
    std::string name;
    std::string soapAction;
    bool rpc = false;
    bool encoded = false;
    std::string requestElement;    // local name of the element under soap:Body
    std::string requestNamespace;  // its namespace
    bool qualifiedParameters = true;                          // parameter elements in that namespace too
    std::vector<std::pair<std::string, std::string>> parameters;  // name, type (QName text) in order
};

struct ServiceDescription {
    std::string endpoint;
    std::string targetNamespace;
    std::map<std::string, SoapOperation> operations;
};

// Reads the description at `address` (http, https or a file) and what it imports. Raises an
// AutomationError when something cannot be read or there is no SOAP 1.1 port matching the
// service and port names (empty: any).
ServiceDescription readWsdl(const std::string& address, const std::string& service, const std::string& port,
                            const Timeouts& timeouts);

// `location` taken relative to the address of the document that names it.
std::string resolveAddress(const std::string& base, const std::string& location);

}  // namespace http::detail
