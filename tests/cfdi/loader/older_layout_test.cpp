// Loads from the older layout's views: invoices with items, taxes, discounts and bank accounts,
// the after-items pass, credit and charge notes, and the failures that end a load.

#include <gtest/gtest.h>

#include <sstream>

#include "cfdi/loader/operations.h"
#include "cfdi/model/host_services.h"
#include "cfdi/model/operations.h"
#include "cfdi/model/xml_generation.h"
#include "platform/fs/file_io.h"
#include "platform/xml/document.h"
#include "platform/automation/error.h"
#include "platform/runtime/date.h"
#include "platform/runtime/rounding.h"
#include "platform/runtime/text.h"
#include "tests/cfdi/booked_sales.h"
#include "tests/cfdi/loader/loader_fixture.h"
#include "tests/support/sat_reference.h"

namespace loadertest {
namespace {

using cfdi::model::Document;

class OlderLayoutTest : public LoaderTest {
public:
    void SetUp() override {
        LoaderTest::SetUp();
        addIssuer();
    }

    // The columns of `row` with those of `changes` put over them.
    static Row merged(Row row, const Row& changes) {
        for (const auto& change : changes) {
            auto same = std::find_if(row.begin(), row.end(), [&](const auto& c) { return c.first == change.first; });
            if (same != row.end()) same->second = change.second;
            else row.push_back(change);
        }
        return row;
    }

    // An invoice whose total is its subtotal with 16 % VAT unless `invoice` says otherwise.
    long addInvoice(double subTotal, Row data = {}, Row invoice = {}) {
        const long id = db->insert("tvInvoices", merged({{"InvoiceNumber", Variant("101")},
                                                         {"SeriesInvoiceNumber", Variant("A")},
                                                         {"ClientID", Variant(3)},
                                                         {"Date Invoice", Variant(runtime::fromCivil(2014, 3, 1))},
                                                         {"Currency", Variant("MXN")},
                                                         {"Rate", Variant(1.0)},
                                                         {"Sub Total", Variant(subTotal)},
                                                         {"Total", Variant(subTotal * 1.16)},
                                                         {"Total letter", Variant("(PESOS 00/100 M.N.)")}},
                                                        invoice));
        addData("tvInvoices", id, std::move(data));
        return id;
    }

    void addData(const char* table, long id, Row data) {
        db->insert("tvCFDDocumentData", merged({{"DocumentTable", Variant(table)},
                                                {"DocumentID", Variant(id)},
                                                {"TipoDeComprobanteSAT", Variant("ingreso")},
                                                {"RFCReceptor", Variant("abc 010203-xy9")},
                                                {"NombreReceptor", Variant("Cliente Uno")},
                                                {"FormOfPaymentPartialities", Variant(0)},
                                                {"FormOfPaymentPartialityNbr", Variant(2)},
                                                {"FormOfPaymentPartialityTotal", Variant(3)},
                                                {"ComprobanteExNumeroDeProveedor", Variant("P-9")},
                                                {"CantidadCuentas", Variant(2)}},
                                               data));
    }

    long addLine(long invoice, int lineNbr, double quantity, double price, double total, double vat,
                 Variant discount = Variant::null(), double vatRetention = 0) {
        return db->insert("tvInvoicesItems", {{"InvoiceID", Variant(invoice)},
                                              {"LineNbr", Variant(lineNbr)},
                                              {"Quantity", Variant(quantity)},
                                              {"Price Unit", Variant(price)},
                                              {"Total", Variant(total)},
                                              {"VATPerc", Variant(vat)},
                                              {"DiscountPerc", discount},
                                              {"VATRetentionPerc", Variant(vatRetention)},
                                              {"Description", Variant("Artículo")},
                                              {"Unit", Variant("PIEZA")},
                                              {"Comments", Variant("  con nota  ")}});
    }

    // The full service's native invoice of the document.
    static std::string fullServiceInvoice(Document& d) {
        return cfdi::model::fillTemplateFile(
            std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi/XMLMySuite.Standard.xml", d);
    }

    // The document's CFDI as the authority's template makes it, checked as a PAC checks it.
    static std::string acceptedCfdi(Document& d) {
        const std::string xml = cfdi::model::fillTemplateFile(
            std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi/XMLSAT.Standard.xml", d);
        sat_reference::expectAcceptedByPac(xml, false);
        return xml;
    }

    void addDiscount(long invoice, const char* service, double base, double rate, double amount) {
        db->insert("tvCFDDocumentDiscounts", {{"DocumentTable", Variant("tvInvoices")},
                                              {"DocumentID", Variant(invoice)},
                                              {"Service", Variant(service)},
                                              {"Base", Variant(base)},
                                              {"Rate", Variant(rate)},
                                              {"Amount", Variant(amount)}});
    }
};

TEST_F(OlderLayoutTest, InvoiceCarriesStampIssuerReceiverLinesTaxesAndAccounts) {
    const long id = addInvoice(1660, {{"AddendaDiasDePago", Variant("30")}},
                               {{"CFDStatusID", Variant(3)}, {"Total", Variant(1765.57)}});
    db->insert("tvInvoicesCFD",
               {{"InvoiceID", Variant(id)}, {"CFDIFolioFiscal", Variant("UUID-1")}, {"PAC", Variant(2)},
                {"CFDICadenaOriginalCFDI", Variant("||1.0|UUID-1||")}});
    const long first = addLine(id, 1, 2, 500, 900, 16, Variant(10.0), 10.67);
    const long second = addLine(id, 2, 1, 400, 400, 0);
    addLine(id, 3, 0, 0, 0, 16);  // a text line: no amount, no concept
    addLine(id, 4, 4, 100, 360, 16, Variant(10.00004));
    db->insert("tvClientBankAccounts", {{"ClientID", Variant(3)}, {"BankName", Variant("Banorte")},
                                        {"AccountOwner", Variant("Ana")}, {"AccountNumber", Variant("123")},
                                        {"AgreementNumber", Variant("C1")}, {"CLABE", Variant("0721")}});
    const long bare = db->insert("tvClientBankAccounts", {{"ClientID", Variant(3)}, {"BankName", Variant("HSBC")}});
    db->insert("tvClientBankAccounts", {{"ClientID", Variant(4)}, {"BankName", Variant("Otro")}});

    auto documents = load(5, Variant(" 1 ,1"));
    EXPECT_TRUE(messageTexts().empty());
    auto d = only(*documents);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Key, "ID1");
    EXPECT_EQ(d->DocumentID, 1);
    EXPECT_EQ(d->DocumentCFDID, 5001);
    EXPECT_EQ(d->NumeroInterno, "5001");
    EXPECT_EQ(d->DocumentTypeID, 5);
    EXPECT_EQ(d->TipoDeComprobante, "FACTURA");
    EXPECT_EQ(d->CFDStatusID, 3);
    EXPECT_EQ(d->PAC, 2);
    EXPECT_TRUE(d->CancelledOn.isNull());
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, "UUID-1");
    EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "||1.0|UUID-1||");
    EXPECT_EQ(d->Serial, "A");
    EXPECT_EQ(d->Folio, "101");
    EXPECT_EQ(d->DateDocument, runtime::fromCivil(2014, 3, 1));
    EXPECT_EQ(d->FechaExpedicion, "2014-03-04T15:05:09");
    EXPECT_EQ(d->LugarExpedicion, "Domicilio Fiscal");
    EXPECT_EQ(d->NumCtaPago, "No Identificado");
    EXPECT_EQ(d->noCertificado, "00001000000201234567");
    EXPECT_EQ(d->RFCEmisor, "ABC010203XY9");
    EXPECT_EQ(d->RFCReceptor, "abc010203xy9");
    EXPECT_EQ(d->ReceptorDomicilioFiscalPais, "MEXICO");
    EXPECT_EQ(d->Sucursal, "BODEGA");
    EXPECT_EQ(d->ComprobanteExMetodoDePago, "No Identificado");
    EXPECT_EQ(d->ComprobanteExNumeroDeProveedor, "P-9");
    EXPECT_EQ(d->ComprobanteExEmailContacto1, "ventas@emisora.test");
    EXPECT_EQ(d->GLNExpedicion, "7501234567890");
    EXPECT_EQ(d->AddendaDiasDePago, "30");
    EXPECT_EQ(d->TotalesFormaDePago, "PAGO EN UNA SOLA EXHIBICION");
    EXPECT_EQ(d->FormOfPaymentPartialityNbr, 0);
    // The host's total, which its subtotal, taxes and withholdings add up to.
    EXPECT_DOUBLE_EQ(d->TotalesTotal, 1765.57);
    EXPECT_EQ(d->amountsRefusal(), "");
    EXPECT_EQ(d->CantidadCuentas, 2);

