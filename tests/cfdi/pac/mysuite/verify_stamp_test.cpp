// Verifying and stamping through the full invoicing service.

#include <gtest/gtest.h>

#include <regex>

#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/stamping.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/config/config.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/date.h"
#include "platform/runtime/format.h"
#include "tests/cfdi/pac/mysuite/mysuite_fixture.h"
#include "tests/cfdi/pac/mysuite/stamped_files.h"

namespace mysuitetest {
namespace {

using namespace cfdi::pac::mysuite;

class VerifyStampTest : public MySuiteTest {
protected:
    std::string stampedAnswer() {
        return filesAnswer({{"Result", "true"},
                            {"Identifier/Batch", "FA"},
                            {"Identifier/Serial", "1500"},
                            {"Identifier/IssuedTimeStamp", "2014-03-04T15:05:09"}});
    }
    void expectFilesSaved(const cfdi::model::Document& d) {
        EXPECT_EQ(fs::readFile(documentFile(d, "PDF")), PdfBytes);
        EXPECT_EQ(fs::readFile(documentFile(d, "XML")), stampedXml(false));
        EXPECT_EQ(d.RespuestaArchivoXML, base64(stampedXml(false)));
        // The stamp read from the XML, the image from the page.
        EXPECT_EQ(d.RespuestaCFDIFolioFiscal, Uuid);
        EXPECT_EQ(d.RespuestaCFDIFechaCertificacion, "2014-03-04 15:06:10");
        EXPECT_EQ(d.RespuestaCFDISelloDigitalSAT, "c2VsbG9TQVQ=");
        EXPECT_EQ(d.RespuestaCFDICadenaOriginal, "||1.0|" + std::string(Uuid) + "||");
        EXPECT_EQ(d.RespuestaCFDITimbreImage, "data:image/gif;base64,R0lGODlhAQABAAAAACw=");
    }
};

TEST_F(VerifyStampTest, StampSendsTheNativeXmlAndTakesTheStamp) {
    answerByTransaction(production, {{"CONVERT_NATIVE_XML", {stampedAnswer()}}});
    auto d = sampleDocument();
    ASSERT_EQ(fullService.stamp(*d), 1) << ::testing::PrintToString(messageTexts());
    const auto sent = production.received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].transaction, "CONVERT_NATIVE_XML");
    EXPECT_EQ(sent[0].data1.rfind("<![CDATA[", 0), 0u);
    EXPECT_EQ(sent[0].data1.substr(sent[0].data1.size() - 3), "]]>");
    EXPECT_NE(sent[0].data1.find("AAA010101AAA"), std::string::npos);
    EXPECT_EQ(sent[0].data2, "PDF HTML XML");
    EXPECT_EQ(d->Serial, "FA");
    EXPECT_EQ(d->Folio, "1500");
    EXPECT_EQ(d->RespuestaDateDocument, runtime::fromCivil(2014, 3, 4, 15, 5, 9));
    EXPECT_EQ(d->CFDStatusID, 3);
    EXPECT_EQ(d->RespuestaError, "");
    EXPECT_EQ(d->RespuestaMySuiteXML, stampedAnswer());
    EXPECT_EQ(fs::readFile(documentFile(*d, "HTML")), stampedPage());
    EXPECT_EQ(d->RespuestaArchivoHTML, stampedPage());
    expectFilesSaved(*d);
    EXPECT_EQ(stores, 1) << "the stamp is stored once, before the files";
    EXPECT_FALSE(storedXml.empty()) << "the stamped XML goes with the first store";
    EXPECT_EQ(storedXml, d->RespuestaArchivoXML);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(d->PAC, 1);
    EXPECT_EQ(errorMails, 0);
    EXPECT_EQ(captions, (std::vector<std::string>{"Timbrando - Formando XML...", "Timbrando - Enviando solicitud...",
                                                  "Timbrando - Procesando respuesta...", "Timbrando - Generando archivos...",
                                                  "Timbrando - Documento timbrado con éxito"}));
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messageTexts());
}

