// Loads from the newer layout's views: the issuer of the host's business entity, the customer's
// accounts not deleted, and the optional columns of the items view.

#include <gtest/gtest.h>

#include "platform/runtime/date.h"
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

    long addDocument(double subTotal) {
        const long id = db->insert("docDocument", {{"BusinessEntityID", Variant(customer)},
                                                   {"FolioPrefix", Variant("F")},
                                                   {"Folio", Variant("12")},
                                                   {"DateDocument", Variant(runtime::fromCivil(2015, 1, 2))},
                                                   {"CFDDocumentID", Variant(44)}});
        db->insert("docDocumentCFDData", {{"DocumentID", Variant(id)},
                                          {"TotalesMoneda", Variant("MXN")},
                                          {"TotalesTipoDeCambioVenta", Variant(1.0)},
                                          {"TotalesSubTotal", Variant(subTotal)},
                                          {"TotalesTotal", Variant(subTotal)},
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
    const long id = addDocument(1000);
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
}

TEST_F(NewerLayoutTest, CustomerNotListedForAccountsGetsNone) {
    const long id = addDocument(100);
    db->insert("orgFinancialEntity", {{"BusinessEntityID", Variant(customer)}, {"BankName", Variant("BBVA")},
                                      {"PrintOnCFD", Variant(0)}});
    auto d = only(*load(5, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bankAccounts()->count(), 0);
    EXPECT_EQ(d->TipoDeComprobante, "FACTURA");
}

TEST_F(NewerLayoutTest, TypeOutsideTheKnownOnesLoadsWithAnEmptyTypeWord) {
    const long id = addDocument(100);
    auto d = only(*load(12, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_EQ(d->TipoDeComprobante, "");
}

}  // namespace
}  // namespace loadertest
