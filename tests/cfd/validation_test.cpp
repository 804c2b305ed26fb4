// ValidData: the rules in their order, the repairs made on the way, the retail chains' rules
// and the question about a missing supplier number.
#include "tests/cfd/cfd_fixture.h"

namespace cfdtest {
namespace {

using automation::Variant;

// Runs the host's ValidData for a document type and id. The returned text is the first failing
// rule's text, or "" when the document passes.
class Validation : public CfdTest {
protected:
    std::string validData(std::int16_t type, std::int32_t id) {
        return call("ValidData", {Variant(type), Variant(id)}).toText();
    }
    // Reads a tvClients column back from the host database, to check the repairs ValidData writes
    // there.
    Variant client(std::int32_t id, const std::string& column) { return host("tvClients", "ClientID", id, column); }
};

struct Case {
    const char* change;  // SQLite statements applied to the data set first
    const char* text;    // the rule's text
};

// Each case breaks one rule on a fresh data set, so the rule texts must come back in this order.
// The Name and VAT case blanks both and expects the name's text, which shows the name is checked
// first. The branch's zip text is returned although its State is also blank.
TEST_F(Validation, InvoiceRulesInTheirOrder) {
    const Case cases[] = {
        {"UPDATE tvInvoices SET ClientID=0 WHERE InvoiceID=8001", "Esta factura no tiene cliente asociado"},
        {"UPDATE tvClients SET Name=NULL, VAT='' WHERE ClientID=8601", "El cliente no tiene razón social"},
        {"UPDATE tvClients SET VAT='' WHERE ClientID=8601", "El cliente no tiene R.F.C."},
        {"UPDATE tvClients SET VAT='CN0850101AB1' WHERE ClientID=8601", "El R.F.C. del cliente no es válido"},
        {"UPDATE tvClients SET InvAddStreet2=NULL WHERE ClientID=8601", "El cliente no tiene dirección completa"},
        {"UPDATE tvClients SET InvAddZipCode='' WHERE ClientID=8601", "El cliente no tiene código postal"},
        {"UPDATE tvClients SET InvAddZipCode='N/A' WHERE ClientID=8601",
         "El código postal del cliente tiene que ser numérico"},
        {"UPDATE tvClients SET InvAddCity='' WHERE ClientID=8601", "El cliente no tiene dirección completa"},
        {"UPDATE tvClients SET InvAddState=NULL WHERE ClientID=8601", "El cliente no tiene especificado un estado"},
        {"UPDATE tvClients SET InvAddNoExt=NULL WHERE ClientID=8601",
         "El cliente no tiene especificado un número exterior"},
        {"UPDATE tvInvoices SET Currency=NULL WHERE InvoiceID=8001", "La factura no tiene divisa especificada"},
        {"UPDATE tvInvoices SET Total=-1 WHERE InvoiceID=8001", "La factura no tiene importe"},
        {"UPDATE tvInvoices SET \"Total letter\"='' WHERE InvoiceID=8001", "La factura no tiene total en letras"},
        {"UPDATE tvInvoicesItems SET Total=-5 WHERE InvoiceID=8001 AND LineNbr=2",
         "El SAT no permite montos negativos en el detalle del comprobante"},
        {"UPDATE tvInvoicesItems SET Total=0 WHERE InvoiceID=8001 AND LineNbr=2",
         "El SAT no permite montos en 0 en el detalle del comprobante"},
        {"UPDATE tvInvoicesItems SET VATPerc=15 WHERE InvoiceID=8001", "IVA incorrecto en el detalle del comprobante"},
        {"UPDATE tvMultiStock SET ZipCode=NULL, State='' WHERE MultiStockID=8401",
         "La sucursal de emisión no tiene código postal"},
        {"UPDATE tvMultiStock SET Country=NULL WHERE MultiStockID=8401", "La sucursal de emisión no tiene país"},
    };
    // Each case reports its change on failure.
    for (const auto& c : cases) {
        fresh();
        seed(c.change);
        EXPECT_EQ(validData(Invoice, 8001), c.text) << c.change;
    }
}

// The default invoices and fee receipt pass unchanged, and an id missing from the validation query
// passes too.
TEST_F(Validation, PassingDocumentsAndTypesThatAreNotChecked) {
    EXPECT_EQ(validData(Invoice, 8001), "");
    EXPECT_EQ(validData(Invoice, 8002), "");
    EXPECT_EQ(validData(FeeReceipt, 8201), "");
    // Not in the validation query: passes.
    EXPECT_EQ(validData(Invoice, 4242), "");
    // Credit and charge notes are not checked at all: not even a broken query is read.
    conn->execute("DROP VIEW [Q-CFD Validation Invoices]");
    EXPECT_EQ(validData(CreditNote, 8101), "");
    EXPECT_EQ(validData(ChargeNote, 8102), "");
    EXPECT_TRUE(ui->messages().empty());
}

// Fee receipts use their own texts and check only client, currency, amount and amount in words.
TEST_F(Validation, FeeReceiptsHaveTheirOwnTextsAndFewerRules) {
    const Case cases[] = {
        {"UPDATE tvHonoraryNotes SET ClientID=NULL WHERE HonoraryNoteID=8201",
         "Esta nota de honorario no tiene cliente asociado"},
        {"UPDATE tvHonoraryNotes SET Currency='' WHERE HonoraryNoteID=8201",
         "La nota de honorario no tiene divisa especificada"},
        {"UPDATE tvHonoraryNotes SET Total=0 WHERE HonoraryNoteID=8201", "La nota de honorario no tiene importe"},
        {"UPDATE tvHonoraryNotes SET \"Total letter\"=NULL WHERE HonoraryNoteID=8201",
         "La nota de honorario no tiene total en letras"},
        // No tax id format check and no numeric postal code rule for fee receipts.
        {"UPDATE tvClients SET VAT='12345', InvAddZipCode='ABCDE' WHERE ClientID=8603", ""},
    };
    for (const auto& c : cases) {
        fresh();
        seed(c.change);
        EXPECT_EQ(validData(FeeReceipt, 8201), c.text) << c.change;
    }
}

// The currency rule fails after the tax id has already been cleaned of dashes and the zip padded
// from 6600 to 06600. Those repairs stay written.
TEST_F(Validation, TaxIdCleanedAndPostalCodePaddedAlsoWhenALaterRuleFails) {
    seed("UPDATE tvInvoices SET Currency=NULL WHERE InvoiceID=8001");
    EXPECT_EQ(validData(Invoice, 8001), "La factura no tiene divisa especificada");
    EXPECT_EQ(client(8601, "VAT"), Variant("CNO850101AB1"));
    EXPECT_EQ(client(8601, "InvAddZipCode"), Variant("06600"));
}

// Padding to five digits applies to any country. The numeric rule applies only when the country is
// exactly "MEXICO", and it refuses the code before any padding.
TEST_F(Validation, PostalCodePadding) {
    const struct {
        const char* country;
        const char* zip;
        const char* stored;  // afterwards
        const char* text;
    } cases[] = {
        {"ESTADOS UNIDOS", "6600", "06600", ""},  // any country
        {"MEXICO", "123456", "123456", ""},       // longer numbers keep their digits
        {"MEXICO", "ABCDE", "ABCDE", "El código postal del cliente tiene que ser numérico"},
        {"MEXICO", "ABC", "ABC", "El código postal del cliente tiene que ser numérico"},  // refused before padding
        {"Mexico", "ABC", "ABC", ""},             // the rule asks for "MEXICO" exactly
    };
    for (const auto& c : cases) {
        fresh();
        // The country and zip are bound as parameters, not spliced into the SQL.
        conn->execute("UPDATE tvClients SET InvAddCountry=?, InvAddZipCode=? WHERE ClientID=8601",
                      {Variant(c.country), Variant(c.zip)});
        EXPECT_EQ(validData(Invoice, 8001), c.text) << c.country << " " << c.zip;
        EXPECT_EQ(client(8601, "InvAddZipCode"), Variant(c.stored)) << c.country << " " << c.zip;
    }
}

// This tax id fails the format rule as read. Neither it nor the zip (still 6600) is repaired.
TEST_F(Validation, InvalidTaxIdIsRefusedBeforeAnyRepair) {
    seed("UPDATE tvClients SET VAT='CN-0850101AB1' WHERE ClientID=8601");
    EXPECT_EQ(validData(Invoice, 8001), "El R.F.C. del cliente no es válido");
    EXPECT_EQ(client(8601, "VAT"), Variant("CN-0850101AB1"));
    EXPECT_EQ(client(8601, "InvAddZipCode"), Variant("6600"));
}

// Invoice 8002's chain rules cover the client GLN, the company GLN (checked only when the
// parameter exists), a barcode on each line with a product, and, for one chain's tax id, the
// collection email. None of these cases raises a box.
TEST_F(Validation, RetailChainRules) {
    const Case cases[] = {
        {"UPDATE tvClients SET InvAddGLN=NULL WHERE ClientID=8602", "El cliente no tiene GLN"},
        {"UPDATE tvClients SET InvAddGLN='750123456789' WHERE ClientID=8602",
         "El GLN del cliente no es válido. Tiene que ser 13 caracteres númericos"},
        {"UPDATE engParameters SET Value='75000000000' WHERE Key='CompanyGLN'",
         "El GLN de su empresa no es válido. Tiene que ser 13 caracteres númericos"},
        {"DELETE FROM engParameters WHERE Key='CompanyGLN'", ""},
        {"DELETE FROM tvStockClientSKU", "Se tienen que especificar el código EAN en cada línea"},
        // Lines without a product need no barcode.
        {"UPDATE tvInvoicesItems SET StockID=0 WHERE InvoiceID=8002; DELETE FROM tvStockClientSKU", ""},
        {"UPDATE tvClients SET VAT='VME840820RT9' WHERE ClientID=8602; DELETE FROM engParameters WHERE "
         "Key='EmailCobranza'",
         "No se especifico el email de cobranza de esta compañia. Vaya a Herramientas/Información compañia para "
         "especificarlo"},
        // Soriana has no rules of its own beyond the supplier number.
        {"UPDATE tvClients SET VAT='TSO991022PB6', InvAddGLN=NULL WHERE ClientID=8602", ""},
    };
    for (const auto& c : cases) {
        fresh();
        seed(c.change);
        EXPECT_EQ(validData(Invoice, 8002), c.text) << c.change;
        EXPECT_TRUE(ui->messages().empty()) << c.change;
    }
}

// For a NULL, zero or non-numeric supplier number the host asks a Yes/No question. "No" returns
// the refusal text and "Yes" passes. Each call records one box, so there are two per loop.
TEST_F(Validation, MissingSupplierNumberAsksWhetherToSendWithoutAddenda) {
    const std::string question =
        "No se ha especificado el número de proveedor para 'WALMART'. Si desea continuar el comprobante se mandara "
        "sin addenda. ¿Desea continuar?";
    for (const char* supplierNumber : {"NULL", "'0'", "'abc'"}) {
        fresh();
        // Without a GLN or barcodes the chain's rules would refuse the invoice.
        seed(std::string("UPDATE tvClients SET SupplierNumber=") + supplierNumber +
             ", InvAddGLN=NULL WHERE ClientID=8602; DELETE FROM tvStockClientSKU;");
        // The queued answer is given to the next box.
        ui->queue("No");
        EXPECT_EQ(validData(Invoice, 8002),
                  "El comprobante no se ha enviado para permitir la captura del número de proveedor en la ficha cliente");
        ui->queue("Yes");
        EXPECT_EQ(validData(Invoice, 8002), "");
        ASSERT_EQ(ui->messages().size(), 2u);
        EXPECT_EQ(ui->messages()[0].text, question);
        EXPECT_EQ(ui->messages()[0].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Question);
        EXPECT_EQ(ui->messages()[0].title, "Orrick");
    }
}

// The first call compares the hyphenated tax id as read, so it finds no chain and passes, but it
// stores the cleaned id. The second call then recognises the chain and asks about the supplier
// number. With no answer queued, it returns the refusal text.
TEST_F(Validation, ChainTaxIdStoredWithHyphensIsRecognisedOnlyAfterItsCleanUp) {
    seed("UPDATE tvClients SET VAT='NWM-970924-4W4', SupplierNumber=NULL WHERE ClientID=8602");
    EXPECT_EQ(validData(Invoice, 8002), "");  // compared as read: no chain, no question
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_EQ(client(8602, "VAT"), Variant("NWM9709244W4"));
    EXPECT_EQ(validData(Invoice, 8002),
              "El comprobante no se ha enviado para permitir la captura del número de proveedor en la ficha cliente");
    EXPECT_EQ(ui->messages().size(), 1u);
}

TEST_F(Validation, TotalsRepairedWhenTheLinesDisagreeWithTheHeader) {
    seed(R"(
        DELETE FROM tvInvoicesItems WHERE InvoiceID=8001;
        INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, Quantity, "Price Unit", Total, VATPerc) VALUES
            (8001, 1, 3, 10.1234, 30, 16),
            (8001, 2, 0, 99, 12.345, 0);
        UPDATE tvInvoices SET Discount=10, "Sub Total"=30, VAT=99, Total=999 WHERE InvoiceID=8001;
    )");
    EXPECT_EQ(validData(Invoice, 8001), "");
    EXPECT_EQ(scalar("SELECT Total FROM tvInvoicesItems WHERE InvoiceID=8001 AND LineNbr=1"), Variant(30.37));
    EXPECT_EQ(scalar("SELECT Total FROM tvInvoicesItems WHERE InvoiceID=8001 AND LineNbr=2"), Variant(12.35));
    // 30.37 + 12.35; discount 4.27; VAT 4.86 less 10 % = 4.37.
    EXPECT_DOUBLE_EQ(host("tvInvoices", "InvoiceID", 8001, "Sub Total").toDouble(), 42.72);
    EXPECT_DOUBLE_EQ(host("tvInvoices", "InvoiceID", 8001, "Total").toDouble(), 42.82);
    EXPECT_DOUBLE_EQ(host("tvInvoices", "InvoiceID", 8001, "VAT").toDouble(), 4.37);
    EXPECT_EQ(host("tvInvoices", "InvoiceID", 8001, "Total letter"), Variant("(CUARENTA Y DOS PESOS 82/100 M.N.)"));
}

// Handed over (the server may be issuing it as it stands), issued, or with a cancellation.
TEST_F(Validation, InvoiceTheServerHasIsNeverRepairedOnlyReported) {
    // Each pair of statuses means the server has the invoice. The header's 100 disagrees with the
    // lines' 300, and the invoice is reported in one box but left as it is.
    const char* withServer[] = {"CFDStatusID=2, CFDStatusCancelledID=0", "CFDStatusID=2, CFDStatusCancelledID=NULL",
                                "CFDStatusID=3, CFDStatusCancelledID=0", "CFDStatusID=3, CFDStatusCancelledID=NULL",
                                "CFDStatusID=3, CFDStatusCancelledID=1", "CFDStatusID=2, CFDStatusCancelledID=2"};
    for (const char* statuses : withServer) {
        fresh();
        seed(std::string("UPDATE tvInvoices SET \"Sub Total\"=100, VAT=16, Total=116, ") + statuses +
             " WHERE InvoiceID=8001");
        EXPECT_EQ(validData(Invoice, 8001), "") << statuses;
        EXPECT_EQ(boxes(), std::vector<std::string>{"Orrick | La factura ID8001 ya está en el servidor de CFD y no se "
                                                    "modifica: la suma de sus líneas (300.00) no coincide con su "
                                                    "subtotal (100.00)"})
            << statuses;
        EXPECT_DOUBLE_EQ(host("tvInvoices", "InvoiceID", 8001, "Sub Total").toDouble(), 100) << statuses;
        EXPECT_DOUBLE_EQ(host("tvInvoices", "InvoiceID", 8001, "Total").toDouble(), 116) << statuses;
        // The words still read 348, the data set's own (300 + 16 %), and are not rewritten to the
        // header's 116.
        EXPECT_EQ(host("tvInvoices", "InvoiceID", 8001, "Total letter"),
                  Variant("(TRESCIENTOS CUARENTA Y OCHO PESOS 00/100 M.N.)"));
    }
}

// 30.3702 rounds to 30.37, the discount is 3.037 ≈ 3.04 and VAT 4.86 less 10 % is 4.37, so the
// total is 30.37 − 3.04 + 4.37 = 31.70.
TEST_F(Validation, TotalsRepairOfTheWorkedExample) {
    seed(R"(
        DELETE FROM tvInvoicesItems WHERE InvoiceID=8001;
        INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, Quantity, "Price Unit", Total, VATPerc) VALUES
            (8001, 1, 3, 10.1234, 30.3702, 16);
        UPDATE tvInvoices SET Discount=10, "Sub Total"=30 WHERE InvoiceID=8001;
    )");
    EXPECT_EQ(validData(Invoice, 8001), "");
    EXPECT_EQ(scalar("SELECT Total FROM tvInvoicesItems WHERE InvoiceID=8001"), Variant(30.37));
    EXPECT_DOUBLE_EQ(host("tvInvoices", "InvoiceID", 8001, "Sub Total").toDouble(), 30.37);
    EXPECT_DOUBLE_EQ(host("tvInvoices", "InvoiceID", 8001, "Total").toDouble(), 31.7);
}

