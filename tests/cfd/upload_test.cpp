// SendCFD: the columns of the server row and its line rows, by document type.
#include "tests/cfd/cfd_fixture.h"

#include "platform/runtime/date.h"

namespace cfdtest {
namespace {

using automation::Variant;

// Wraps a civil date from `runtime::fromCivil` in a Variant, so that expected date columns compare
// with what the server row holds.
Variant date(int year, int month, int day) { return Variant(runtime::fromCivil(year, month, day)); }

// Every upload test starts from the base fixture's data set, with a SoftwareVersion in `main`. The
// server row receives that version with "/DLL1.0.0" appended.
class Upload : public CfdTest {
protected:
    void SetUp() override {
        CfdTest::SetUp();
        // The resend test later blanks this value and expects the server row to keep "Tallvane
        // 2026.1/DLL1.0.0" from the first upload.
        main->put("SoftwareVersion", "Tallvane 2026.1");
    }

    // Queues the document (status 1) and uploads it from its own list.
    void upload(std::int32_t moduleId, const std::string& table, const std::string& key, std::int16_t type,
                std::int32_t id) {
        // Status 1 marks the document as queued. After the upload, the host row is expected to
        // read 2, as InvoiceHeaderPartyPaymentBranchAndAddenda checks. The statement is built from
        // the test's own table, key and id.
        conn->execute("UPDATE " + table + " SET CFDStatusID=1 WHERE " + key + "=" + std::to_string(id));
        sendCFD(moduleId, type, id);
    }
    // Invoices are sent through the invoices module, from tvInvoices keyed by InvoiceID.
    void uploadInvoice(std::int32_t id) { upload(InvoicesModule, "tvInvoices", "InvoiceID", Invoice, id); }