    // Lines in line order, the text line left out.
    auto items = d->documentItems()->records();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->Key, "ID" + std::to_string(first));
    EXPECT_EQ(items[1]->Key, "ID" + std::to_string(second));
    // Shown before its own discount, which the document discount carries once.
    EXPECT_DOUBLE_EQ(items[0]->ConceptoValorUnitario, 500);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoImporte, 1000);
    EXPECT_DOUBLE_EQ(items[2]->ConceptoImporte, 400);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoExImpuestoBase, 900);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoExImpuestoMonto, 144);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoExRetencionIVATasa, 10.666667);
    EXPECT_EQ(items[0]->ConceptoExComments, "con nota");

    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVABase16, 1260);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVAMonto16, 201.6);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVABase0, 400);
    EXPECT_DOUBLE_EQ(d->TotalIVATrasladado, 201.6);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVARetenidoBase10_6, 900);
    EXPECT_DOUBLE_EQ(d->TotalIVARetenido, 96.03);
    EXPECT_DOUBLE_EQ(d->TotalRetencionesFederales, 96.03);

    // Lines' own discounts gathered by rate to four decimals.
    auto discounts = d->documentDiscounts()->records();
    ASSERT_EQ(discounts.size(), 1u);
    EXPECT_EQ(discounts[0]->Key, "ID10");
    EXPECT_DOUBLE_EQ(discounts[0]->TotalDescuentoTasa, 10);
    EXPECT_DOUBLE_EQ(discounts[0]->TotalDescuentoBase, 1400);
    EXPECT_DOUBLE_EQ(discounts[0]->TotalDescuentoMonto, 140);
    EXPECT_DOUBLE_EQ(d->TotalesDescuentoMonto, 140);
    EXPECT_DOUBLE_EQ(d->TotalesSubTotalBruto, 1800);
    EXPECT_DOUBLE_EQ(d->TotalesSubTotal, 1660);

    auto accounts = d->bankAccounts()->records();
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0]->AccountNumber, "123");
    EXPECT_EQ(accounts[0]->Titular, "Ana");
    EXPECT_EQ(accounts[1]->Key, "ID" + std::to_string(bare));
    EXPECT_EQ(accounts[1]->Titular, "Sin Titular");
    EXPECT_EQ(accounts[1]->AgreementNumber, "Sin convenio");
    EXPECT_EQ(accounts[1]->CLABE, "Sin CLABE");
    EXPECT_EQ(accounts[1]->CustomerReference, "Sin referencia");

    EXPECT_EQ(processTexts, (std::vector<std::string>{"Generando consulta...", "Documento 1 de 1"}));
    EXPECT_EQ(processMaximum, 1);
    EXPECT_EQ(cfdIdRequests, (std::vector<std::int32_t>{1}));
}

// The host rounds each line's VAT: lines of 10.03 at 16 % make 1.60 of VAT each, and the CFDI
// carries the sum of those cents and the host's total (not the 4.81 and 34.90 that the sum
// rounded once would give); a host that rounds the sum gets its own figures too. A total that
// no rounding of the taxes gives (a cent per tax total) is refused, both amounts named, however
// many lines the sale has; so are lines that do not make the subtotal.
TEST_F(OlderLayoutTest, TheCfdiCarriesTheHostsTaxesAndTotalOrIsRefused) {
    struct Case {
        const char* why;
        int lines;
        double subTotal, total;
        double vat;           // the CFDI's VAT when it is accepted
        const char* refusal;  // "" accepted
    };
    const Case cases[] = {
        {"VAT rounded by line", 3, 30.09, 34.89, 4.80, ""},
        {"VAT rounded on the sum", 3, 30.09, 34.90, 4.81, ""},
        {"a total of other figures", 3, 30.09, 35.00, 0,
         "Los importes del documento no cuadran: su total es 35.00, pero su subtotal 30.09 más impuestos trasladados "
         "(4.80) menos impuestos retenidos (0.00) da 34.89. El CFDI no se genera con importes distintos de los "
         "registrados; corrija el documento"},
        {"a subtotal of other lines", 3, 31.00, 35.96, 0,
         "Los importes del documento no cuadran: sus partidas suman 30.09, pero su subtotal es 31.00. El CFDI no se "
         "genera con importes distintos de los registrados; corrija el documento"},
        {"200 lines with VAT rounded by line", 200, 2006, 2326, 320, ""},
        {"200 lines whose total is 1.50 off", 200, 2006, 2327.50, 0,
         "Los importes del documento no cuadran: su total es 2327.50, pero su subtotal 2006.00 más impuestos "
         "trasladados (320.00) menos impuestos retenidos (0.00) da 2326.00. El CFDI no se genera con importes "
         "distintos de los registrados; corrija el documento"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long id = addInvoice(c.subTotal, {{"RFCReceptor", Variant("ABC010203XY9")}}, {{"Total", Variant(c.total)}});
        for (int i = 1; i <= c.lines; ++i) addLine(id, i, 1, 10.03, 10.03, 16);
        auto d = only(*load(5, Variant(std::to_string(id))));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->amountsRefusal(), c.refusal);
        EXPECT_DOUBLE_EQ(d->TotalesTotal, c.total) << "the host's total, whatever else";
        if (*c.refusal) continue;
        EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVAMonto16, c.vat);
        EXPECT_DOUBLE_EQ(d->TotalTrasladosFederales, c.vat);
        double lines = 0;
        for (const auto& line : d->documentItems()->records()) lines += line->ConceptoExImpuestoMonto;
        EXPECT_NEAR(lines, c.vat, 1e-9) << "the lines' taxes make the total";
        acceptedCfdi(*d);
    }
}

// A host that keeps the header to four decimals: lines of 28.9504, 10.6851, 0.9999 and 123.9043
// under a subtotal of 164.5397. Its total tells how it kept the VAT: its lines' taxes each to
// four decimals (26.3264) or to the cent (26.32), the total their sum or that sum rounded to the
// cent. Every such sale goes out with the host's figures (the subtotal to a cent beside it where
// the host rounded its total so: 164.54 + 26.32 makes 190.86 exactly); a subtotal 0.10 above its
// lines and a total a peso off are refused, naming the figures as booked.
TEST_F(OlderLayoutTest, AHeaderKeptToFourDecimalsGoesOutAsBookedOrIsRefused) {
    struct Case {
        const char* why;
        double subTotal, total;
        const char* figures;  // the CFDI's subtotal, discount, VAT and total when accepted
        const char* refusal;  // "" accepted
    };
    const Case cases[] = {
        {"VAT kept to four decimals", 164.5397, 190.8661, "164.5397 0 26.3264 190.8661", ""},
        {"VAT to the cent", 164.5397, 190.8597, "164.5397 0 26.32 190.8597", ""},
        {"VAT on its sum to the cent", 164.5397, 190.8697, "164.5397 0 26.33 190.8697", ""},
        {"VAT to the cent, the total rounded to the cent", 164.5397, 190.86, "164.54 0 26.32 190.86", ""},
        {"VAT kept to four decimals, the total rounded to the cent", 164.5397, 190.87, "164.54 0 26.33 190.87", ""},
        {"the total cut down to the cent", 164.5397, 190.85, "164.5397 0.0097 26.32 190.85", ""},
        {"a subtotal 0.10 above its lines", 164.6397, 190.9661, "",
         "Los importes del documento no cuadran: sus partidas suman 164.5397, pero su subtotal es 164.6397. El CFDI "
         "no se genera con importes distintos de los registrados; corrija el documento"},
        {"a total a peso off", 164.5397, 191.8661, "",
         "Los importes del documento no cuadran: su total es 191.8661, pero su subtotal 164.5397 más impuestos "
         "trasladados (26.3264) menos impuestos retenidos (0.00) da 190.8661. El CFDI no se genera con importes "
         "distintos de los registrados; corrija el documento"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long id = addInvoice(c.subTotal, {{"RFCReceptor", Variant("ABC010203XY9")}}, {{"Total", Variant(c.total)}});
        int number = 0;
        for (double amount : {28.9504, 10.6851, 0.9999, 123.9043}) addLine(id, ++number, 1, amount, amount, 16);
        auto d = only(*load(5, Variant(std::to_string(id))));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->amountsRefusal(), c.refusal);
        if (*c.refusal) continue;
        double lines = 0;
        for (const auto& line : d->documentItems()->records()) lines += line->ConceptoExImpuestoMonto;
        EXPECT_NEAR(lines, d->TotalesImpuestoIVAMonto16, 1e-9) << "the lines' taxes make the total";
        std::ostringstream figures;
        figures << runtime::numberToText(d->TotalesSubTotalBruto) << " " << runtime::numberToText(d->TotalesDescuentoMonto)
                << " " << runtime::numberToText(d->TotalesImpuestoIVAMonto16) << " "
                << runtime::numberToText(d->TotalesTotal);
        EXPECT_EQ(figures.str(), c.figures);
        acceptedCfdi(*d);
        EXPECT_EQ(booked_sales::nativeArithmetic(fullServiceInvoice(*d)), "");
    }
}

