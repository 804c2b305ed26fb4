#include "platform/mail/eml_display.h"

#include <gtest/gtest.h>

#include "platform/config/config.h"
#include "platform/mail/errors.h"
#include "platform/mail/mailer.h"
#include "platform/shell/recording_shell.h"
#include "tests/platform/mail/mime_reader.h"
#include "tests/platform/mail/scratch.h"

namespace {

namespace stdfs = std::filesystem;

class DisplayTest : public ::testing::Test {
protected:
    std::shared_ptr<shell::RecordingShell> shell = std::make_shared<shell::RecordingShell>();
    stdfs::path drafts = mail_test::scratchFolder() / "drafts" / "new";

    void SetUp() override {
        shell::install(shell);
        mail::install(nullptr);
        config::set("Mail", "DisplayFolder", drafts.string());
        config::set("Mail", "SmtpFrom", "facturas@example.mx");
    }
    void TearDown() override {
        config::clearSet();
        shell::install(nullptr);
    }

    static std::string read(const stdfs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(DisplayTest, DraftIsWrittenAndHandedToTheMailProgram) {
    mail::Message m;
    m.to = "cliente@example.mx";
    m.bcc = "archivo@example.mx";
    m.subject = "Comprobante";
    m.body = "Adjunto su comprobante.";
    m.attachments = {mail_test::writeFile("A-15.xml", "<cfdi:Comprobante/>")};
    mail::current()->display(m);
    mail::current()->display(m);

    const auto opened = shell->opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], opened[1]);  // a second draft never overwrites the first
    for (const auto& file : opened) {
        EXPECT_EQ(stdfs::path(file).parent_path(), drafts);
        EXPECT_EQ(stdfs::path(file).extension(), ".eml");
    }
    const auto draft = mail_test::parse(read(opened[0]));
    EXPECT_EQ(draft.header("X-Unsent"), "1");
    EXPECT_EQ(draft.header("From"), "facturas@example.mx");
    EXPECT_EQ(draft.header("Bcc"), "archivo@example.mx");
    const auto parts = draft.parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].content(), "Adjunto su comprobante.");
    EXPECT_EQ(parts[1].content(), "<cfdi:Comprobante/>");
    // The drafts hold the mail's contents: the user's alone.
    EXPECT_EQ(stdfs::status(drafts).permissions() & stdfs::perms::all, stdfs::perms::owner_all);
    EXPECT_EQ(stdfs::status(opened[0]).permissions() & stdfs::perms::all,
              stdfs::perms::owner_read | stdfs::perms::owner_write);
}

TEST_F(DisplayTest, MailProgramThatCannotStart) {
    shell->setOpenResult(false);
    mail::Message m;
    m.subject = "Sin destinatario";
    try {
        mail::current()->display(m);
        ADD_FAILURE() << "no error";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), mail::errors::DisplayFailed);
        EXPECT_NE(e.description().find("mail program"), std::string::npos);
    }
}

TEST_F(DisplayTest, FolderThatCannotBeMade) {
    const auto blocker = mail_test::writeFile("blocker", "a file where a folder should be");
    mail::Message m;
    try {
        mail::displayAsEml(m, stdfs::path(blocker) / "drafts", "");
        ADD_FAILURE() << "no error";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), mail::errors::DisplayFailed);
    }
    EXPECT_TRUE(shell->opened().empty());
}

}  // namespace
