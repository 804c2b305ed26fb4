#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "cfdi/pac/distinct_cfdi.h"
#include "cfdi/pac/sf/client.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/config/config.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/date.h"
#include "platform/runtime/utf8.h"
#include "platform/ui/message_box.h"
#include "tests/cfdi/pac/progress_recorder.h"
#include "tests/cfdi/pac/sf/sf_fixture.h"

namespace sf_test {
namespace {


const char* const Error4 = "Problema en la interpretación de la respuesta del servidor de CFD  (Error 4)";

class StampTest : public SfTest {
protected:
    void SetUp() override {
        SfTest::SetUp();
        cfdi::serviceAccount().pacUser = "acct&user";
        cfdi::serviceAccount().pacPassword = "secret";
    }
};

TEST_F(StampTest, StampedAnswerIsTakenIntoTheDocumentStoredAndWrittenAsFiles) {
    const std::string stamped = "<cfdi:Comprobante folio=\"101\"/>";
    StampResult result;
    result.status = "307";  // already stamped: taken as a stamp all the same
    result.cfdiTimbrado = core::encodeTextBase64(stamped);
    service.answer("Timbrado", stampAnswer(false, "200", "", &result));
    auto d = sampleInvoice();
    pactest::ProgressRecorder progress;
    progress.attach(*ui);

    ASSERT_EQ(sf.stamp(*d), cfdi::pac::Done) << ::testing::PrintToString(messageTexts());
    EXPECT_EQ(progress.captions, (std::vector<std::string>{"Timbrando - Formando XML...", "Timbrando - Enviando solicitud...",
                                                  "Timbrando - Procesando respuesta...",
                                                  "Timbrando - Generando archivos...",
                                                  "Timbrando - Documento timbrado con éxito"}));
    EXPECT_EQ(progress.bar, (std::vector<int>{-8, 5, 6, 7, 8}));

    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(d->CFDStatusID, 3);
    EXPECT_EQ(d->RespuestaError, "");
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, result.uuid);
    EXPECT_EQ(d->RespuestaCFDIFechaCertificacion, "2014-05-06T10:11:12");
    const auto when = runtime::toCivil(d->RespuestaDateDocument);
    EXPECT_EQ(std::tie(when.year, when.month, when.day, when.hour, when.minute, when.second),
              std::make_tuple(2014, 5, 6, 10, 11, 12));
    EXPECT_EQ(d->RespuestaCFDIFechaExpedicion, "2014-03-04 15:05:09");
    EXPECT_EQ(d->RespuestaCFDITimbreImage, "data:image/gif;base64,R0lGODlhAQABAAAAACw=");
    EXPECT_EQ(d->RespuestaCFDISelloDigitalSAT, "c2VsbG9TQVQ=");
    EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoSAT, "00001000000102345678");
    EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "||1.0|" + result.uuid + "||");
    EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoEmisor, d->noCertificado);
    EXPECT_EQ(d->RespuestaCFDISelloDigitalEmisor, d->RespuestaCFDSello);
    EXPECT_FALSE(d->RespuestaCFDSello.empty());
    EXPECT_EQ(d->Folio, "101");
    EXPECT_EQ(d->RespuestaArchivoXML, result.cfdiTimbrado);
    EXPECT_NE(d->RespuestaMySuiteXML.find("timbrarResponse"), std::string::npos);

    // The stamp is stored before its files are named, so that they carry the new number.
    EXPECT_EQ(calls, (std::vector<std::string>{"StoreStamp", "Save", "PrintCFD", "ConvertHtmlToPdf"}));
    EXPECT_EQ(d->PAC, 2);
    const std::string folder = (workFolder / "CFD").string() + "/";
    EXPECT_EQ(fs::readFile(folder + "AAA010101AAA_Factura_CFDi-A101_BBB020202BB2.XML"), stamped);
    EXPECT_EQ(htmlFile, folder + "AAA010101AAA_Factura_CFDi-A101_BBB020202BB2.HTML");
    EXPECT_EQ(pdfFile, folder + "AAA010101AAA_Factura_CFDi-A101_BBB020202BB2.PDF");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    const Request& sent = requests[0];
    EXPECT_EQ(sent.path, "/prod/ws/services/Timbrado");
    EXPECT_EQ(sent.soapAction, service.address(false) + "/ws/services/Timbrado");
    EXPECT_EQ(sent.contentType, "text/xml; charset=utf-8");
    EXPECT_EQ(sent.contentLength, std::to_string(sent.body.size()));  // the blank is header syntax
    EXPECT_EQ(requestValue(sent.body, "usuario"), "acct&user");
    EXPECT_EQ(requestValue(sent.body, "password"), "secret");
    EXPECT_EQ(requestValue(sent.body, "zip"), "false");
    const std::string cfdi = core::decodeTextBase64(requestValue(sent.body, "cfdi"));
    EXPECT_NE(cfdi.find(d->RespuestaCFDSello), std::string::npos) << "the sealed CFDI is what is sent";
}