// Hosts that keep each tax to four decimals. Lines of 192.87 and 130.98, each with VAT at 16 %
// and IEPS at 8 %, under a subtotal to the cent: the host keeps VAT 51.8160 and IEPS 25.9080 and
// rounds the total 401.574 to 401.57, which goes out with each tax within half a cent of the
// host's; 401.58 is what a host of taxes to the cent books; 401.56 is refused. A header whose
// four decimals happen to end in zeros (135.1330, 167.5650) keeps its taxes to four decimals. A
// four-decimal subtotal whose total lies a cent beyond the rounding of its figures (204.0292,
// booked 204.04 or 204.00) is refused, as a sale to the cent one cent off is; 204.03 goes out.
// In every case the CFDI and the full service's native invoice add up.
TEST_F(OlderLayoutTest, TaxesKeptToFourDecimalsGoOutWithinTheirRoundingOrAreRefused) {
    struct Case {
        const char* why;
        std::vector<double> lines;
        double subTotal, total;
        double vat, ieps;     // the host's (when accepted)
        double subTotalOut;   // what the CFDI carries net of discounts
        const char* refusal;  // "" accepted
        bool asBooked = false;  // each tax exactly the host's
    };
    const std::vector<double> cents = {192.87, 130.98}, zeros = {79.7757, 55.3573},
                              fourDecimals = {28.9504, 10.6851, 0.9999, 123.9043};
    const Case cases[] = {
        {"taxes to four decimals under a total to the cent", cents, 323.85, 401.57, 51.816, 25.908, 323.85, ""},
        {"taxes to the cent", cents, 323.85, 401.58, 51.82, 25.91, 323.85, ""},
        {"a total a cent below the rounding of its figures", cents, 323.85, 401.56, 0, 0, 0,
         "Los importes del documento no cuadran: su total es 401.56, pero su subtotal 323.85 más impuestos "
         "trasladados (77.73) menos impuestos retenidos (0.00) da 401.58. El CFDI no se genera con importes "
         "distintos de los registrados; corrija el documento"},
        {"a four-decimal header whose figures end in zeros", zeros, 135.133, 167.565, 21.6213, 10.8107, 135.133, "",
         true},
        {"a four-decimal subtotal, the total rounded to the cent", fourDecimals, 164.5397, 204.03, 26.3264, 13.1631,
         164.54, ""},
        {"a four-decimal subtotal, the total a cent above its rounding", fourDecimals, 164.5397, 204.04, 0, 0, 0,
         "Los importes del documento no cuadran: su total es 204.04, pero su subtotal 164.5397 más impuestos "
         "trasladados (39.4895) menos impuestos retenidos (0.00) da 204.0292. El CFDI no se genera con importes "
         "distintos de los registrados; corrija el documento"},
        {"a four-decimal subtotal, the total two cents below its rounding", fourDecimals, 164.5397, 204.00, 0, 0, 0,
         "Los importes del documento no cuadran: su total es 204.00, pero su subtotal 164.5397 más impuestos "
         "trasladados (39.4895) menos impuestos retenidos (0.00) da 204.0292. El CFDI no se genera con importes "
         "distintos de los registrados; corrija el documento"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long id = addInvoice(c.subTotal, {{"RFCReceptor", Variant("ABC010203XY9")}}, {{"Total", Variant(c.total)}});
        int number = 0;
        for (double amount : c.lines) addLine(id, ++number, 1, amount, amount, 16);
        db->conn().execute("UPDATE tvInvoicesItems SET IEPSPerc=8 WHERE InvoiceID=" + std::to_string(id));
        auto d = only(*load(5, Variant(std::to_string(id))));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->amountsRefusal(), c.refusal);
        if (*c.refusal) continue;
        EXPECT_NEAR(d->TotalesImpuestoIVAMonto16, c.vat, 0.005 + 1e-9);
        EXPECT_NEAR(d->TotalIEPSTrasladado, c.ieps, 0.005 + 1e-9);
        EXPECT_DOUBLE_EQ(d->TotalesSubTotal, c.subTotalOut);
        EXPECT_DOUBLE_EQ(d->TotalesTotal, c.total);
        if (c.asBooked) {
            EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVAMonto16, c.vat);
            EXPECT_DOUBLE_EQ(d->TotalIEPSTrasladado, c.ieps);
        }
        acceptedCfdi(*d);
        EXPECT_EQ(booked_sales::nativeArithmetic(fullServiceInvoice(*d)), "");
    }
}

