// Invoices from received payments: order P-5003 (2 desks at 4000 plus VAT, 9280) paid in two
// payments of 4640, bank operations 9101 (2 Nov) and 9102 (1 Dec).

#include <gtest/gtest.h>

#include "platform/runtime/date.h"
#include "tests/conversion/conversion_fixture.h"

namespace conversiontest {
namespace {

using automation::Variant;

class Payments : public ConversionTest {
protected:
    Variant bankLink(std::int32_t bankOperationId) {
        return conn->scalar("SELECT InvoiceID FROM tvBank WHERE BankOperationID=" + std::to_string(bankOperationId));
    }
};

TEST_F(Payments, EachPaymentBecomesItsInvoiceLinkedToTheBankOperation) {
    run(PaymentsModule, "9102, 9101", "ConvertClPaymentsToInvoice");

    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(form->opened, openedInvoices("Invoice", ids));
    EXPECT_TRUE(refreshGrid());
    EXPECT_TRUE(ui->messages().empty());
    const auto advance = ids[0], final = ids[1];
    EXPECT_EQ(bankLink(9101), Variant(advance));
    EXPECT_EQ(bankLink(9102), Variant(final));

    // Both: the payment is the total, paid in full.
    for (auto id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(value("tvInvoices", id, "ClientID"), Variant(502));
        EXPECT_DOUBLE_EQ(value("tvInvoices", id, "Sub Total").toDouble(), 4000);
        EXPECT_DOUBLE_EQ(value("tvInvoices", id, "VAT").toDouble(), 16);
        EXPECT_DOUBLE_EQ(value("tvInvoices", id, "Total").toDouble(), 4640);
        EXPECT_DOUBLE_EQ(value("tvInvoices", id, "Paid").toDouble(), 4640);
        EXPECT_DOUBLE_EQ(value("tvInvoices", id, "Balance").toDouble(), 0);
        EXPECT_DOUBLE_EQ(value("tvInvoices", id, "SubTotalVAT1").toDouble(), 640);
        EXPECT_DOUBLE_EQ(value("tvInvoices", id, "VATPerc1").toDouble(), 16);
        EXPECT_EQ(value("tvInvoices", id, "Total letter"), Variant("(CUATRO MIL SEISCIENTOS CUARENTA PESOS 00/100 M.N.)"));
        EXPECT_EQ(value("tvInvoices", id, "Currency"), Variant("MXN"));
        EXPECT_EQ(value("tvInvoices", id, "Globalized"), Variant(false));
        EXPECT_TRUE(value("tvInvoices", id, "Comments").isNull());
        EXPECT_EQ(value("tvInvoices", id, "StatusPaid"), Variant(std::int16_t{3}));
    }
    EXPECT_EQ(value("tvInvoices", advance, "InvoiceNumber"), Variant("FAC-0001"));
    EXPECT_EQ(value("tvInvoices", final, "InvoiceNumber"), Variant("FAC-0002"));
    EXPECT_EQ(value("tvInvoices", advance, "Title"), Variant("Anticipo Pedido No.P-5003"));
    EXPECT_EQ(value("tvInvoices", final, "Title"), Variant("Saldo Pedido No.P-5003"));

    // Lines of each invoice are numbered from 1.
    auto lines = conn->openRecordset("SELECT * FROM tvInvoicesItems ORDER BY InvoiceID, LineNbr");
    struct Line {
        std::int32_t invoice;
        int lineNbr;
        Variant description;
        double quantity, price, total;
    };
    const std::string otherPayment = "Anticipo del 02-nov-26";  // the regional medium date of 9101
    const Line expected[] = {{advance, 1, "ANTICIPO PEDIDO No.P-5003", 1, 4000, 4000},
                             {final, 1, "Escritorio", 2, 4000, 8000},
                             {final, 2, Variant::null(), 0, 0, 0},
                             {final, 3, otherPayment, -1, 4000, -4000}};
    for (const auto& e : expected) {
        ASSERT_FALSE(lines->eof());
        EXPECT_EQ(lines->value("InvoiceID"), Variant(e.invoice));
        EXPECT_EQ(lines->value("LineNbr"), Variant(e.lineNbr));
        EXPECT_EQ(lines->value("Description"), e.description);
        EXPECT_DOUBLE_EQ(lines->value("Quantity").toDouble(), e.quantity);
        EXPECT_DOUBLE_EQ(lines->value("Price Unit").toDouble(), e.price);
        EXPECT_DOUBLE_EQ(lines->value("Total").toDouble(), e.total);
        lines->moveNext();
    }
    EXPECT_TRUE(lines->eof());
}

TEST_F(Payments, OnePaymentDirectly) {
    main->callValues("CreateInvoiceBasedOnPayment", {Variant(9101)});
    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(bankLink(9101), Variant(ids[0]));
    EXPECT_TRUE(bankLink(9102).isNull());
    EXPECT_EQ(form->opened, openedInvoices("Invoice", ids));
    EXPECT_TRUE(refreshGrid());
}

TEST_F(Payments, AFailedInvoiceLeavesThePaymentUnlinked) {
    seed(R"(
        CREATE TRIGGER refuse_advance BEFORE UPDATE ON tvInvoicesItems
        BEGIN SELECT RAISE(ABORT, 'anticipo rechazado') WHERE NEW.Description LIKE 'ANTICIPO PEDIDO%'; END;
    )");
    run(PaymentsModule, "9101, 9102", "ConvertClPaymentsToInvoice");

    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(value("tvInvoices", ids[0], "Title"), Variant("Saldo Pedido No.P-5003"));
    EXPECT_TRUE(bankLink(9101).isNull());
    EXPECT_EQ(bankLink(9102), Variant(ids[0]));
    EXPECT_EQ(form->opened, openedInvoices("Invoice", ids));
    const auto texts = messageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("pago 9101"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("anticipo rechazado"), std::string::npos) << texts[0];
}

// Each payment is its own invoice, but what the selection could not invoice is told once: one
// box per cause, naming every payment, shown once the write lock is given back.
TEST_F(Payments, PaymentsThatFailForOneCauseAreNamedInOneBox) {
    seed(R"(
        CREATE TRIGGER refuse_lines BEFORE UPDATE ON tvInvoicesItems
        BEGIN SELECT RAISE(ABORT, 'partidas rechazadas'); END;
    )");
    const auto& levels = watchTransactionsAtMessages();
    run(PaymentsModule, "9102, 9101", "ConvertClPaymentsToInvoice");
    EXPECT_TRUE(invoiceIds().empty());
    EXPECT_TRUE(form->opened.empty());
    EXPECT_FALSE(refreshGrid());
    EXPECT_EQ(messageTexts(), std::vector<std::string>{
                                  "No se facturaron estos documentos; no se guardó nada de sus facturas:\n"
                                  "- el pago 9101 (factura del pago 9101)\n- el pago 9102 (factura del pago 9102)\n"
                                  "partidas rechazadas"});
    EXPECT_EQ(levels, std::vector<int>{0});
}

TEST_F(Payments, OnlyTheKeyColumnOfTheModuleIsRequired) {
    seed(R"(
        INSERT INTO engModules (ModuleID, ModuleName, TableName, FieldName) VALUES
            (280, 'Pagos sin tabla', NULL, 'BankOperationID'),
            (281, 'Pagos sin llave', 'tvBank', NULL);
    )");
    run(280, "9101", "ConvertClPaymentsToInvoice");
    EXPECT_EQ(invoiceIds().size(), 1u);
    EXPECT_TRUE(refreshGrid());

    main->put("RefreshGrid", false);
    run(281, "9102", "ConvertClPaymentsToInvoice");
    EXPECT_EQ(invoiceIds().size(), 1u);
    EXPECT_FALSE(refreshGrid());
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Tiene que especificar el nombre de la tabla y del llave primaria "
                                                       "para el ModuleID 281 en la tabla engModules"});
}