TEST_F(Validation, HeaderThatAgreesWithItsLinesIsLeftAlone) {
    seed("UPDATE tvInvoicesItems SET Total=200.004 WHERE InvoiceID=8001 AND LineNbr=1;"
         "UPDATE tvInvoices SET \"Sub Total\"=300.004, Total=1 WHERE InvoiceID=8001");
    EXPECT_EQ(validData(Invoice, 8001), "");
    EXPECT_EQ(scalar("SELECT Total FROM tvInvoicesItems WHERE InvoiceID=8001 AND LineNbr=1"), Variant(200.004));
    EXPECT_EQ(host("tvInvoices", "InvoiceID", 8001, "Total"), Variant(1.0));
}

// With its view dropped, the fee receipt check cannot run. The returned text names the view, and
// ValidData itself shows no box.
TEST_F(Validation, CheckThatCannotFinishGivesTheFailuresText) {
    conn->execute("DROP VIEW [Q-CFD Validation HonoraryNotes]");
    const std::string text = validData(FeeReceipt, 8201);
    EXPECT_NE(text.find("Q-CFD Validation HonoraryNotes"), std::string::npos) << text;
    EXPECT_TRUE(ui->messages().empty());  // the host shows what it is given
}

}  // namespace
}  // namespace cfdtest