// A fee receipt of five lines at 16 % of VAT withholding VAT at 10.6667 % and ISR at 10 % (the
// receipt's rates), which the host books line by line to the cent: VAT 365.72, withholdings
// 243.83 and 228.59, total 2179.11, where each tax rounded on its sum would give 365.73, 243.82
// and 228.58. The host's total tells which way it rounded all of them, and the CFDI carries
// that; a total between the two takes each tax no further than between its two roundings; a
// total beyond them is refused.
TEST_F(OlderLayoutTest, EveryTaxIsTheSumOfItsLinesToTheCent) {
    struct Case {
        const char* why;
        double total;
        const char* taxes;    // as the CFDI writes them; "" refused
        const char* refusal;  // "" accepted
    };
    const Case cases[] = {
        {"taxes booked line by line", 2179.11,
         "<cfdi:Impuestos totalImpuestosRetenidos=\"472.42\" totalImpuestosTrasladados=\"365.72\"><cfdi:Retenciones>"
         "<cfdi:Retencion impuesto=\"ISR\" importe=\"228.59\"/><cfdi:Retencion impuesto=\"IVA\" importe=\"243.83\"/>"
         "</cfdi:Retenciones><cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"365.72\"/>",
         ""},
        {"taxes rounded on their sums", 2179.14,
         "<cfdi:Impuestos totalImpuestosRetenidos=\"472.4\" totalImpuestosTrasladados=\"365.73\"><cfdi:Retenciones>"
         "<cfdi:Retencion impuesto=\"ISR\" importe=\"228.58\"/><cfdi:Retencion impuesto=\"IVA\" importe=\"243.82\"/>"
         "</cfdi:Retenciones><cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"365.73\"/>",
         ""},
        {"a total between the two, each tax between its two roundings", 2179.13,
         "<cfdi:Impuestos totalImpuestosRetenidos=\"472.41\" totalImpuestosTrasladados=\"365.73\"><cfdi:Retenciones>"
         "<cfdi:Retencion impuesto=\"ISR\" importe=\"228.59\"/><cfdi:Retencion impuesto=\"IVA\" importe=\"243.82\"/>"
         "</cfdi:Retenciones><cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"365.73\"/>",
         ""},
        {"a total no rounding gives", 2179.20, "",
         "Los importes del documento no cuadran: su total es 2179.20, pero su subtotal 2285.81 más impuestos "
         "trasladados (365.72) menos impuestos retenidos (472.42) da 2179.11. El CFDI no se genera con importes "
         "distintos de los registrados; corrija el documento"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long id = db->insert("tvHonoraryNotes", {{"HonoraryNoteNumber", Variant("31")},
                                                       {"SeriesHonoraryNoteNumber", Variant("RH")},
                                                       {"ClientID", Variant(3)},
                                                       {"Date HonoraryNote", Variant(runtime::fromCivil(2014, 1, 5))},
                                                       {"Sub Total", Variant(2285.81)}, {"Total", Variant(c.total)},
                                                       {"RetencionIVAPerc", Variant(10.6667)},
                                                       {"RetencionISRPerc", Variant(10.0)},
                                                       {"DocumentCFDID", Variant(12)}});
        addData("tvHonoraryNotes", id, {{"RFCReceptor", Variant("ABC010203XY9")}});
        int number = 0;
        for (double fee : {768.65, 669.31, 391.09, 142.36, 314.40})
            db->insert("tvHonoraryNotesItems", {{"HonoraryNoteID", Variant(id)}, {"LineNbr", Variant(++number)},
                                                {"Quantity", Variant(1.0)}, {"Price Unit", Variant(fee)},
                                                {"Total", Variant(fee)}, {"VATPerc", Variant(16.0)},
                                                {"Description", Variant("Honorarios")}});
        auto d = only(*load(8, Variant(std::to_string(id))));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->amountsRefusal(), c.refusal);
        if (*c.refusal) continue;
        double vat = 0, withheldVat = 0, isr = 0;
        for (const auto& line : d->documentItems()->records()) {
            vat += line->ConceptoExImpuestoMonto;
            withheldVat += line->ConceptoExRetencionIVAMonto;
            isr += line->ConceptoExRetencionISRMonto;
        }
        EXPECT_NEAR(vat, d->TotalIVATrasladado, 1e-9);
        EXPECT_NEAR(withheldVat, d->TotalIVARetenido, 1e-9);
        EXPECT_NEAR(withheldVat, d->TotalesImpuestoIVARetenidoMonto10_6, 1e-9);
        EXPECT_NEAR(isr, d->TotalISRRetenido, 1e-9);
        const std::string xml = acceptedCfdi(*d);
        EXPECT_NE(xml.find(c.taxes), std::string::npos) << xml;
        EXPECT_NE(xml.find(" total=\"" + runtime::numberToText(c.total) + "\""), std::string::npos) << xml;
    }
}