TEST_F(StampTest, TestModeUsesTheTestServiceAndItsAnswerPaths) {
    cfdi::serviceAccount().testMode = true;
    StampResult result;
    result.cfdiTimbrado = core::encodeTextBase64("<x/>");
    service.answer("Timbrado", stampAnswer(true, "200", "", &result));
    auto d = sampleInvoice();
    EXPECT_EQ(sf.stamp(*d), cfdi::pac::Done);
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].path, "/test/ws/services/Timbrado");

    // An answer written the production way finds no status in test mode.
    service.answer("Timbrado", stampAnswer(false, "200", "", &result));
    auto other = sampleInvoice();
    EXPECT_EQ(sf.stamp(*other), cfdi::pac::AnswerFailed);
}

TEST_F(StampTest, RefusalsGiveNotDoneWithTheServiceMessageAndAReport) {
    struct Case {
        std::string returnStatus, returnMessage, resultStatus, resultMessage, expected;
    };
    const Case cases[] = {
        {"200", "", "301", "XML mal formado", "XML mal formado"},
        {"500", "Usuario invalido", "200", "", "Usuario invalido"},
    };
    // The box names the document the clerk selected (the host's id, without the account's range),
    // never the CFD server's key.
    parameters["CFDDocumentIDRange"] = automation::Variant("2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        calls.clear();
        const std::size_t shown = messages().size();
        StampResult result;
        result.status = c.resultStatus;
        result.mensaje = c.resultMessage;
        service.answer("Timbrado", stampAnswer(false, c.returnStatus, c.returnMessage, &result));
        auto d = sampleInvoice();
        EXPECT_EQ(sf.stamp(*d), cfdi::pac::NotDone);
        EXPECT_EQ(d->CFDStatusID, -1);
        EXPECT_EQ(d->RespuestaError, c.expected);
        EXPECT_EQ(d->RespuestaCFDIFolioFiscal, "");
        EXPECT_EQ(calls, std::vector<std::string>{"ReportErrorByMail"});
        // A first request refused: the service holds nothing for that CFDI.
        EXPECT_FALSE(cfdi::pac::readStampRecord(*d).has_value());
        ASSERT_EQ(messages().size(), shown + 1);
        EXPECT_EQ(messages()[shown].text, c.expected);
        EXPECT_EQ(messages()[shown].title, "Error al momento de timbrar (documento 45)\r\n" + c.expected);
    }
}

TEST_F(StampTest, RefusalIsSilentWhenTheHostAsksForNoMessages) {
    cfdi::hostContext().showMsg = false;
    const StampResult result;
    service.answer("Timbrado", stampAnswer(false, "500", "Sin saldo", &result));
    auto d = sampleInvoice();
    EXPECT_EQ(sf.stamp(*d), cfdi::pac::NotDone);
    EXPECT_EQ(d->RespuestaError, "Sin saldo");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(calls, std::vector<std::string>{"ReportErrorByMail"});
}

