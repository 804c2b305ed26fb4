// Mail handed to the desktop mail program: OpenOutlook shows a prepared mail, SendMailOutlook
// sends one at once.
#include <gtest/gtest.h>

#include "cfd/files/outlook_mail.h"
#include "tests/cfd/files/files_fixture.h"

using automation::Variant;

namespace filestest {
namespace {

// Fixture for the OpenOutlook tests. The mailer records which mails were displayed and which were
// sent, and ui records the messages shown.
class OutlookMailTest : public FilesTest {
protected:
    // Passes the five OpenOutlook arguments in a fixed order: recipient, subject, body, attachment
    // list, html flag. It returns the vector after the call so a test can inspect what the call
    // left in each argument.
    std::vector<Variant> openOutlook(const std::string& recipient, const std::string& subject, const std::string& body,
                                     const std::string& attachment, bool html) {
        std::vector<Variant> args{Variant(recipient), Variant(subject), Variant(body), Variant(attachment), Variant(html)};
        // The call can write back into the arguments. That is why the vector is returned instead
        // of being rebuilt.
        call("OpenOutlook", args);
        return args;
    }
};

// Two paths joined by a semicolon must arrive as two attachments in the order given. A non-empty
// body with the html flag set stays html.
TEST_F(OutlookMailTest, AttachmentsSeparatedBySemicolonsInTheirOrder) {
    const std::string folder = scratch("adjuntos");
    writeFile(folder + "a.pdf", "pdf");
    writeFile(folder + "b.xml", "xml");
    auto args = openOutlook("cliente@example.com", "Factura A120", "<p>Adjunto</p>", folder + "a.pdf;" + folder + "b.xml", true);
    // Exactly one mail is displayed and none is sent (see the last check). OpenOutlook only shows
    // a mail and never sends one.
    ASSERT_EQ(mailer->displayed().size(), 1u);
    const auto mail = mailer->displayed()[0];
    EXPECT_EQ(mail.to, "cliente@example.com");
    EXPECT_EQ(mail.subject, "Factura A120");
    EXPECT_EQ(mail.body, "<p>Adjunto</p>");
    EXPECT_TRUE(mail.html);
    EXPECT_EQ(mail.attachments, (std::vector<std::string>{folder + "a.pdf", folder + "b.xml"}));
    // The argument was consumed: only the last path is left.
    EXPECT_EQ(args[3], Variant(folder + "b.xml"));
    // Displaying a mail must not also send it.
    EXPECT_TRUE(mailer->sent().empty());
}

TEST_F(OutlookMailTest, BodiesAndRecipientOnlyWhenGiven) {
    struct Case {
        const char* body;
        bool html;
        bool expectHtml;
    };
    // In the third case the html flag is requested but the body is empty, and html comes out
    // false. The flag is only kept when there is a body.
    const Case cases[] = {{"Texto", false, false}, {"<b>Texto</b>", true, true}, {"", true, false}};
    for (const auto& c : cases) {
        mailer->clear();
        // An empty recipient must leave the mail's recipient empty, and an empty attachment list
        // must give no attachments.
        openOutlook("", "Asunto", c.body, "", c.html);
        ASSERT_EQ(mailer->displayed().size(), 1u);
        EXPECT_EQ(mailer->displayed()[0].body, c.body);
        EXPECT_EQ(mailer->displayed()[0].html, c.expectHtml) << c.body;
        EXPECT_EQ(mailer->displayed()[0].to, "");
        EXPECT_TRUE(mailer->displayed()[0].attachments.empty());
    }
    // Called without any argument: an empty mail window.
    mailer->clear();
    // With no arguments at all, the displayed mail must equal a default-constructed Message.
    call("OpenOutlook");
    ASSERT_EQ(mailer->displayed().size(), 1u);
    EXPECT_EQ(mailer->displayed()[0], mail::Message{});
}

TEST_F(OutlookMailTest, EmptyPartsOfTheAttachmentListAreSkipped) {
    const std::string folder = scratch("adjuntos");
    writeFile(folder + "a.pdf", "pdf");
    writeFile(folder + "b.xml", "xml");
    struct Case {
        std::string attachment;
        std::vector<std::string> attached;
    };
    // A trailing separator, a doubled one, a leading one and a lone semicolon each produce an
    // empty piece. Every empty piece is dropped, and only the named files remain.
    const Case cases[] = {
        {folder + "a.pdf;", {folder + "a.pdf"}},
        {folder + "a.pdf;;" + folder + "b.xml", {folder + "a.pdf", folder + "b.xml"}},
        {";" + folder + "b.xml", {folder + "b.xml"}},
        {";", {}},
    };
    for (const auto& c : cases) {
        mailer->clear();
        ui->clearRecords();
        openOutlook("cliente@example.com", "Factura", "", c.attachment, false);
        // Dropping an empty piece must show no message, so it is never reported as a missing file.
        EXPECT_TRUE(ui->messages().empty()) << c.attachment;
        ASSERT_EQ(mailer->displayed().size(), 1u) << c.attachment;
        EXPECT_EQ(mailer->displayed()[0].attachments, c.attached) << c.attachment;
    }
}

// In sendMailOutlook the subject comes first, the recipient second and the body fifth. It returns
// true only when the mail went out.
TEST_F(OutlookMailTest, SendMailOutlookSendsAtOnceOrSaysWhyNot) {
    // The html body is sent as html, and an empty attachment argument gives no attachments.
    EXPECT_TRUE(cfd::files::sendMailOutlook("Comprobante Fiscal", "cliente@example.com", "", "", "<p>Hola</p>", ""));
    ASSERT_EQ(mailer->sent().size(), 1u);
    EXPECT_EQ(mailer->sent()[0].body, "<p>Hola</p>");
    EXPECT_TRUE(mailer->sent()[0].html);
    EXPECT_TRUE(mailer->sent()[0].attachments.empty());

    // failWith makes the next send fail with that server text. The user sees a fixed message under
    // the title "Envio de comprobante" instead of the raw text.
    mailer->failWith("el servidor de correo no responde");
    EXPECT_FALSE(cfd::files::sendMailOutlook("Comprobante Fiscal", "cliente@example.com", "", "", "<p>Hola</p>", ""));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"El mensaje no se envió. El servidor de correo no aceptó el correo; "
                                                       "revise la conexión y la configuración del correo y vuelva a "
                                                       "intentar."});
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Envio de comprobante"});

    ui->clearRecords();
    // nullopt clears the forced failure, so the next refusal can only come from the address check.
    mailer->failWith(std::nullopt);
    // The malformed address is refused before any send: the sent count stays at one, left by the
    // first call.
    EXPECT_FALSE(cfd::files::sendMailOutlook("Comprobante Fiscal", "no es una dirección", "", "", "x", ""));
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], "El mensaje no se envió. «no es una dirección» no es una dirección de correo válida; "
                                 "corríjala y vuelva a intentar.");
    EXPECT_EQ(mailer->sent().size(), 1u);
}

}  // namespace
}  // namespace filestest
