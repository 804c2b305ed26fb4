// The local seal: the original string from the stylesheet, the signature with the issuer's
// key, the certificate, where the credentials come from, and how failures end the step.

#include "cfdi/model/host_services.h"
#include "cfdi/model/seal_materials.h"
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

// Extends the seal fixture with the one check every failure case shares, read from the records
// that messages() returns.
class SealingTest : public SealTest {
protected:
    // The one box a failed seal shows.
    void expectFailureShown(const std::string& fragment) {
        // Exactly one box must be recorded, which is why each loop below clears the ui records
        // before its case; otherwise boxes left by earlier cases would be counted too.
        auto shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        // A failed seal is shown under a fixed title with the information icon, not with an error
        // icon.
        EXPECT_EQ(shown[0].title, "Error al generar Anexo20");
        EXPECT_EQ(shown[0].icon, ui::Icon::Information);
        // Only a fragment is matched, so each case names just the part that differs; an empty
        // fragment matches any text, because find("") returns 0.
        EXPECT_NE(shown[0].text.find(fragment), std::string::npos) << shown[0].text;
    }
};

// Runs the fixture stylesheet directly on the golden invoice, apart from the sealing code, so the
// expected value pins what that stylesheet writes: fields separated by single bars and the whole
// string wrapped in double bars.
TEST_F(SealingTest, OriginalStringFollowsTheRulesForWhatTheTemplatesWrite) {
    const std::string cfdi = fs::readFile(cfdiFixtures() / "golden" / "invoice.sat.xml");
    const auto stylesheet = xml::Stylesheet::fromFile(cfdiFixtures() / "cadenaoriginal_3_2.xslt");
    // The text comes out decoded from the XML: "Instalacion & ajuste <urgente>" appears as plain
    // characters, and accented letters such as in "Muñoz" pass through unchanged.
    EXPECT_EQ(stylesheet.transform(xml::Document::parse(cfdi)),
              "||3.2|2014-03-04T15:05:09|ingreso|PAGO EN UNA SOLA EXHIBICION|30 dias|1050|50|1|MXN|1160|"
              "Transferencia electronica|Guadalajara, Jalisco|No Identificado|AAA010101AAA|Muñoz y Asociados|"
              "Av. Juarez|100|Centro|Guadalajara|Jalisco|MEXICO|44100|Regimen General de Ley|BBB020202BB2|"
              "Distribuidora Pingüino|Calle Angel Flores|7|Americana|Zapopan|Jalisco|MEXICO|45000|"
              "2|PIEZA|P-01|Tornillo de acero|250|500|"
              "1|SERVICIO|S-9|Instalacion & ajuste <urgente>|550|550|10 47 3807 8003832|2014-02-28|Manzanillo|"
              "0|IVA|16.00|160|160||");
}

// Seals a document filled from the standard template; success reports the progress steps 2, 3 and
// 4 in that order and shows no box.
TEST_F(SealingTest, SealAndCertificateGoIntoTheRoot) {
    auto d = sample();
    const std::string cfdi = fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d);
    // convertirXmlAnexo20 returns the sealed XML text, or "" when the step fails, as the later
    // tests check.
    const std::string sealed = d->convertirXmlAnexo20(cfdi);
    expectSealed(*d, sealed);
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(messages().empty());
    // The original string is derived in memory: no intermediate file unless asked for.
    EXPECT_FALSE(std::filesystem::exists(intermediateFile(*d)));

    // With CFDIKeepXMLA20 set to "1" the sealing also writes the intermediate file; a second
    // document is made so it is checked at that document's own path.
    parameters["CFDIKeepXMLA20"] = Variant("1");
    auto kept = sample();
    expectSealed(*kept, kept->convertirXmlAnexo20(cfdi));
    // The intermediate file holds the filled text and one line break, in UTF-8.
    EXPECT_EQ(fs::readFile(intermediateFile(*kept)), cfdi + "\r\n");
    // Confirms the filled text holds a non-ASCII letter, so the byte-for-byte comparison above
    // shows the file was written as UTF-8 and not in another encoding.
    EXPECT_NE(cfdi.find("Muñoz"), std::string::npos);
}