    // One docDocumentCFDItem row. EAN and comments stay Variants so a test can tell Null apart
    // from an empty text.
    struct Line {
        std::string productKey, description, unit;
        Variant ean;
        double quantity, unitPrice, total, tax;
        Variant comments;
    };
    // Finds the document's DocumentCFDID through its server row, then reads that document's item
    // rows in DocumentCFDItemID order, which is the order they were written. A Null ProductKey
    // reads as "<null>" so it cannot pass for "" or "NA".
    std::vector<Line> serverLines(std::int16_t type, std::int32_t id) {
        const auto documentCfdId = serverRow(type, id, "DocumentCFDID").toLong();
        auto rs = server->conn().openRecordset("SELECT * FROM docDocumentCFDItem WHERE DocumentCFDID=" +
                                               std::to_string(documentCfdId) + " ORDER BY DocumentCFDItemID");
        std::vector<Line> lines;
        for (; !rs->eof(); rs->moveNext())
            lines.push_back({rs->value("ProductKey").textOr("<null>"), rs->value("Description").textOr(""),
                             rs->value("Unit").textOr(""), rs->value("CodigoEAN"), rs->value("Quantity").toDouble(),
                             rs->value("UnitPrice").toDouble(), rs->value("Total").toDouble(),
                             rs->value("ItemTaxPercent").toDouble(), rs->value("Comments")});
        return lines;
    }
};

// Uploads the default invoice unchanged and checks the server row, column by column, for header,
// client, delivery, payment, branch and addenda values.
TEST_F(Upload, InvoiceHeaderPartyPaymentBranchAndAddenda) {
    uploadInvoice(8001);
    // The first box's text is streamed only if the expectation fails, that is, only when there is
    // a box to show.
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    // ZipCode1 is the stored "6600" unpadded: sending does not pad it the way ValidData does.
    // PaymentDays 30 is the span from DateDocument 2026-12-01 to PaymentDate 2026-12-31.
    expectServerRow(Invoice, 8001,
                    {{"UserName", "admin"},
                     {"SoftwareVersion", "Tallvane 2026.1/DLL1.0.0"},
                     {"BusinessEntityID", 7},
                     {"FormOfPayment", "PAGO EN UNA SOLA EXHIBICION"},
                     {"GLNExpedicion", "7500000000017"},
                     {"EmailCobranza", "cobranza@example.com"},
                     {"SaleNumber", "P-8701"},
                     {"DocumentType", "Factura"},
                     {"CountryCode1", "MX"},
                     {"OfficialName1", "Comercializadora del Norte"},
                     {"OfficialNumber1", "CNO850101AB1"},  // the stored "CNO-850101-AB1", cleaned
                     {"Street1", "Calle Morelos"},
                     {"Municipality1", "Centro"},
                     {"ZipCode1", "6600"},
                     {"City1", "Monterrey"},
                     {"ExtNumber1", "12"},
                     {"IntNumber1", Variant::null()},
                     {"CountryName1", "MEXICO"},
                     {"EntregaStreet", "Bodega Norte"},
                     {"EntregaMunicipality", "Apodaca"},
                     {"EntregaZipCode", "66600"},
                     {"EntregaCountryName", "MEXICO"},
                     {"SenderID", Variant::null()},
                     {"PaymentDays", 30},
                     {"PaymentDate", date(2026, 12, 31)},
                     {"PaymentTermName", "30 DIAS"},
                     {"DateDocument", date(2026, 12, 1)},
                     {"Header", "Entrega en bodega"},
                     {"CFDOnTest", 0},
                     {"CFDStatusID", 2},
                     {"CFDStatusCancelledID", Variant::null()},
                     {"SalesRepName", "Laura Méndez"},
                     {"BranchName", "Matriz"},
                     {"Street2", "Av. Constitución"},  // the branch's first street line
                     {"Municipality2", "Centro"},      // and its second
                     {"ExtNumber2", "100"},
                     {"IntNumber2", "B"},
                     {"ZipCode2", "64000"},
                     {"City2", "Monterrey"},
                     {"State2", "Nuevo León"},
                     {"CountryName2", "MEXICO"},
                     {"NumeroProveedor", 0},
                     {"RelacionComercial", "PROVEEDOR"}});
    // The host row moves from 1 to 2 and is read back as a 16-bit integer.
    EXPECT_EQ(host("tvInvoices", "InvoiceID", 8001, "CFDStatusID"), Variant(std::int16_t{2}));
}

TEST_F(Upload, LinesInLineNumberOrderWithProductUnitAndClientCode) {
    seed("INSERT INTO tvStockClientSKU (StockID, ClientID, Barcode) VALUES (8501, 8601, '7501000000028');"
         "INSERT INTO tvStockClientSKU (StockID, ClientID, Barcode) VALUES (8502, 8602, '7501000000035');"
         "INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, StockID, Quantity, Description, \"Price Unit\", Total, "
         "VATPerc, \"Key\") VALUES (8001, 3, NULL, NULL, 'Flete', 50, 50, 16, '')");
    uploadInvoice(8001);
    const auto lines = serverLines(Invoice, 8001);
    // Two lines come from the data set and one was seeded as LineNbr 3; they must arrive in
    // line-number order.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].productKey, "TOR-10");
    EXPECT_EQ(lines[0].unit, "PZA");
    EXPECT_EQ(lines[0].ean, Variant("7501000000028"));
    EXPECT_EQ(lines[0].quantity, 2);
    EXPECT_EQ(lines[0].unitPrice, 100);
    EXPECT_EQ(lines[0].total, 200);
    EXPECT_EQ(lines[0].tax, 16);
    EXPECT_EQ(lines[0].comments, Variant("Caja de 100"));
    EXPECT_EQ(lines[1].productKey, "SERV");
    EXPECT_EQ(lines[1].unit, "EA");                  // the product has no unit
    EXPECT_TRUE(lines[1].ean.isNull());              // only another client has a code for it
    // An empty Key is sent as "NA", a missing product gives unit "EA", and a NULL quantity becomes
    // 0.
    EXPECT_EQ(lines[2].productKey, "NA");            // no key
    EXPECT_EQ(lines[2].unit, "EA");                  // no product
    EXPECT_EQ(lines[2].quantity, 0);
    EXPECT_EQ(lines[2].description, "Flete");
}

TEST_F(Upload, CustomsColumnsTravelAsOneGroup) {
    seed("UPDATE tvInvoicesItems SET NumeroDePedimento='16 47 3582 6000123', FechaDePedimento='2026-11-20 00:00:00', "
         "NombreDeAduana='Nuevo Laredo' WHERE InvoiceID=8001 AND LineNbr=1");
    uploadInvoice(8001);
    // SQLite's `||` yields NULL if either side is NULL. A match therefore shows that the number
    // and the office reached the same server line.
    EXPECT_EQ(serverValue("SELECT NumeroDePedimento || ' ' || NombreDeAduana FROM docDocumentCFDItem "
                          "WHERE NumeroDePedimento IS NOT NULL"),
              Variant("16 47 3582 6000123 Nuevo Laredo"));
    // Exactly one line carries the customs date, the same line as the number.
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem WHERE FechaDePedimento IS NOT NULL"), 1);
}

// Invoice 8002 belongs to the retail-chain client. The seeded order date and division are expected
// under FechaOrdenCompra and ComprobanteDivision.
TEST_F(Upload, RetailChainInvoiceCarriesItsIdsCodesAndSupplierNumber) {
    seed("UPDATE tvInvoices SET OrdenCompra='OC-991', WalmartFechaOrdenCompra='2026-11-30 00:00:00', "
         "FemsaDivision='Norte' WHERE InvoiceID=8002");
    uploadInvoice(8002);
    // Besides the chain's ids, GLNs and supplier number, this invoice covers the empty cases. It
    // has no order, so SaleNumber is Null. It has no due date, so PaymentDays is 0. It has no
    // payment type, no sales rep, no branch and no comments.
    expectServerRow(Invoice, 8002,
                    {{"SenderID", "SND-0001"},
                     {"ReceiverID", "RCV-0001"},
                     {"GLNPrincipal", "7501234567890"},
                     {"GLNEntrega", "7501234500001"},
                     {"NumeroProveedor", 12345},
                     {"OrdenCompra", "OC-991"},
                     {"FechaOrdenCompra", date(2026, 11, 30)},
                     {"ComprobanteDivision", "Norte"},
                     {"SaleNumber", Variant::null()},           // no order
                     {"PaymentDays", 0},                         // no due date
                     {"PaymentDate", date(2026, 12, 2)},
                     {"PaymentTermName", "DE CONTADO"},          // no payment type
                     {"SalesRepName", "SIN VENDEDOR"},
                     {"BranchName", Variant::null()},
                     {"Header", Variant::null()}});
    // The invoice has a single line, and its EAN comes from the client's barcode table.
    EXPECT_EQ(serverValue("SELECT CodigoEAN FROM docDocumentCFDItem"), Variant("7501000000011"));
}

// The chain is recognised from the tax id as stored. With dashes it is not matched, so no sender
// or receiver id is written, although OfficialNumber1 is sent cleaned.
TEST_F(Upload, ChainTaxIdStoredWithDashesGetsNoSenderOrReceiver) {
    seed("UPDATE tvClients SET VAT='NWM-9709244W4' WHERE ClientID=8602");
    uploadInvoice(8002);
    expectServerRow(Invoice, 8002,
                    {{"OfficialNumber1", "NWM9709244W4"}, {"SenderID", Variant::null()}, {"ReceiverID", Variant::null()}});
}

// Credit note 8101 gets its client and branch from its invoice. It is cash with no payment days,
// has no retention columns and no addenda. TrasladosFederalIVA16 is 8.
TEST_F(Upload, CreditNoteTakesClientAndBranchOfItsInvoice) {
    upload(CreditNotesModule, "tvCreditNotes", "CreditNoteID", CreditNote, 8101);
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    expectServerRow(CreditNote, 8101,
                    {{"DocumentType", "Nota de Credito"},
                     {"OfficialName1", "Comercializadora del Norte"},
                     {"BranchName", "Matriz"},
                     {"PaymentDays", 0},
                     {"PaymentDate", date(2026, 12, 10)},
                     {"PaymentTermName", "DE CONTADO"},
                     {"RetencionFederalIVA4", Variant::null()},  // not written for notes
                     {"TotalRetentions", Variant::null()},
                     {"IEPSAmount", 0},
                     {"TrasladosFederalIVA16", 8},
                     {"RelacionComercial", Variant::null()},    // no addenda
                     {"NumeroProveedor", Variant::null()},
                     {"CFDStatusID", 2}});
    // The note's one line has no key, so it is sent as "NA".
    const auto lines = serverLines(CreditNote, 8101);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].productKey, "NA");
    EXPECT_EQ(lines[0].description, "Devolución de tornillos");
}