TEST_F(VerifyStampTest, OwnHtmlFormatPrintsInsteadOfSavingTheAnswersPage) {
    parameters["CFDHTMLCustomFormat"] = automation::Variant("1");
    answerByTransaction(production, {{"CONVERT_NATIVE_XML", {stampedAnswer()}}});
    auto d = sampleDocument();
    d->RespuestaArchivoHTML = "antes";
    ASSERT_EQ(fullService.stamp(*d), 1);
    EXPECT_EQ(printed, (std::vector<std::string>{"JustCreate"}));
    EXPECT_EQ(d->RespuestaArchivoHTML, "antes");
    EXPECT_EQ(fs::readFile(documentFile(*d, "HTML")), "<html>impreso</html>");
}

TEST_F(VerifyStampTest, RefusalIsReportedAndShownOnlyWithShowMsg) {
    for (bool show : {true, false}) {
        ui->clearRecords();
        errorMails = 0;
        cfdi::hostContext().showMsg = show;
        answerByTransaction(production, {{"CONVERT_NATIVE_XML",
                                          {answerText({{{"Result", "false"}, {"Description", "RFC inválido"},
                                                        {"Hint", ""}, {"Data", "Receptor"}}})}}});
        auto d = sampleDocument();
        EXPECT_EQ(fullService.stamp(*d), 0);
        EXPECT_EQ(d->RespuestaError, "RFC inválido\r\n\r\nReceptor");
        EXPECT_EQ(d->CFDStatusID, -1);
        EXPECT_EQ(errorMails, 1);
        EXPECT_EQ(captions.back(), "Timbrando - Error en el timbrado");
        if (show) {
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].title, "Error al momento de timbrar (documento 2000045)");
            EXPECT_EQ(messages()[0].text, d->RespuestaError);
        } else {
            EXPECT_TRUE(messages().empty());
        }
        documents->clear();
    }
}

TEST_F(VerifyStampTest, StampErrorsEndAtTheirStage) {
    struct Case {
        const char* why;
        std::function<void(cfdi::model::Document&)> arrange;
        int outcome;
        std::string error;
        std::vector<std::string> titles;
    };
    const std::string stage4 = "Problema en la interpretación de la respuesta del servidor de CFD  (Error 4)";
    const Case cases[] = {
        // MySuite may still issue what it was sent: the document is to be settled with it, as told.
        {"SOAP fault, told with its own text",
         [this](auto&) { answerByTransaction(production, {{"CONVERT_NATIVE_XML", {faultText("Server was unable")}}}); },
         cfdi::pac::SentToSettle,
         stage4 + "\nDocumento {id}: MySuite respondió con un error: Server was unable. El PAC pudo haberlo timbrado: "
                  "el siguiente Timbrar de este documento le pedirá ese timbre antes de timbrar otro; no lo capture de "
                  "nuevo. Vuelva a timbrarlo después de las {time}: hasta entonces MySuite aún puede emitirlo.",
         {"Error al momento de timbrar"}},
        // No answer came: the request fails at sending, told once, naming the document, why and
        // what comes next.
        {"no connection",
         [](auto&) { config::set("Sellaro", "MySuiteProductionAddress", "https://127.0.0.1:1"); },
         -2,
         "Problema al enviar al servidor de CFD  (Error 2)\nDocumento {id}: la solicitud no se envió a MySuite. "
         "No se pudo comunicar con el servidor «127.0.0.1:1»: no aceptó la conexión o no está en línea. Revise la "
         "conexión a Internet y vuelva a intentar. La solicitud no salió de este equipo y el documento no quedó "
         "timbrado: vuelva a timbrarlo cuando haya conexión.",
         {"Error al momento de timbrar"}},
        {"no native XML template",
         [this](auto&) { parameters["XMLMySuite"] = automation::Variant("no-existe.xml"); },
         -1, "Error de generación del XML (Error 1)", {"Error al momento de timbrar"}},
        {"not valid",
         [this](cfdi::model::Document& d) {
             cfdi::hostContext().showMsg = false;  // the validation message is shown all the same
             d.RFCReceptor = "X";
         },
         0, "Error de validación - El R.F.C. del cliente no es válido", {"Error al momento de timbrar"}},
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        forgetStampRecords();
        auto d = sampleDocument();
        c.arrange(*d);
        const auto before = production.received().size();
        EXPECT_EQ(fullService.stamp(*d), c.outcome) << c.why;
        std::string error = c.error;
        if (const auto id = error.find("{id}"); id != std::string::npos)
            error.replace(id, 4, std::to_string(d->DocumentID));
        // The time to try again after is the clock's: named alike.
        const std::string told =
            std::regex_replace(d->RespuestaError, std::regex("después de las \\d\\d:\\d\\d:\\d\\d"), "después de las {time}");
        EXPECT_EQ(told, error) << c.why;
        EXPECT_EQ(d->CFDStatusID, -1) << c.why;
        EXPECT_EQ(titles(), c.titles) << c.why;
        if (c.outcome >= -1) EXPECT_EQ(production.received().size(), before) << c.why;
        EXPECT_EQ(errorMails, 0) << c.why;
        documents->clear();
        cfdi::hostContext().showMsg = true;
        parameters.erase("XMLMySuite");
        config::set("Sellaro", "MySuiteProductionAddress", production.address());
    }
}

