// Client orders into invoices, driven as the host drives them: ExecuteFunction on the entry
// class, on a host database holding the conversion data set (clock fixed at 13 Dec 2026 10:30).

#include <gtest/gtest.h>

#include "platform/runtime/date.h"
#include "tests/conversion/conversion_fixture.h"

namespace conversiontest {
namespace {

using automation::Variant;

class ClientOrders : public ConversionTest {};

const runtime::Date Today = runtime::fromCivil(2026, 12, 13);

TEST_F(ClientOrders, OneNumberedInvoicePerClientOpenedInClientOrder) {
    run(OrdersModule, "5003, 5001,5002", "ConvertClOrdersToInvoice");

    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(form->opened, openedInvoices("Invoice", ids));
    EXPECT_TRUE(refreshGrid());
    EXPECT_TRUE(ui->messages().empty());

    // Client 501 comes first: orders P-5001 and P-5002.
    const auto first = ids[0], second = ids[1];
    EXPECT_EQ(value("tvInvoices", first, "ClientID"), Variant(501));
    EXPECT_EQ(value("tvInvoices", first, "InvoiceNumber"), Variant("FAC-0001"));
    EXPECT_EQ(value("tvInvoices", first, "Comments"), Variant("Pedidos No.P-5001, P-5002"));
    EXPECT_EQ(value("tvInvoices", first, "OrderID"), Variant(5001));
    EXPECT_EQ(value("tvInvoices", first, "Title"), Variant("Globalización de Pedidos"));
    EXPECT_EQ(value("tvInvoices", first, "PerformanceType"),
              Variant("LA CONTRAPRESTACION SE HACE EN UNA SOLA EXHIBICIÓN"));
    EXPECT_EQ(value("tvInvoices", first, "PaiementType"), Variant("30 días"));
    EXPECT_EQ(value("tvInvoices", first, "PaiementDueDate"), Variant(runtime::addDays(Today, 30)));
    EXPECT_EQ(value("tvInvoices", first, "Date Invoice"), Variant(runtime::fromCivil(2026, 12, 13, 10, 30)));
    EXPECT_EQ(value("tvInvoices", first, "Currency"), Variant("MXN"));
    EXPECT_TRUE(value("tvInvoices", first, "SeriesInvoiceNumber").isNull());
    EXPECT_TRUE(value("tvInvoices", first, "BranchID").isNull());
    EXPECT_EQ(value("tvInvoices", first, "Ticket"), Variant(false));
    EXPECT_EQ(value("tvInvoices", first, "Globalized"), Variant(false));

    // Totals of both orders, not of the last one.
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "Sub Total").toDouble(), 11750);
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "Total").toDouble(), 13630);
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "SubTotalVAT1").toDouble(), 1880);
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "Balance").toDouble(), 13630);
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "VAT").toDouble(), 16);
    EXPECT_EQ(value("tvInvoices", first, "Total letter"), Variant("(TRECE MIL SEISCIENTOS TREINTA PESOS 00/100 M.N.)"));

    // Lines: the order's discount is in the price; numbering runs on over both invoices.
    auto lines = conn->openRecordset(
        "SELECT * FROM tvInvoicesItems WHERE InvoiceID IN (" + std::to_string(first) + ", " + std::to_string(second) +
        ") ORDER BY LineNbr");
    struct Line {
        std::int32_t invoice;
        int lineNbr;
        const char* description;
        double quantity, price, total;
    };
    const Line expected[] = {{first, 1, "Silla ejecutiva", 5, 1350, 6750},
                             {first, 2, "Escritorio", 1, 3600, 3600},
                             {first, 3, "Lámpara de pie", 4, 350, 1400},
                             {second, 4, "Escritorio", 2, 4000, 8000}};
    for (const auto& e : expected) {
        ASSERT_FALSE(lines->eof());
        EXPECT_EQ(lines->value("InvoiceID"), Variant(e.invoice));
        EXPECT_EQ(lines->value("LineNbr"), Variant(e.lineNbr));
        EXPECT_EQ(lines->value("Description"), Variant(e.description));
        EXPECT_DOUBLE_EQ(lines->value("Quantity").toDouble(), e.quantity);
        EXPECT_DOUBLE_EQ(lines->value("Price Unit").toDouble(), e.price);
        EXPECT_DOUBLE_EQ(lines->value("Total").toDouble(), e.total);
        EXPECT_TRUE(lines->value("StockID").isNull());
        lines->moveNext();
    }
    EXPECT_TRUE(lines->eof());

    // Client 502: one order, whose totals and words are taken as they stand.
    EXPECT_EQ(value("tvInvoices", second, "InvoiceNumber"), Variant("FAC-0002"));
    EXPECT_EQ(value("tvInvoices", second, "Comments"), Variant("Pedidos No.P-5003"));
    EXPECT_EQ(value("tvInvoices", second, "PaiementDueDate"), Variant(Today));
    EXPECT_DOUBLE_EQ(value("tvInvoices", second, "Total").toDouble(), 9280);
    EXPECT_EQ(value("tvInvoices", second, "Total letter"), Variant("(NUEVE MIL DOSCIENTOS OCHENTA PESOS 00/100 M.N.)"));
}

