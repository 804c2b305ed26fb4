// Printed forms through the report templates: CreateCFDHTML (preview, print, mail) and
// PrintCFDHTML (after the status pull, with the chosen print template).
#include <gtest/gtest.h>

#include <filesystem>

#include "cfd/files/dialogs/invoice_dialog.h"
#include "core/thread_state.h"
#include "platform/automation/error.h"
#include "tests/cfd/files/files_fixture.h"

using automation::Variant;
namespace stdfs = std::filesystem;

namespace filestest {
namespace {

// Fixture for the printed-form tests. Each test drives CreateCFDHTML through its dialog or
// PrintCFDHTML with a type and an id, and reads the stamp columns back from the host database.
class PrintedFormsTest : public FilesTest {
protected:
    // Both templates are installed before every test. Outputs named CFDFactura_... show
    // CreateCFDHTML using CFDFactura.htm, and outputs named Factura.htm_... show PrintCFDHTML
    // using the file named in the template row.
    void SetUp() override {
        FilesTest::SetUp();
        installTemplate("CFDFactura.htm", "CFDFactura.htm");
        installTemplate("Factura.htm", "Factura.htm");
    }

    // CreateCFDHTML on the selection, pressing one button of frmCFDInvoice.
    void createCFDHTML(std::int32_t moduleId, const std::string& allIds, const std::string& button) {
        // The handler must be registered before the call. When CreateCFDHTML shows frmCFDInvoice,
        // the handler presses the requested button.
        ui->onForm("frmCFDInvoice", [button](ui::Form& form) { form.press(button); });
        select(moduleId, allIds);
        call("CreateCFDHTML");
    }
    // The type goes as a 16-bit value and the id as a 32-bit value.
    void printCFDHTML(std::int16_t type, std::int32_t id) {
        call("PrintCFDHTML", {Variant(type), Variant(id)});
    }
    // Reads one column of the invoice's row in tvInvoicesCFD, so tests can see what was copied
    // there.
    Variant stampValue(std::int32_t invoiceId, const std::string& column) {
        return hostValue("SELECT " + column + " FROM tvInvoicesCFD WHERE InvoiceID=" + std::to_string(invoiceId));
    }
    // Adds a template row with DocumentFormat 1. The tests use code 3 for invoice templates and
    // code 4 for credit-note templates, which groups the rows offered for each kind.
    void addTemplate(std::int32_t id, const std::string& name, const std::string& file, int code) {
        seed("INSERT INTO engProformatTemplates (TemplateID, TemplateName, FileName, DocumentFormat, DocumentType) "
             "VALUES (" + std::to_string(id) + ", '" + name + "', '" + file + "', 1, " + std::to_string(code) + ")");
    }
};

// Each of the three refusals happens before any form is shown: an empty selection, two ids, and an
// invalid document. The third one uses a different title.
TEST_F(PrintedFormsTest, CreateCFDHTMLRefusesBeforeAskingAnything) {
    struct Case {
        const char* allIds;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"", "Tiene que seleccionar un documento", "Generación de HTML"},
        {"1200, 1204", "Solo puede generar un documento a la vez", "Generación de HTML"},
        {"1202", "El documento seleccionado debe de ser válido para generar el archivo de impresión",
         "Generación de impresión"},
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        createCFDHTML(InvoicesModule, c.allIds, "cmdPreview");
        EXPECT_EQ(messageTexts(), std::vector<std::string>{c.text});
        EXPECT_EQ(messageTitles(), std::vector<std::string>{c.title});
        // No form may have been shown for any refusal.
        EXPECT_TRUE(ui->formsShown().empty());
    }
}

// Pressing cmdCancel writes no stamp column and no output file. It opens nothing, makes no mailer
// call and shows no message.
TEST_F(PrintedFormsTest, LeavingTheDialogWritesNothing) {
    createCFDHTML(InvoicesModule, "1200", "cmdCancel");
    EXPECT_TRUE(stampValue(1200, "CFDSello").isNull());
    EXPECT_FALSE(stdfs::exists(componentFolder() + "CFDFactura_5-1200.htm"));
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(mailer->calls().empty());
    EXPECT_TRUE(ui->messages().empty());
}

// Preview first copies the stamp values into tvInvoicesCFD, then fills the template. It opens the
// result, named after the template base name, "_5-" and the invoice id.
TEST_F(PrintedFormsTest, PreviewCopiesTheStampValuesThenOpensTheFilledTemplate) {
    createCFDHTML(InvoicesModule, "1200", "cmdPreview");
    EXPECT_TRUE(ui->messages().empty()) << messageTexts().front();
    // The stored seal and original string keep their trailing CR LF.
    EXPECT_EQ(stampValue(1200, "CFDSello"), Variant("U2VsbG8gZGUgbGEgZmFjdHVyYSAxMjA=\r\n"));
    EXPECT_EQ(stampValue(1200, "CFDCadenaOriginal"), Variant("||2.2|A|120|2026-12-10|12345|2026|AAA010101AAA||\r\n"));
    EXPECT_EQ(stampValue(1200, "CFDCertificado"), Variant("00001000000100000800"));
    // Number and year come from their own attributes, although one name holds the other.
    EXPECT_EQ(stampValue(1200, "CFDAprobacion"), Variant("12345/2026"));

    // The filled copy is written into the component folder next to the template.
    const std::string output = componentFolder() + "CFDFactura_5-1200.htm";
    EXPECT_EQ(opened(), std::vector<std::string>{output});
    const std::string html = readFile(output);
    EXPECT_NE(html.find("<h1>Comprobante fiscal A120</h1>"), std::string::npos) << html;
    EXPECT_NE(html.find("Martillo de una pieza"), std::string::npos);
    EXPECT_NE(html.find("Certificado: 00001000000100000800"), std::string::npos);
    // The invoice dialog must be unloaded once preview finishes.
    EXPECT_FALSE(ui::defaultInstance<cfd::dialogs::FrmCFDInvoice>()->isLoaded());
}

// A document the CFDI component stamped keeps the stamp values that component wrote: its seal,
// original string, Base64 certificate and approval are never taken again from the XML.
TEST_F(PrintedFormsTest, ADocumentStampedByTheCfdiComponentKeepsItsStampValues) {
    // These are the four columns that must stay as written.
    const char* columns[] = {"CFDSello", "CFDCadenaOriginal", "CFDCertificado", "CFDAprobacion"};
    // PAC=2 marks the row as stamped by the CFDI component. Its XML carries a different seal and
    // certificate number, so reading the values again from the XML would change them.
    seed("UPDATE tvInvoicesCFD SET PAC=2, CFDIFolioFiscal='AD2F6E8A-1B3C-4D5E-8F90-A1B2C3D4E5F6', "
         "CFDSello='c2VsbG8gQ0ZESQ==', CFDCadenaOriginal='||3.2|2026-12-10T10:00:00|', "
         "CFDCertificado='MIIEdDCCA1ygAwIBAgIUMzAwMDEwMDAwMDA1MDAwMDM0MTY=', CFDAprobacion=NULL, "
         "CFDFileXML='<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" sello=\"otro\" "
         "noCertificado=\"30001000000500003416\"/>' WHERE InvoiceID=1200");
    // Snapshot of the four values taken before the preview runs.
    std::vector<Variant> before;
    for (const char* column : columns) before.push_back(stampValue(1200, column));

    createCFDHTML(InvoicesModule, "1200", "cmdPreview");
    EXPECT_TRUE(ui->messages().empty()) << messageTexts().front();
    // Every column must still hold its snapshot value, and the preview is still opened.
    for (std::size_t i = 0; i < std::size(columns); ++i) EXPECT_EQ(stampValue(1200, columns[i]), before[i]) << columns[i];
    EXPECT_EQ(opened(), std::vector<std::string>{componentFolder() + "CFDFactura_5-1200.htm"});
}

// cmdPrint sends the filled copy to the print program. The file stays on disk and is not opened.
TEST_F(PrintedFormsTest, PrintHandsTheFilledTemplateToThePrintProgram) {
    createCFDHTML(InvoicesModule, "1200", "cmdPrint");
    const std::string output = componentFolder() + "CFDFactura_5-1200.htm";
    EXPECT_EQ(printed(), std::vector<std::string>{output});
    EXPECT_TRUE(stdfs::exists(output));
    EXPECT_TRUE(opened().empty());
}

TEST_F(PrintedFormsTest, SendMailAsksForTheAddressAndSendsTheReportTextWithoutAttachment) {
    // An earlier printout exists so the test can check at the end that it is deleted.
    writeFile(componentFolder() + "CFDFactura_5-1200.htm", "earlier printout");
    // The queued "OK" accepts the input box, keeping the address it proposes.
    ui->queue("OK");  // the client's address as proposed
    createCFDHTML(InvoicesModule, "1200", "cmdSendMail");
    ASSERT_EQ(ui->inputs().size(), 1u);
    EXPECT_EQ(ui->inputs()[0].prompt, "Email cliente");
    EXPECT_EQ(ui->inputs()[0].title, "Envio de comprobante");
    // The proposed address is the client's own.
    EXPECT_EQ(ui->inputs()[0].defaultText, "compras@esperanza.example");
    ASSERT_EQ(mailer->sent().size(), 1u);
    const auto mail = mailer->sent()[0];
    EXPECT_EQ(mail.to, "compras@esperanza.example");
    EXPECT_EQ(mail.subject, "Comprobante Fiscal");
    EXPECT_TRUE(mail.html);
    // Only the report text goes: no cc, no bcc and no attachment.
    EXPECT_TRUE(mail.cc.empty() && mail.bcc.empty() && mail.attachments.empty());
    EXPECT_NE(mail.body.find("Comprobante fiscal A120"), std::string::npos);
    // The report text is not written; an earlier printout of the document goes.
    EXPECT_FALSE(stdfs::exists(componentFolder() + "CFDFactura_5-1200.htm"));
    // The mail is sent directly, never displayed first.
    EXPECT_TRUE(mailer->displayed().empty());
}

// Both an empty answer and Cancel stop after the single input box, and the mailer is never called.
TEST_F(PrintedFormsTest, NoAddressNoMail) {
    for (const char* answer : {"", "Cancel"}) {
        ui->queue(answer);
        createCFDHTML(InvoicesModule, "1200", "cmdSendMail");
        EXPECT_EQ(ui->inputs().size(), 1u);
        ui->clearRecords();
    }
    EXPECT_TRUE(mailer->calls().empty());
}

// Document 1204 has no XML. Its message is shown, no stamp value is written, and the printout is
// still made.
TEST_F(PrintedFormsTest, ADocumentWithoutXmlIsStillPrintedAfterItsMessage) {
    createCFDHTML(InvoicesModule, "1204", "cmdPrint");
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"El documento seleccionado no tiene XML"});
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de HTML"});
    EXPECT_TRUE(stampValue(1204, "CFDSello").isNull());
    EXPECT_EQ(printed(), std::vector<std::string>{componentFolder() + "CFDFactura_5-1204.htm"});
}