TEST_F(VerifyStampTest, VerifyFindsAnIssuedDocumentAndSavesItsFiles) {
    answerByTransaction(production,
                        {{"LOOKUP_ISSUED_INTERNAL_ID",
                          {answerText({{{"Result", "true"}},
                                       "2",
                                       foundList({{"FA", "1500", "U-1", "2014-03-04T15:05:09"},
                                                  {"FB", "9", "U-2", "2014-03-05T10:00:00"}})})}},
                         {"GET_DOCUMENT", {filesAnswer()}}});
    auto d = sampleDocument();
    ASSERT_EQ(fullService.lookUp(*d), 1) << ::testing::PrintToString(messageTexts());
    const auto sent = production.received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].transaction, "LOOKUP_ISSUED_INTERNAL_ID");
    EXPECT_EQ(sent[0].data1, "812");
    EXPECT_EQ(sent[1].transaction, "GET_DOCUMENT");
    EXPECT_EQ(std::vector<std::string>({sent[1].data1, sent[1].data2, sent[1].data3}),
              (std::vector<std::string>{"FA", "1500", "PDF HTML XML"}));
    EXPECT_EQ(d->Serial, "FA");
    EXPECT_EQ(d->Folio, "1500");
    EXPECT_EQ(d->RespuestaDateDocument, runtime::fromCivil(2014, 3, 4, 15, 5, 9));
    EXPECT_EQ(d->CFDStatusID, 3);
    expectFilesSaved(*d);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(captions.back(), "Verificando - Documento timrado con éxito");
}

TEST_F(VerifyStampTest, VerifyNotFoundLeavesTheDocumentAsItWas) {
    const std::string notFound = answerText({{{"Result", "true"}}, "0"});
    answerByTransaction(production, {{"LOOKUP_ISSUED_INTERNAL_ID", {notFound}}});
    auto d = sampleDocument();
    EXPECT_EQ(fullService.lookUp(*d), 0);
    EXPECT_EQ(d->RespuestaMySuiteDocumentoExiste, notFound);
    EXPECT_EQ(d->Serial, "A");
    EXPECT_EQ(d->CFDStatusID, 0);
    EXPECT_EQ(captions.back(), "Verificando - Documento no existe todavia");
}

TEST_F(VerifyStampTest, VerifyFoundButFilesRefusedStaysDone) {
    answerByTransaction(production,
                        {{"LOOKUP_ISSUED_INTERNAL_ID",
                          {answerText({{{"Result", "true"}}, "1", foundList({{"FA", "1500", "U-1", "2014-03-04T15:05:09"}})})}},
                         {"GET_DOCUMENT", {answerText({{{"Result", "false"}, {"Description", "No"}, {"Hint", "h"}, {"Data", "d"}}})}}});
    auto d = sampleDocument();
    EXPECT_EQ(fullService.lookUp(*d), 1);
    EXPECT_EQ(d->CFDStatusID, 3);
    EXPECT_EQ(d->Folio, "1500");
    EXPECT_EQ(captions.back(), "Verificando - Error en la solicitud de archivos");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, "Error al momento de verificar");
    EXPECT_EQ(messages()[0].text, "No\r\nh\r\nd");
}

