#include <gtest/gtest.h>

#include <functional>

#include "cfdi/model/host_services.h"
#include "cfdi/operations.h"
#include "cfdi/pac/sf/client.h"
#include "cfdi/pac/sf/operations.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/crypto/certificate.h"
#include "platform/fs/file_io.h"
#include "tests/cfdi/pac/sf/sf_fixture.h"
#include "tests/fixtures/db_fixture.h"
#include "tests/platform/crypto/test_credentials.h"

namespace sf_test {
namespace {

using automation::Variant;
using cfdi::pac::sf::ManifestIssuer;

// Every failure on the request side is shown under this title. Failures of registration in these
// tests are shown as "Error del Webservice" instead.
const char* const ManifestTitle = "Error al momento de descargar el manifiesto";

class ManifestTest : public SfTest {
protected:
    // The FIEL files and password come from the throwaway test credentials, with the password
    // stored scrambled as a parameter.
    void SetUp() override {
        SfTest::SetUp();
        cfdi::model::hostServices().componentFolder = [this] { return workFolder; };
        const auto& credentials = crypto_test::credentials();
        parameters["FIELArchivoCER"] = Variant(credentials.certificateDer.string());
        parameters["FIELArchivoKEY"] = Variant(credentials.keyDer.string());
        parameters["FIELCertificatePassword"] = Variant(scrambled(credentials.password));
    }
    // Operations are cleared so that a table filled by provideOperations in one test does not
    // reach the next, before the base TearDown runs.
    void TearDown() override {
        cfdi::clearOperations();
        SfTest::TearDown();
    }
    // The ten texts are in the order the request takes them, with the RFC second. No commercial
    // name is among them, so that element goes out empty.
    static ManifestIssuer issuer(const std::string& rfc) {
        return {"Tienda & Hijos", rfc, "Reforma", "12", "Centro", "06000", "Cuauhtémoc", "CDMX", "México",
                "a@example.test"};
    }
    std::filesystem::path file(const std::string& name) const { return workFolder / name; }
};

TEST_F(ManifestTest, RequestWritesThePdfAndItsBase64BesideTheComponent) {
    const std::string pdf = "%PDF-1.4 manifest body";
    service.answer("Utilerias", manifestAnswer(false, "200", "", core::encodeTextBase64(pdf)));
    ASSERT_TRUE(cfdi::pac::sf::sfSolicitarManifiesto(issuer("AAA010101AAA"))) << ::testing::PrintToString(messageTexts());
    EXPECT_EQ(fs::readFile(file("Manifiesto_AAA010101AAA.pdf")), pdf);
    EXPECT_EQ(fs::readFile(file("Manifiesto_AAA010101AAA.b64")), core::encodeTextBase64(pdf) + "\r\n");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    const Request& sent = requests[0];
    // The production path is used because test mode was never set.
    EXPECT_EQ(sent.path, "/prod/ws/services/Utilerias") << "production while the settings were never fetched";
    EXPECT_EQ(sent.soapAction, "http://utilerias.timbrado.ws.cfdi.example.test");
    // The user and password come from the configuration written by the fixture's SetUp. The
    // ampersand in the password is read back whole after the request is parsed as XML.
    EXPECT_EQ(requestValue(sent.body, "c-gensym3"), "prod-user");
    EXPECT_EQ(requestValue(sent.body, "c-gensym5"), "prod&pass");
    // Counted in characters: the request carries accented letters.
    const std::size_t characters = sent.body.size() - 2;  // the two "é" take two bytes each
    // Example: the body holds "Cuauhtémoc" and "México", each "é" taking two UTF-8 bytes, so the
    // declared length is the byte count minus 2.
    EXPECT_EQ(sent.contentLength, std::to_string(characters));
    EXPECT_EQ(requestValue(sent.body, "razonSocial"), "Tienda & Hijos");
    EXPECT_EQ(requestValue(sent.body, "ciudad"), "Cuauhtémoc");
    EXPECT_EQ(requestValue(sent.body, "codigoPostal"), "06000");
    EXPECT_EQ(requestValue(sent.body, "nombreComercial"), "");
    // The request leaves the account it used in the service account.
    EXPECT_EQ(cfdi::serviceAccount().pacUser, "prod-user");

    // A shorter manifest replaces both files whole.
    service.answer("Utilerias", manifestAnswer(false, "200", "", core::encodeTextBase64("%PDF")));
    // "%PDF" is shorter than the first PDF, so a file that kept its old tail would fail this
    // comparison.
    ASSERT_TRUE(cfdi::pac::sf::sfSolicitarManifiesto(issuer("AAA010101AAA")));
    EXPECT_EQ(fs::readFile(file("Manifiesto_AAA010101AAA.pdf")), "%PDF");
}

// In test mode the test path and the test account are used. A refusal with status 401 shows the
// service's message under the manifest title and writes no file.
TEST_F(ManifestTest, RefusedRequestWritesNothing) {
    cfdi::serviceAccount().testMode = true;
    service.answer("Utilerias", manifestAnswer(true, "401", "RFC no registrado", ""));
    EXPECT_FALSE(cfdi::pac::sf::sfSolicitarManifiesto(issuer("AAA010101AAA")));
    EXPECT_FALSE(std::filesystem::exists(file("Manifiesto_AAA010101AAA.pdf")));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "RFC no registrado");
    EXPECT_EQ(messages()[0].title, ManifestTitle);
    EXPECT_EQ(service.requests().at(0).path, "/test/ws/services/Utilerias");
    EXPECT_EQ(cfdi::serviceAccount().pacUser, "test-user");
    EXPECT_EQ(cfdi::serviceAccount().pacPassword, "test-pass");
}

TEST_F(ManifestTest, RequestFailuresShowOneBoxWithTheirReason) {
    struct Case {
        const char* name;
        std::string rfc;
        std::function<void()> arrange;
        std::string text;  // found in the message
    };
    const Case cases[] = {
        {"an RFC that leaves the folder", "../AAA010101AAA", [] {}, "El RFC no puede formar el nombre"},
        {"HTTP error page", "AAA010101AAA",
         [this] { service.answer("Utilerias", "<html>Bad Gateway</html>", 502); }, "HTTP 502"},
        {"unreachable service", "AAA010101AAA", [this] { serviceUnreachable(); }, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Counting the boxes already shown lets each case check for exactly one new box.
        const std::size_t shown = messages().size();
        EXPECT_FALSE(cfdi::pac::sf::sfSolicitarManifiesto(issuer(c.rfc)));
        ASSERT_EQ(messages().size(), shown + 1);
        EXPECT_EQ(messages()[shown].title, ManifestTitle);
        EXPECT_NE(messages()[shown].text.find(c.text), std::string::npos) << messages()[shown].text;
    }
    // Only the HTTP 502 case reached the service, and no case wrote the PDF.
    EXPECT_EQ(service.requests().size(), 1u) << "only the answered one";
    EXPECT_FALSE(std::filesystem::exists(file("Manifiesto_AAA010101AAA.pdf")));
}

// The saved Base64 is split over two CR LF lines, yet the signature must verify over the original
// PDF bytes. The lines are therefore joined before decoding.
TEST_F(ManifestTest, RegistrationSignsTheSavedManifestWithTheFiel) {
    const std::string pdf = "%PDF-1.4 the manifest to sign";
    const std::string b64 = core::encodeTextBase64(pdf);
    // Split over lines: signed as one text.
    fs::writeFile(file("Manifiesto_AAA010101AAA.b64"), b64.substr(0, 10) + "\r\n" + b64.substr(10) + "\r\n");
    // The host's RFC chooses which saved manifest file is read.
    cfdi::hostContext().rfc = "AAA010101AAA";
    service.answer("Utilerias", registrationAnswer(false, "200", ""));

    // Through the entry class's operation table, as the host reaches it.
    cfdi::pac::sf::provideOperations();
    // provideOperations fills the table, and the operation is reached through its hook as the host
    // reaches it.
    EXPECT_TRUE(cfdi::runOperation(cfdi::hooks::SFRegistrarManifiesto).toBool()) << ::testing::PrintToString(messageTexts());

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    EXPECT_EQ(requestValue(body, "c-gensym3"), "prod-user");
    EXPECT_EQ(requestValue(body, "c-gensym7"), "AAA010101AAA");
    const auto& credentials = crypto_test::credentials();
    // The FIEL certificate is sent as the Base64 of its DER file.
    EXPECT_EQ(requestValue(body, "c-gensym9"), crypto_test::toBase64(crypto_test::readAll(credentials.certificateDer)));
    const auto certificate = crypto::Certificate::fromFile(credentials.certificateDer);
    // The certificate checks that the signature in the request is over the PDF's bytes.
    EXPECT_TRUE(certificate.verifyBase64(automation::Bytes(pdf.begin(), pdf.end()), requestValue(body, "c-gensym11")))
        << "the signature is the FIEL key's over the manifest's bytes";
}

// Version 10 and entity 5 take the FIEL from row 5. The parameters are cleared so nothing else can
// supply it, and test mode switches to the test account.
TEST_F(ManifestTest, NewerLayoutSignsWithTheFielOfTheIssuersRow) {
    version = 10;
    entity = 5;
    conn = db::fixtures::createMemoryDatabase(db::fixtures::Layout::QN);
    const auto& credentials = crypto_test::credentials();
    db::fixtures::insertRow(*conn, "orgBusinessEntity",
                            {{"CFDBusinessEntityID", Variant(5)},
                             {"FIELArchivoCER", Variant(credentials.certificateDer.string())},
                             {"FIELArchivoKEY", Variant(credentials.keyDer.string())},
                             {"FIELCertificatePassword", Variant(scrambled(credentials.password))}});
    parameters.clear();
    cfdi::hostContext().rfc = "AAA010101AAA";
    fs::writeFile(file("Manifiesto_AAA010101AAA.b64"), core::encodeTextBase64("%PDF") + "\r\n");
    service.answer("Utilerias", registrationAnswer(true, "200", ""));
    cfdi::serviceAccount().testMode = true;
    EXPECT_TRUE(cfdi::pac::sf::sfRegistrarManifiesto()) << ::testing::PrintToString(messageTexts());
    const std::string body = service.requests().at(0).body;
    EXPECT_EQ(requestValue(body, "c-gensym3"), "test-user");
    const auto certificate = crypto::Certificate::fromFile(credentials.certificateDer);
    EXPECT_TRUE(certificate.verifyBase64(crypto_test::bytesOf("%PDF"), requestValue(body, "c-gensym11")));
}

// Three registrations run in sequence: one refused by the service, one without a saved file, and
// one whose answer lacks its record. Each adds exactly one box.
TEST_F(ManifestTest, RegistrationRefusedOrWithoutTheSavedManifest) {
    cfdi::hostContext().rfc = "AAA010101AAA";
    fs::writeFile(file("Manifiesto_AAA010101AAA.b64"), core::encodeTextBase64("%PDF") + "\r\n");
    service.answer("Utilerias", registrationAnswer(false, "500", "Firma invalida"));
    // Status "500" with a message fails, and that message is the box's whole text.
    EXPECT_FALSE(cfdi::pac::sf::sfRegistrarManifiesto());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "Firma invalida");

    // Another RFC has no saved manifest: the exchange's own box says why, no empty box follows,
    // nothing is sent.
    cfdi::hostContext().rfc = "BBB020202BB2";
    // The message count goes from 1 to 2 and the request count stays 1, so the missing file stops
    // the registration before sending and shows a single, non-empty box.
    EXPECT_FALSE(cfdi::pac::sf::sfRegistrarManifiesto());
    EXPECT_EQ(service.requests().size(), 1u);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1].title, "Error del Webservice");
    EXPECT_NE(messages()[1].text, "");

    // An answer without its record shows what is missing.
    cfdi::hostContext().rfc = "AAA010101AAA";
    // The AAA file still exists, so this registration is sent, but the answer is an element that
    // is not the expected response record.
    service.answer("Utilerias", "<otra/>");
    EXPECT_FALSE(cfdi::pac::sf::sfRegistrarManifiesto());
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_NE(messages()[2].text.find("La respuesta no contiene"), std::string::npos) << messages()[2].text;
}