// The root writes SELLO in capitals and Certificado capitalised; the sealed root is still read
// under those same names, so the attributes are filled where they stand instead of being added
// again in lower case.
TEST_F(SealingTest, SealAttributesAreFoundWhateverTheirLetterCase) {
    auto d = sample();
    const std::string sealed = d->convertirXmlAnexo20(
        R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" SELLO="x" noCertificado="123" Certificado="" total="5"/>)");
    ASSERT_FALSE(sealed.empty());
    const xml::Node root = xml::Document::parse(sealed).documentElement();
    EXPECT_EQ(root.getAttribute("SELLO"), d->RespuestaCFDSello);
    EXPECT_EQ(root.getAttribute("Certificado"), d->RespuestaCFDCertificado);
    // The certificate number is always the sealing certificate's.
    EXPECT_EQ(root.getAttribute("noCertificado"), crypto_test::credentials().number);
    EXPECT_EQ(d->noCertificado, crypto_test::credentials().number);
    EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "||3.2|||||5||||");
}

// A template that does not write the attributes the seal goes into would send a CFDI without
// seal or certificate: it is refused, naming what is missing, before anything is signed.
TEST_F(SealingTest, ATemplateWithoutTheSealAttributesIsRefusedByName) {
    // Each case drops one or all three attributes; when several are missing the message lists them
    // comma-separated in the order sello, certificado, noCertificado.
    struct Case {
        const char* attributes;
        const char* missing;
    } cases[] = {
        {R"(noCertificado="" certificado="")", "el atributo sello que"},
        {R"(sello="" noCertificado="")", "el atributo certificado que"},
        {R"(sello="" certificado="")", "el atributo noCertificado que"},
        {"", "el atributo sello, certificado, noCertificado que"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        ui->clearRecords();
        auto d = sample();
        // The empty result, together with the empty seal on the document below, shows the refusal
        // happens before any signing.
        EXPECT_EQ(d->convertirXmlAnexo20(std::string(R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" )") +
                                         c.attributes + " total=\"5\"/>"),
                  "");
        expectFailureShown(std::string("La plantilla XML no escribe en cfdi:Comprobante ") + c.missing);
        EXPECT_EQ(d->RespuestaCFDSello, "");
    }
}

// A certificate of its own, with the test key, written beside the test's files.
std::string certificateFile(const std::filesystem::path& folder, const std::string& owner, const char* notBefore,
                            const char* notAfter) {
    // Hashing the owner and both dates gives each distinct case its own file name in the work
    // folder, so cases never read one another's certificate.
    const auto path = folder / ("otro_" + std::to_string(std::hash<std::string>{}(owner + notBefore + notAfter)) + ".cer");
    // Every certificate gets the same serial bytes, which is why every message names the same
    // certificate number; only the owner and the validity vary.
    const auto der = crypto_test::makeCertificate(crypto_test::bytesOf("30001000000300023708"), owner, notBefore, notAfter);
    fs::writeBytes(path, der);
    return path.string();
}

// Owner and dates are checked against the issuer RFC and the document date 2014-03-04T15:05:09.
// The owner's first RFC is compared ignoring case, and an empty owner is named as ''. A
// certificate ending at 15:05:08 on that same day counts as expired, although both printed dates
// read 04/03/2014.
TEST_F(SealingTest, ACertificateThatCannotVouchForTheDocumentIsRefused) {
    struct Case {
        const char* why;
        std::string owner;
        const char* notBefore;
        const char* notAfter;
        const char* message;  // "" seals
    } cases[] = {
        {"the issuer's, valid on the date", "AAA010101AAA / XAXX010101000", "20140101000000Z", "20180101000000Z", ""},
        {"owner in lower case", "aaa010101aaa", "20140101000000Z", "20180101000000Z", ""},
        {"expired before the date", "AAA010101AAA / XAXX010101000", "20100101000000Z", "20140304150508Z",
         "El certificado de sello digital 30001000000300023708 venció el 04/03/2014 y el comprobante tiene fecha "
         "04/03/2014"},
        {"not yet valid", "AAA010101AAA", "20140305000000Z", "20180101000000Z",
         "El certificado de sello digital 30001000000300023708 es válido a partir del 05/03/2014 y el comprobante "
         "tiene fecha 04/03/2014"},
        {"of another RFC", "BBB020202BB2 / XAXX010101000", "20140101000000Z", "20180101000000Z",
         "El certificado de sello digital 30001000000300023708 pertenece al RFC 'BBB020202BB2' y no al emisor "
         "'AAA010101AAA'"},
        {"of no RFC at all", "", "20140101000000Z", "20180101000000Z",
         "El certificado de sello digital 30001000000300023708 pertenece al RFC '' y no al emisor 'AAA010101AAA'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui->clearRecords();
        // Only CFDArchivoCER changes; the key stays the test key, so any refusal comes from the
        // certificate's owner or dates and not from a key mismatch.
        parameters["CFDArchivoCER"] = Variant(certificateFile(workFolder, c.owner, c.notBefore, c.notAfter));
        auto d = sample();
        const std::string sealed = d->convertirXmlAnexo20(fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d));
        // An empty expected message marks a case that must seal.
        if (*c.message == '\0') {
            ASSERT_FALSE(sealed.empty());
            EXPECT_EQ(xml::Document::parse(sealed).documentElement().getAttribute("noCertificado"),
                      std::string("30001000000300023708"));
            EXPECT_TRUE(messages().empty());
            continue;
        }
        EXPECT_EQ(sealed, "");
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, c.message);
        EXPECT_EQ(messages()[0].title, "Error al generar Anexo20");
        // Refused before anything was signed.
        EXPECT_EQ(d->RespuestaCFDSello, "");
        // An empty original string shows the certificate was checked even before the stylesheet
        // ran.
        EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "");
    }
}

