// The CFDI XML of a document: the retail customer, the template chosen, the golden fills of
// both templates, the folding of accented vowels and the sealing step for PACs 2 and 3.

#include <fstream>
#include <map>

#include "cfdi/model/host_services.h"
#include "cfdi/model/xml_generation.h"
#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "tests/cfdi/model/sample_document.h"
#include "tests/platform/crypto/test_credentials.h"
#include "tests/cfdi/model/seal_fixture.h"

namespace modeltest {
namespace {

using automation::Variant;
using namespace cfdi::model;

// Golden files are rewritten instead of compared when ADDIN_UPDATE_GOLDEN is set.
void expectGolden(const std::string& actual, const std::string& name) {
    // Golden files live in the fixtures folder's golden subfolder; the tests below read
    // invoice.mysuite.xml and invoice.sat.xml from it directly.
    const auto file = cfdiFixtures() / "golden" / name;
    if (std::getenv("ADDIN_UPDATE_GOLDEN")) {
        // The first rewrite may find no golden folder yet, so the folder is made before the write.
        std::filesystem::create_directories(file.parent_path());
        fs::writeFile(file, actual);
        return;
    }
    EXPECT_EQ(actual, fs::readFile(file)) << "golden file " << file;
}

class XmlGenerationTest : public SealTest {};

TEST_F(XmlGenerationTest, GoldenFillsOfBothTemplates) {
    auto d = newDocument();
    fillSampleInvoice(*d);
    // The same filled document goes into both templates, so the two golden files show one invoice
    // in each layout.
    expectGolden(fillTemplateFile(cfdiFixtures() / "XMLMySuite.Standard.xml", *d), "invoice.mysuite.xml");
    const std::string cfdi = fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d);
    expectGolden(cfdi, "invoice.sat.xml");
    // No field the two templates name is missing from the sample invoice, since an unknown name
    // would have left a message.
    EXPECT_TRUE(messages().empty());

    // Retail addenda for a supplier of a known receiver, its lines among them.
    d->RFCReceptor = "NWM9709244W4";
    d->ComprobanteExNumeroDeProveedor = "1234";
    d->GLNPrincipal = "7501234567890";
    // Item 1 is the first line, as item numbers count from 1.
    d->documentItems()->item(Variant(1))->ConceptoExCodigoEAN = "7501234567891";
    // Cliente is set by hand because the fill is called directly; getXml is what recomputes it, as
    // the next test shows.
    d->Cliente = "WALMART";
    expectGolden(fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d), "invoice.walmart.sat.xml");
}

TEST_F(XmlGenerationTest, ClienteIsRecomputedOnEveryCall) {
    struct Case {
        const char* rfc;
        const char* supplier;
        const char* before;
        const char* cliente;
    } cases[] = {
        {"nwm9709244w4", "1234", "", "WALMART"}, {"TSO991022PB6", "", "", ""},   {"TSO991022PB6", "0", "", ""},
        {"TSO991022PB6", "ABC", "", ""},         {"AAA010101AAA", "1234", "", ""}, {"BBB020202BB2", "77", "FEMSA", ""},
        {"VME640813HF6", " 12 ", "", "VW"},
    };
    // Account 1 takes the unsealed path, which still recomputes Cliente.
    pac = 1;
    for (const auto& c : cases) {
        auto d = newDocument("ID" + std::string(c.rfc) + c.supplier);
        fillSampleInvoice(*d);
        d->RFCReceptor = c.rfc;
        d->ComprobanteExNumeroDeProveedor = c.supplier;
        // A value left from before must not survive: the FEMSA row expects it cleared.
        d->Cliente = c.before;
        d->getXml();
        // Going by the rows: the receiver match ignores letter case; a supplier number that is
        // empty, zero or not a number leaves Cliente empty; an unlisted receiver clears it; and
        // spaces around the number do not stop the match.
        EXPECT_EQ(d->Cliente, c.cliente) << c.rfc << " " << c.supplier;
    }
}

TEST_F(XmlGenerationTest, FullServiceGetsTheNativeXmlUnsealed) {
    pac = 1;
    auto d = newDocument();
    fillSampleInvoice(*d);
    const std::string xml = d->getXml();
    EXPECT_EQ(xml, fs::readFile(cfdiFixtures() / "golden" / "invoice.mysuite.xml"));
    // Only the first step runs for account 1, so the service gets the filled template with no seal
    // and no intermediate file.
    EXPECT_EQ(steps, std::vector<int>{1});
    EXPECT_EQ(d->RespuestaCFDSello, "");
    EXPECT_FALSE(std::filesystem::exists(intermediateFile(*d)));
}

