#include "platform/mail/mailer.h"

#include <gtest/gtest.h>

#include "platform/mail/errors.h"
#include "platform/mail/mail_component.h"
#include "platform/mail/recording_mailer.h"
#include "platform/mail/system_mailer.h"
#include "tests/platform/mail/scratch.h"

namespace {

using mail::RecordingMailer;
using Action = RecordingMailer::Action;

class MailerTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingMailer> recorder = std::make_shared<RecordingMailer>();
    void SetUp() override { mail::install(recorder); }
    void TearDown() override { mail::install(nullptr); }

    static mail::Message message() {
        mail::Message m;
        m.to = "cliente@example.mx";
        m.subject = "Comprobante";
        m.body = "Hola";
        m.attachments = {mail_test::writeFile("A-1.pdf", "pdf")};
        return m;
    }
};

TEST_F(MailerTest, RecordsSendsAndDisplaysInOrderThroughTheInstalledMailer) {
    auto shown = message();
    shown.to.clear();  // the user fills the recipient in the mail window
    mail::current()->send(message());
    mail::current()->display(shown);
    EXPECT_EQ(recorder->calls(),
              (std::vector<RecordingMailer::Call>{{Action::Send, message()}, {Action::Display, shown}}));
    EXPECT_EQ(recorder->sent(), std::vector<mail::Message>{message()});
    EXPECT_EQ(recorder->displayed(), std::vector<mail::Message>{shown});
    recorder->clear();
    EXPECT_TRUE(recorder->calls().empty());

    mail::install(nullptr);
    EXPECT_NE(dynamic_cast<mail::SystemMailer*>(mail::current().get()), nullptr);
}

TEST_F(MailerTest, WhatTheMailProgramWouldRefuseIsRefusedBeforeAnythingIsHandedOn) {
    struct Case {
        const char* what;
        mail::Message message;
        bool display;
        int number;
    };
    auto missing = message();
    missing.attachments.push_back((mail_test::scratchFolder() / "B-2.pdf").string());
    auto emptyPath = message();
    emptyPath.attachments.push_back("");  // a list that ended with ";"
    auto folder = message();
    folder.attachments = {mail_test::scratchFolder().string()};
    auto nobody = message();
    nobody.to = " ; ";
    auto badAddress = message();
    badAddress.cc = "no es correo";

    const Case cases[] = {
        {"missing file, send", missing, false, mail::errors::AttachmentNotFound},
        {"missing file, display", missing, true, mail::errors::AttachmentNotFound},
        {"empty path", emptyPath, true, mail::errors::AttachmentNotFound},
        {"a folder", folder, false, mail::errors::AttachmentNotFound},
        {"no recipient", nobody, false, mail::errors::NoRecipient},
        {"bad address", badAddress, true, mail::errors::InvalidAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.display ? mail::current()->display(c.message) : mail::current()->send(c.message);
            ADD_FAILURE() << "no error";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_FALSE(e.description().empty());
        }
    }
    EXPECT_TRUE(recorder->calls().empty());
}

TEST_F(MailerTest, ScriptedFailureRaisesLikeAnUnreachableServer) {
    recorder->failWith("Could not connect to server");
    try {
        mail::current()->send(message());
        ADD_FAILURE() << "no error";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), mail::errors::SendFailed);
        EXPECT_EQ(e.description(), "Could not connect to server");
    }
    EXPECT_THROW(mail::current()->display(message()), automation::AutomationError);
    recorder->failWith(std::nullopt);
    mail::current()->send(message());
    EXPECT_EQ(recorder->sent().size(), 1u);
}

TEST_F(MailerTest, MailComponentSendsAnHtmlMailByName) {
    const auto component = mail::createMailComponent();
    const auto result = component->callValues(
        "sendmail", {"soporte@example.mx", "a@example.mx;b@example.mx", "Error de CFDI ID12 de ", "<b>Error:</b><br>x"});
    EXPECT_EQ(result, automation::Variant(true));
    mail::Message expected;
    expected.from = "soporte@example.mx";
    expected.to = "a@example.mx;b@example.mx";
    expected.subject = "Error de CFDI ID12 de ";
    expected.body = "<b>Error:</b><br>x";
    expected.html = true;
    EXPECT_EQ(recorder->sent(), std::vector<mail::Message>{expected});

    recorder->failWith("refused");
    EXPECT_THROW(component->callValues("SendMail", {"s@example.mx", "a@example.mx", "x", "y"}),
                 automation::AutomationError);
}

}  // namespace