TEST_F(StampTest, AnswersThatCannotBeReadGiveTheAnswerStageError) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string faultText;
    };
    const Case cases[] = {
        {"refusal without a result record", stampAnswer(false, "500", "Usuario invalido", nullptr), 200,
         "la respuesta de Solución Factible no pudo leerse"},
        {"SOAP fault, whatever its HTTP status", soapFault("java.lang.NullPointerException"), 500,
         "Solución Factible respondió con un error: java.lang.NullPointerException"},
        {"not XML", "<html><body>Listo</body></html", 200, "la respuesta de Solución Factible no pudo leerse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        forgetStampRecords();
        const std::size_t shown = messages().size();
        service.answer("Timbrado", c.body, c.status);
        auto d = sampleInvoice();
        EXPECT_EQ(sf.stamp(*d), cfdi::pac::AnswerFailed);
        EXPECT_EQ(d->CFDStatusID, -1);
        // The document named, and what the next Timbrar does about the request that stays.
        EXPECT_EQ(d->RespuestaError, std::string(Error4) + "\nDocumento " + std::to_string(d->DocumentID) + ": " +
                                         c.faultText +
                                         ". El PAC pudo haberlo timbrado: el siguiente Timbrar de este documento le "
                                         "pedirá ese timbre antes de timbrar otro; no lo capture de nuevo.");
        EXPECT_EQ(d->RespuestaMySuiteXML, c.body) << "the answer is kept as received";
        EXPECT_TRUE(calls.empty()) << "no report mail, nothing stored";
        ASSERT_EQ(messages().size(), shown + 1);
        EXPECT_EQ(messages()[shown].title, "Error al momento de timbrar");
        EXPECT_EQ(messages()[shown].text, d->RespuestaError);
        // No clear word that the service holds no stamp: the request waits to be sent again.
        const auto record = cfdi::pac::readStampRecord(*d);
        ASSERT_TRUE(record.has_value());
        EXPECT_TRUE(record->answer.empty());
    }
}

TEST_F(StampTest, NoAnswerFailsAtSendingAfterSayingWhy) {
    const char* const Error2 = "Problema al enviar al servidor de CFD  (Error 2)";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string why;  // in the first message
        std::size_t requests;
        bool recordStays;  // the request reached the service, which may hold a stamp for it
    };
    const Case cases[] = {
        {"unreachable service", [this] { serviceUnreachable(); }, "127.0.0.1", 0, false},
        {"HTTP error page", [this] { service.answer("Timbrado", "<html><body>Service Unavailable</body></html>", 503); },
         "HTTP 503", 1, true},
        {"address written http://",
         [this] { config::set("Sellaro", "SFProductionAddress", service.plainAddress(false)); }, "HTTPS", 0, false},
        {"redirect to http://",
         [this] { service.redirect("Timbrado", service.plainAddress(false) + "/ws/services/Timbrado"); }, "redirección", 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        calls.clear();
        forgetStampRecords();
        ui->clearRecords();
        config::set("Sellaro", "SFProductionAddress", service.address(false));
        c.arrange();
        auto d = sampleInvoice();
        EXPECT_EQ(sf.stamp(*d), cfdi::pac::SendFailed);
        EXPECT_EQ(d->CFDStatusID, -1);
        // One box: the document, why in Spanish, and whether the PAC may hold it.
        // A request that never left is not said to have gone unanswered.
        const std::string what = c.recordStays ? ": no llegó la respuesta de " : ": la solicitud no se envió a ";
        EXPECT_TRUE(d->RespuestaError.starts_with(std::string(Error2) + "\nDocumento " + std::to_string(d->DocumentID) +
                                                  what + "Solución Factible. "))
            << d->RespuestaError;
        EXPECT_NE(d->RespuestaError.find(c.why), std::string::npos) << d->RespuestaError;
        EXPECT_NE(d->RespuestaError.find(c.recordStays ? "El PAC pudo haberlo timbrado" : "La solicitud no salió de este equipo"),
                  std::string::npos)
            << d->RespuestaError;
        EXPECT_EQ(d->RespuestaCFDIFolioFiscal, "");
        EXPECT_TRUE(calls.empty()) << "nothing stored, no number taken";
        EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Error al momento de timbrar"}));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, d->RespuestaError);
        // Nothing reached the plain address: the requests carry the account's password.
        EXPECT_EQ(service.requests().size(), c.requests);
        EXPECT_EQ(cfdi::pac::readStampRecord(*d).has_value(), c.recordStays);
    }
}

