// What a CFDI must hold before it is sealed, held against the tax authority's own schema and
// original-string stylesheet: dates and amounts in the schema's forms, figures that add up, the
// local taxes in their complement; and the authority's stylesheet in its published layout.

#include "cfdi/model/host_services.h"
#include "cfdi/model/xml_generation.h"
#include "platform/fs/file_io.h"
#include "platform/xml/xslt.h"
#include "tests/cfdi/model/sample_document.h"
#include "tests/cfdi/model/seal_fixture.h"
#include "tests/support/sat_reference.h"

namespace modeltest {
namespace {

using namespace cfdi::model;

class CfdiFiguresTest : public SealTest {
protected:
    // The sample invoice with a local tax of 2 % on its 1000: 1160 + 20.
    std::shared_ptr<Document> withLocalTax() {
        auto d = sample();
        d->TotalesImpuestoTrasladoLocalBase = 1000;
        d->TotalesImpuestoTrasladoLocalTasa = 2;
        d->TotalesImpuestoTrasladoLocalMonto = d->TotalImpuestoTrasladoLocal = 20;
        d->TotalesTotal = 1180;
        return d;
    }
};

// Each figure the schema types or the PACs add up, written wrong into the sample CFDI: refused
// before sealing, naming the attribute and its value, or both amounts.
TEST_F(CfdiFiguresTest, AFigureOutOfTheSchemasFormOrThatDoesNotAddUpIsRefused) {
    struct Case {
        const char* why;
        const char* found;
        const char* written;
        const char* message;
    } cases[] = {
        {"a regional customs date", R"(fecha="2014-02-28")", R"(fecha="28/02/2014")",
         "el atributo fecha de cfdi:InformacionAduanera vale '28/02/2014' y debe ser una fecha de la forma aaaa-mm-dd"},
        {"a customs date that is no day", R"(fecha="2014-02-28")", R"(fecha="2014-02-30")",
         "vale '2014-02-30' y debe ser una fecha de la forma aaaa-mm-dd"},
        {"an issue moment without its T", R"(fecha="2014-03-04T15:05:09")", R"(fecha="2014-03-04 15:05:09")",
         "el atributo fecha de cfdi:Comprobante vale '2014-03-04 15:05:09' y debe ser una fecha y hora de la forma "
         "aaaa-mm-ddThh:mm:ss"},
        {"an amount with a thousands separator", R"(importe="550")", R"(importe="5,50")",
         "el atributo importe de cfdi:Concepto vale '5,50' y debe ser un importe con punto decimal y a lo más seis "
         "decimales"},
        {"seven decimals", R"(valorUnitario="250")", R"(valorUnitario="250.0000001")", "vale '250.0000001'"},
        {"a quantity that is no number", R"(cantidad="2")", R"(cantidad="dos")",
         "el atributo cantidad de cfdi:Concepto vale 'dos' y debe ser un número con punto decimal"},
        {"lines that do not make the subtotal", R"(importe="550")", R"(importe="550.01")",
         "El CFDI no cuadra: la suma de los importes de los conceptos da 1050.01 y el comprobante dice "
         "subTotal=\"1050\""},
        {"taxes that do not make their total", R"(tasa="16.00" importe="160")", R"(tasa="16.00" importe="159.99")",
         "El CFDI no cuadra: la suma de los impuestos trasladados da 159.99 y el comprobante dice "
         "totalImpuestosTrasladados=\"160\""},
        {"a total of other figures", R"(total="1160")", R"(total="1160.01")",
         "El CFDI no cuadra: subTotal menos descuento más impuestos trasladados menos retenidos (los locales "
         "incluidos) da 1160.00 y el comprobante dice total=\"1160.01\""},
    };
    const std::string golden = fs::readFile(cfdiFixtures() / "golden" / "invoice.sat.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ui->clearRecords();
        std::string cfdi = golden;
        const auto at = cfdi.rfind(c.found);
        ASSERT_NE(at, std::string::npos);
        cfdi.replace(at, std::string(c.found).size(), c.written);
        auto d = sample();
        EXPECT_EQ(d->convertirXmlAnexo20(cfdi), "");
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].text.find(c.message), std::string::npos) << messages()[0].text;
        EXPECT_EQ(d->RespuestaCFDSello, "") << "refused before anything was signed";
    }
    // The sample itself holds.
    auto d = sample();
    expectSealed(*d, d->convertirXmlAnexo20(golden));
}

// A sale with a local tax: the CFDI carries it in the local-taxes complement, its total is the
// sale's, and its seal is good over the authority's own original string, which takes the
// complement in as this component's stylesheet does.
TEST_F(CfdiFiguresTest, LocalTaxesTravelInTheirComplementAndTheSealCoversThem) {
    auto d = withLocalTax();
    const std::string cfdi = fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d);
    EXPECT_NE(cfdi.find("<implocal:ImpuestosLocales xmlns:implocal=\"http://www.sat.gob.mx/implocal\" version=\"1.0\" "
                        "TotaldeRetenciones=\"0\" TotaldeTraslados=\"20\"><implocal:TrasladosLocales "
                        "ImpLocTrasladado=\"IMPUESTO LOCAL\" TasadeTraslado=\"2\" Importe=\"20\"/>"),
              std::string::npos)
        << cfdi;
    const std::string sealed = d->convertirXmlAnexo20(cfdi);
    expectSealed(*d, sealed);
    sat_reference::expectAcceptedByPac(sealed, true);
    EXPECT_EQ(d->RespuestaCFDICadenaOriginal, sat_reference::originalString(sealed));
    EXPECT_NE(d->RespuestaCFDICadenaOriginal.find("|1.0|0|20|IMPUESTO LOCAL|2|20||"), std::string::npos)
        << d->RespuestaCFDICadenaOriginal;

    // A CFDI of that sale without the complement (a template's own, given to the seal) does not
    // add up and would leave the local tax out of the seal: refused, saying why.
    ui->clearRecords();
    auto bare = withLocalTax();
    EXPECT_EQ(bare->convertirXmlAnexo20(fs::readFile(cfdiFixtures() / "golden" / "invoice.sat.xml")), "");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].text.find("El documento tiene impuestos locales (trasladados 20, retenidos 0) y el CFDI no "
                                      "lleva el complemento de impuestos locales (implocal:ImpuestosLocales)"),
              std::string::npos)
        << messages()[0].text;
}

// The authority's own stylesheet where the README says it goes: as the component's
// cadenaoriginal_3_2.xslt, its includes two folders up as its published tree has them. It gives
// the original string this component's stylesheet gives, complements included.
TEST_F(CfdiFiguresTest, TheAuthoritysStylesheetInItsPublishedLayoutSealsTheSame) {
    const auto folder = sat_reference::originalStringStylesheet().parent_path();
    hostServices().componentFolder = [folder] { return folder; };
    for (auto d : {sample(), withLocalTax()}) {
        const std::string cfdi = fillTemplateFile(cfdiFixtures() / "XMLSAT.Standard.xml", *d);
        const std::string sealed = d->convertirXmlAnexo20(cfdi);
        expectSealed(*d, sealed);
        EXPECT_EQ(d->RespuestaCFDICadenaOriginal,
                  xml::Stylesheet::fromFile(cfdiFixtures() / "cadenaoriginal_3_2.xslt").transform(xml::Document::parse(cfdi)));
    }
    EXPECT_TRUE(messages().empty()) << messages()[0].text;
}

}  // namespace
}  // namespace modeltest