// A document MySuite issued already is stored as found before its files are asked for: a
// files answer that cannot be read leaves it done, never a document to stamp again.
TEST_F(VerifyStampTest, VerifyFoundButFilesUnreadableStaysStampedAndStored) {
    answerByTransaction(production,
                        {{"LOOKUP_ISSUED_INTERNAL_ID",
                          {answerText({{{"Result", "true"}}, "1", foundList({{"FA", "1500", "U-1", "2014-03-04T15:05:09"}})})}},
                         {"GET_DOCUMENT", {"<html><body>Mantenimiento</body></html>"}}});
    auto d = sampleDocument();
    EXPECT_EQ(fullService.lookUp(*d), 1);
    EXPECT_EQ(d->CFDStatusID, 3);
    EXPECT_EQ(d->PAC, 1);
    EXPECT_EQ(d->Serial, "FA");
    EXPECT_EQ(d->Folio, "1500");
    EXPECT_EQ(stores, 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, "Error al momento de verificar");
    EXPECT_EQ(messages()[0].text.rfind("El documento quedó timbrado", 0), 0u) << messages()[0].text;
    EXPECT_EQ(d->RespuestaError, messages()[0].text);
}

// The stamp is read from MySuite's answer before anything touches the database: a store that
// fails shows its UUID, and the answer waits in the record, stored from there with no request.
TEST_F(VerifyStampTest, AStampThatCannotBeStoredWaitsInItsRecord) {
    answerByTransaction(production, {{"CONVERT_NATIVE_XML", {stampedAnswer()}}});
    storeFailure = "database is locked";
    auto d = sampleDocument();
    EXPECT_EQ(fullService.stamp(*d), cfdi::pac::NotStored);
    ASSERT_EQ(titles(), (std::vector<std::string>{"Guardando timbre"}));
    EXPECT_NE(messages()[0].text.find(std::string("(UUID ") + Uuid + ")"), std::string::npos) << messages()[0].text;
    const auto record = cfdi::pac::readStampRecord(*d);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->answer, stampedAnswer());
    EXPECT_EQ(record->uuid, Uuid);
    EXPECT_FALSE(std::filesystem::exists(documentFile(*d, "XML"))) << "no files without a stored stamp";

    storeFailure.clear();
    auto again = sampleDocument();
    EXPECT_EQ(fullService.stamp(*again), cfdi::pac::Done);
    EXPECT_EQ(production.received().size(), 1u) << "no second request";
    EXPECT_EQ(again->Folio, "1500");
    expectFilesSaved(*again);
    EXPECT_FALSE(cfdi::pac::readStampRecord(*again).has_value());
}

// A stamp stored from its record is followed by no request, under whichever account the thread
// holds: a file its answer did not carry is not asked for then (it comes when the document's
// files are asked for, with the stamping PAC's account).
TEST_F(VerifyStampTest, AStampStoredFromItsRecordAsksForNoMissingFile) {
    const std::string withoutPdf = answerText({{{"Result", "true"},
                                                {"Identifier/Batch", "FA"},
                                                {"Identifier/Serial", "1500"},
                                                {"Identifier/IssuedTimeStamp", "2014-03-04T15:05:09"}},
                                               base64(stampedXml(false)),
                                               base64(stampedPage()),
                                               ""});
    answerByTransaction(production, {{"CONVERT_NATIVE_XML", {withoutPdf}}, {"GET_DOCUMENT", {filesAnswer()}}});
    storeFailure = "database is locked";
    auto d = sampleDocument();
    ASSERT_EQ(fullService.stamp(*d), cfdi::pac::NotStored);

    storeFailure.clear();
    auto again = sampleDocument();
    EXPECT_EQ(fullService.stamp(*again), cfdi::pac::Done);
    ASSERT_EQ(production.received().size(), 1u) << "no request after the stamp request";
    EXPECT_EQ(again->RespuestaCFDIFolioFiscal, Uuid);
    EXPECT_EQ(fs::readFile(documentFile(*again, "XML")), stampedXml(false));
    EXPECT_FALSE(std::filesystem::exists(documentFile(*again, "PDF")));
    EXPECT_FALSE(cfdi::pac::readStampRecord(*again).has_value());
}