TEST_F(StampTest, TheCfdiTravelsAsItsUtf8Bytes) {
    StampResult result;
    result.cfdiTimbrado = core::encodeTextBase64("<x/>");
    service.answer("Timbrado", stampAnswer(false, "200", "", &result));
    auto d = sampleInvoice();
    d->NombreReceptor = "Peñasco Cortés";
    ASSERT_EQ(sf.stamp(*d), cfdi::pac::Done) << ::testing::PrintToString(messageTexts());
    ASSERT_EQ(service.requests().size(), 1u);
    const automation::Bytes bytes = core::decodeBase64ToBytes(requestValue(service.requests()[0].body, "cfdi"));
    const std::string cfdi(bytes.begin(), bytes.end());
    EXPECT_NE(cfdi.find("nombre=\"Peñasco Cort"), std::string::npos) << cfdi;
    EXPECT_EQ(runtime::utf8::encode(runtime::utf8::decode(cfdi)), cfdi) << "well-formed UTF-8";
    EXPECT_NE(cfdi.find(d->RespuestaCFDSello), std::string::npos);
}

TEST_F(StampTest, InvalidDocumentIsRefusedBeforeAnythingIsSent) {
    cfdi::hostContext().showMsg = false;
    auto d = sampleInvoice();
    d->RFCEmisor = "";
    EXPECT_EQ(sf.stamp(*d), cfdi::pac::NotDone);
    EXPECT_EQ(d->CFDStatusID, -1);
    EXPECT_EQ(d->RespuestaError.rfind("Error de validación - ", 0), 0u) << d->RespuestaError;
    ASSERT_EQ(messages().size(), 1u) << "shown whatever ShowMsg says";
    EXPECT_EQ(messages()[0].title, "Error al momento de timbrar");
    EXPECT_TRUE(service.requests().empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(StampTest, WhatFailsAfterTheStoredStampLeavesItStamped) {
    const std::string xmlName = "AAA010101AAA_Factura_CFDi-A101_BBB020202BB2.XML";
    struct Case {
        const char* name;
        bool withQrCode;
        bool xmlWritable;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // A folder where the stamped file should go: the file cannot be written.
        {"XML file cannot be written", true, false, {"StoreStamp"}},
        {"answer without qrCode", false, true, {"StoreStamp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        forgetStampRecords();
        ui->clearRecords();
        std::filesystem::remove_all(workFolder / "CFD" / xmlName);
        if (!c.xmlWritable) std::filesystem::create_directories(workFolder / "CFD" / xmlName);
        StampResult result;
        result.cfdiTimbrado = core::encodeTextBase64("<x/>");
        result.withQrCode = c.withQrCode;
        service.answer("Timbrado", stampAnswer(false, "200", "", &result));
        auto d = sampleInvoice();
        EXPECT_EQ(sf.stamp(*d), cfdi::pac::Done);
        EXPECT_EQ(d->CFDStatusID, 3);
        EXPECT_EQ(d->RespuestaCFDIFolioFiscal, result.uuid);
        EXPECT_EQ(d->Folio, "101");
        EXPECT_EQ(calls, c.calls);
        if (c.xmlWritable) EXPECT_EQ(fs::readFile(workFolder / "CFD" / xmlName), "<x/>");
        EXPECT_EQ(d->RespuestaError.rfind("El documento quedó timbrado (UUID " + result.uuid + ")", 0), 0u)
            << d->RespuestaError;
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].title, "Error al momento de timbrar");
    }
}

TEST_F(StampTest, AStampTimeInAnotherFormDoesNotLoseTheStamp) {
    StampResult result;
    result.fechaTimbrado = "sin fecha";
    result.cfdiTimbrado = core::encodeTextBase64("<x/>");
    service.answer("Timbrado", stampAnswer(false, "200", "", &result));
    auto d = sampleInvoice();
    EXPECT_EQ(sf.stamp(*d), cfdi::pac::Done);
    EXPECT_EQ(d->CFDStatusID, 3);
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, result.uuid);
    EXPECT_EQ(d->RespuestaCFDIFechaCertificacion, "sin fecha");
    EXPECT_EQ(d->RespuestaError, "");
    EXPECT_EQ(calls, (std::vector<std::string>{"StoreStamp", "Save", "PrintCFD", "ConvertHtmlToPdf"}));
}

// A stamp the host database does not take waits, with the answer, in the document's record;
// the next stamping stores it from there and asks the service for nothing.
TEST_F(StampTest, AStampThatCannotBeStoredWaitsInItsRecord) {
    storeFailure = "database is locked";
    StampResult result;
    result.cfdiTimbrado = core::encodeTextBase64("<x/>");
    service.answer("Timbrado", stampAnswer(false, "200", "", &result));
    auto d = sampleInvoice();
    EXPECT_EQ(sf.stamp(*d), cfdi::pac::NotStored);
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, result.uuid);
    EXPECT_EQ(calls, (std::vector<std::string>{"StoreStamp"})) << "no files without a stored stamp";
    const auto record = cfdi::pac::readStampRecord(*d);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->answer, d->RespuestaMySuiteXML);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, "Guardando timbre");
    EXPECT_EQ(messages()[0].icon, ui::Icon::Critical);
    for (const std::string& part : {result.uuid, std::string("database is locked"), record->file.string()})
        EXPECT_NE(messages()[0].text.find(part), std::string::npos) << part;

    storeFailure.clear();
    calls.clear();
    auto again = sampleInvoice();
    EXPECT_EQ(sf.stamp(*again), cfdi::pac::Done) << ::testing::PrintToString(messageTexts());
    EXPECT_EQ(service.requests().size(), 1u) << "no second request";
    EXPECT_EQ(again->RespuestaCFDIFolioFiscal, result.uuid);
    EXPECT_EQ(again->RespuestaCFDSello, d->RespuestaCFDSello);
    EXPECT_EQ(calls, (std::vector<std::string>{"StoreStamp", "Save", "PrintCFD", "ConvertHtmlToPdf"}));
    EXPECT_FALSE(cfdi::pac::readStampRecord(*again).has_value()) << "gone once stored";
}

