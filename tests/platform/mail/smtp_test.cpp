#include "platform/mail/smtp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/config/config.h"
#include "platform/mail/errors.h"
#include "platform/mail/mailer.h"
#include "platform/mail/system_mailer.h"
#include "tests/platform/mail/mime_reader.h"
#include "tests/platform/mail/scratch.h"
#include "tests/platform/mail/smtp_sink.h"

namespace {

using namespace std::string_literals;
using mail_test::SmtpSink;

const std::string password = "S3creto!Correo";

class SmtpTest : public ::testing::Test {
protected:
    SmtpSink sink{SmtpSink::Options{true, "nobody"}};

    void TearDown() override {
        config::clearSet();
        mail::install(nullptr);
    }

    mail::SmtpSettings settings() const {
        mail::SmtpSettings s;
        s.server = "127.0.0.1";
        s.port = sink.port();
        s.security = mail::SmtpSecurity::None;  // the sink speaks no TLS; allowed on loopback only
        s.user = "facturas";
        s.password = password;
        s.from = "Facturación <facturas@example.mx>";
        s.timeoutSeconds = 10;
        return s;
    }

    static mail::Message message() {
        mail::Message m;
        m.to = "Cliente <cliente@example.mx>; otro@example.mx";
        m.cc = "copia@example.mx";
        m.bcc = "archivo@example.mx";
        m.subject = "Envío de comprobante fiscal digital";
        m.body = "<p>Su factura A-15.</p>\n.\n<p>Gracias.</p>";
        m.html = true;
        m.attachments = {mail_test::writeFile("A-15.pdf", "%PDF\x00\xff\r\n.\r\nend"s),
                         mail_test::writeFile("A-15.xml", "<cfdi:Comprobante Sello=\"x\"/>")};
        return m;
    }

    static automation::AutomationError failure(const std::function<void()>& call) {
        try {
            call();
        } catch (const automation::AutomationError& e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return automation::AutomationError(0, "");
    }
};

TEST_F(SmtpTest, MessageArrivesWholeWithItsAttachments) {
    mail::sendSmtp(settings(), message());

    const auto sessions = sink.sessions();
    ASSERT_EQ(sessions.size(), 1u);
    const auto& s = sessions[0];
    EXPECT_EQ(s.commands, (std::vector<std::string>{"EHLO", "AUTH", "MAIL", "RCPT", "RCPT", "RCPT", "RCPT", "DATA",
                                                    "QUIT"}));
    EXPECT_EQ(s.login, std::string("\0facturas\0", 10) + password);
    EXPECT_EQ(s.mailFrom, "<facturas@example.mx>");
    EXPECT_EQ(s.recipients, (std::vector<std::string>{"<cliente@example.mx>", "<otro@example.mx>",
                                                      "<copia@example.mx>", "<archivo@example.mx>"}));

    const auto m = mail_test::parse(s.data);
    EXPECT_EQ(mail_test::decodeWords(m.header("Subject")), "Envío de comprobante fiscal digital");
    EXPECT_EQ(mail_test::decodeWords(m.header("From")), "Facturación <facturas@example.mx>");
    EXPECT_EQ(m.header("To"), "\"Cliente\" <cliente@example.mx>, otro@example.mx");
    EXPECT_FALSE(m.has("Bcc"));
    const auto parts = m.parts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].content(), "<p>Su factura A-15.</p>\r\n.\r\n<p>Gracias.</p>");
    EXPECT_EQ(parts[1].parameter("Content-Disposition", "filename"), "A-15.pdf");
    EXPECT_EQ(parts[1].content(), "%PDF\x00\xff\r\n.\r\nend"s);
    EXPECT_EQ(parts[2].content(), "<cfdi:Comprobante Sello=\"x\"/>");
}