// IEPS at 8 % and at 26.5 %: one entry per rate, in the CFDI and in the full service's own XML,
// each the sum of its lines; the authority's original string reads both.
TEST_F(OlderLayoutTest, EachIepsRateIsItsOwnTax) {
    const long id = addInvoice(1423, {{"RFCReceptor", Variant("ABC010203XY9")}}, {{"Total", Variant(1825.57)}});
    db->insert("tvInvoicesItems", {{"InvoiceID", Variant(id)}, {"LineNbr", Variant(1)}, {"Quantity", Variant(2.0)},
                                   {"Price Unit", Variant(546.5)}, {"Total", Variant(1093.0)}, {"VATPerc", Variant(16.0)},
                                   {"IEPSPerc", Variant(8.0)}, {"Description", Variant("Refresco")}, {"Unit", Variant("CAJA")}});
    db->insert("tvInvoicesItems", {{"InvoiceID", Variant(id)}, {"LineNbr", Variant(2)}, {"Quantity", Variant(1.0)},
                                   {"Price Unit", Variant(330.0)}, {"Total", Variant(330.0)}, {"VATPerc", Variant(16.0)},
                                   {"IEPSPerc", Variant(26.5)}, {"Description", Variant("Licor")}, {"Unit", Variant("CAJA")}});
    auto d = only(*load(5, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->amountsRefusal(), "");
    EXPECT_DOUBLE_EQ(d->TotalIEPSTrasladado, 174.89);

    const std::filesystem::path templates = std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi";
    const std::string xml = cfdi::model::fillTemplateFile(templates / "XMLSAT.Standard.xml", *d);
    sat_reference::expectAcceptedByPac(xml, false);
    EXPECT_NE(xml.find("<cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"227.68\"/><cfdi:Traslado "
                       "impuesto=\"IEPS\" tasa=\"8\" importe=\"87.44\"/><cfdi:Traslado impuesto=\"IEPS\" "
                       "tasa=\"26.5\" importe=\"87.45\"/></cfdi:Traslados>"),
              std::string::npos)
        << xml;
    EXPECT_NE(sat_reference::originalString(xml).find("|IVA|16.00|227.68|IEPS|8|87.44|IEPS|26.5|87.45|402.57||"),
              std::string::npos)
        << sat_reference::originalString(xml);

    const std::string native = cfdi::model::fillTemplateFile(templates / "XMLMySuite.Standard.xml", *d);
    EXPECT_NE(native.find("<Traslado Impuesto=\"IEPS\" Tasa=\"8\">87.44</Traslado><Traslado Impuesto=\"IEPS\" "
                          "Tasa=\"26.5\">87.45</Traslado>"),
              std::string::npos)
        << native;
}

// A line of the CFDI is the sale's: its unit value the host's price (to the six decimals the
// schema allows), its amount what the host booked, which the authority accepts within the
// rounding of quantity by unit value: sold by weight, prices of four or more decimals, a host
// that keeps four decimals, a discounted line at its list amount whatever its discount comes to
// (the discounted price rounded, pesos off kept as a rounded rate). Four-decimal lines under a
// subtotal the host rounded up to the cent are shown to the cent, making it. Only an amount
// beyond the authority's rounding refuses the sale, naming the line, the field and both amounts
// as money.
TEST_F(OlderLayoutTest, EachLineIsTheHostsBookedAmountWithinTheAuthoritysRounding) {
    struct Line {
        double quantity, price, total;
        Variant discount;
    };
    struct Case {
        const char* why;
        const char* currency;
        std::vector<Line> lines;
        double subTotal;
        const char* shown;    // in the CFDI
        const char* refusal;  // "" accepted
    };
    std::vector<Line> twoHundred(199, Line{1, 10, 10, Variant::null()});
    twoHundred.push_back({0.25, 105.1527, 26.29, Variant::null()});
    const Case cases[] = {
        {"sold by weight", "MXN", {{1.275, 89.90, 114.62, Variant::null()}}, 114.62,
         "cantidad=\"1.275\" unidad=\"PIEZA\" descripcion=\"Articulo\" valorUnitario=\"89.9\" importe=\"114.62\"", ""},
        {"the lowest amount that rounding allows (of 1.2745 × 89.85)", "MXN", {{1.275, 89.90, 114.51, Variant::null()}}, 114.51,
         "valorUnitario=\"89.9\" importe=\"114.51\"", ""},
        {"a price of four decimals booked to the cent", "MXN", {{7, 30.5065, 213.55, Variant::null()}}, 213.55,
         "valorUnitario=\"30.5065\" importe=\"213.55\"", ""},
        {"a host that keeps four decimals", "MXN", {{7, 30.5065, 213.5455, Variant::null()}}, 213.5455,
         "valorUnitario=\"30.5065\" importe=\"213.5455\"", ""},
        {"six decimals", "MXN", {{6, 8.333333, 50, Variant::null()}}, 50,
         "valorUnitario=\"8.333333\" importe=\"50\"", ""},
        {"a third of a hundred", "MXN", {{3, 100.0 / 3, 100, Variant::null()}}, 100,
         "valorUnitario=\"33.333333\" importe=\"100\"", ""},
        {"a dollar fee of seven decimals", "USD", {{1, 33.3333333, 33.33, Variant::null()}}, 33.33,
         "valorUnitario=\"33.333333\" importe=\"33.33\"", ""},
        {"four decimals both", "MXN", {{2.345, 12.3456, 28.9504, Variant::null()}}, 28.9504,
         "valorUnitario=\"12.3456\" importe=\"28.9504\"", ""},
        {"by weight on a 200-line sale", "MXN", twoHundred, 2016.29,
         "cantidad=\"0.25\" unidad=\"PIEZA\" descripcion=\"Articulo\" valorUnitario=\"105.1527\" importe=\"26.29\"", ""},
        {"a discounted line shown at its list amount", "MXN", {{3, 12.3457, 33.33, Variant(10.0)}}, 33.33,
         "valorUnitario=\"12.3457\" importe=\"37.04\"", ""},
        {"an amount beyond the rounding", "MXN", {{7, 30.5065, 250, Variant::null()}}, 250, "",
         "Los importes del documento no cuadran: la partida 1 (Artículo) tiene importe (ConceptoImporte) 250.00, pero "
         "su cantidad por su valor unitario, 7 × 30.5065, da 213.55. El CFDI no se genera con importes distintos de "
         "los registrados; corrija el documento"},
        {"an amount below the rounding", "MXN", {{1.275, 89.90, 114.49, Variant::null()}}, 114.49, "",
         "Los importes del documento no cuadran: la partida 1 (Artículo) tiene importe (ConceptoImporte) 114.49, pero "
         "su cantidad por su valor unitario, 1.275 × 89.9, da 114.62. El CFDI no se genera con importes distintos de "
         "los registrados; corrija el documento"},
        {"the discounted unit price rounded (24 × 87.49, not 99.99 less 12.5 %)", "MXN",
         {{24, 99.99, 2099.76, Variant(12.5)}}, 2099.76,
         "subTotal=\"2399.76\" descuento=\"300\"", ""},
        {"50.00 off kept as a rate of 7.29 %", "MXN", {{1, 685.42, 635.42, Variant(7.29)}}, 635.42,
         "subTotal=\"685.42\" descuento=\"50\"", ""},
        {"four-decimal lines under a subtotal rounded up to the cent", "MXN",
         {{2.345, 12.3456, 28.9504, Variant::null()}, {1, 10.6851, 10.6851, Variant::null()},
          {1, 0.9999, 0.9999, Variant::null()}},
         40.64, "subTotal=\"40.64\" descuento=\"0\"", ""},
        {"the same lines under a subtotal rounded down", "MXN",
         {{2.345, 12.3456, 28.9504, Variant::null()}, {1, 10.6851, 10.6851, Variant::null()},
          {1, 0.9999, 0.9999, Variant::null()}},
         40.63, "subTotal=\"40.6354\" descuento=\"0.0054\"", ""},
        {"thirds under a subtotal rounded up, the first raised to make it", "MXN",
         {{1, 0.3333, 0.3333, Variant::null()}, {1, 0.3333, 0.3333, Variant::null()},
          {1, 0.3333, 0.3333, Variant::null()}},
         1, "importe=\"0.34\"/><cfdi:Concepto cantidad=\"1\" unidad=\"PIEZA\" descripcion=\"Articulo\" "
            "valorUnitario=\"0.3333\" importe=\"0.33\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        double vat = 0;
        for (const Line& l : c.lines) vat += runtime::roundHalfAwayFromZero(l.total * 0.16, 2);
        const long id = addInvoice(c.subTotal, {{"RFCReceptor", Variant("ABC010203XY9")}},
                                   {{"Total", Variant(c.subTotal + vat)}, {"Currency", Variant(c.currency)}});
        int number = 0;
        for (const Line& l : c.lines) addLine(id, ++number, l.quantity, l.price, l.total, 16, l.discount);
        auto d = only(*load(5, Variant(std::to_string(id))));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->amountsRefusal(), c.refusal);
        if (*c.refusal) continue;
        const std::string xml = acceptedCfdi(*d);
        EXPECT_NE(xml.find(c.shown), std::string::npos) << xml;
    }
}

// A line whose VAT rate the host leaves empty is exempt: it bears no VAT and no part of the 0 %
// VAT, and the sale goes out with the host's figures; a rebate left without a rate comes off
// the exempt lines.
TEST_F(OlderLayoutTest, ALineWithoutAVatRateIsExempt) {
    struct Case {
        const char* why;
        std::vector<std::pair<double, Variant>> lines;  // amount, VAT rate
        double subTotal, total;
        const char* taxes;  // as the CFDI writes them
    };
    const Case cases[] = {
        {"beside lines at 16 and 0 %", {{100, Variant(16.0)}, {50, Variant::null()}, {30, Variant(0.0)}}, 180, 196,
         "<cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"16\"/><cfdi:Traslado impuesto=\"IVA\" "
         "tasa=\"0.00\" importe=\"0\"/></cfdi:Traslados>"},
        {"with a rebate of its own", {{100, Variant(16.0)}, {50, Variant::null()}, {-20, Variant::null()}}, 130, 146,
         "<cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"16\"/></cfdi:Traslados>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long id = addInvoice(c.subTotal, {{"RFCReceptor", Variant("ABC010203XY9")}}, {{"Total", Variant(c.total)}});
        int number = 0;
        for (const auto& [amount, rate] : c.lines) {
            const long line = addLine(id, ++number, 1, amount, amount, 0);
            db->conn().execute("UPDATE tvInvoicesItems SET VATPerc = ? WHERE InvoiceItemID = " + std::to_string(line),
                               {rate});
        }
        auto d = only(*load(5, Variant(std::to_string(id))));
        ASSERT_TRUE(d);
        EXPECT_TRUE(messageTexts().empty());
        EXPECT_EQ(d->amountsRefusal(), "");
        auto exempt = d->documentItems()->records().at(1);
        EXPECT_TRUE(exempt->vatExempt());
        EXPECT_DOUBLE_EQ(exempt->ConceptoExImpuestoMonto, 0);
        EXPECT_DOUBLE_EQ(d->TotalIVATrasladado, 16);
        const std::string xml = acceptedCfdi(*d);
        EXPECT_NE(xml.find(c.taxes), std::string::npos) << xml;
    }
}

// The discounts of a line meeting a rebate, as the sale gives them: its own at its rate on its
// list amount, the rebate's share at its rate on what the line was worth before it; the CFDI
// shows the line whole and both in its discount.
TEST_F(OlderLayoutTest, ALinesOwnDiscountAndItsShareOfARebateStayApart) {
    const long id = addInvoice(720, {{"RFCReceptor", Variant("ABC010203XY9")}}, {{"Total", Variant(835.2)}});
    addLine(id, 1, 1, 1000, 900, 16, Variant(10.0));
    addLine(id, 2, 1, -180, -180, 16);
    auto d = only(*load(5, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->amountsRefusal(), "");
    auto line = d->documentItems()->records().at(0);
    EXPECT_DOUBLE_EQ(line->ConceptoImporte, 1000);
    EXPECT_DOUBLE_EQ(line->ConceptoExDescuentoMonto, 280);
    EXPECT_DOUBLE_EQ(line->ConceptoExImpuestoBase, 720);
    auto discounts = d->documentDiscounts()->records();
    ASSERT_EQ(discounts.size(), 2u);
    EXPECT_EQ(discounts[0]->Key, "ID10");
    EXPECT_DOUBLE_EQ(discounts[0]->TotalDescuentoBase, 1000);
    EXPECT_DOUBLE_EQ(discounts[0]->TotalDescuentoMonto, 100);
    EXPECT_EQ(discounts[1]->Key, "ID20");
    EXPECT_DOUBLE_EQ(discounts[1]->TotalDescuentoBase, 900);
    EXPECT_DOUBLE_EQ(discounts[1]->TotalDescuentoMonto, 180);
    EXPECT_DOUBLE_EQ(d->TotalesDescuentoMonto, 280);
    EXPECT_DOUBLE_EQ(d->TotalesSubTotalBruto, 1000);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVAMonto16, 115.2);
    const std::string xml = acceptedCfdi(*d);
    EXPECT_NE(xml.find("subTotal=\"1000\" descuento=\"280\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("valorUnitario=\"1000\" importe=\"1000\""), std::string::npos) << xml;
}

// A rebate whose tax no other line carries at its rate, or exempt where no other line is, has
// nothing to come off: the document is refused naming the rebate, the tax and the rate (or that
// it is exempt), and still loads (so the run can say why).
TEST_F(OlderLayoutTest, ARebateAtARateNoLineHasIsRefusedNamingIt) {
    struct Case {
        const char* why;
        Variant vat;  // of the rebate; Null exempt
        double vatRetention;
        const char* refusal;
    };
    const Case cases[] = {
        {"exempt", Variant::null(), 0,
         "La bonificación de la partida 2 (Artículo, -50.00) está exenta de IVA, y ninguna otra partida del documento "
         "exenta de IVA tiene un importe del cual descontarla. El CFDI no se genera; corrija la tasa de la bonificación "
         "o el documento"},
        {"VAT at 0 %", Variant(0.0), 0,
         "La bonificación de la partida 2 (Artículo, -50.00) lleva IVA a la tasa 0 %, y ninguna otra partida del "
         "documento lo lleva a esa tasa por un importe del cual descontarla. El CFDI no se genera; corrija la tasa de "
         "la bonificación o el documento"},
        {"withheld VAT at 4 %", Variant(16.0), 4,
         "La bonificación de la partida 2 (Artículo, -50.00) lleva IVA retenido a la tasa 4 %, y ninguna otra partida del "
         "documento lo lleva a esa tasa por un importe del cual descontarla. El CFDI no se genera; corrija la tasa de "
         "la bonificación o el documento"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long id = addInvoice(50);
        addLine(id, 1, 1, 100, 100, 16);
        const long rebate = addLine(id, 2, 1, -50, -50, 0, Variant::null(), c.vatRetention);
        db->conn().execute("UPDATE tvInvoicesItems SET VATPerc = ? WHERE InvoiceItemID = " + std::to_string(rebate),
                           {c.vat});
        auto d = only(*load(5, Variant(std::to_string(id))));
        ASSERT_TRUE(d);
        EXPECT_TRUE(messageTexts().empty());
        EXPECT_EQ(d->amountsRefusal(), c.refusal);
    }
}

// The customs date goes into the CFDI as the schema's date, yyyy-mm-dd, whether the host keeps
// it as a date (its DATETIME column) or as a text a user typed.
TEST_F(OlderLayoutTest, CustomsDatesTakeTheSchemasFormWhateverTheColumnHolds) {
    struct Case {
        const char* why;
        Variant stored;
        const char* written;
    };
    const Case cases[] = {
        {"a date", Variant(runtime::fromCivil(2026, 11, 2)), "2026-11-02"},
        {"a date with its time", Variant(runtime::fromCivil(2026, 11, 2, 17, 30, 0)), "2026-11-02"},
        {"a regional text", Variant("02/11/2026"), "2026-11-02"},
        {"the schema's own text", Variant("2026-11-02"), "2026-11-02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long id = addInvoice(100, {{"RFCReceptor", Variant("ABC010203XY9")}});
        const long line = addLine(id, 1, 1, 100, 100, 16);
        db->conn().execute("UPDATE tvInvoicesItems SET NumeroDePedimento = '16 47 3807 6000123', FechaDePedimento = ?, "
                           "NombreDeAduana = 'Manzanillo' WHERE InvoiceItemID = " + std::to_string(line),
                           {c.stored});
        auto d = only(*load(5, Variant(std::to_string(id))));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->documentItems()->records().at(0)->ConceptoFechaDePedimento, c.written);
        const std::string xml = acceptedCfdi(*d);
        EXPECT_NE(xml.find("fecha=\"" + std::string(c.written) + "\""), std::string::npos) << xml;
    }
}

// Date and time of issue are of one reading of the clock: a load as midnight passes never
// dates the CFDI a day early (the date before midnight with the time after it).
TEST_F(OlderLayoutTest, TheIssueMomentIsOneReadingOfTheClock) {
    int readings = 0;
    runtime::setClock([&readings] {
        return ++readings % 2 ? runtime::fromCivil(2014, 3, 4, 23, 59, 59) : runtime::fromCivil(2014, 3, 5, 0, 0, 0);
    });
    const long id = addInvoice(100);
    addLine(id, 1, 1, 100, 100, 16);
    auto d = only(*load(5, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->FechaExpedicion == "2014-03-04T23:59:59" || d->FechaExpedicion == "2014-03-05T00:00:00")
        << d->FechaExpedicion;
}

TEST_F(OlderLayoutTest, NegativeLineIsSpreadAsDiscountOverTheOtherLines) {
    const long id = addInvoice(600);
    const long kept = addLine(id, 1, 1, 800, 800, 16);
    addLine(id, 2, 1, -200, -200, 16);

    auto d = only(*load(5, Variant("1")));
    ASSERT_TRUE(d);
    EXPECT_TRUE(messageTexts().empty());
    auto items = d->documentItems()->records();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->Key, "ID" + std::to_string(kept));
    // The rebate is the document's discount, not taken out of the line as well.
    EXPECT_DOUBLE_EQ(items[0]->ConceptoImporte, 800);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoValorUnitario, 800);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoExDescuentoTasa, 25);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoExDescuentoMonto, 200);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoExImpuestoBase, 600);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoExImpuestoMonto, 96);
    auto discounts = d->documentDiscounts()->records();
    ASSERT_EQ(discounts.size(), 1u);
    EXPECT_EQ(discounts[0]->Key, "ID25");
    EXPECT_DOUBLE_EQ(discounts[0]->TotalDescuentoBase, 800);
    EXPECT_DOUBLE_EQ(discounts[0]->TotalDescuentoMonto, 200);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVABase16, 600);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVAMonto16, 96);
    EXPECT_DOUBLE_EQ(d->TotalIVATrasladado, 96);
    EXPECT_DOUBLE_EQ(d->TotalTrasladosFederales, 96);
    EXPECT_DOUBLE_EQ(d->TotalesDescuentoMonto, 200);
    EXPECT_DOUBLE_EQ(d->TotalesSubTotalBruto, 800);
    EXPECT_DOUBLE_EQ(d->TotalesTotal, 696);
}