// Charge notes, credit notes and fee receipts each need their own template file. Setup installs
// only two templates, so each of these reports its missing file and nothing is printed.
TEST_F(PrintedFormsTest, TheTemplateOfTheKindMustBeInTheComponentsFolder) {
    const std::pair<std::int32_t, std::string> cases[] = {
        {ChargeNotesModule, "1301"}, {CreditNotesModule, "1300"}, {FeeReceiptsModule, "1400"}};
    const char* words[] = {"CFDNotaCargo", "CFDNotaCredito", "CFDNotaHonorario"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ui->clearRecords();
        createCFDHTML(cases[i].first, cases[i].second, "cmdPrint");
        EXPECT_EQ(messageTexts(),
                  std::vector<std::string>{"Archivo " + componentFolder() + words[i] + ".htm no encontrado!"});
        EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de CFD"});
    }
    EXPECT_TRUE(printed().empty());
}

// A done document is printed with the file named in its template row. The output appends
// "_5-1200.htm" to the full file name, so ".htm" appears twice.
TEST_F(PrintedFormsTest, PrintCFDHTMLPrintsADoneDocumentWithItsTemplateRow) {
    printCFDHTML(Invoice, 1200);
    EXPECT_TRUE(ui->messages().empty()) << messageTexts().front();
    const std::string output = componentFolder() + "Factura.htm_5-1200.htm";
    EXPECT_EQ(printed(), std::vector<std::string>{output});
    EXPECT_NE(readFile(output).find("<h1>Factura A120</h1>"), std::string::npos);
    // Printing also copies the approval value into the stamp row.
    EXPECT_EQ(stampValue(1200, "CFDAprobacion"), Variant("12345/2026"));
}