TEST_F(SealingTest, ComplementsTheStylesheetHasNoRulesForAreRefused) {
    // A minimal root with empty seal attributes, a document date and an issuer, enough to reach
    // the stylesheet check, so each case differs only in its body.
    const std::string head =
        R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" fecha="2014-03-04T15:05:09" sello="" noCertificado="" certificado="" total="5">)"
        R"(<cfdi:Emisor rfc="AAA010101AAA"/>)";
    struct Case {
        const char* why;
        std::string body;
        const char* element;  // "" seals
    } cases[] = {
        {"an empty complement holder", "<cfdi:Complemento/>", ""},
        {"local taxes, which the stylesheet covers", R"(<cfdi:Complemento><implocal:ImpuestosLocales xmlns:implocal="http://www.sat.gob.mx/implocal" version="1.0" TotaldeRetenciones="0" TotaldeTraslados="0"/></cfdi:Complemento>)",
         ""},
        {"payroll after an empty holder",
         R"(<cfdi:Complemento/><cfdi:Complemento><nomina:Nomina xmlns:nomina="http://www.sat.gob.mx/nomina" Version="1.1"/></cfdi:Complemento>)",
         "nomina:Nomina"},
        {"third parties in a line",
         R"(<cfdi:Conceptos><cfdi:Concepto cantidad="1" unidad="NA" descripcion="x" valorUnitario="5" importe="5"><cfdi:ComplementoConcepto><terceros:PorCuentadeTerceros xmlns:terceros="http://www.sat.gob.mx/terceros" version="1.1" rfc="BBB020202BB2"/></cfdi:ComplementoConcepto></cfdi:Concepto></cfdi:Conceptos>)",
         "terceros:PorCuentadeTerceros"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui->clearRecords();
        auto d = sample();
        const std::string sealed = d->convertirXmlAnexo20(head + c.body + "</cfdi:Comprobante>");
        if (*c.element == '\0') {
            EXPECT_FALSE(sealed.empty());
            EXPECT_TRUE(messages().empty());
            continue;
        }
        EXPECT_EQ(sealed, "");
        // The same single box is checked three times: it names the element in quotes, the folder
        // the stylesheet is looked up in, and the folder two levels above it where relative
        // includes resolve.
        expectFailureShown(std::string("'") + c.element + "'");
        // Where the authority's stylesheet would cover it, and where the files it includes go.
        const std::string folder = cfdiFixtures().string();
        expectFailureShown("coloque la hoja de estilo del SAT (cadenaoriginal_3_2.xslt) en '" + folder + "'");
        // lexically_normal collapses the "../.." so the expected path matches the form the message
        // prints.
        expectFailureShown("rutas relativas (../../) en '" + (cfdiFixtures() / ".." / "..").lexically_normal().string() +
                           "', dos carpetas arriba");
        EXPECT_EQ(d->RespuestaCFDSello, "");
    }
}

// A CFDI that already carries the authority's stamp is a stamped document: it is not sealed
// again, and no stylesheet is what it lacks.
TEST_F(SealingTest, AStampedCfdiIsNeverSealedAgain) {
    auto d = sample();
    std::string cfdi = fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d);
    // 19 is the length of "<cfdi:Complemento/>", so the empty holder the standard template writes
    // is replaced by one that carries the stamp.
    cfdi.replace(cfdi.find("<cfdi:Complemento/>"), 19,
                 R"(<cfdi:Complemento><tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" version="1.0" UUID="6F7E2C1A-0B3D-4E5F-8A9B-1C2D3E4F5A6B"/></cfdi:Complemento>)");
    EXPECT_EQ(d->convertirXmlAnexo20(cfdi), "");
    expectFailureShown("El CFDI ya lleva el timbre fiscal digital del SAT ('tfd:TimbreFiscalDigital'): un comprobante "
                       "timbrado no se vuelve a sellar");
    // A stamped document gets its own message, without the stylesheet advice that the
    // uncovered-complement message gives.
    EXPECT_EQ(messages()[0].text.find("coloque"), std::string::npos) << "no stylesheet would help";
}