TEST_F(OlderLayoutTest, NegativeLinesAtOtherRatesShareOverTheSubtotal) {
    const long id = addInvoice(750);
    addLine(id, 1, 1, 1000, 1000, 16);
    addLine(id, 2, 1, -250, -250, 15);

    auto d = only(*load(5, Variant("1")));
    ASSERT_TRUE(d);
    auto items = d->documentItems()->records();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoExDescuentoTasa, 25);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoImporte, 1000);
    EXPECT_DOUBLE_EQ(items[0]->ConceptoExImpuestoBase, 750);
    EXPECT_DOUBLE_EQ(d->TotalesDescuentoMonto, 250);
}

TEST_F(OlderLayoutTest, CascadingDiscountsComeFromTheViewAndReachTheFirstFourSlots) {
    setParameter("CascadingDiscountSumItem", Variant("1"));
    const long id = addInvoice(255);
    addLine(id, 1, 1, 300, 300, 16, Variant(10.0));
    const double rates[] = {5, 2, 1, 3, 4};
    for (double rate : rates) addDiscount(id, "Servicio", 300, rate, 3 * rate);

    auto d = only(*load(5, Variant("1")));
    ASSERT_TRUE(d);
    EXPECT_TRUE(messageTexts().empty());
    auto discounts = d->documentDiscounts()->records();
    ASSERT_EQ(discounts.size(), 5u);  // the line's own discount is not merged in this mode
    EXPECT_EQ(discounts[0]->Key, "IDNew1");
    EXPECT_EQ(discounts[4]->Key, "IDNew5");
    auto line = d->documentItems()->records().at(0);
    EXPECT_EQ(line->ConceptoExDescuentoServicio1, "Servicio");
    EXPECT_DOUBLE_EQ(line->ConceptoExDescuentoTasa1, 5);
    EXPECT_DOUBLE_EQ(line->ConceptoExDescuentoMonto1, 15);
    EXPECT_DOUBLE_EQ(line->ConceptoExDescuentoTasa4, 3);
    EXPECT_DOUBLE_EQ(line->ConceptoExDescuentoTasa, 10);
    EXPECT_DOUBLE_EQ(d->TotalesDescuentoMonto, 45);
    EXPECT_DOUBLE_EQ(d->TotalesSubTotalBruto, 300);
}