// A request whose answer never came is sent again as it was, never sealed anew: the service
// answers a text it stamped with that stamp. A refusal of the text sent again says nothing of
// the first time: the record stays and the user is told.
TEST_F(StampTest, ARequestWithoutAnswerGoesAgainAsItWas) {
    runtime::setClock([] { return runtime::fromCivil(2014, 3, 4, 16, 0); });  // within the CFDI's 72 hours
    service.answer("Timbrado", "<html><body>Gateway Timeout</body></html>", 504);
    auto first = sampleInvoice();
    EXPECT_EQ(sf.stamp(*first), cfdi::pac::SendFailed);
    const auto sentFirst = requestValue(service.requests().at(0).body, "cfdi");

    // Loaded again later: another moment of issue would give another CFDI.
    StampResult result;
    result.status = "307";
    result.cfdiTimbrado = core::encodeTextBase64("<x/>");
    service.answer("Timbrado", stampAnswer(false, "200", "", &result));
    auto second = sampleInvoice();
    second->FechaExpedicion = "2014-03-05T09:00:00";
    EXPECT_EQ(sf.stamp(*second), cfdi::pac::Done) << ::testing::PrintToString(messageTexts());
    ASSERT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(requestValue(service.requests()[1].body, "cfdi"), sentFirst);
    EXPECT_EQ(second->FechaExpedicion, first->FechaExpedicion);
    EXPECT_EQ(second->RespuestaCFDIFolioFiscal, result.uuid);
    EXPECT_FALSE(cfdi::pac::readStampRecord(*second).has_value());

    // A refusal of the recorded text sent again: the service may have stamped it the first time.
    service.answer("Timbrado", "", 504);
    auto third = sampleInvoice();
    third->FechaExpedicion = "2014-03-06T09:00:00";
    EXPECT_EQ(sf.stamp(*third), cfdi::pac::SendFailed);
    StampResult refusedResult;
    refusedResult.status = "301";
    refusedResult.mensaje = "CFDI rechazado";
    service.answer("Timbrado", stampAnswer(false, "200", "", &refusedResult));
    ui->clearRecords();
    calls.clear();
    EXPECT_EQ(sf.stamp(*third), cfdi::pac::NotDone);
    runtime::resetClock();
    EXPECT_EQ(requestValue(service.requests().back().body, "cfdi"),
              requestValue(service.requests()[service.requests().size() - 2].body, "cfdi"));
    const auto kept = cfdi::pac::readStampRecord(*third);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(third->CFDStatusID, -1);
    EXPECT_TRUE(calls.empty()) << "nothing stored";
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, "Timbre pendiente");
    for (const std::string& part : {std::string("CFDI rechazado"), std::string("no dice si lo timbró la primera vez"),
                                    kept->file.string()})
        EXPECT_NE(messages()[0].text.find(part), std::string::npos) << part;
}

