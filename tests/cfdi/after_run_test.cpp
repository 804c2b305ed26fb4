// After-run options, opening and mailing, mail texts and handing a mail on.
#include <filesystem>

#include "cfdi/after_run.h"
#include "cfdi/mail.h"
#include "cfdi/model/collections.h"
#include "cfdi/model/operations.h"
#include "cfdi/thread_state.h"
#include "tests/cfdi/cfdi_fixture.h"

namespace cfditest {
namespace {

using automation::Variant;

class AfterRunTest : public SellaroTest {
protected:
    void SetUp() override {
        SellaroTest::SetUp();
        useLayout(Layout::ZVK9);
        seed("INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber) VALUES (45, '7', 'F')");
        cfdi::hostContext().documentTypeId = 5;
        cfdi::hostContext().rfc = "AAA010101AA1";
        cfdi::model::provideDocumentOperation("SendByMail", [this](cfdi::model::Document& d, automation::Args& a) {
            mailCalls.push_back({d.DocumentID, a.boolean(0)});
            return Variant(true);
        });
    }

    std::shared_ptr<cfdi::model::Document> document(std::int32_t id) {
        auto d = documents->add("ID" + std::to_string(id));
        d->DocumentID = id;
        d->CFDStatusID = 3;
        return d;
    }