// A registration that gets no answer (an error page, an unreachable service) is told once, by
// the exchange, never a second time by the registration.
TEST_F(ManifestTest, RegistrationWithoutAnswerShowsOneBox) {
    // A saved manifest exists, so each case gets as far as sending.
    cfdi::hostContext().rfc = "AAA010101AAA";
    fs::writeFile(file("Manifiesto_AAA010101AAA.b64"), core::encodeTextBase64("%PDF") + "\r\n");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string text;  // found in the message
    };
    const Case cases[] = {
        {"HTTP error page", [this] { service.answer("Utilerias", "<html>Bad Gateway</html>", 502); }, "HTTP 502"},
        {"unreachable service", [this] { serviceUnreachable(); }, "127.0.0.1"},
    };
    // The unreachable case is last because it points both addresses at a closed port for the rest
    // of the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const std::size_t shown = messages().size();
        EXPECT_FALSE(cfdi::pac::sf::sfRegistrarManifiesto());
        // Exactly one new box appears per case, titled "Error del Webservice" and naming the HTTP
        // status or the address.
        ASSERT_EQ(messages().size(), shown + 1) << ::testing::PrintToString(messageTexts());
        EXPECT_EQ(messages()[shown].title, "Error del Webservice");
        EXPECT_NE(messages()[shown].text.find(c.text), std::string::npos) << messages()[shown].text;
    }
}

// The ten texts passed through the operation table map by position: the second one names the file,
// and the seventh becomes the "ciudad" element.
TEST_F(ManifestTest, RequestThroughTheEntryClassTableTakesTheTenTexts) {
    service.answer("Utilerias", manifestAnswer(false, "200", "", core::encodeTextBase64("%PDF")));
    cfdi::pac::sf::provideOperations();
    std::vector<Variant> texts{Variant("Tienda"), Variant("CCC030303CC3"), Variant("Reforma"), Variant("12"),
                               Variant("Centro"), Variant("06000"),       Variant("Benito Juárez"),
                               Variant("CDMX"),   Variant("México"),      Variant("a@example.test")};
    EXPECT_TRUE(cfdi::runOperation(cfdi::hooks::SFSolicitarManifiesto, texts).toBool());
    EXPECT_TRUE(std::filesystem::exists(file("Manifiesto_CCC030303CC3.pdf")));
    EXPECT_EQ(requestValue(service.requests().at(0).body, "ciudad"), "Benito Juárez");
    EXPECT_EQ(requestValue(service.requests().at(0).body, "email"), "a@example.test");
}

}  // namespace
}  // namespace sf_test
