#pragma once
// Mail handed to the desktop mail program: one prepared for the user to complete and send
// (OpenOutlook), or one sent at once (SendMailOutlook). Both trap their failures in a box.

#include <string>

namespace cfd::files {

// Shows a new mail with the subject, the body (as HTML when useHtmlBody), the recipient and
// the files of `attachment`, separated by ";". Consumes `attachment`: afterwards it holds only
// the last path, as callers of the original saw it. A failure (an empty path among the files
// included) shows a box titled "CorvexLib.OpenOutlook" and no mail window.
void openOutlook(const std::string& recipient, const std::string& subject, const std::string& body,
                 std::string& attachment, bool useHtmlBody);

// Sends an HTML mail with at most one attachment without showing it. False after a failure,
// which is shown in a box titled "Envio de comprobante".
bool sendMailOutlook(const std::string& subject, const std::string& to, const std::string& cc, const std::string& bcc,
                     const std::string& htmlBody, const std::string& attachment);

}  // namespace cfd::files