// A charge note is read from the same tvCreditNotes table through its own module and type, and is
// labelled "Nota de Cargo".
TEST_F(Upload, ChargeNoteUnderItsOwnKind) {
    upload(ChargeNotesModule, "tvCreditNotes", "CreditNoteID", ChargeNote, 8102);
    expectServerRow(ChargeNote, 8102, {{"DocumentType", "Nota de Cargo"}, {"OfficialName1", "Comercializadora del Norte"}});
}

// For a fee receipt the retentions are split by rate. TotalRetentions is 106.67 + 100 = 206.67,
// the sum of the written columns.
TEST_F(Upload, FeeReceiptRetentions) {
    upload(FeeReceiptsModule, "tvHonoraryNotes", "HonoraryNoteID", FeeReceipt, 8201);
    expectServerRow(FeeReceipt, 8201,
                    {{"DocumentType", "Nota de honorario"},
                     {"RetencionFederalIVA4", 0},
                     {"RetencionFederalIVA23", 106.67},  // any rate but 4
                     {"RetencionFederalISR10", 100},
                     {"TotalRetentions", 106.67 + 100.0},  // the columns as written, added
                     {"IEPSAmount", 0},
                     {"TrasladosFederalIVA16", 160},
                     {"DateDocument", date(2026, 12, 12)},
                     {"OfficialNumber1", "GODE561231GR8"}});
}