// The document's own discounts beside a rebate: lines of 300.00, 99.90 and 61.75, a rebate of
// 25.00, and 5 % and 2 % off what that leaves (21.83 and 8.73) make the subtotal 406.09; the
// CFDI shows the lines whole and all three in its discount. A subtotal the figures do not make
// is refused naming each kind of discount as the clerk knows it.
TEST_F(OlderLayoutTest, TheDocumentsDiscountsBesideARebateMakeTheSubtotal) {
    struct Case {
        const char* why;
        double subTotal, total;
        const char* refusal;  // "" accepted
    };
    const Case cases[] = {
        {"as booked", 406.09, 475.95, ""},
        {"a subtotal ten pesos off", 416.09, 485.95,
         "Los importes del documento no cuadran: sus partidas suman 461.65 y, menos 25.00 de bonificaciones y 30.56 "
         "de descuentos del documento, dan 406.09, pero su subtotal es 416.09. El CFDI no se genera con importes "
         "distintos de los registrados; corrija el documento"},
    };
    setParameter("CascadingDiscountSumItem", Variant("1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long id = addInvoice(c.subTotal, {{"RFCReceptor", Variant("ABC010203XY9")}}, {{"Total", Variant(c.total)}});
        addLine(id, 1, 1, 300, 300, 16);
        addLine(id, 2, 1, 99.90, 99.90, 16);
        addLine(id, 3, 1, 61.75, 61.75, 16);
        addLine(id, 4, 1, -25, -25, 16);
        addDiscount(id, "Pronto pago", 436.65, 5, 21.83);
        addDiscount(id, "Volumen", 436.65, 2, 8.73);
        auto d = only(*load(5, Variant(std::to_string(id))));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->amountsRefusal(), c.refusal);
        if (*c.refusal) continue;
        const std::string xml = acceptedCfdi(*d);
        EXPECT_NE(xml.find("subTotal=\"461.65\" descuento=\"55.56\""), std::string::npos) << xml;
        EXPECT_NE(xml.find("total=\"475.95\""), std::string::npos) << xml;
        EXPECT_NE(xml.find("<cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"69.86\"/>"), std::string::npos)
            << xml;
    }
}

TEST_F(OlderLayoutTest, CascadingFlagOnlyForExactlyOne) {
    for (const char* value : {"0", " 1", ""}) {
        SCOPED_TRACE(value);
        TearDown();
        SetUp();
        setParameter("CascadingDiscountSumItem", Variant(value));
        const long id = addInvoice(300);
        addLine(id, 1, 1, 300, 300, 16, Variant(10.0));
        addDiscount(id, "Servicio", 300, 5, 15);
        auto d = only(*load(5, Variant("1")));
        ASSERT_TRUE(d);
        auto discounts = d->documentDiscounts()->records();
        ASSERT_EQ(discounts.size(), 1u);
        EXPECT_EQ(discounts[0]->Key, "ID10");  // the line's own discount, not the view's
    }
}

TEST_F(OlderLayoutTest, ChargeNoteReadsTheNotesViewsWithItsOwnTypeWord) {
    setParameter("CascadingDiscountSumItem", Variant("1"));
    const long id = db->insert("tvCreditNotes", {{"TypeNote", Variant(1)}, {"CreditNoteNo", Variant("7")},
                                                 {"Serial", Variant("NC")}, {"ClientID", Variant(3)},
                                                 {"Date Credit Note", Variant(runtime::fromCivil(2014, 2, 2))},
                                                 {"Currency", Variant("USD")}, {"Rate", Variant(13.1)},
                                                 {"Sub Total", Variant(100.0)}, {"Total", Variant(116.0)},
                                                 {"DocumentCFDID", Variant(0)}});
    addData("tvCreditNotes", id,
            {{"FormOfPaymentPartialities", Variant(1)}, {"FormOfPaymentPartialityNbr", Variant::null()}});
    db->insert("tvCreditNotesItems", {{"CreditNoteID", Variant(id)}, {"LineNbr", Variant(1)},
                                      {"Quantity", Variant(1.0)}, {"Price Unit", Variant(100.0)},
                                      {"Total", Variant(100.0)}, {"VATPerc", Variant(16.0)}});

    auto d = only(*load(7, Variant(std::to_string(id)), false));
    ASSERT_TRUE(d);
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_EQ(d->TipoDeComprobante, "NOTA_DE_CARGO");
    EXPECT_EQ(d->Serial, "NC");
    EXPECT_EQ(d->DocumentCFDID, 0);
    EXPECT_EQ(d->NumeroInterno, "0");
    EXPECT_TRUE(cfdIdRequests.empty());
    EXPECT_EQ(d->ComprobanteExNumeroDeProveedor, "");  // read for invoices only
    EXPECT_EQ(d->ReceptorDomicilioFiscalLocalidad, "");
    EXPECT_EQ(d->AddendaDiasDePago, "");
    EXPECT_EQ(d->TotalesFormaDePago, "PARCIALIDAD  DE 3");
    EXPECT_TRUE(d->FormOfPaymentPartialities);
    EXPECT_EQ(d->FormOfPaymentPartialityNbr, 0);
    EXPECT_EQ(d->FormOfPaymentPartialityTotal, 3);
    EXPECT_DOUBLE_EQ(d->TotalesTipoDeCambioVenta, 13.1);
    EXPECT_EQ(d->documentItems()->count(), 1);
    EXPECT_EQ(d->documentDiscounts()->count(), 0);
}

TEST_F(OlderLayoutTest, LeaseReceiptReadsTheFeeReceiptViews) {
    const long id = db->insert("tvHonoraryNotes", {{"HonoraryNoteNumber", Variant("31")},
                                                   {"SeriesHonoraryNoteNumber", Variant("RH")},
                                                   {"ClientID", Variant(3)},
                                                   {"Date HonoraryNote", Variant(runtime::fromCivil(2014, 1, 5))},
                                                   {"Sub Total", Variant(1000.0)}, {"Total", Variant(1160.0)},
                                                   {"DocumentCFDID", Variant(12)}});
    addData("tvHonoraryNotes", id, {{"TipoDeComprobanteSAT", Variant("ingreso")}});
    db->insert("tvHonoraryNotesItems", {{"HonoraryNoteID", Variant(id)}, {"LineNbr", Variant(1)},
                                        {"Quantity", Variant(1.0)}, {"Price Unit", Variant(1000.0)},
                                        {"Total", Variant(1000.0)}, {"VATPerc", Variant(16.0)},
                                        {"VATRetentionPerc", Variant(10.6)}});

    auto d = only(*load(9, Variant(std::to_string(id))));
    ASSERT_TRUE(d);
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_EQ(d->TipoDeComprobante, "RECIBO_DE_ARRENDAMIENTO");
    EXPECT_EQ(d->Serial, "RH");
    EXPECT_EQ(d->DocumentCFDID, 12);
    EXPECT_TRUE(cfdIdRequests.empty());
    auto line = d->documentItems()->records().at(0);
    EXPECT_DOUBLE_EQ(line->ConceptoExRetencionIVATasa, 10.666667);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVARetenidoBase10_6, 1000);
    EXPECT_DOUBLE_EQ(d->TotalesImpuestoIVAMonto16, 160);
}