TEST_F(PrintedFormsTest, PrintCFDHTMLRefusesATemplateNameOutsideTheComponentsFolder) {
    // The name would reach a template, and its printout would be written next to it.
    writeFile(scratch("outside") + "Factura.htm", readFile(componentFolder() + "Factura.htm"));
    // The DocumentType 3 row is the invoice template used by Invoice.
    seed("UPDATE engProformatTemplates SET FileName='..\\outside\\Factura.htm' WHERE DocumentType=3");
    printCFDHTML(Invoice, 1200);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"El nombre de archivo de la plantilla '..\\outside\\Factura.htm' no "
                                                       "es válido: debe ser un archivo de la carpeta del componente, "
                                                       "sin carpetas ni \"..\""});
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de CFD"});
    EXPECT_TRUE(printed().empty());
    // No printout may appear next to the outside template.
    EXPECT_FALSE(stdfs::exists(scratch("outside") + "Factura.htm_5-1200.htm"));
}

// Only a folder step, a separator, a drive or a share makes a name refused: dots inside a file
// name are part of it. A row without a file name says so, as the waiting window does.
TEST_F(PrintedFormsTest, PrintCFDHTMLTakesDotsInsideANameAndTellsAMissingName) {
    // The invoice template is installed under a name that has two dots, which must be accepted.
    installTemplate("Factura.htm", "Factura..htm");
    seed("UPDATE engProformatTemplates SET FileName='Factura..htm' WHERE DocumentType=3");
    printCFDHTML(Invoice, 1200);
    EXPECT_TRUE(ui->messages().empty()) << messageTexts().front();
    EXPECT_EQ(printed(), std::vector<std::string>{componentFolder() + "Factura..htm_5-1200.htm"});

    ui->clearRecords();
    // With an empty FileName the second print is refused with its own message.
    seed("UPDATE engProformatTemplates SET FileName='' WHERE DocumentType=3");
    printCFDHTML(Invoice, 1200);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"La plantilla de impresión no tiene nombre de archivo"});
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de CFD"});
    // The count stays at one, left by the first print.
    EXPECT_EQ(printed().size(), 1u);
}