// What goes out about an earlier request goes as it went: the same sale, under the same account
// and mode. A sale edited since, or another account or mode, sends nothing: the service cannot
// say that it holds nothing for the text sent, so the user is told what to do and the record stays.
TEST_F(StampTest, AnEarlierRequestGoesAgainOnlyAsTheSameSaleUnderItsAccount) {
    struct Case {
        const char* name;
        std::function<void(cfdi::model::Document&)> change;
        std::string told;
    };
    const Case cases[] = {
        {"receiver edited", [](cfdi::model::Document& d) { d.NombreReceptor = "Otro Cliente SA"; },
         "después se modificó el documento"},
        {"test mode now", [](cfdi::model::Document&) { cfdi::serviceAccount().testMode = true; },
         "en modo de producción, y la de hoy es 'acct&user'"},
        {"another user now", [](cfdi::model::Document&) { cfdi::serviceAccount().pacUser = "otro"; },
         "la de hoy es 'otro'"},
    };
    runtime::setClock([] { return runtime::fromCivil(2014, 3, 4, 16, 0); });  // within the CFDI's 72 hours
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetStampRecords();
        service.answer("Timbrado", "", 504);
        auto first = sampleInvoice();
        ASSERT_EQ(sf.stamp(*first), cfdi::pac::SendFailed);
        const std::size_t sent = service.requests().size();
        ui->clearRecords();
        calls.clear();

        auto again = sampleInvoice();
        c.change(*again);
        EXPECT_EQ(sf.stamp(*again), cfdi::pac::NotDone);
        cfdi::serviceAccount().testMode = false;
        cfdi::serviceAccount().pacUser = "acct&user";
        EXPECT_EQ(service.requests().size(), sent) << "nothing sent";
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(again->CFDStatusID, -1);
        const auto record = cfdi::pac::readStampRecord(*again);
        ASSERT_TRUE(record.has_value());
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].title, "Timbre pendiente");
        EXPECT_EQ(messages()[0].icon, ui::Icon::Critical);
        for (const std::string& part : {c.told, std::string("El documento "), record->file.string()})
            EXPECT_NE(messages()[0].text.find(part), std::string::npos) << part << "\n" << messages()[0].text;
        EXPECT_EQ(again->RespuestaError, messages()[0].text);
    }
    runtime::resetClock();
}