TEST_F(SealingTest, AStylesheetWithRulesForAComplementCoversIt) {
    // The authority's web form: the main stylesheet includes one file per complement by its web
    // address, which is looked up beside it.
    const auto folder = workFolder / "component";
    // The edited stylesheet is written to a folder of its own, so the shared fixture stylesheet
    // stays untouched for the other tests.
    std::filesystem::create_directories(folder);
    fs::writeFile(folder / "donat11.xslt",
                  R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:donat="http://www.sat.gob.mx/donat">)"
                  R"(<xsl:template match="donat:Donatarias">|<xsl:value-of select="@version"/></xsl:template></xsl:stylesheet>)");
    std::string main = fs::readFile(cfdiFixtures() / "cadenaoriginal_3_2.xslt");
    // The include goes in just before xsl:output and names the authority's web address;
    // donat11.xslt exists only in the new folder, so sealing succeeds only if the include is
    // looked up beside the main stylesheet.
    main.insert(main.find("<xsl:output"), R"(<xsl:include href="http://www.sat.gob.mx/sitio_internet/cfd/donat/donat11.xslt"/>)");
    fs::writeFile(folder / "cadenaoriginal_3_2.xslt", main);
    // Redirects the component folder to the new one, so the sealing reads the edited stylesheet
    // instead of the fixture's.
    hostServices().componentFolder = [folder] { return folder; };

    auto d = sample();
    const std::string sealed = d->convertirXmlAnexo20(
        R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" fecha="2014-03-04T15:05:09" sello="" noCertificado="" certificado="" total="5">)"
        R"(<cfdi:Emisor rfc="AAA010101AAA"/><cfdi:Complemento><donat:Donatarias xmlns:donat="http://www.sat.gob.mx/donat" version="1.1"/></cfdi:Complemento></cfdi:Comprobante>)");
    expectSealed(*d, sealed);
    // The "|1.1" after the issuer RFC is the donat template's output, which shows the included
    // rule was applied.
    EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "||3.2|2014-03-04T15:05:09||||5|||AAA010101AAA|1.1||");
}

TEST_F(SealingTest, ARunReadsTheKeyAndStylesheetOnce) {
    auto first = sample();
    const std::string cfdi = fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *first);
    const auto keyFile = workFolder / "llave.key";
    std::filesystem::copy_file(crypto_test::credentials().keyDer, keyFile);
    parameters["CFDArchivoKEY"] = Variant(keyFile.string());
    {
        // While this object lives, the key and stylesheet read by the first seal are kept and
        // reused by later seals.
        const SealingRun run;
        expectSealed(*first, first->convertirXmlAnexo20(cfdi));
        // Gone from the disk after the first seal: the run signs with the key it already holds.
        std::filesystem::remove(keyFile);
        parameters["CFDCertificatePassword"] = Variant(scrambled("otra"));
        auto second = sample();
        expectSealed(*second, second->convertirXmlAnexo20(cfdi));
        EXPECT_TRUE(messages().empty());
    }
    // Outside a run every seal reads its own.
    auto third = sample();
    // Once the run has ended, the settings are read again; the key file is gone, so the seal
    // fails, and the empty fragment accepts whatever text its box holds.
    EXPECT_EQ(third->convertirXmlAnexo20(cfdi), "");
    expectFailureShown("");
}

TEST_F(SealingTest, TheQrTextCarriesTheSealedTotal) {
    auto d = sample();
    const std::string sealed = d->convertirXmlAnexo20(fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d));
    ASSERT_FALSE(sealed.empty());
    // The QR text still shows 1160, the total written into the sealed XML, printed zero-padded to
    // ten digits before the point and six after.
    d->TotalesTotal = 999.99;  // changed after sealing: the code vouches for what was sealed
    // The folio fiscal goes in verbatim as the id parameter.
    d->RespuestaCFDIFolioFiscal = "UUID";
    EXPECT_EQ(d->qrText(), "?re=AAA010101AAA&rr=BBB020202BB2&tt=0000001160.000000&id=UUID");
}

