#pragma once
// One stamped document's XML, HTML or PDF fetched from the MySuite PAC (SOAP operation
// RequestTransaction, transaction "GET_DOCUMENT"), written into the CFD documents folder under
// the document's CFD file name and opened. The request carries the account's requestor and the
// company's RFC: it goes over verified HTTPS only (core/mysuite_exchange.h), whatever the account.
//
// Deployment values of the component's configuration (never in code):
//   MySuite.Namespace         the PAC's schema namespace (also the start of the SOAPAction)
//   MySuite.CFDIEndpoint      the CFDI web service (HTTPS)
//   MySuite.CFDITestEndpoint  the CFDI test web service (HTTPS); without it a CFDI account in test
//                             mode is refused
//   MySuite.CFDEndpoint       the CFD web service (HTTPS)
//   MySuite.CFDTestEndpoint   the CFD test web service (HTTPS)
//   MySuite.Requestor         the default production requestor identifier
//   MySuite.TestRequestor     the test requestor identifier
//   MySuite.UserName          the account name of the UserName element

#include <cstdint>
#include <string>

#include "platform/db/connection.h"

namespace cfd::files {

struct MySuiteDocument {
    std::string fileType;  // "XML", "HTML" or "PDF": asked for and used as the extension
    std::int16_t documentTypeId = 0;
    std::int32_t documentId = 0;
    std::string serial;
    std::string folio;
};

struct MySuiteAccount {
    bool isCFDI = false;
    std::string requestor;  // replaced by the identifier actually sent
    bool onTest = false;
};

// Reports its own failures in boxes without a title of their own and returns normally.
void getDocumentFromMySuite(db::Connection* conn, const MySuiteDocument& document, MySuiteAccount& account);

}  // namespace cfd::files