// Each case starts from a fresh data set, applies one change, uploads invoice 8001 and checks only
// the listed columns. Upload must also raise no box.
TEST_F(Upload, AmountsAndTaxes) {
    const struct {
        const char* change;
        CfdTest::Expected expected;
    } cases[] = {
        {"UPDATE tvInvoices SET Rate=20 WHERE InvoiceID=8001", {{"Rate", 0.05}}},
        {"UPDATE tvInvoices SET Rate=NULL WHERE InvoiceID=8001", {{"Rate", 1}}},
        {"UPDATE tvInvoices SET Rate=0 WHERE InvoiceID=8001", {{"Rate", 1}}},
        // 10 % global discount over 600 + 400 at 16 %: the tax is discounted, the base is not.
        {"DELETE FROM tvInvoicesItems WHERE InvoiceID=8001;"
         "INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, Quantity, \"Price Unit\", Total, VATPerc) VALUES "
         "(8001, 1, 1, 600, 600, 16), (8001, 2, 1, 400, 400, 16);"
         "UPDATE tvInvoices SET Discount=10, \"Sub Total\"=1000 WHERE InvoiceID=8001",
         {{"TrasladosFederalIVA16", 144}, {"ImporteGlobalDescuento", 100}, {"TOTALTrasladosFederales", 144}}},
        // The IEPS of a line is part of its VAT base; 16.001 % counts as 16 %, 15 % nowhere.
        {"DELETE FROM tvInvoicesItems WHERE InvoiceID=8001;"
         "INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, Quantity, \"Price Unit\", Total, VATPerc, IEPSPerc) VALUES "
         "(8001, 1, 1, 100, 100, 16, 8), (8001, 2, 1, 50, 50, 16.001, 0), (8001, 3, 1, 70, 70, 15, 0),"
         "(8001, 4, 1, 10, 10, 11, 0), (8001, 5, 1, 5, 5, 0, 0);"
         "UPDATE tvInvoices SET IEPSAmount=8, IEPSPerc=8 WHERE InvoiceID=8001",
         {{"TrasladosFederalIVA16", 25.28},
          {"TrasladosFederalIVA15", 0},
          {"TrasladosFederalIVA11", 1.1},
          {"TrasladosFederalIVA10", 0},
          {"TrasladosFederalIVA0", 0},
          {"IEPSAmount", 8},
          {"IEPSPercent", 8},
          {"TOTALTrasladosFederales", 34.38}}},
        {"UPDATE tvInvoices SET RetencionIVAPerc=4, RetencionIVAAmount=12, RetencionISRPerc=10, RetencionISRAmount=30 "
         "WHERE InvoiceID=8001",
         {{"RetencionFederalIVA4", 12}, {"RetencionFederalIVA23", 0}, {"RetencionFederalISR10", 30},
          {"TotalRetentions", 42}}},
        {"UPDATE tvInvoices SET RetencionIVAPerc=NULL, RetencionIVAAmount=12, RetencionISRPerc=9, "
         "RetencionISRAmount=30 WHERE InvoiceID=8001",
         {{"RetencionFederalIVA4", 0}, {"RetencionFederalIVA23", 12}, {"RetencionFederalISR10", 0},
          {"TotalRetentions", 12}}},
        {"DELETE FROM tvInvoicesItems WHERE InvoiceID=8001", {{"TrasladosFederalIVA16", 0}, {"TrasladosFederalIVA11", 0}}},
    };
    // `fresh()` restores the data set so that cases do not leak into one another. SCOPED_TRACE
    // comes after the box check, which names its change itself.
    for (const auto& c : cases) {
        fresh();
        seed(c.change);
        uploadInvoice(8001);
        EXPECT_TRUE(ui->messages().empty()) << c.change;
        SCOPED_TRACE(c.change);
        expectServerRow(Invoice, 8001, c.expected);
    }
}