// The service takes a CFDI within 72 hours of its fecha. A request older than that whose answer
// never came is not sent again (a refusal would not tell whether it was stamped then) nor sealed
// anew: the user is told what to do.
TEST_F(StampTest, ARequestPastTheAcceptancePeriodIsShownNotSent) {
    service.answer("Timbrado", "", 504);
    auto d = sampleInvoice();
    EXPECT_EQ(sf.stamp(*d), cfdi::pac::SendFailed);
    const auto record = cfdi::pac::readStampRecord(*d);
    ASSERT_TRUE(record.has_value());
    ui->clearRecords();
    runtime::setClock([] { return runtime::fromCivil(2014, 3, 7, 15, 5, 10); });  // 72 hours and a second
    auto later = sampleInvoice();
    EXPECT_EQ(later->FechaExpedicion, "2014-03-04T15:05:09");
    EXPECT_EQ(sf.stamp(*later), cfdi::pac::NotDone);
    runtime::resetClock();
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(later->CFDStatusID, -1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, "Timbre pendiente");
    for (const std::string& part : {std::string("2014-03-04T15:05:09"), std::string("72 horas"), record->file.string()})
        EXPECT_NE(messages()[0].text.find(part), std::string::npos) << part;
    EXPECT_TRUE(cfdi::pac::readStampRecord(*later).has_value()) << "kept until the user removes it";
}

// Nothing leaves without its record on disk: a full disk (the file layer's test point, see
// platform/fs/space_fault.h) keeps the request from going out.
TEST_F(StampTest, NoRequestLeavesWithoutItsRecord) {
    auto d = sampleInvoice();
    ::setenv("ADDIN_FS_SPACE_LEFT", "100", 1);
    const auto outcome = sf.stamp(*d);
    ::unsetenv("ADDIN_FS_SPACE_LEFT");
    EXPECT_EQ(outcome, cfdi::pac::BuildFailed);
    EXPECT_FALSE(cfdi::pac::readStampRecord(*d).has_value());
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(d->CFDStatusID, -1);
    EXPECT_EQ(d->RespuestaError.rfind("No se pudo registrar la solicitud de timbrado del documento " +
                                          std::to_string(d->DocumentID) + " en '",
                                      0),
              0u)
        << d->RespuestaError;
    EXPECT_NE(d->RespuestaError.find("está lleno; libere espacio y vuelva a intentar."), std::string::npos);
    EXPECT_NE(d->RespuestaError.find("no se envió al PAC"), std::string::npos);
}

