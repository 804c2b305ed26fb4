// Loads from the newer layout's views: the issuer of the host's business entity, the customer's
// accounts not deleted, and the optional columns of the items view.

#include <gtest/gtest.h>

#include "cfdi/model/xml_generation.h"
#include "platform/runtime/date.h"
#include "tests/support/sat_reference.h"
#include "tests/cfdi/loader/loader_fixture.h"

namespace loadertest {
namespace {

class NewerLayoutTest : public LoaderTest {
protected:
    NewerLayoutTest() : LoaderTest(db::fixtures::Layout::QN) {}

    void SetUp() override {
        LoaderTest::SetUp();
        db->insert("orgBusinessEntity", {{"OfficialName", Variant("Otra")}, {"CFDBusinessEntityID", Variant(1)}});
        const long issuer = db->insert("orgBusinessEntity",
                                       {{"OfficialName", Variant("Emisora")}, {"CFDBusinessEntityID", Variant(77)}});
        db->insert("vwCFDDatosEmisor", {{"BusinessEntityID", Variant(1)}, {"noCertificado", Variant("X")},
                                        {"RazonSocialEmisor", Variant("Otra")}});
        addIssuer(issuer);
        customer = db->insert("orgBusinessEntity", {{"OfficialName", Variant("Cliente")}});
    }

    long addDocument(double subTotal, double total) {
        const long id = db->insert("docDocument", {{"BusinessEntityID", Variant(customer)},
                                                   {"FolioPrefix", Variant("F")},
                                                   {"Folio", Variant("12")},
                                                   {"DateDocument", Variant(runtime::fromCivil(2015, 1, 2))},
                                                   {"CFDDocumentID", Variant(44)}});
        db->insert("docDocumentCFDData", {{"DocumentID", Variant(id)},
                                          {"TotalesMoneda", Variant("MXN")},
                                          {"TotalesTipoDeCambioVenta", Variant(1.0)},
                                          {"TotalesSubTotal", Variant(subTotal)},
                                          {"TotalesTotal", Variant(total)},
                                          {"TipoDeComprobanteSAT", Variant("egreso")},
                                          {"FormOfPaymentPartialities", Variant(1)},
                                          {"FormOfPaymentPartialityNbr", Variant(2)},
                                          {"FormOfPaymentPartialityTotal", Variant(3)},
                                          {"ReceptorDomicilioFiscalLocalidad", Variant("Centro")},
                                          {"ComprobanteExNumeroDeProveedor", Variant("P-1")}});
        return id;
    }

    long customer = 0;
};

TEST_F(NewerLayoutTest, DocumentTakesItsEntitysIssuerAccountsAndLineTaxes) {
    const long id = addDocument(1000, 1000 + 110 + 80 - 40.4 - 106.7 - 20);
    db->insert("docDocumentItem", {{"DocumentID", Variant(id)}, {"LineNumber", Variant(1)},
                                   {"Quantity", Variant(1.0)}, {"UnitPrice", Variant(1000.0)},
                                   {"Amount", Variant(1000.0)}, {"VATPerc", Variant(11.0)},
                                   {"VATRetentionPerc", Variant(4.04)}, {"ISRRetentionPerc", Variant(10.67)},
                                   {"IEPSPerc", Variant(8.0)}, {"LocalRetainedPerc", Variant(2.0)},
                                   {"PurchaseOrderLine", Variant(7)}, {"PurchaseOrderNumber", Variant("OC-1")},
                                   {"PropertyAccount", Variant("CP-9")}});
    db->insert("orgFinancialEntity", {{"BusinessEntityID", Variant(customer)}, {"BankName", Variant("BBVA")},
                                      {"FinancialEntityNumber", Variant("555")}, {"AccountTitular", Variant("Luis")}});
    db->insert("orgFinancialEntity", {{"BusinessEntityID", Variant(customer)}, {"BankName", Variant("Baja")},
                                      {"DeletedOn", Variant(runtime::fromCivil(2014, 1, 1))}});

    // Type 6 in the newer layout still reads the documents' views; its type word is its own.
    auto d = only(*load(6, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_EQ(d->TipoDeComprobante, "NOTA_DE_CREDITO");
    EXPECT_EQ(d->RazonSocialEmisor, "Emisora del Norte");
    EXPECT_EQ(d->DocumentCFDID, 44);
    EXPECT_TRUE(cfdIdRequests.empty());
    EXPECT_EQ(d->Serial, "F");
    EXPECT_EQ(d->ReceptorDomicilioFiscalLocalidad, "Centro");
    EXPECT_EQ(d->ComprobanteExNumeroDeProveedor, "");
    EXPECT_EQ(d->TotalesFormaDePago, "PARCIALIDAD 2 DE 3");
    EXPECT_EQ(d->FormOfPaymentPartialityNbr, 2);

    auto accounts = d->bankAccounts()->records();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0]->BankName, "BBVA");
    EXPECT_EQ(accounts[0]->AccountNumber, "555");
    EXPECT_EQ(accounts[0]->Titular, "Luis");

    auto line = d->documentItems()->records().at(0);
    EXPECT_EQ(line->ConceptoExLineaDeOrdenDeCompra, 7);
    EXPECT_EQ(line->ConceptoExNumeroOrdenDeCompra, "OC-1");
    EXPECT_EQ(line->ConceptoOpcionesCuentaPredial, "CP-9");
    EXPECT_DOUBLE_EQ(line->ConceptoExRetencionIVATasa, 4.04);
    EXPECT_DOUBLE_EQ(line->ConceptoExRetencionISRTasa, 10.666667);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVABase11, 1000);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVAMonto11, 110);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVARetenidoBase4, 1000);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoISRRetenidoBase10, 1000);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIEPSMonto, 80);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIEPSTasa, 8);
    EXPECT_DOUBLE_EQ(d->TotalTrasladosFederales, 190);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoRetenidoLocalMonto, 20);
    EXPECT_DOUBLE_EQ(d->TotalImpuestoRetenidoLocal, 20);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoTrasladoLocalMonto, 0);
    EXPECT_DOUBLE_EQ(line->ConceptoExImpuestoTrasladoLocalTasa, 0);
    EXPECT_DOUBLE_EQ(d->TotalesTotal, 1022.9);
    EXPECT_EQ(d->amountsRefusal(), "");
}