TEST_F(XmlGenerationTest, StampOnlyServicesGetTheSealedCfdi) {
    for (int account : {2, 3}) {
        pac = account;
        // steps is shared across the loop, so it is emptied before each account.
        steps.clear();
        auto d = newDocument("ID" + std::to_string(account));
        fillSampleInvoice(*d);
        const std::string xml = d->getXml();
        EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
        expectSealed(*d, xml);
        // Only the seal, the certificate and the certificate number differ from the filled
        // template: the number is the certificate's own, not the one the issuer view stored.
        const std::string number = crypto_test::credentials().number;
        EXPECT_EQ(d->noCertificado, number);
        std::string unsealed = xml;
        for (const std::string& value : {d->RespuestaCFDSello, d->RespuestaCFDCertificado})
            unsealed.replace(unsealed.find(value), value.size(), "");
        const std::string numbered = "noCertificado=\"" + number + "\"";
        ASSERT_NE(unsealed.find(numbered), std::string::npos);
        // Putting back the number that the golden fill holds makes the rest comparable byte for
        // byte.
        unsealed.replace(unsealed.find(numbered), numbered.size(), "noCertificado=\"20001000000200001428\"");
        EXPECT_EQ(unsealed, fs::readFile(cfdiFixtures() / "golden" / "invoice.sat.xml"));
    }
}

TEST_F(XmlGenerationTest, TheSettingNamesTheTemplateForEveryPac) {
    const auto folder = workFolder / "component";
    std::filesystem::create_directories(folder / "Plantillas");
    std::filesystem::copy_file(cfdiFixtures() / "cadenaoriginal_3_2.xslt", folder / "cadenaoriginal_3_2.xslt");
    fs::writeFile(folder / "Plantillas" / "Propia.xml",
                  R"(<?xml version="1.0" encoding="UTF-8"?>)"
                  R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" sello="" noCertificado="" certificado="" total="[TotalesTotal]"><cfdi:Complemento/></cfdi:Comprobante>)");
    // Relative template settings resolve against this folder, so the backslashed path below finds
    // Propia.xml here.
    hostServices().componentFolder = [folder] { return folder; };
    // One setting names the template for every account, sealing ones included, as the pac 2 run
    // below shows.
    parameters["XMLMySuite"] = Variant("Plantillas\\Propia.xml");

    pac = 1;
    auto full = newDocument("ID1");
    fillSampleInvoice(*full);
    // The output declaration carries no encoding and lines end in CRLF; the total 1160 is the
    // sample invoice's.
    EXPECT_EQ(full->getXml(),
              "<?xml version=\"1.0\"?>\r\n<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" "
              "sello=\"\" noCertificado=\"\" certificado=\"\" total=\"1160\"><cfdi:Complemento/></cfdi:Comprobante>\r\n");

    pac = 2;
    auto sealed = newDocument("ID2");
    fillSampleInvoice(*sealed);
    const std::string xml = sealed->getXml();
    // Required values the template leaves out still count, empty.
    EXPECT_EQ(sealed->RespuestaCFDICadenaOriginal, "||3.2|||||1160||||");
    expectSealed(*sealed, xml);
}

TEST_F(XmlGenerationTest, ATemplateThatCannotBeReadFailsTheXmlStep) {
    pac = 1;
    parameters["XMLMySuite"] = Variant("Falta.xml");
    auto d = newDocument();
    fillSampleInvoice(*d);
    try {
        // A template that cannot be read is reported as an automation error that names the file.
        d->getXml();
        ADD_FAILURE();
    } catch (const automation::AutomationError& e) {
        EXPECT_NE(e.description().find("Falta.xml"), std::string::npos) << e.description();
    }
    // The failure comes before any step is recorded.
    EXPECT_TRUE(steps.empty());
}

TEST_F(XmlGenerationTest, FoldingTouchesOnlyTheAccentedVowels) {
    // Only acute accents come off; ñ, ü and the grave à stay, in either letter case.
    EXPECT_EQ(foldAccents("Ángel Núñez Güemes ÉÍÓÚ áéíóú ü Ü Ñ ñ à"), "Angel Nuñez Güemes EIOU aeiou ü Ü Ñ ñ à");
    EXPECT_EQ(foldAccents(""), "");
}

}  // namespace
}  // namespace modeltest