TEST_F(StampTest, NothingGoesOutForAStampedDocumentOrAFailedSeal) {
    struct Case {
        const char* name;
        std::function<void(cfdi::model::Document&)> arrange;
        std::int16_t outcome;
        std::int16_t status;
    };
    const Case cases[] = {
        {"stamped before", [](cfdi::model::Document& d) {
             d.CFDStatusID = 3;
             d.RespuestaCFDIFolioFiscal = "11111111-2222-3333-4444-555555555555";
             d.Folio = "7";
         }, cfdi::pac::NotDone, 3},
        {"seal fails", [this](cfdi::model::Document&) { parameters["CFDArchivoKEY"] = automation::Variant("/no/existe.key"); },
         cfdi::pac::BuildFailed, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = sampleInvoice();
        c.arrange(*d);
        const std::string folio = d->Folio;
        EXPECT_EQ(sf.stamp(*d), c.outcome);
        EXPECT_EQ(d->CFDStatusID, c.status);
        EXPECT_EQ(d->Folio, folio);
        EXPECT_TRUE(service.requests().empty());
        EXPECT_TRUE(calls.empty());
    }
    // The seal's failure is told once, by the sealing.
    EXPECT_EQ(messages().back().title, "Error al generar Anexo20");
    EXPECT_EQ(messages().size(), 2u);
}

// Two alike sales of one run, loaded in the same second, would make the same CFDI text: the
// second goes with the next second's fecha (waited for on the clock), so the PAC gets two CFDIs.
// Outside a run nothing is waited for.
TEST_F(StampTest, AlikeSalesOfOneRunNeverSendTheSameCfdi) {
    // A clock that moves one second every few readings, from the sample's own fecha.
    int readings = 0;
    runtime::setClock([&readings] { return runtime::fromCivil(2014, 3, 4, 15, 5, 9 + readings++ / 4); });
    StampResult first, second;
    second.uuid = "6B1D2F1F-4053-4E8B-8D6C-1234567890BC";
    service.answer("Timbrado", stampAnswer(false, "200", "", &first));
    service.answer("Timbrado", stampAnswer(false, "200", "", &second));
    std::vector<std::string> fechas;
    {
        const cfdi::pac::DistinctCfdiRun run;
        for (int sale = 0; sale < 2; ++sale) {
            auto d = sampleInvoice();
            ASSERT_EQ(d->FechaExpedicion, "2014-03-04T15:05:09");
            ASSERT_EQ(sf.stamp(*d), cfdi::pac::Done) << ::testing::PrintToString(messageTexts());
            fechas.push_back(d->FechaExpedicion);
        }
    }
    runtime::resetClock();
    EXPECT_EQ(fechas, (std::vector<std::string>{"2014-03-04T15:05:09", "2014-03-04T15:05:10"}));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto sent = [&](std::size_t i) {
        const automation::Bytes bytes = core::decodeBase64ToBytes(requestValue(requests[i].body, "cfdi"));
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_NE(sent(0), sent(1));
    EXPECT_NE(sent(1).find("fecha=\"2014-03-04T15:05:10\""), std::string::npos);
}

// The PAC answers a CFDI with the stamp another document holds: their CFDIs came out the same text
// (two alike sales loaded in the same second by two calls). The PAC holds nothing for this sale,
// so a CFDI of its own goes, with a later fecha, and its stamp is the one stored; nobody is told.
// A sale that keeps getting another's stamp is told after a few CFDIs of its own.
TEST_F(StampTest, AStampOfAnotherDocumentIsFollowedByACfdiOfTheSalesOwn) {
    struct Case {
        const char* name;
        int anotherDocumentsStamps;
        std::int16_t outcome;
        std::size_t requests;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"once", 1, cfdi::pac::Done, 2, 0},
        {"every time", 3, cfdi::pac::NotStored, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        forgetStampRecords();
        const std::size_t shown = messages().size();
        int readings = 0;
        runtime::setClock([&readings] { return runtime::fromCivil(2014, 3, 4, 15, 5, 9 + readings++ / 4); });
        StampResult others, own, third;
        own.uuid = "6B1D2F1F-4053-4E8B-8D6C-1234567890BC";
        third.uuid = "7C2E3F2F-4053-4E8B-8D6C-1234567890CD";
        for (const StampResult* result : {&others, &own, &third}) {
            StampResult answered = *result;
            answered.cfdiTimbrado = core::encodeTextBase64("<x/>");
            service.answer("Timbrado", stampAnswer(false, "200", "", &answered));
        }
        anotherDocumentsStamps = c.anotherDocumentsStamps;
        auto d = sampleInvoice();
        EXPECT_EQ(sf.stamp(*d), c.outcome) << ::testing::PrintToString(messageTexts());
        runtime::resetClock();

        const auto requests = service.requests();
        ASSERT_EQ(requests.size(), c.requests);
        std::set<std::string> sent;
        for (const auto& request : requests) sent.insert(requestValue(request.body, "cfdi"));
        EXPECT_EQ(sent.size(), requests.size()) << "each CFDI of the sale's own is another text";
        ASSERT_EQ(messages().size(), shown + c.boxes) << ::testing::PrintToString(messageTexts());
        EXPECT_FALSE(cfdi::pac::readStampRecord(*d).has_value());
        if (c.outcome == cfdi::pac::Done) {
            EXPECT_EQ(d->RespuestaCFDIFolioFiscal, own.uuid);
            EXPECT_EQ(d->CFDStatusID, 3);
            EXPECT_EQ(d->FechaExpedicion, "2014-03-04T15:05:10");
        } else {
            EXPECT_EQ(messages()[shown].title, "Guardando timbre");
            EXPECT_NE(messages()[shown].text.find("ya tiene el UUID"), std::string::npos) << messages()[shown].text;
            EXPECT_NE(d->CFDStatusID, 3);
        }
    }
}

}  // namespace
}  // namespace sf_test
