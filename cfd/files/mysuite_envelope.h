#pragma once
// The SOAP 1.1 texts of MySuite's RequestTransaction as this component speaks it: the
// "GET_DOCUMENT" request, and the parts of the answer it reads. Element paths of the answer are
// matched by the names exactly as written (the envelope, body and fault with the prefix "soap",
// the elements below them without one).

#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/xml/document.h"

namespace cfd::files {

struct GetDocumentRequest {
    std::string requestor;
    std::string rfc;
    std::string accountName;  // UserName is "MX.<rfc>.<account name>"
    std::string serial;       // Data1
    std::string folio;        // Data2
    std::string fileType;     // Data3
};

// The request document serialised: one line per top-level node, values escaped by the document.
std::string buildGetDocumentRequest(std::string_view schemaNamespace, const GetDocumentRequest& request);

// The identifier sent as Requestor and User: the test one in test mode, whatever the account
// holds; otherwise the account's own, or the default production one when it has none.
std::string chooseRequestor(const std::string& accountRequestor, bool onTest, const std::string& testRequestor,
                            const std::string& defaultRequestor);

class GetDocumentAnswer {
public:
    // An answer that is not XML reads as one without Result and fault.
    explicit GetDocumentAnswer(std::string_view text);

    // Result is exactly "false", or missing or empty (then the fault's text, if any, is the message).
    bool failed() const { return failed_; }
    // The fault's text, else the Description, Hint and Data texts on three lines. Raises when
    // one of those three elements is missing.
    std::string failureMessage() const;
    // The file of that type ("XML", "HTML", "PDF": ResponseData1, 2, 3), decoded from Base64.
    // Raises when the element is missing or does not decode.
    automation::Bytes file(std::string_view fileType) const;

private:
    std::string text(std::string_view path) const;  // raises when the element is missing
    xml::Document document_;
    bool failed_ = false;
    std::string fault_;
};

}  // namespace cfd::files