// With the server status at 2, each pull asks whether to retry. "Yes" pulls and asks again, "No"
// stops, so two identical questions are shown and nothing is printed.
TEST_F(PrintedFormsTest, PrintCFDHTMLAsksAfterEveryPullWhileTheServerIsWorking) {
    serverSql("UPDATE docDocumentCFD SET CFDStatusID=2 WHERE DocumentID=1202");
    ui->queue("Yes");
    ui->queue("No");
    printCFDHTML(Invoice, 1202);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>(2, "El comprobante esta en proceso de firma digital. Desea reintentar?")));
    EXPECT_EQ(messageTitles(), (std::vector<std::string>(2, "En proceso")));
    EXPECT_TRUE(printed().empty());
}

TEST_F(PrintedFormsTest, PrintCFDHTMLWithoutARegisteredCompanyTellsSoInsteadOfAskingAgain) {
    // The server's rows of company 0 would be any unregistered company's.
    serverSql("UPDATE docDocumentCFD SET BusinessEntityID=0");
    // With no company parameter, rows for company 0 on the server must not be taken. The host
    // status stays at 2, proving no server row was applied.
    seed("DELETE FROM engParameters WHERE Key='BusinessEntityID'");
    printCFDHTML(Invoice, 1202);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"No esta dado de alto como cliente en el servidor de facturas electrónicas"});
    EXPECT_EQ(hostValue("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1202").toLong(), 2);
    EXPECT_TRUE(printed().empty());
}