TEST_F(SealingTest, NewerLayoutReadsTheCredentialsOfTheBusinessEntity) {
    // Version 10, entity 77 and a QN-layout database make the sealing take its credentials from
    // the orgBusinessEntity row whose CFDBusinessEntityID equals entity.
    version = 10;
    entity = 77;
    conn = db::fixtures::createMemoryDatabase(db::fixtures::Layout::QN);
    const auto& credentials = crypto_test::credentials();
    // A row for another id is inserted first, so the lookup must choose by id rather than take the
    // first row.
    db::fixtures::insertRow(*conn, "orgBusinessEntity", {{"CFDBusinessEntityID", Variant(12)}});
    db::fixtures::insertRow(*conn, "orgBusinessEntity",
                            {{"CFDBusinessEntityID", Variant(77)},
                             {"CFDCertified", Variant(credentials.certificateDer.string())},
                             {"CFDKey", Variant(credentials.keyDer.string())},
                             {"CFDPassword", Variant(scrambled(credentials.password))}});
    // With the settings emptied, a successful seal shows the credentials came from the row.
    parameters.clear();  // the settings play no part in this layout

    auto d = sample();
    const std::string sealed = d->convertirXmlAnexo20(fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d));
    expectSealed(*d, sealed);

    entity = 78;  // no row: no paths, so no seal
    ui->clearRecords();
    auto other = sample();
    // The already sealed XML is passed back in; it fails only because entity 78 has no row, so no
    // credential paths are found.
    EXPECT_EQ(other->convertirXmlAnexo20(sealed), "");
    expectFailureShown("");
}

TEST_F(SealingTest, FailuresEndTheStepWithOneMessage) {
    // The root carries the three empty seal attributes, so the template check passes and each case
    // fails at the step its setup breaks.
    const std::string cfdi = R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" sello="" noCertificado="" certificado=""/>)";
    struct Case {
        const char* why;
        std::function<void()> setup;
        std::string xml;
        const char* fragment;
    } cases[] = {
        // Every reason of the key and the certificate in Spanish, and before any original string.
        {"wrong password", [this] { parameters["CFDCertificatePassword"] = Variant(scrambled("otra")); },
         cfdi, "No se pudo abrir la llave privada: la contraseña es incorrecta"},
        {"no key file", [this] { parameters["CFDArchivoKEY"] = Variant("/no/existe.key"); }, cfdi,
         "No se encontró el archivo de la llave privada '/no/existe.key'"},
        {"the key of another certificate",
         [this] { parameters["CFDArchivoKEY"] = Variant(crypto_test::credentials().otherKeyDer.string()); }, cfdi,
         "no corresponde al certificado de sello digital"},
        {"no certificate file", [this] { parameters["CFDArchivoCER"] = Variant(""); }, cfdi,
         "No se encontró el archivo del certificado"},
        {"not a certificate", [this] { parameters["CFDArchivoCER"] = Variant(crypto_test::credentials().keyDer.string()); },
         cfdi, "no contiene un certificado que pueda leerse"},
        {"not a CFDI", [this] {}, "<Comprobante/>", "cfdi:Comprobante"},
        {"not XML", [this] {}, "<cfdi:Comprobante", ""},
        {"no documents folder for a kept intermediate file", [this] {
             // Keeping the intermediate file while the documents folder is removed leaves the file
             // with nowhere to be written.
             parameters["CFDIKeepXMLA20"] = Variant("1");
             std::filesystem::remove_all(workFolder / "CFD");
         }, cfdi, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui->clearRecords();
        auto d = sample();
        c.setup();
        // Each case must end with one box and nothing computed, which shows key and certificate
        // problems are found before the original string is derived.
        EXPECT_EQ(d->convertirXmlAnexo20(c.xml), "");
        expectFailureShown(c.fragment);
        EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "") << "nothing was computed, let alone signed";
        EXPECT_EQ(d->RespuestaCFDSello, "");
        // The key's password is never part of what is shown.
        EXPECT_EQ(messages()[0].text.find(crypto_test::credentials().password), std::string::npos);
        // TearDown then SetUp restores the settings, files and records, so one case's setup, such
        // as a wrong password, cannot make the next case fail for the wrong reason.
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace modeltest