TEST_F(SmtpTest, InstalledSystemMailerReadsItsSettings) {
    config::set("Mail", "SmtpServer", "127.0.0.1");
    config::set("Mail", "SmtpPort", std::to_string(sink.port()));
    config::set("Mail", "SmtpSecurity", "none");
    config::set("Mail", "SmtpFrom", "avisos@example.mx");
    mail::install(nullptr);
    auto m = message();
    m.bcc.clear();
    mail::current()->send(m);

    const auto s = sink.sessions().at(0);
    EXPECT_EQ(s.mailFrom, "<avisos@example.mx>");
    EXPECT_TRUE(s.login.empty());  // no user configured: no login
    EXPECT_EQ(s.recipients.size(), 3u);
}

TEST_F(SmtpTest, RefusedRecipientReportsTheServerWithoutThePassword) {
    auto m = message();
    m.cc = "nobody@example.mx";
    const auto e = failure([&] { mail::sendSmtp(settings(), m); });
    EXPECT_EQ(e.number(), mail::errors::SendFailed);
    EXPECT_NE(e.description().find("550"), std::string::npos) << e.description();
    EXPECT_EQ(e.description().find(password), std::string::npos);
    EXPECT_TRUE(sink.sessions().at(0).data.empty());
}

TEST_F(SmtpTest, EncryptionIsNeverDroppedQuietly) {
    // The sink offers no STARTTLS and speaks no TLS: both secure modes must stop before the
    // login, so the password never crosses the wire in clear.
    for (auto security : {mail::SmtpSecurity::StartTls, mail::SmtpSecurity::Tls}) {
        auto s = settings();
        s.security = security;
        const auto e = failure([&] { mail::sendSmtp(s, message()); });
        EXPECT_EQ(e.number(), mail::errors::SendFailed);
        EXPECT_EQ(e.description().find(password), std::string::npos);
    }
    const auto sessions = sink.sessions(2);
    ASSERT_EQ(sessions.size(), 2u);
    for (const auto& session : sessions) {
        EXPECT_TRUE(session.login.empty());
        EXPECT_TRUE(session.data.empty());
    }
}

TEST_F(SmtpTest, PlainSmtpOnlyToThisComputer) {
    auto s = settings();
    s.server = "192.0.2.10";
    const auto e = failure([&] { mail::sendSmtp(s, message()); });
    EXPECT_EQ(e.number(), mail::errors::NotConfigured);
    EXPECT_EQ(e.subject(), "SmtpSecurity");
    EXPECT_NE(e.description().find("192.0.2.10"), std::string::npos);
}

TEST_F(SmtpTest, MissingOrWrongSettings) {
    // Each failure names the setting that stops the mail, so that the clerk's words name it too.
    auto noServer = settings();
    noServer.server.clear();
    EXPECT_EQ(failure([&] { mail::sendSmtp(noServer, message()); }).subject(), "SmtpServer");

    auto noSender = settings();
    noSender.from.clear();
    const auto missingSender = failure([&] { mail::sendSmtp(noSender, message()); });
    EXPECT_EQ(missingSender.number(), mail::errors::NotConfigured);
    EXPECT_EQ(missingSender.subject(), "SmtpFrom");

    config::set("Mail", "SmtpSecurity", "maybe");
    const auto wrongSecurity = failure([] { mail::SmtpSettings::fromConfig("Mail"); });
    EXPECT_EQ(wrongSecurity.number(), automation::errors::WrongSetting);
    EXPECT_EQ(automation::clerkWords(wrongSecurity),
              "El parámetro 'SmtpSecurity' tiene «maybe», que no es starttls, tls ni none; corríjalo en la "
              "configuración.");
    EXPECT_EQ(sink.connections(), 0);
}

TEST_F(SmtpTest, ServerThatDoesNotAnswer) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);  // nothing listens on that port any more

    auto s = settings();
    s.port = ntohs(address.sin_port);
    const auto e = failure([&] { mail::sendSmtp(s, message()); });
    EXPECT_EQ(e.number(), mail::errors::SendFailed);
    EXPECT_NE(e.description().find("127.0.0.1"), std::string::npos);
}

}  // namespace