// A sale with a local tax: 500 with 16 % VAT and 2 % of local tax, booked at 590. The CFDI
// carries the host's total, the federal taxes in their place and the local one in its
// complement, and adds up as the schema and the PACs check it.
TEST_F(NewerLayoutTest, LocalTaxesCountInTheTotalAndTravelInTheirComplement) {
    const long id = addDocument(500, 590);
    db->conn().execute("UPDATE docDocumentCFDData SET RFCReceptor = 'BBB020202BB2' WHERE DocumentID = " +
                       std::to_string(id));
    db->insert("docDocumentItem", {{"DocumentID", Variant(id)}, {"LineNumber", Variant(1)}, {"Quantity", Variant(1.0)},
                                   {"UnitPrice", Variant(500.0)}, {"Amount", Variant(500.0)}, {"VATPerc", Variant(16.0)},
                                   {"LocalTransferredPerc", Variant(2.0)}, {"Unit", Variant("SERVICIO")},
                                   {"Description", Variant("Hospedaje")},
                                   {"CustomsNumber", Variant("16 47 3807 6000123")},
                                   {"CustomsDate", Variant(runtime::fromCivil(2026, 11, 2))}});
    auto d = only(*load(5, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->amountsRefusal(), "");
    EXPECT_DOUBLE_EQ(d->TotalesTotal, 590);
    EXPECT_DOUBLE_EQ(d->TotalTrasladosFederales, 80);
    EXPECT_DOUBLE_EQ(d->TotalImpuestoTrasladoLocal, 10);

    const std::string xml = cfdi::model::fillTemplateFile(
        std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi/XMLSAT.Standard.xml", *d);
    sat_reference::expectAcceptedByPac(xml, false);
    EXPECT_NE(xml.find(" total=\"590\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<implocal:TrasladosLocales ImpLocTrasladado=\"IMPUESTO LOCAL\" TasadeTraslado=\"2\" "
                       "Importe=\"10\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("fecha=\"2026-11-02\""), std::string::npos) << "the customs date, a DATETIME: " << xml;

    // The full service's own XML says the same: the local tax in its place, the host's total.
    const std::string native = cfdi::model::fillTemplateFile(
        std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi/XMLMySuite.Standard.xml", *d);
    EXPECT_NE(native.find("<Traslado Impuesto=\"LOCAL\" Tasa=\"2\">10.00</Traslado>"), std::string::npos) << native;
    EXPECT_NE(native.find("<Total>590.00</Total>"), std::string::npos) << native;
    EXPECT_NE(native.find("Fecha=\"2026-11-02\""), std::string::npos) << native;
}

// Local taxes at two rates, one withheld: each rate is one local tax of the complement (and of
// the full service's own XML) at its rate, with the sum of its lines, whose cents rounded
// apart still make the document's total of that kind; the authority's original string
// reads them all.
TEST_F(NewerLayoutTest, EachLocalTaxRateTravelsAsItsOwnTax) {
    const long id = addDocument(933.33, 1101.33);
    db->conn().execute("UPDATE docDocumentCFDData SET RFCReceptor = 'BBB020202BB2' WHERE DocumentID = " +
                       std::to_string(id));
    struct Line {
        double amount, transferred, withheld;
    };
    const Line lines[] = {{500, 2, 0}, {333.33, 3, 1}, {100, 2, 0}};
    int number = 0;
    for (const Line& l : lines)
        db->insert("docDocumentItem", {{"DocumentID", Variant(id)}, {"LineNumber", Variant(++number)},
                                       {"Quantity", Variant(1.0)}, {"UnitPrice", Variant(l.amount)},
                                       {"Amount", Variant(l.amount)}, {"VATPerc", Variant(16.0)},
                                       {"LocalTransferredPerc", Variant(l.transferred)},
                                       {"LocalRetainedPerc", Variant(l.withheld)}, {"Unit", Variant("SERVICIO")},
                                       {"Description", Variant("Hospedaje")}});
    auto d = only(*load(5, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->amountsRefusal(), "");
    EXPECT_DOUBLE_EQ(d->TotalImpuestoTrasladoLocal, 22);

    const std::string xml = cfdi::model::fillTemplateFile(
        std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi/XMLSAT.Standard.xml", *d);
    sat_reference::expectAcceptedByPac(xml, false);
    EXPECT_NE(xml.find("version=\"1.0\" TotaldeRetenciones=\"3.33\" "
                       "TotaldeTraslados=\"22\"><implocal:RetencionesLocales ImpLocRetenido=\"IMPUESTO LOCAL\" "
                       "TasadeRetencion=\"1\" Importe=\"3.33\"/><implocal:TrasladosLocales ImpLocTrasladado="
                       "\"IMPUESTO LOCAL\" TasadeTraslado=\"2\" Importe=\"12\"/><implocal:TrasladosLocales "
                       "ImpLocTrasladado=\"IMPUESTO LOCAL\" TasadeTraslado=\"3\" Importe=\"10\"/>"
                       "</implocal:ImpuestosLocales>"),
              std::string::npos)
        << xml;
    const std::string original = sat_reference::originalString(xml);
    EXPECT_NE(original.find("|1.0|3.33|22|IMPUESTO LOCAL|1|3.33|IMPUESTO LOCAL|2|12|IMPUESTO LOCAL|3|10||"),
              std::string::npos)
        << original;

    const std::string native = cfdi::model::fillTemplateFile(
        std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi/XMLMySuite.Standard.xml", *d);
    EXPECT_NE(native.find("<Traslado Impuesto=\"LOCAL\" Tasa=\"2\">12.00</Traslado><Traslado Impuesto=\"LOCAL\" "
                          "Tasa=\"3\">10.00</Traslado><Retencion"),
              std::string::npos)
        << native;
    EXPECT_NE(native.find("<Retencion Impuesto=\"LOCAL\" Tasa=\"1\">3.33</Retencion>"), std::string::npos) << native;
}

// The newer layout's lines carry their own discounts and reach the CFDI through the same
// settling as the older layout's: amounts of more than two decimals, a discounted line, a
// rebate line and IVA at 16 and 0 still make amounts of the schema's decimals that add up.
TEST_F(NewerLayoutTest, LoadedDocumentMakesACfdiWhoseAmountsAddUp) {
    const long id = addDocument(173.12, 188.51);
    db->conn().execute("UPDATE docDocumentCFDData SET RFCReceptor = 'BBB020202BB2' WHERE DocumentID = " +
                       std::to_string(id));
    auto line = [&](int nbr, double quantity, double price, double discount, double vat, const char* unit) {
        const double amount = quantity * price * (1 - discount / 100);
        db->insert("docDocumentItem", {{"DocumentID", Variant(id)}, {"LineNumber", Variant(nbr)},
                                       {"Quantity", Variant(quantity)}, {"UnitPrice", Variant(price)},
                                       {"Amount", Variant(amount)}, {"DiscountPerc", Variant(discount)},
                                       {"VATPerc", Variant(vat)}, {"Unit", Variant(unit)},
                                       {"Code", Variant("K" + std::to_string(nbr))},
                                       {"Description", Variant("Artículo " + std::to_string(nbr))}});
    };
    line(1, 3, 33.33, 0, 16, "PIEZA");
    line(2, 7, 10.99, 0, 0, "CAJA");
    line(3, 1.5, 12.345, 12.5, 16, "KG");
    line(4, 1, -20, 0, 16, "NA");

    auto d = only(*load(5, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_TRUE(messageTexts().empty());
    const std::string xml = cfdi::model::fillTemplateFile(
        std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi/XMLSAT.Standard.xml", *d);
    sat_reference::expectAcceptedByPac(xml, false);
    // The sale's own total: lines net of their discount and of the rebate (173.1228125), IVA
    // at 16 on each line so reduced (13.24 and 2.15); neither the rebate nor a discount is
    // counted twice. The lines are shown whole: 1.5 × 12.345 is 18.5175.
    EXPECT_NE(xml.find(" total=\"188.51\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("valorUnitario=\"12.345\" importe=\"18.5175\""), std::string::npos) << xml;
}

TEST_F(NewerLayoutTest, CustomerNotListedForAccountsGetsNone) {
    const long id = addDocument(100, 116);
    db->insert("orgFinancialEntity", {{"BusinessEntityID", Variant(customer)}, {"BankName", Variant("BBVA")},
                                      {"PrintOnCFD", Variant(0)}});
    auto d = only(*load(5, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bankAccounts()->count(), 0);
    EXPECT_EQ(d->TipoDeComprobante, "FACTURA");
}

TEST_F(NewerLayoutTest, TypeOutsideTheKnownOnesLoadsWithAnEmptyTypeWord) {
    const long id = addDocument(100, 116);
    auto d = only(*load(12, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_EQ(d->TipoDeComprobante, "");
}

}  // namespace
}  // namespace loadertest
