// The customer mail of a document and the error report to support.

#include <gtest/gtest.h>

#include <filesystem>

#include "cfdi/document_files.h"
#include "cfdi/model/document.h"
#include "cfdi/run/document_mail.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/mail/mail_component.h"
#include "tests/cfdi/cfdi_fixture.h"

namespace {

using cfditest::Layout;

class MailTest : public cfditest::SellaroTest {
protected:
    void SetUp() override {
        SellaroTest::SetUp();
        useLayout(Layout::ZVK9);
        setParameter("CFDDocumentIDRange", "2");
        seed("INSERT INTO tvClients (ClientID, Name, Email) VALUES (3, 'Ana', 'ana@example.test'), (4, 'Beto', NULL);"
             "INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber, ClientID, Paid) "
             "VALUES (45, '7', 'F', 3, 999.5), (46, '8', 'F', 4, 0);"
             "INSERT INTO engMailParameter (Condition, Subject, Body) VALUES "
             "('CFDMailDocumentPaid', 'Pagada', 'Gracias'), ('CFDMailDocumentCredit', 'A crédito', 'Pendiente')");
        cfdi::hostContext().documentTypeId = 5;
        cfdi::hostContext().rfc = "AAA010101AA1";
        doc.DocumentID = 2000045;
        doc.TipoDeComprobante = "FACTURA";
        doc.TotalesTotal = 1000.0;
    }
    std::string path(const char* extension) {
        return cfdi::getCFDDocumentsFolder() + cfdi::buildCFDFileName(doc.DocumentID, extension);
    }
    cfdi::model::Document doc;
};

TEST_F(MailTest, NothingChosenMailsNothing) {
    EXPECT_FALSE(cfdi::run::sendByMail(doc, false));
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(mailer->displayed().empty());
}

TEST_F(MailTest, ForcedMailAttachesEveryFileAndNamesAMissingOne) {
    writeFile(path("HTML"), "<html/>");
    writeFile(path("XML"), "<cfdi/>");
    // The mail program refuses the missing file: nothing was handed over.
    EXPECT_FALSE(cfdi::run::sendByMail(doc, true));
    ASSERT_GE(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "El archivo '" + path("PDF") + "' no se encuentra.");
    // The missing file stays in the list: the mail program refuses it and says so itself.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].title, "OpenOutlook");

    writeFile(path("PDF"), "%PDF");
    ui->clearRecords();
    EXPECT_TRUE(cfdi::run::sendByMail(doc, true));
    EXPECT_TRUE(shown().empty());
    ASSERT_EQ(mailer->displayed().size(), 1u);  // without "CFDSendMail" the user sends it
    EXPECT_EQ(mailer->displayed()[0].attachments, (std::vector<std::string>{path("HTML"), path("PDF"), path("XML")}));
}

TEST_F(MailTest, PaidInvoiceTakesThePaidTextsAndIsSent) {
    setParameter("CFDSendMail", "1");
    cfdi::threadState().afterRun.attachXml = true;
    writeFile(path("XML"), "<cfdi/>");
    EXPECT_TRUE(cfdi::run::sendByMail(doc, false));
    ASSERT_EQ(mailer->sent().size(), 1u);
    const auto m = mailer->sent()[0];
    EXPECT_EQ(m.to, "ana@example.test");
    EXPECT_EQ(m.subject, "Pagada");
    EXPECT_EQ(m.body, "Gracias");
    EXPECT_EQ(m.attachments, (std::vector<std::string>{path("XML")}));

    seed("UPDATE tvInvoices SET Paid=998 WHERE InvoiceID=45");
    EXPECT_TRUE(cfdi::run::sendByMail(doc, false));
    EXPECT_EQ(mailer->sent().back().subject, "A crédito");

    doc.TipoDeComprobante = "NOTA DE CREDITO";
    EXPECT_TRUE(cfdi::run::sendByMail(doc, false));
    EXPECT_EQ(mailer->sent().back().subject, "Envio de comprobante fiscal digital");
    EXPECT_EQ(mailer->sent().back().body, "");
}

TEST_F(MailTest, AMailTheMailProgramRefusesIsNotSent) {
    for (const char* extension : {"HTML", "PDF", "XML"}) writeFile(path(extension), "x");
    setParameter("CFDSendMail", "1");
    mailer->failWith("buzón lleno");
    EXPECT_FALSE(cfdi::run::sendByMail(doc, true));
    EXPECT_TRUE(mailer->sent().empty());
}

TEST_F(MailTest, CustomerWithoutAddress) {
    doc.DocumentID = 2000046;
    EXPECT_FALSE(cfdi::run::sendByMail(doc, true));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], (cfditest::Shown{"Envio de email", "El cliente 'Beto' no tiene email asignado"}));
}

TEST_F(MailTest, ErrorReportGoesToTheDefaultRecipientsWhenTheAccountNamesNone) {
    config::set("Sellaro", cfdi::run::ErrorReportSenderKey, "cfdi@maker.test");
    config::set("Sellaro", cfdi::run::ErrorReportRecipientsKey, "soporte@maker.test");
    cfdi::run::mailComponentFactory() = [] { return mail::createMailComponent(); };
    cfdi::serviceAccount().testMode = true;
    doc.DocumentCFDID = 5821;
    doc.RespuestaError = "Sello inválido";
    cfdi::run::reportErrorByMail(doc);
    ASSERT_EQ(mailer->sent().size(), 1u);
    const auto m = mailer->sent()[0];
    EXPECT_EQ(m.to, "soporte@maker.test");
    EXPECT_EQ(m.subject, "Error de CFDI ID5821 de ");
    EXPECT_EQ(m.body, "<b>Cliente:</b> <br><b>Documento:</b> FACTURA ID 2000045<br><b>CFDI:</b> No<br>"
                      "<b>Servidor:</b> Vorn<br><b>Pruebas:</b> Si<br><b>Error:</b><br>Sello inválido");

    cfdi::serviceAccount().cfdMailProcessError = "a@x.test;b@x.test";
    // The error text stands in the HTML as text: the PAC's markup and the customer's "&" are not markup.
    doc.RespuestaError = "<script>x</script> Pérez & Hijos <b>";
    cfdi::run::reportErrorByMail(doc);
    EXPECT_EQ(mailer->sent().back().to, "a@x.test;b@x.test");
    EXPECT_NE(mailer->sent().back().body.find("<b>Error:</b><br>&lt;script&gt;x&lt;/script&gt; Pérez &amp; Hijos &lt;b&gt;"),
              std::string::npos)
        << mailer->sent().back().body;
    cfdi::run::resetMailComponentFactory();
}

TEST_F(MailTest, ErrorReportWithoutMailComponentReturnsQuietly) {
    cfdi::run::mailComponentFactory() = []() -> automation::ObjectRef {
        throw automation::AutomationError(429, "ActiveX component can't create object");
    };
    cfdi::run::reportErrorByMail(doc);
    EXPECT_TRUE(mailer->sent().empty());
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(diagnostics.empty());
    cfdi::run::resetMailComponentFactory();
}

}  // namespace