TEST_F(ClientOrders, EqualLinesOfAnOrderBecomeOneLine) {
    seed(R"(
        INSERT INTO tvClientOrders (OrderID, OrderNumber, ClientID, Currency, Rate, StatusPaid, Discount)
            VALUES (5010, 'P-5010', 502, 'MXN', 1, 3, 10);
        INSERT INTO tvClientOrdersItems (OrderID, LineNbr, StockID, Quantity, Description, Unit, VATPerc, CostPrice,
                                         "Key", DiscountPerc, "Price Unit") VALUES
            (5010, 1, 7, 2, 'Mesa', 'pza', 16, 100, 'M-1', NULL, 250),
            (5010, 2, 8, 1, 'Banco', 'pza', 16, 40, 'B-1', 0, 80),
            (5010, 3, 7, 3, 'Mesa', 'pza', 16, 100, 'M-2', 0, 250),
            (5010, 4, 7, 1, 'Mesa', 'pza', 16, 100, 'M-3', 5, 250);
    )");
    run(OrdersModule, "5010", "ConvertClOrdersToInvoice");

    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 1u);
    auto lines = conn->openRecordset("SELECT * FROM tvInvoicesItems ORDER BY LineNbr");
    struct Line {
        const char* key;
        double quantity, price;
    };
    // In the order of each group's last line; an empty line discount groups with 0, 5 stays apart
    // without showing on the line or in its price.
    const Line expected[] = {{"B-1", 1, 72}, {"M-2", 5, 225}, {"M-3", 1, 225}};
    for (const auto& e : expected) {
        ASSERT_FALSE(lines->eof());
        EXPECT_EQ(lines->value("Key"), Variant(e.key));
        EXPECT_DOUBLE_EQ(lines->value("Quantity").toDouble(), e.quantity);
        EXPECT_DOUBLE_EQ(lines->value("Price Unit").toDouble(), e.price);
        EXPECT_DOUBLE_EQ(lines->value("Total").toDouble(), e.quantity * e.price);
        EXPECT_TRUE(lines->value("DiscountPerc").isNull());
        lines->moveNext();
    }
    EXPECT_TRUE(lines->eof());
}

TEST_F(ClientOrders, AFailedLineLeavesNothingOfItsInvoiceAndTheNextClientGoesOn) {
    seed(R"(
        CREATE TRIGGER refuse_lamps BEFORE INSERT ON tvInvoicesItems
        BEGIN SELECT RAISE(ABORT, 'línea rechazada') WHERE NEW.Description = 'Lámpara de pie'; END;
        CREATE TRIGGER refuse_lamps_update BEFORE UPDATE ON tvInvoicesItems
        BEGIN SELECT RAISE(ABORT, 'línea rechazada') WHERE NEW.Description = 'Lámpara de pie'; END;
    )");
    run(OrdersModule, "5001, 5002, 5003", "ConvertClOrdersToInvoice");

    // Client 501's invoice had its lines of P-5001 written before P-5002's line failed.
    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(value("tvInvoices", ids[0], "ClientID"), Variant(502));
    EXPECT_EQ(value("tvInvoices", ids[0], "InvoiceNumber"), Variant("FAC-0001"));
    EXPECT_EQ(count("SELECT Count(*) FROM tvInvoicesItems"), 1);
    EXPECT_EQ(conn->scalar("SELECT LineNbr FROM tvInvoicesItems"), Variant(1));
    EXPECT_EQ(form->opened, openedInvoices("Invoice", ids));
    EXPECT_TRUE(refreshGrid());
    EXPECT_EQ(conn->transactionLevel(), 0);

    const auto messages = ui->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("factura del cliente 501"), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("línea rechazada"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].title, "Orrick");
    EXPECT_EQ(messages[0].icon, ui::Icon::Information);
}