// The pull moves the host status to 3. The document is then printed, and the certificate is copied
// into the stamp row.
TEST_F(PrintedFormsTest, PrintCFDHTMLPrintsOnceThePullBringsTheDocumentDone) {
    printCFDHTML(Invoice, 1202);
    EXPECT_EQ(hostValue("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1202").toLong(), 3);
    EXPECT_EQ(printed(), std::vector<std::string>{componentFolder() + "Factura.htm_5-1202.htm"});
    EXPECT_EQ(stampValue(1202, "CFDCertificado"), Variant("00001000000100000800"));
}

// Issued with its XML while the server has no HTML for it yet: the printout shows the XML's
// seal and certificate, and the missing HTML is told.
TEST_F(PrintedFormsTest, PrintCFDHTMLOfAnIssuedDocumentWhoseHtmlIsNotInYetShowsItsSeal) {
    // The server row keeps its XML but loses its HTML.
    serverSql("UPDATE docDocumentCFD SET CFDFileHTML=NULL WHERE DocumentID=1202");
    printCFDHTML(Invoice, 1202);
    // A single message titled SetCFDStatus reports the missing HTML, and printing still goes
    // ahead.
    ASSERT_EQ(messageTitles(), std::vector<std::string>{"SetCFDStatus"});
    EXPECT_NE(messageTexts()[0].find("todavía no tiene el archivo HTML"), std::string::npos) << messageTexts()[0];
    const std::string output = componentFolder() + "Factura.htm_5-1202.htm";
    EXPECT_EQ(printed(), std::vector<std::string>{output});
    // In the printout the seal is followed by a <BR>.
    EXPECT_NE(readFile(output).find("<p>Sello: c2VsbG8gMTIy<BR></p>"), std::string::npos) << readFile(output);
    EXPECT_NE(readFile(output).find("<p>Certificado: 00001000000100000800</p>"), std::string::npos);
}

TEST_F(PrintedFormsTest, PrintCFDHTMLShowsTheErrorOfAFailedDocumentAndMakesItTheSelection) {
    // Another module and other ids are selected first, so the test can see them replaced.
    select(99, "12, 15");
    std::string shown;
    // The handler captures the error text from the txtmsg label, then closes the form.
    ui->onForm("frmCFDError", [&shown](ui::Form& form) {
        shown = form.label("txtmsg").caption();
        form.press("cmdClose");
    });
    printCFDHTML(Invoice, 1203);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Hubo un error al generar la factura"});
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Error de generación de comprobante"});
    EXPECT_EQ(shown, "El RFC del receptor no es válido");
    // After the error the selection is the failed document alone, and ModuleID on the main window
    // becomes 6.
    EXPECT_EQ(core::threadState().allIds, "1203");
    EXPECT_EQ(main->get("ModuleID"), Variant(std::int32_t{6}));
    EXPECT_TRUE(printed().empty());
}

