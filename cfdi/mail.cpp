#include "cfdi/mail.h"

#include "cfdi/thread_state.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/names.h"
#include "platform/mail/mailer.h"
#include "platform/ui/message_box.h"

namespace cfdi {

std::string getMailParameter(std::string_view condition, std::string_view field) {
    try {
        db::Connection* conn = hostConnection();
        if (!conn) return {};
        auto rs = conn->openRecordset("SELECT " + db::quoteName(field) + " FROM engMailParameter WHERE Condition=?",
                                      db::CursorKind::ForwardOnly, db::LockKind::ReadOnly,
                                      {automation::Variant(condition)});
        std::string text;
        if (!rs->eof()) {
            const automation::Variant value = rs->value(std::size_t{0});
            if (!value.isNull()) text = value.toText();
        }
        rs->close();
        return text;
    } catch (const std::exception&) {
        // By contract a text that cannot be read is an empty text.
        return {};
    }
}

bool outlookSendMail(std::string_view action, const std::string& to, const std::string& subject,
                     const std::string& body, std::string_view attachments, bool isHtml) {
    try {
        mail::Message message;
        message.to = to;
        message.subject = subject;
        message.body = body;
        message.html = isHtml;
        if (!attachments.empty()) {
            // Every entry counts, an empty one too: the mail program refuses it.
            std::size_t start = 0;
            while (true) {
                const std::size_t end = attachments.find(';', start);
                message.attachments.emplace_back(attachments.substr(start, end - start));
                if (end == std::string_view::npos) break;
                start = end + 1;
            }
        }
        if (action == "Send") {
            mail::current()->send(message);
            return true;
        }
        if (action == "Open") {
            mail::current()->display(message);
            return true;
        }
    } catch (const std::exception& e) {
        ui::messageBox(automation::clerkWords(e), ui::Buttons::OK, ui::Icon::Information, "OpenOutlook");
    }
    return false;
}

}  // namespace cfdi