    std::shared_ptr<cfdi::model::Documents> documents = std::make_shared<cfdi::model::Documents>();
    struct MailCall {
        std::int32_t documentId;
        bool forced;
        bool operator==(const MailCall&) const = default;
    };
    std::vector<MailCall> mailCalls;
};

TEST_F(AfterRunTest, OptionsByModeSelectionAndFlags) {
    struct Case {
        const char *openMode, *mailMode, *allIds;
        bool pdf, xml, html, mail, attachPdf, attachXml;
    };
    const Case cases[] = {
        // Mode 1 only for a run over one document.
        {"1", "1", "45", true, true, false, true, true, false},
        {"1", "1", "45, 46", false, false, false, false, false, false},
        // Mode 2 for every run.
        {"2", "2", "45, 46", true, true, false, true, true, false},
        // Any other mode, missing included, never.
        {"3", nullptr, "45", false, false, false, false, false, false},
        {nullptr, "0", "45", false, false, false, false, false, false},
        // A mode is rounded to a whole number first.
        {"1.6", "2.4", "45, 46", true, true, false, true, true, false},
    };
    for (const auto& c : cases) {
        seed("DELETE FROM engParameters");
        if (c.openMode) setParameter("CFDOpenFilesAfterProcess", c.openMode);
        if (c.mailMode) setParameter("CFDEMailFilesAfterProcess", c.mailMode);
        setParameter("CFDOpenPDF", "1");
        setParameter("CFDOpenXML", "-1");
        setParameter("CFDOpenHTML", "0");
        setParameter("CFDEmailPDF", "1");
        setParameter("CFDEmailXML", "0");
        cfdi::hostContext().allIds = c.allIds;
        cfdi::loadAfterProcessOptions();
        const auto& o = cfdi::threadState().afterRun;
        const std::string label = std::string(c.openMode ? c.openMode : "-") + "/" + (c.mailMode ? c.mailMode : "-") +
                                  " " + c.allIds;
        EXPECT_EQ(o.openPdfAfterRun, c.pdf) << label;
        EXPECT_EQ(o.openXmlAfterRun, c.xml) << label;
        EXPECT_EQ(o.openHtmlAfterRun, c.html) << label;
        EXPECT_EQ(o.mailAfterRun, c.mail) << label;
        EXPECT_EQ(o.attachPdf, c.attachPdf) << label;
        EXPECT_EQ(o.attachXml, c.attachXml) << label;
        EXPECT_FALSE(o.attachHtml) << label;
    }
}

TEST_F(AfterRunTest, OpensPdfXmlHtmlInThatOrderThenMailsNotForced) {
    cfdi::threadState().afterRun = {true, true, true, true, false, false, false};
    auto d = document(45);
    cfdi::afterProcessOpenAndMail(*d);

    const std::string base = (componentDir / "CFD").string() + "/AAA010101AA1_FACTURA_CFDi-F7_.";
    EXPECT_EQ(shell->opened(), (std::vector<std::string>{base + "PDF", base + "XML", base + "HTML"}));
    EXPECT_EQ(mailCalls, (std::vector<MailCall>{{45, false}}));
}

TEST_F(AfterRunTest, NothingWhenEveryOptionIsOff) {
    auto d = document(45);
    cfdi::afterProcessOpenAndMail(*d);
    EXPECT_TRUE(shell->calls().empty());
    EXPECT_TRUE(mailCalls.empty());
}

TEST_F(AfterRunTest, MailTexts) {
    seed("INSERT INTO engMailParameter (Condition, Subject, Body) VALUES "
         "('CFDMailDocumentPaid', 'Su factura', '<p>Gracias</p>'), ('CFDMailDocumentCredit', NULL, 'Saldo'),"
         "('It''s', 'quoted', NULL)");
    EXPECT_EQ(cfdi::getMailParameter("CFDMailDocumentPaid", "Subject"), "Su factura");
    EXPECT_EQ(cfdi::getMailParameter("CFDMailDocumentPaid", "Body"), "<p>Gracias</p>");
    EXPECT_EQ(cfdi::getMailParameter("CFDMailDocumentCredit", "Subject"), "");
    EXPECT_EQ(cfdi::getMailParameter("Missing", "Subject"), "");
    EXPECT_EQ(cfdi::getMailParameter("It's", "Subject"), "quoted");
    EXPECT_EQ(cfdi::getMailParameter("CFDMailDocumentPaid", "NoSuchColumn"), "");
    seed("DROP TABLE engMailParameter");
    EXPECT_EQ(cfdi::getMailParameter("CFDMailDocumentPaid", "Subject"), "");
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(AfterRunTest, SendCarriesEveryAttachmentInOrder) {
    const auto a = scratch / "a.pdf", b = scratch / "b.xml", c = scratch / "c.html";
    for (const auto& f : {a, b, c}) writeFile(f, "x");
    EXPECT_TRUE(cfdi::outlookSendMail("Send", "cliente@example.com", "Factura", "Texto",
                                      a.string() + ";" + b.string() + ";" + c.string(), false));
    ASSERT_EQ(mailer->sent().size(), 1u);
    const mail::Message m = mailer->sent()[0];
    EXPECT_EQ(m.to, "cliente@example.com");
    EXPECT_EQ(m.subject, "Factura");
    EXPECT_EQ(m.body, "Texto");
    EXPECT_FALSE(m.html);
    EXPECT_EQ(m.attachments, (std::vector<std::string>{a.string(), b.string(), c.string()}));

    cfdi::outlookSendMail("Send", "cliente@example.com", "Uno", "", a.string(), false);
    EXPECT_EQ(mailer->sent().back().attachments, (std::vector<std::string>{a.string()}));
}

TEST_F(AfterRunTest, OpenShowsAnHtmlMail) {
    EXPECT_TRUE(cfdi::outlookSendMail("Open", "cliente@example.com", "Factura", "<b>Hola</b>", "", true));
    ASSERT_EQ(mailer->displayed().size(), 1u);
    EXPECT_TRUE(mailer->displayed()[0].html);
    EXPECT_EQ(mailer->displayed()[0].body, "<b>Hola</b>");
    EXPECT_TRUE(mailer->displayed()[0].attachments.empty());
    EXPECT_FALSE(cfdi::outlookSendMail("Print", "cliente@example.com", "Factura", "", "", false));
    EXPECT_EQ(mailer->calls().size(), 1u);
}

TEST_F(AfterRunTest, FailuresAreShownAndNothingIsHandedOn) {
    const auto a = scratch / "a.pdf";
    writeFile(a, "x");
    EXPECT_FALSE(cfdi::outlookSendMail("Send", "cliente@example.com", "Factura", "", a.string() + ";", false));
    EXPECT_FALSE(
        cfdi::outlookSendMail("Send", "cliente@example.com", "Factura", "", (scratch / "missing.pdf").string(), false));
    EXPECT_FALSE(cfdi::outlookSendMail("Send", "no address", "Factura", "", "", false));
    mailer->failWith("no hay servidor");
    EXPECT_FALSE(cfdi::outlookSendMail("Open", "cliente@example.com", "Factura", "", "", false));
    EXPECT_TRUE(mailer->calls().empty());
    ASSERT_EQ(ui->messages().size(), 4u);
    for (const auto& m : ui->messages()) EXPECT_EQ(m.title, "OpenOutlook");
    // The mail program's failure in the clerk's words, never the layer's own text.
    EXPECT_EQ(ui->messages()[3].text,
              "No se pudo abrir el programa de correo para mostrar el mensaje; revise que haya uno instalado y vuelva "
              "a intentar.");
}

}  // namespace
}  // namespace cfditest