// Document 1201 was never handed over: no message is shown and nothing is printed.
TEST_F(PrintedFormsTest, PrintCFDHTMLEndsSilentlyForADocumentNotHandedOver) {
    printCFDHTML(Invoice, 1201);
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_TRUE(printed().empty());
}

// With no template rows, a message is shown first. The type word "CFDFactura" is then looked for
// as a file name without an extension, and it is not found.
TEST_F(PrintedFormsTest, WithoutTemplateRowsTheTypeWordItselfIsLookedFor) {
    seed("DELETE FROM engProformatTemplates");
    printCFDHTML(Invoice, 1200);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"no hay formato HTML definido para impresión",
                                                         "Archivo " + componentFolder() + "CFDFactura no encontrado!"}));
    EXPECT_EQ(messageTitles(), (std::vector<std::string>{"Impresión", "Generación de CFD"}));
    EXPECT_TRUE(printed().empty());
}

// Several rows of one kind open frmCFDDocumentType with that kind's names. Cancelling prints
// nothing, and the chosen row's file is the one used.
TEST_F(PrintedFormsTest, SeveralTemplatesAreOfferedByKindAndTheChoiceIsPrinted) {
    installTemplate("Factura.htm", "FacturaLogo.htm");
    addTemplate(1261, "Factura con logotipo", "FacturaLogo.htm", 3);
    addTemplate(1262, "Nota de crédito", "Nota.htm", 4);
    addTemplate(1263, "Nota de crédito en inglés", "NotaEn.htm", 4);
    // Collects the entries offered on each showing of the form, in call order.
    std::vector<std::vector<std::string>> offered;
    // Returns a form handler. An empty choice presses cmdCancel; otherwise the handler picks that
    // entry and presses cmdOK.
    auto offer = [&offered](const std::string& choice) {
        return [&offered, choice](ui::Form& form) {
            auto& list = form.comboBox("cboDocumentType");
            std::vector<std::string> entries;
            for (const auto& item : list.items()) entries.push_back(item.text);
            offered.push_back(entries);
            // The first entry must be preselected each time.
            EXPECT_EQ(list.listIndex(), 0);
            if (choice.empty()) {
                form.press("cmdCancel");
            } else {
                list.choose(choice);
                form.press("cmdOK");
            }
        };
    };
    // Cancelling the choice prints nothing and shows no message.
    ui->onForm("frmCFDDocumentType", offer(""));
    printCFDHTML(Invoice, 1200);
    EXPECT_TRUE(printed().empty());
    EXPECT_TRUE(ui->messages().empty());

    ui->onForm("frmCFDDocumentType", offer("Nota de crédito en inglés"));
    // The credit-note choice names NotaEn.htm, which was never installed, so the missing-file
    // message follows.
    printCFDHTML(CreditNote, 1300);  // NotaEn.htm is not there
    ui->onForm("frmCFDDocumentType", offer("Factura con logotipo"));
    printCFDHTML(Invoice, 1200);

    // Each showing lists only the rows of the kind being printed: invoice rows for 1200 and
    // credit-note rows for 1300.
    EXPECT_EQ(offered, (std::vector<std::vector<std::string>>{{"Factura", "Factura con logotipo"},
                                                               {"Nota de crédito", "Nota de crédito en inglés"},
                                                               {"Factura", "Factura con logotipo"}}));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Archivo " + componentFolder() + "NotaEn.htm no encontrado!"});
    // Only the logo template was printed, and the output is named after the chosen file.
    EXPECT_EQ(printed(), std::vector<std::string>{componentFolder() + "FacturaLogo.htm_5-1200.htm"});
}

// Type 9 is not a printable kind. The call throws AutomationError and shows no message.
TEST_F(PrintedFormsTest, PrintCFDHTMLRefusesAKindItCannotPrint) {
    EXPECT_THROW(printCFDHTML(9, 1200), automation::AutomationError);
    EXPECT_TRUE(ui->messages().empty());
}

}  // namespace
}  // namespace filestest
