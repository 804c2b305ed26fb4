// The local seal: the original string from the stylesheet, the signature with the issuer's
// key, the certificate, where the credentials come from, and how failures end the step.

#include "cfdi/model/host_services.h"
#include "cfdi/model/xml_generation.h"
#include "platform/automation/registry.h"
#include "platform/fs/file_io.h"
#include "platform/xml/document.h"
#include "platform/xml/xslt.h"
#include "tests/cfdi/model/sample_document.h"
#include "tests/cfdi/model/seal_fixture.h"
#include "tests/fixtures/db_fixture.h"
#include "tests/platform/crypto/test_credentials.h"

namespace modeltest {
namespace {

using automation::Variant;
using namespace cfdi::model;

class SealingTest : public SealTest {
protected:
    std::shared_ptr<Document> sample() {
        auto d = newDocument("ID" + std::to_string(++made_));
        fillSampleInvoice(*d);
        return d;
    }
    // The one box a failed seal shows.
    void expectFailureShown(const std::string& fragment) {
        auto shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Error al generar Anexo20");
        EXPECT_EQ(shown[0].icon, ui::Icon::Information);
        EXPECT_NE(shown[0].text.find(fragment), std::string::npos) << shown[0].text;
    }

private:
    int made_ = 0;
};

TEST_F(SealingTest, OriginalStringFollowsTheRulesForWhatTheTemplatesWrite) {
    const std::string cfdi = fs::readFile(cfdiFixtures() / "golden" / "invoice.sat.xml");
    const auto stylesheet = xml::Stylesheet::fromFile(cfdiFixtures() / "cadenaoriginal_3_2.xslt");
    EXPECT_EQ(stylesheet.transform(xml::Document::parse(cfdi)),
              "||3.2|2014-03-04T15:05:09|ingreso|PAGO EN UNA SOLA EXHIBICION|30 dias|1050|50|1|MXN|1160|"
              "Transferencia electronica|Guadalajara, Jalisco|No Identificado|AAA010101AAA|Muñoz y Asociados|"
              "Av. Juarez|100|Centro|Guadalajara|Jalisco|MEXICO|44100|Regimen General de Ley|BBB020202BB2|"
              "Distribuidora Pingüino|Calle Angel Flores|7|Americana|Zapopan|Jalisco|MEXICO|45000|"
              "2|PIEZA|P-01|Tornillo de acero|250|500|"
              "1|SERVICIO|S-9|Instalacion & ajuste <urgente>|550|550|10 47 3807 8003832|2014-02-28|Manzanillo|"
              "0|IVA|16.00|160|160||");
}

TEST_F(SealingTest, SealAndCertificateGoIntoTheRoot) {
    auto d = sample();
    const std::string cfdi = fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d);
    const std::string sealed = d->convertirXmlAnexo20(cfdi);
    expectSealed(*d, sealed);
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(messages().empty());
    // The intermediate file holds the filled text and one line break, in UTF-8.
    EXPECT_EQ(fs::readFile(intermediateFile(*d)), cfdi + "\r\n");
    EXPECT_NE(cfdi.find("Muñoz"), std::string::npos);
}

TEST_F(SealingTest, SealAttributesAreFoundWhateverTheirLetterCase) {
    auto d = sample();
    const std::string sealed = d->convertirXmlAnexo20(
        R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" SELLO="x" noCertificado="123" total="5"/>)");
    ASSERT_FALSE(sealed.empty());
    const xml::Node root = xml::Document::parse(sealed).documentElement();
    EXPECT_EQ(root.getAttribute("SELLO"), d->RespuestaCFDSello);
    EXPECT_EQ(root.getAttribute("noCertificado"), std::string("123"));
    EXPECT_FALSE(root.hasAttribute("certificado"));
    EXPECT_FALSE(d->RespuestaCFDCertificado.empty());
    EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "||3.2|||||5||||");
}

TEST_F(SealingTest, NewerLayoutReadsTheCredentialsOfTheBusinessEntity) {
    version = 10;
    entity = 77;
    conn = db::fixtures::createMemoryDatabase(db::fixtures::Layout::QN);
    const auto& credentials = crypto_test::credentials();
    db::fixtures::insertRow(*conn, "orgBusinessEntity", {{"CFDBusinessEntityID", Variant(12)}});
    db::fixtures::insertRow(*conn, "orgBusinessEntity",
                            {{"CFDBusinessEntityID", Variant(77)},
                             {"CFDCertified", Variant(credentials.certificateDer.string())},
                             {"CFDKey", Variant(credentials.keyDer.string())},
                             {"CFDPassword", Variant(scrambled(credentials.password))}});
    parameters.clear();  // the settings play no part in this layout

    auto d = sample();
    const std::string sealed = d->convertirXmlAnexo20(fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d));
    expectSealed(*d, sealed);

    entity = 78;  // no row: no paths, so no seal
    ui->clearRecords();
    auto other = sample();
    EXPECT_EQ(other->convertirXmlAnexo20(sealed), "");
    expectFailureShown("");
}

TEST_F(SealingTest, FailuresEndTheStepWithOneMessage) {
    const std::string cfdi = R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" sello="" certificado=""/>)";
    struct Case {
        const char* why;
        std::function<void()> setup;
        std::string xml;
        const char* fragment;
        bool originalSet;
    } cases[] = {
        {"wrong password", [this] { parameters["CFDCertificatePassword"] = Variant(scrambled("otra")); },
         cfdi, "", true},
        {"no key file", [this] { parameters["CFDArchivoKEY"] = Variant("/no/existe.key"); }, cfdi, "", true},
        {"no certificate file", [this] { parameters["CFDArchivoCER"] = Variant(""); }, cfdi, "", true},
        {"no signing component", [this] {
             cfdi::model::hostServices().createSealSigner = [] { return automation::createObject("{00000000-0000-0000-0000-000000000000}"); };
         }, cfdi, "", true},
        {"not a CFDI", [this] {}, "<Comprobante/>", "cfdi:Comprobante", true},
        {"not XML", [this] {}, "<cfdi:Comprobante", "", false},
        {"no documents folder", [this] { std::filesystem::remove_all(workFolder / "CFD"); }, cfdi, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui->clearRecords();
        auto d = sample();
        c.setup();
        EXPECT_EQ(d->convertirXmlAnexo20(c.xml), "");
        expectFailureShown(c.fragment);
        EXPECT_EQ(d->RespuestaCFDICadenaOriginal.empty(), !c.originalSet);
        // The key's password is never part of what is shown.
        EXPECT_EQ(messages()[0].text.find(crypto_test::credentials().password), std::string::npos);
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace modeltest