// Each case removes or blanks one source of a party or branch value and checks the value sent in
// its place. Boxes are not checked here.
TEST_F(Upload, PartyAndBranchFallbacks) {
    const struct {
        const char* change;
        CfdTest::Expected expected;
    } cases[] = {
        // A country the host does not know is Mexico.
        {"UPDATE tvClients SET InvAddCountry='ATLANTIDA' WHERE ClientID=8601",
         {{"CountryCode1", "MX"}, {"CountryName1", "MEXICO"}, {"EntregaCountryName", "MEXICO"}}},
        {"UPDATE tvClients SET InvAddCountry='ESTADOS UNIDOS' WHERE ClientID=8601",
         {{"CountryCode1", "US"}, {"CountryName1", "ESTADOS UNIDOS"}, {"EntregaCountryName", "ESTADOS UNIDOS"}}},
        // A country name with an apostrophe is looked up like any other.
        {"INSERT INTO engRefCountry (CountryName, ISO2) VALUES ('COTE D''IVOIRE', 'CI');"
         "UPDATE tvClients SET InvAddCountry='COTE D''IVOIRE' WHERE ClientID=8601",
         {{"CountryCode1", "CI"}, {"CountryName1", "COTE D'IVOIRE"}}},
        // No client row: no client column, the upload goes on.
        {"UPDATE tvInvoices SET ClientID=9999 WHERE InvoiceID=8001",
         {{"OfficialName1", Variant::null()}, {"CountryCode1", Variant::null()}, {"CFDStatusID", 2}}},
        // No branch row: the name is Null and no address is written.
        {"UPDATE tvInvoices SET BranchID=9999 WHERE InvoiceID=8001",
         {{"BranchName", Variant::null()}, {"Street2", Variant::null()}, {"CFDStatusID", 2}}},
        {"UPDATE tvInvoices SET BranchID=0 WHERE InvoiceID=8001", {{"BranchName", Variant::null()}}},
        {"UPDATE tvStaff SET Name='' WHERE StaffID=8301", {{"SalesRepName", "SIN VENDEDOR"}}},
        {"UPDATE tvInvoices SET Comments='' WHERE InvoiceID=8001", {{"Header", Variant::null()}}},
        {"UPDATE tvInvoices SET PaiementDueDate='2026-11-25 00:00:00' WHERE InvoiceID=8001",
         {{"PaymentDays", -6}, {"PaymentDate", date(2026, 11, 25)}}},
        {"UPDATE tvClientOrders SET OrderNumber=NULL", {{"SaleNumber", Variant::null()}}},
    };
    for (const auto& c : cases) {
        fresh();
        seed(c.change);
        uploadInvoice(8001);
        SCOPED_TRACE(c.change);
        expectServerRow(Invoice, 8001, c.expected);
    }
}

// The server's business entity, not the host, decides CFDOnTest.
TEST_F(Upload, CompanyInTestMode) {
    serverSql("UPDATE orgBusinessEntity SET CFDOnTest=1");
    uploadInvoice(8001);
    expectServerRow(Invoice, 8001, {{"CFDOnTest", 1}});
}

// After a refusal (status -1 on the server) the invoice is sent again. The server row is updated
// in place, not duplicated. Values the host no longer sends (blank version, deleted parameters,
// branch 0) keep the first upload's, while Total takes the new 400.
TEST_F(Upload, ValuesThatAreNotSentKeepThoseOfTheEarlierUpload) {
    uploadInvoice(8001);
    // Refused by the issuing process, and sent again.
    serverSql("UPDATE docDocumentCFD SET CFDStatusID=-1 WHERE DocumentID=8001");
    main->put("SoftwareVersion", "");
    seed("DELETE FROM engParameters WHERE Key IN ('CompanyGLN', 'EmailCobranza');"
         "UPDATE tvInvoices SET BranchID=0, Total=400 WHERE InvoiceID=8001");
    uploadInvoice(8001);
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD WHERE DocumentID=8001"), 1);
    expectServerRow(Invoice, 8001,
                    {{"Total", 400},
                     {"SoftwareVersion", "Tallvane 2026.1/DLL1.0.0"},
                     {"GLNExpedicion", "7500000000017"},
                     {"EmailCobranza", "cobranza@example.com"},
                     {"BranchName", "Matriz"}});
}

}  // namespace
}  // namespace cfdtest
