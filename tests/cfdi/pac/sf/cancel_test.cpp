#include <gtest/gtest.h>

#include "cfdi/pac/sf/client.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/fs/file_io.h"
#include "tests/cfdi/pac/sf/sf_fixture.h"
#include "tests/fixtures/db_fixture.h"
#include "tests/platform/crypto/test_credentials.h"

namespace sf_test {
namespace {


class CancelTest : public SfTest {
protected:
    void SetUp() override {
        SfTest::SetUp();
        cfdi::serviceAccount().pacUser = "acct-user";
        cfdi::serviceAccount().pacPassword = "secret";
        document = sampleInvoice();
        document->CFDStatusID = 3;
        // This folio fiscal is the value the request must carry in its "uuids" element.
        document->RespuestaCFDIFolioFiscal = "5A0C1E0E-3F42-4D7A-9C5B-0123456789AB";
    }
    std::shared_ptr<cfdi::model::Document> document;
};

// A "200" answer gives Done: the cancelled status becomes 3, the stored error is cleared, a
// cancellation date is set and the raw answer is kept. Only the CanCancel rule runs and no box is
// shown.
TEST_F(CancelTest, CancelledWithTheIssuersCsd) {
    service.answer("Timbrado", cancelAnswer(false, "200", "Cancelado"));
    EXPECT_EQ(sf.cancel(*document), cfdi::pac::Done);
    EXPECT_EQ(document->CFDStatusCancelledID, 3);
    EXPECT_EQ(document->RespuestaError, "");
    EXPECT_GT(document->RespuestaDateCancelled.serial, 0);
    EXPECT_NE(document->RespuestaMySuiteXML.find("cancelarResponse"), std::string::npos);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(calls, std::vector<std::string>{"CanCancel"});

    // Exactly one request goes out, to the production path, because test mode is never switched on
    // here.
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    EXPECT_EQ(requests[0].soapAction, service.address(false) + "/ws/services/Timbrado");
    EXPECT_EQ(requestValue(body, "uuids"), document->RespuestaCFDIFolioFiscal);
    EXPECT_EQ(requestValue(body, "usuario"), "acct-user");
    const auto& credentials = crypto_test::credentials();
    // The certificate and key travel as the Base64 of the DER files from the test credentials, not
    // as file paths.
    EXPECT_EQ(requestValue(body, "derCertCSD"), crypto_test::toBase64(crypto_test::readAll(credentials.certificateDer)));
    EXPECT_EQ(requestValue(body, "derKeyCSD"), crypto_test::toBase64(crypto_test::readAll(credentials.keyDer)));
    EXPECT_EQ(requestValue(body, "contrasenaCSD"), credentials.password) << "the stored password is unscrambled";
    // At least one element of the request is typed as base64Binary.
    EXPECT_NE(body.find("xsi:type=\"xsd:base64Binary\""), std::string::npos);
}

// Version 10 and entity 77 select the newer database layout. The row with ID 12 is inserted beside
// the issuer's row, so only the row matching the entity can supply the CSD.
TEST_F(CancelTest, NewerLayoutTakesTheCsdOfTheIssuersRow) {
    version = 10;
    entity = 77;
    conn = db::fixtures::createMemoryDatabase(db::fixtures::Layout::QN);
    const auto& credentials = crypto_test::credentials();
    db::fixtures::insertRow(*conn, "orgBusinessEntity", {{"CFDBusinessEntityID", automation::Variant(12)}});
    db::fixtures::insertRow(*conn, "orgBusinessEntity",
                            {{"CFDBusinessEntityID", automation::Variant(77)},
                             {"CFDCertified", automation::Variant(credentials.certificateDer.string())},
                             {"CFDKey", automation::Variant(credentials.keyDer.string())},
                             {"CFDPassword", automation::Variant(scrambled(credentials.password))}});
    // Clearing the parameters leaves the issuer's row as the only place the key and password can
    // come from.
    parameters.clear();
    // An empty message with status "200" still counts as done.
    service.answer("Timbrado", cancelAnswer(false, "200", ""));
    EXPECT_EQ(sf.cancel(*document), cfdi::pac::Done) << ::testing::PrintToString(messageTexts());
    const std::string body = service.requests().at(0).body;
    EXPECT_EQ(requestValue(body, "derKeyCSD"), crypto_test::toBase64(crypto_test::readAll(credentials.keyDer)));
    EXPECT_EQ(requestValue(body, "contrasenaCSD"), credentials.password);
}

// Status "202" gives NotDone. The cancelled status becomes -1 and the service's message is stored
// as the error. With ShowMsg off no box is shown, but the error is still mailed after the
// CanCancel check.
TEST_F(CancelTest, RefusedCancellationIsReportedAndSilentWithoutShowMsg) {
    cfdi::hostContext().showMsg = false;
    service.answer("Timbrado", cancelAnswer(false, "202", "UUID previamente cancelado"));
    EXPECT_EQ(sf.cancel(*document), cfdi::pac::NotDone);
    EXPECT_EQ(document->CFDStatusCancelledID, -1);
    EXPECT_EQ(document->RespuestaError, "UUID previamente cancelado");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(calls, (std::vector<std::string>{"CanCancel", "ReportErrorByMail"}));
}

// When the CanCancel operation returns false, the client stops before building anything. The
// cancelled status stays 0, so the -1 of a failure is written only after the rule allows the
// cancellation.
TEST_F(CancelTest, CancellationRuleRefusesWithoutTouchingAnything) {
    mayCancel = false;
    EXPECT_EQ(sf.cancel(*document), cfdi::pac::NotDone);
    EXPECT_EQ(document->CFDStatusCancelledID, 0);
    EXPECT_EQ(document->RespuestaError, "");
    EXPECT_TRUE(service.requests().empty());
}

// A request that cannot be formed is told once, whatever ShowMsg says, naming the document and
// the file; nothing is sent.
TEST_F(CancelTest, MissingKeyFileSendsNothingAndFailsAtBuilding) {
    // ShowMsg is off to show that a build failure is displayed regardless.
    cfdi::hostContext().showMsg = false;
    // The key path points into the work folder at a file that is never created.
    parameters["CFDArchivoKEY"] = automation::Variant((workFolder / "missing.key").string());
    EXPECT_EQ(sf.cancel(*document), cfdi::pac::BuildFailed);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(document->CFDStatusCancelledID, -1);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Error al momento de cancelar"}));
    // The stored error starts with the building stage's text, tagged Error 1, and then names the
    // document.
    EXPECT_TRUE(document->RespuestaError.starts_with("Error de generación del XML (Error 1)\nDocumento " +
                                                     std::to_string(document->DocumentID) +
                                                     ": no se pudo formar la solicitud de cancelación"))
        << document->RespuestaError;
    EXPECT_NE(document->RespuestaError.find("missing.key"), std::string::npos) << document->RespuestaError;
}

TEST_F(CancelTest, ACancelRedirectedToPlainHttpIsNotSentThereNorTakenAsDone) {
    service.redirect("Timbrado", service.plainAddress(false) + "/ws/services/Timbrado");
    EXPECT_EQ(sf.cancel(*document), cfdi::pac::SendFailed);
    // Both servers append to one shared record, so a single entry proves the plain server received
    // nothing.
    ASSERT_EQ(service.requests().size(), 1u) << "the key and its password went nowhere else";
    // The one request recorded is the original one, on the production HTTPS path.
    EXPECT_EQ(service.requests()[0].path, "/prod/ws/services/Timbrado");
    EXPECT_EQ(document->CFDStatusCancelledID, -1);
    // Told once: the document, the refused redirection in the clerk's words, what to do.
    EXPECT_TRUE(document->RespuestaError.starts_with("Problema al enviar al servidor de CFD  (Error 2)\nDocumento " +
                                                     std::to_string(document->DocumentID) +
                                                     ": no llegó la respuesta de Solución Factible. "))
        << document->RespuestaError;
    // The stored error ends by telling the clerk to cancel again once there is a connection.
    EXPECT_TRUE(document->RespuestaError.ends_with(" Vuelva a cancelarlo cuando haya conexión.")) << document->RespuestaError;
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Error al momento de cancelar"}));
}

// The service's own words come with the stage error, in the stored error and in the message.
TEST_F(CancelTest, SoapFaultFailsAtTheAnswerWithItsText) {
    // An HTTP 500 carrying a SOAP fault fails at the answer stage, tagged Error 4.
    service.answer("Timbrado", soapFault("Internal error"), 500);
    EXPECT_EQ(sf.cancel(*document), cfdi::pac::AnswerFailed);
    // The stage text and the fault string are joined by CR LF, and the last box shows exactly the
    // stored error.
    EXPECT_EQ(document->RespuestaError,
              "Problema en la interpretación de la respuesta del servidor de CFD  (Error 4)\r\nInternal error");
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back().text, document->RespuestaError);
}

}  // namespace
}  // namespace sf_test