TEST_F(ClientOrders, ANumberThatCannotBeMadeIsNeverStored) {
    // A counter beyond 32 bits makes numbering fail.
    seed("INSERT INTO tvInvoices (InvoiceID, InvoiceNumber) VALUES (90, 'FAC-99999999999');");
    run(OrdersModule, "5001, 5003", "ConvertClOrdersToInvoice");

    EXPECT_EQ(invoiceIds(), std::vector<std::int32_t>{90});
    EXPECT_EQ(count("SELECT Count(*) FROM tvInvoicesItems"), 0);
    EXPECT_TRUE(form->opened.empty());
    EXPECT_FALSE(refreshGrid());  // nothing was written
    // Both clients' invoices failed for one cause: one box names every order of both.
    const auto texts = messageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("No se facturaron estos documentos; no se guardó nada de sus facturas:\n"
                             "- el pedido P-5001 (factura del cliente 501)\n- el pedido P-5003 (factura del cliente 502)\n",
                             0),
              0u)
        << texts[0];
    EXPECT_NE(texts[0].find("número de factura"), std::string::npos) << texts[0];
}

TEST_F(ClientOrders, BoxesRaisedWhileAnInvoiceIsWrittenWaitForItsCommit) {
    // The payment term cannot be looked up: the lookup's box comes while the invoice is written.
    seed("DROP TABLE tvTermDetails; DROP TABLE tvTerms;");
    const auto& levels = watchTransactionsAtMessages();
    run(OrdersModule, "5003", "ConvertClOrdersToInvoice");
    ASSERT_EQ(invoiceIds().size(), 1u);
    ASSERT_FALSE(levels.empty());
    for (int level : levels) EXPECT_EQ(level, 0);
    EXPECT_NE(messageTexts()[0].find("tvTerms"), std::string::npos) << messageTexts()[0];
}

TEST_F(ClientOrders, NoPaymentTermMeansNoDueDate) {
    seed("UPDATE tvClients SET PaiementType = NULL WHERE ClientID = 502;"
         "UPDATE tvTerms SET TermName = 'Otro' WHERE TermID = 502;");
    run(OrdersModule, "5001, 5003", "ConvertClOrdersToInvoice");
    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 2u);
    // A term name that no term has, and no term at all.
    EXPECT_EQ(value("tvInvoices", ids[0], "PaiementType"), Variant("30 días"));
    EXPECT_TRUE(value("tvInvoices", ids[0], "PaiementDueDate").isNull());
    EXPECT_TRUE(value("tvInvoices", ids[1], "PaiementType").isNull());
    EXPECT_TRUE(value("tvInvoices", ids[1], "PaiementDueDate").isNull());
}

TEST_F(ClientOrders, RunsThatDoNotStart) {
    struct Case {
        std::int32_t module;
        std::string allIds;
        const char* message;  // nullptr: no message
        bool refreshGrid;
    };
    const Case cases[] = {
        {299, "5001", "Tiene que especificar el nombre de la tabla y del llave primaria para el ModuleID 299 en la "
                      "tabla engModules",
         false},
        {OrdersModule, "5001,,5003", "La selección de registros no es válida", false},
        {OrdersModule, "5001, abc", "La selección de registros no es válida", false},
        {OrdersModule, "", nullptr, true},
        {OrdersModule, "4999", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allIds);
        ui->clearRecords();
        main->put("RefreshGrid", false);
        run(c.module, c.allIds, "ConvertClOrdersToInvoice");
        EXPECT_TRUE(invoiceIds().empty());
        EXPECT_TRUE(form->opened.empty());
        EXPECT_EQ(refreshGrid(), c.refreshGrid);
        const auto texts = messageTexts();
        if (c.message) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].rfind(c.message, 0), 0u) << texts[0];
        } else {
            EXPECT_TRUE(texts.empty());
        }
    }
}

TEST_F(ClientOrders, WithoutTheHostFormInvoicesAreStillWritten) {
    // The member called directly, as the host may.
    main->put("frmTV", Variant(automation::ObjectRef()));
    main->put("ModuleID", OrdersModule);
    main->put("AllIDs", "5003");
    main->callValues("ConvertClOrdersToInvoice", {});
    EXPECT_EQ(invoiceIds().size(), 1u);
    EXPECT_TRUE(refreshGrid());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find("OpenDocument Invoice"), std::string::npos) << diagnostics[0];
}

}  // namespace
}  // namespace conversiontest