TEST_F(OlderLayoutTest, RangeSettingOffsetsTheIdButNotTheKey) {
    setParameter("CFDDocumentIDRange", Variant("3"));
    addInvoice(100);
    auto d = only(*load(5, Variant("1")));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Key, "ID1");
    EXPECT_EQ(d->DocumentID, 3000001);
    EXPECT_EQ(cfdIdRequests, (std::vector<std::int32_t>{3000001}));
}

TEST_F(OlderLayoutTest, SelectionWithoutRowsLoadsNothingQuietly) {
    auto documents = load(5, Variant("41, 42"));
    EXPECT_EQ(documents->count(), 0);
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_EQ(processTexts, (std::vector<std::string>{"Generando consulta..."}));
    EXPECT_EQ(processMaximum, -1);
}

// A selection far larger than any list a person picks is still checked in linear time and stack.
TEST_F(OlderLayoutTest, LargeSelectionIsCheckedWithoutRecursion) {
    addInvoice(100);
    std::string ids = "1";
    for (int id = 2; id <= 20000; ++id) ids += ", " + std::to_string(id);
    auto documents = load(5, Variant(ids));
    EXPECT_EQ(documents->count(), 1);
    EXPECT_TRUE(messageTexts().empty());
}

// Each failure shows one box titled "Carga de documentos"; a document that fails leaves the
// collection, the `loaded` ones stay.
struct FailureCase {
    const char* name;
    std::function<void(OlderLayoutTest&)> prepare;
    std::int16_t type;
    const char* ids;
    int loaded;
};

TEST_F(OlderLayoutTest, FailuresShowAMessageAndKeepOnlyWholeDocuments) {
    const FailureCase cases[] = {
        {"ids that are not numbers", [](OlderLayoutTest& t) { t.addInvoice(100); }, 5, "1) OR (1=1", 0},
        {"empty selection", [](OlderLayoutTest&) {}, 5, "", 0},
        {"type without views", [](OlderLayoutTest& t) { t.addInvoice(100); }, 11, "1", 0},
        {"range beyond 32 bits", [](OlderLayoutTest& t) { t.addInvoice(100); t.setParameter("CFDDocumentIDRange", Variant("2148")); }, 5, "1", 0},
        {"null voucher type on the second document",
         [](OlderLayoutTest& t) {
             t.addInvoice(100);
             t.addInvoice(100, {{"TipoDeComprobanteSAT", Variant::null()}});
         },
         5, "1,2", 1},
        {"null partialities flag",
         [](OlderLayoutTest& t) { t.addInvoice(100, {{"FormOfPaymentPartialities", Variant::null()}}); }, 5, "1", 0},
        {"null cascading setting",
         [](OlderLayoutTest& t) { t.addInvoice(100); t.setParameter("CascadingDiscountSumItem", Variant::null()); }, 5, "1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.prepare(*this);
        auto documents = load(c.type, Variant(c.ids));
        EXPECT_EQ(documents->count(), c.loaded);
        EXPECT_EQ(messageTitles(), (std::vector<std::string>{"Carga de documentos"}));
    }
    // The invoices were only read.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM tvInvoices").toLong(), 1);
}

// A half-loaded document would be stamped with totals its lines do not carry: it leaves the
// collection, and the documents before and after it load whole.
TEST_F(OlderLayoutTest, AFailingDocumentLeavesTheCollectionAndTheOthersLoad) {
    for (int i = 0; i < 3; ++i) addInvoice(100);
    addLine(1, 1, 1, 100, 100, 16);
    const long wordRate = addLine(2, 1, 1, 100, 100, 16);
    db->conn().execute("UPDATE tvInvoicesItems SET VATPerc='dieciseis' WHERE InvoiceItemID=" + std::to_string(wordRate));
    addLine(3, 1, 1, 100, 100, 16);
    auto documents = load(5, Variant("1,2,3"));
    ASSERT_EQ(documents->count(), 2);
    for (const char* key : {"ID1", "ID3"}) {
        SCOPED_TRACE(key);
        auto d = documents->item(Variant(key));
        EXPECT_EQ(d->documentItems()->count(), 1);
        EXPECT_DOUBLE_EQ(d->TotalesSubTotalBruto, 100);
    }
    EXPECT_EQ(messageTitles(), (std::vector<std::string>{"Carga de documentos"}));
    EXPECT_EQ(messageTexts()[0].rfind("Documento 2: ", 0), 0u) << messageTexts()[0];
    // Kept aside for the run's report, with the same words.
    ASSERT_EQ(documents->leftOut().size(), 1u);
    EXPECT_EQ(documents->leftOut()[0].hostId, "2");
    EXPECT_EQ("Documento 2: " + documents->leftOut()[0].why, messageTexts()[0]);
}

TEST_F(OlderLayoutTest, EmptyIssuerViewLeavesEveryDocumentOut) {
    db->conn().execute("DELETE FROM vwCFDDatosEmisor");
    addInvoice(100, {{"LugarExpedicion", Variant("Monterrey")}}, {{"CFDStatusID", Variant(-1)}});
    addInvoice(100);
    EXPECT_EQ(load(5, Variant("1,2"))->count(), 0);
    EXPECT_EQ(messageTitles(), (std::vector<std::string>{"Carga de documentos", "Carga de documentos"}));
}

TEST_F(OlderLayoutTest, LoadOfTheModelRunsThisLoaderOncePlugged) {
    addInvoice(100);
    cfdi::model::Documents documents;
    EXPECT_THROW(documents.load(5, Variant("1"), Variant(9), true), automation::AutomationError);
    cfdi::loader::provideOperations();
    documents.load(5, Variant("1"), Variant(9), true);
    EXPECT_EQ(documents.count(), 1);
}

// The account service's request shows its own message when it gives no identifier; the
// document is loaded without one, for the run to stop at.
TEST_F(OlderLayoutTest, DocumentTheAccountServiceGaveNoIdentifierLoadsWithoutOne) {
    cfdi::model::hostServices().getDocumentCfdId = [this](std::int32_t id) {
        cfdIdRequests.push_back(id);
        return 0;
    };
    addInvoice(100);
    auto documents = load(5, Variant("1"));
    EXPECT_TRUE(messageTexts().empty());
    auto d = only(*documents);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->DocumentCFDID, 0);
    EXPECT_EQ(d->NumeroInterno, "0");
    EXPECT_EQ(cfdIdRequests, (std::vector<std::int32_t>{1}));
}

TEST_F(OlderLayoutTest, LoadedInvoiceMakesASchemaValidCfdiWhoseAmountsAddUp) {
    // Amounts of four decimals, a rebate line, IVA at 16 and 0, a withholding.
    const long id = addInvoice(175.4375, {{"LugarExpedicion", Variant("Monterrey, N.L.")}, {"RFCReceptor", Variant("ABC-010203 XY9")}},
                               {{"Total", Variant(189.2175)}});
    auto line = [&](int nbr, double quantity, double price, double total, double vat, double retention, const char* unit) {
        db->insert("tvInvoicesItems", {{"InvoiceID", Variant(id)}, {"LineNbr", Variant(nbr)},
                                       {"Quantity", Variant(quantity)}, {"Price Unit", Variant(price)},
                                       {"Total", Variant(total)}, {"VATPerc", Variant(vat)},
                                       {"VATRetentionPerc", Variant(retention)}, {"Unit", Variant(unit)},
                                       {"Key", Variant("K" + std::to_string(nbr))},
                                       {"Description", Variant("Artículo " + std::to_string(nbr))}});
    };
    line(1, 3, 33.33, 99.99, 16, 0, "PIEZA");
    line(2, 7, 10.99, 76.93, 0, 0, "CAJA");
    line(3, 1.5, 12.345, 18.5175, 16, 10.67, "KG");
    line(4, 1, -20, -20, 16, 0, "NA");

    auto d = only(*load(5, Variant("1")));
    ASSERT_TRUE(d);
    EXPECT_TRUE(messageTexts().empty());
    const std::string xml = acceptedCfdi(*d);

    const auto golden = std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi/golden/loaded_rebate.sat.xml";
    EXPECT_EQ(xml, fs::readFile(golden)) << "golden file " << golden;
}

}  // namespace
}  // namespace loadertest