TEST_F(Payments, AnOperationTheQueryDoesNotListMakesNothing) {
    // A deposit that pays no order.
    seed("INSERT INTO tvBank (BankOperationID, AccountID, ClientID, Amount) VALUES (9150, 501, 502, 100);");
    run(PaymentsModule, "9150", "ConvertClPaymentsToInvoice");
    EXPECT_TRUE(invoiceIds().empty());
    EXPECT_TRUE(form->opened.empty());
    EXPECT_TRUE(refreshGrid());
}

TEST_F(Payments, AnUnreadableListIsShownAndWritesNothing) {
    seed(R"(DROP VIEW "Q-List Payments To Invoice";)");
    for (const char* function : {"ConvertClPaymentsToInvoice", "CreateInvoiceBasedOnPayment"}) {
        SCOPED_TRACE(function);
        ui->clearRecords();
        diagnostics.clear();
        main->put("RefreshGrid", false);
        if (std::string(function) == "CreateInvoiceBasedOnPayment") {
            main->callValues(function, {Variant(9101)});
        } else {
            run(PaymentsModule, "9101", function);
        }
        EXPECT_TRUE(invoiceIds().empty());
        EXPECT_FALSE(refreshGrid());
        const auto texts = messageTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind("No se pudieron leer los documentos seleccionados", 0), 0u) << texts[0];
        EXPECT_NE(texts[0].find("Q-List Payments To Invoice"), std::string::npos) << texts[0];
        ASSERT_EQ(diagnostics.size(), 1u);
    }
}

