#pragma once
// What the MySuite client reads of the component around it, beyond the document model's host
// services (connection, settings, documents folder, file names, process bar value): the
// thread's account settings and host context, the progress window's step caption, the account
// service connection, and the entry module's helpers. The entry-class folder plugs these in
// when the component loads; a member without a default that is not plugged in raises
// "La operación <name> no está disponible" when it is needed.

#include <cstdint>
#include <functional>
#include <string>

#include "cfdi/model/document.h"

namespace cfdi::pac::mysuite {

struct Environment {
    // ServiceAccount: the requestor GUID, the PAC user name, the test mode. No default.
    std::function<std::string()> requestor;
    std::function<std::string()> pacUser;
    std::function<bool()> testMode;
    // HostContext: the issuer's RFC and whether the messages that depend on it are shown.
    // No default for the RFC; ShowMsg defaults to true.
    std::function<std::string()> issuerRfc;
    std::function<bool()> showMsg;
    // ConnectToCFDIServer for the document's PAC (loads that PAC's account settings). No default.
    std::function<bool(std::int16_t pac)> connectToCfdiServer;
    // DocumentDateText of a host id: "YYYY-MM-DD", or "" when the row or date is missing. No
    // default.
    std::function<std::string(std::int32_t hostDocumentId)> documentDateText;
    // PrintCFD(document, action). No default.
    std::function<void(model::Document&, const std::string& action)> printCfd;
    // ConvertHtmlToPdf(html file, pdf file); reports its own failures. No default.
    std::function<void(const std::string& htmlFile, const std::string& pdfFile)> convertHtmlToPdf;
    // The progress window's step caption (lblStatusProcess) and the step bar's maximum.
    // Default: nothing is shown.
    std::function<void(const std::string& caption)> showProcessCaption;
    std::function<void(int maximum)> setProcessMaximum;
};

// The process's environment; set its members when the component loads (tests set and reset).
Environment& environment();
void resetEnvironment();

}  // namespace cfdi::pac::mysuite
