#pragma once
// The mail texts the host keeps for its documents, and handing a mail to the mail program.

#include <string>
#include <string_view>

namespace cfdi {

// The text in column `field` ("Subject" or "Body") of the `engMailParameter` row of the
// condition; "" when there is none, when it is Null and on any failure.
std::string getMailParameter(std::string_view condition, std::string_view field);

// Builds one mail and sends it (action "Send") or opens it for the user to edit and send
// ("Open"); any other action does neither. `attachments` are full paths separated by ";". Any
// failure (an attachment that does not exist, an empty entry in the list, a refused address,
// no mail program) is shown with its description under the title "OpenOutlook"; nothing is
// raised. True when the mail was handed to the mail program.
bool outlookSendMail(std::string_view action, const std::string& to, const std::string& subject,
                     const std::string& body, std::string_view attachments, bool isHtml);

}  // namespace cfdi