TEST_F(Payments, AnUnreadableBankLinkIsShownAndThePaymentLeft) {
    seed("ALTER TABLE tvBank RENAME COLUMN InvoiceID TO InvoiceRef;");
    const auto& levels = watchTransactionsAtMessages();
    main->callValues("CreateInvoiceBasedOnPayment", {Variant(9101)});
    EXPECT_TRUE(invoiceIds().empty());
    EXPECT_FALSE(refreshGrid());
    const auto texts = messageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("No se pudo comprobar si el pago 9101 ya tiene factura; no se facturó.", 0), 0u) << texts[0];
    EXPECT_EQ(levels, std::vector<int>{0});  // shown once the write lock is given back
}

// "Invoiced" means invoiced by an invoice that exists and is not marked deleted.
TEST_F(Payments, APaymentOfADeletedInvoiceIsInvoicedAgain) {
    main->callValues("CreateInvoiceBasedOnPayment", {Variant(9101)});
    const auto first = invoiceIds();
    ASSERT_EQ(first.size(), 1u);
    main->callValues("CreateInvoiceBasedOnPayment", {Variant(9101)});
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Estos pagos ya están facturados y no se facturan de nuevo: 9101"});
    EXPECT_EQ(invoiceIds().size(), 1u);

    seed("UPDATE tvInvoices SET Deleted = 1 WHERE InvoiceID = " + std::to_string(first[0]) + ";");
    ui->clearRecords();
    run(PaymentsModule, "9101", "ConvertClPaymentsToInvoice");
    const auto again = invoiceIds();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(bankLink(9101), Variant(again[1]));
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(Payments, ARunThatWritesNothingLeavesTheListAsItIs) {
    seed(R"(
        CREATE TRIGGER refuse_invoices BEFORE INSERT ON tvInvoices
        BEGIN SELECT RAISE(ABORT, 'factura rechazada'); END;
    )");
    run(PaymentsModule, "9101, 9102", "ConvertClPaymentsToInvoice");
    EXPECT_TRUE(invoiceIds().empty());
    EXPECT_FALSE(refreshGrid());
    EXPECT_EQ(messageTexts().size(), 1u);  // one cause, one box
    EXPECT_TRUE(bankLink(9101).isNull());
    EXPECT_TRUE(bankLink(9102).isNull());
}

}  // namespace
}  // namespace conversiontest