// The record's request as sent an hour ago, by its desk's clock.
void sentAnHourAgo(const std::filesystem::path& file) {
    std::string text = fs::readFile(file);
    const std::size_t field = text.find("Enviado=");
    ASSERT_NE(field, std::string::npos) << text;
    const std::size_t value = text.find('\n', field) + 1;
    const std::size_t end = text.find('\n', value);
    const double sent = std::stod(text.substr(value, end - value)) - 3600;
    const std::string written = std::to_string(static_cast<long long>(sent));
    text.replace(field, end - field, "Enviado=" + std::to_string(written.size()) + "\n" + written);
    fs::writePrivateFile(file, text);
}

// A native invoice sent again would be issued again: a document with an earlier request is
// looked up by its internal number instead, and the record settled by what MySuite says. What it
// issued is stored (the user told when the sale was edited since, for that CFDI carries the sale
// as it was); its clear word that it issued nothing lets the sale be issued as the host holds it
// now, never the recorded invoice, but only once MySuite could no longer issue the request (a
// request sent moments ago may still be issued: nothing goes, and the record stays); a lookup
// that fails or is not carried out says nothing: no invoice goes, the record stays and the user
// is told.
TEST_F(VerifyStampTest, AnEarlierRequestIsSettledByWhatMySuiteIssued) {
    const std::string found =
        answerText({{{"Result", "true"}}, "1", foundList({{"FA", "1500", "U-1", "2014-03-04T15:05:09"}})});
    const std::string notFound = answerText({{{"Result", "true"}}, "0"});
    const std::string unavailable =
        answerText({{{"Result", "false"}, {"Code", "503"}, {"Description", "Servicio no disponible"}, {"Hint", "h"}, {"Data", ""}}});
    struct Case {
        const char* why;
        bool edited;  // the sale changed since its request
        ByTransaction answers;
        int outcome;
        std::vector<std::string> sent;
        std::vector<std::string> titles;
        bool momentsAgo = false;  // else the request left an hour ago
    };
    const Case cases[] = {
        {"issued", false, {{"LOOKUP_ISSUED_INTERNAL_ID", {found}}, {"GET_DOCUMENT", {filesAnswer()}}}, 1,
         {"LOOKUP_ISSUED_INTERNAL_ID", "GET_DOCUMENT"}, {}},
        {"issued, edited since", true, {{"LOOKUP_ISSUED_INTERNAL_ID", {found}}, {"GET_DOCUMENT", {filesAnswer()}}}, 1,
         {"LOOKUP_ISSUED_INTERNAL_ID", "GET_DOCUMENT"}, {"Documento modificado"}},
        {"not issued, edited since", true,
         {{"LOOKUP_ISSUED_INTERNAL_ID", {notFound}}, {"CONVERT_NATIVE_XML", {stampedAnswer()}}}, 1,
         {"LOOKUP_ISSUED_INTERNAL_ID", "CONVERT_NATIVE_XML"}, {}},
        {"not issued yet, sent moments ago", false,
         {{"LOOKUP_ISSUED_INTERNAL_ID", {notFound}}, {"CONVERT_NATIVE_XML", {stampedAnswer()}}}, cfdi::pac::LeftToSettle,
         {"LOOKUP_ISSUED_INTERNAL_ID"}, {}, true},
        {"lookup fault", false, {{"LOOKUP_ISSUED_INTERNAL_ID", {faultText("x")}}}, 0, {"LOOKUP_ISSUED_INTERNAL_ID"},
         {"Timbre pendiente"}},
        {"lookup not carried out", false, {{"LOOKUP_ISSUED_INTERNAL_ID", {unavailable}}}, 0,
         {"LOOKUP_ISSUED_INTERNAL_ID"}, {"Timbre pendiente"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        forgetStampRecords();
        ui->clearRecords();
        answerByTransaction(production, c.answers);
        const auto before = production.received().size();
        auto d = sampleDocument();
        const std::string current = d->getXml();
        std::string recorded = current;
        if (c.edited) {
            // The sale's total as it was sent, before the clerk edited it.
            const std::size_t total = recorded.find("<Total>") + 7;
            ASSERT_NE(total, std::string::npos + 7);
            recorded.replace(total, recorded.find("</Total>", total) - total, "9999.00");
        }
        const auto record = cfdi::pac::recordStampRequest(*d, 1, recorded);
        if (!c.momentsAgo) sentAnHourAgo(record.file);
        EXPECT_EQ(fullService.stamp(*d), c.outcome) << ::testing::PrintToString(messageTexts());
        const auto received = production.received();
        std::vector<std::string> sent;
        for (auto r = received.begin() + static_cast<std::ptrdiff_t>(before); r != received.end(); ++r)
            sent.push_back(r->transaction);
        EXPECT_EQ(sent, c.sent);
        if (sent.back() == "CONVERT_NATIVE_XML") {
            EXPECT_EQ(received.back().data1, "<![CDATA[" + current + "]]>");
        }
        EXPECT_EQ(std::filesystem::exists(record.file), c.outcome != 1);
        EXPECT_EQ(titles(), c.titles);
        if (c.outcome == 1) {
            EXPECT_EQ(d->CFDStatusID, 3);
        }
        if (c.titles == std::vector<std::string>{"Timbre pendiente"}) {
            EXPECT_EQ(d->CFDStatusID, -1);
            EXPECT_NE(messages()[0].text.find("no pudo decir si lo emitió"), std::string::npos) << messages()[0].text;
            EXPECT_EQ(d->RespuestaError, messages()[0].text);
        }
        documents->clear();
    }
}

TEST_F(VerifyStampTest, VerifyErrorsEndAtTheirStage) {
    struct Case {
        const char* why;
        std::function<void()> arrange;
        int outcome;
        std::string text;
    };
    const Case cases[] = {
        {"no connection", [] { config::set("Sellaro", "MySuiteProductionAddress", "https://127.0.0.1:1"); }, -1, ""},
        {"fault", [this] { answerByTransaction(production, {{"LOOKUP_ISSUED_INTERNAL_ID", {faultText("x")}}}); }, -2,
         "Respuesta inesperada del servidor de CFD (Error 2)"},
        {"lookup not carried out",
         [this] {
             answerByTransaction(production, {{"LOOKUP_ISSUED_INTERNAL_ID",
                                               {answerText({{{"Result", "false"}, {"Description", "Servicio no disponible"},
                                                             {"Hint", ""}, {"Data", ""}}})}}});
         },
         -2, "Respuesta inesperada del servidor de CFD (Error 2)"},
        {"list not XML",
         [this] {
             answerByTransaction(production, {{"LOOKUP_ISSUED_INTERNAL_ID", {answerText({{{"Result", "true"}}, "1", base64("<no")})}}});
         },
         -3, "Error al conectar al servidor de CFD (Error 3)"},
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        c.arrange();
        auto d = sampleDocument();
        EXPECT_EQ(fullService.lookUp(*d), c.outcome) << c.why;
        if (!c.text.empty()) {
            ASSERT_EQ(messages().size(), 1u) << c.why;
            EXPECT_EQ(messages()[0].title, "Error al momento de verificar");
            EXPECT_EQ(messages()[0].text.rfind(c.text + "\r\n", 0), 0u) << messages()[0].text;
        }
        documents->clear();
        config::set("Sellaro", "MySuiteProductionAddress", production.address());
    }
}

}  // namespace
}  // namespace mysuitetest
