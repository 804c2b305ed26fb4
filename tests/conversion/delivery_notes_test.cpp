// Client and supplier delivery notes into invoices.

#include <gtest/gtest.h>

#include "tests/conversion/conversion_fixture.h"

namespace conversiontest {
namespace {

using automation::Variant;

// Each test converts the selected notes through `run` and then reads the written rows back over
// `conn`; the helpers below take the table name so the same checks serve client and supplier
// invoices.
class DeliveryNotes : public ConversionTest {
protected:
    // One expected invoice line, listed in the order of its LineNbr.
    struct Line {
        const char* description;
        double quantity, price, total;
        std::int32_t lineNbr;
    };

    // Walks the invoice's rows in step with `expected`, both in LineNbr order. The ASSERT stops
    // the test when fewer rows were written than expected, and the final eof check fails when more
    // were. Each line must also have a null StockID. The description is streamed into every
    // failure so the message names the line that differs.
    void expectLines(const std::string& table, std::int32_t invoiceId, std::initializer_list<Line> expected) {
        auto lines = conn->openRecordset("SELECT * FROM " + table + " WHERE InvoiceID=" + std::to_string(invoiceId) +
                                         " ORDER BY LineNbr");
        for (const auto& e : expected) {
            ASSERT_FALSE(lines->eof()) << e.description;
            EXPECT_EQ(lines->value("Description"), Variant(e.description));
            EXPECT_DOUBLE_EQ(lines->value("Quantity").toDouble(), e.quantity) << e.description;
            EXPECT_DOUBLE_EQ(lines->value("Price Unit").toDouble(), e.price) << e.description;
            EXPECT_DOUBLE_EQ(lines->value("Total").toDouble(), e.total) << e.description;
            EXPECT_EQ(lines->value("LineNbr"), Variant(e.lineNbr)) << e.description;
            EXPECT_TRUE(lines->value("StockID").isNull()) << e.description;
            lines->moveNext();
        }
        EXPECT_TRUE(lines->eof());
    }

    // Reads the invoice a note is marked with. It is null while the note is not invoiced, or when
    // its invoice was never saved.
    Variant noteMark(const std::string& table, std::int32_t noteId) {
        return conn->scalar("SELECT InvoiceIDGlobalized FROM " + table + " WHERE SendingNoteID=" + std::to_string(noteId));
    }
};

// Notes are selected out of order: 7003 comes first, yet its client's invoice is the second one
// (FAC-0002), and the three notes of client 501 go to the first.
TEST_F(DeliveryNotes, ClientNotesBecomeOneInvoicePerClientAndAreMarked) {
    run(ClientNotesModule, "7003, 7001, 7002, 7004", "ConvertClDeliveriesToInvoice");

    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(form->opened, openedInvoices("Invoice", ids));
    EXPECT_TRUE(refreshGrid());
    EXPECT_TRUE(ui->messages().empty());

    // Client 501: the chairs of notes 7001 and 7002 share a line, at the order's discounted price.
    const auto first = ids[0], second = ids[1];
    // Subtotal 6750 + 3600 + 1400 = 11750; at 16 % the VAT amount is 1880 and the total 13630,
    // nothing paid yet.
    expectLines("tvInvoicesItems", first,
                {{"Silla ejecutiva", 5, 1350, 6750, 1}, {"Escritorio", 1, 3600, 3600, 2}, {"Lámpara de pie", 4, 350, 1400, 3}});
    EXPECT_EQ(value("tvInvoices", first, "InvoiceNumber"), Variant("FAC-0001"));
    // Names an order for each of the three notes of client 501, keeping the repeat of P-5001.
    EXPECT_EQ(value("tvInvoices", first, "Comments"), Variant("Remisiones No.P-5001, P-5001, P-5002"));
    EXPECT_EQ(value("tvInvoices", first, "Globalized"), Variant(true));
    EXPECT_EQ(value("tvInvoices", first, "StatusPaid"), Variant(std::int16_t{3}));
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "Sub Total").toDouble(), 11750);
    // `VAT` holds the rate (16), while the amount is in SubTotalVAT1.
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "VAT").toDouble(), 16);
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "Total").toDouble(), 13630);
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "Balance").toDouble(), 13630);
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "Paid").toDouble(), 0);
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "SubTotalVAT1").toDouble(), 1880);
    EXPECT_DOUBLE_EQ(value("tvInvoices", first, "VATPerc1").toDouble(), 16);
    EXPECT_EQ(value("tvInvoices", first, "Total letter"), Variant("(TRECE MIL SEISCIENTOS TREINTA PESOS 00/100 M.N.)"));

    // LineNbr goes on from the first invoice's three lines, so it is 4 here and not 1. The total
    // is 8000 × 1.16 = 9280.
    expectLines("tvInvoicesItems", second, {{"Escritorio", 2, 4000, 8000, 4}});
    EXPECT_EQ(value("tvInvoices", second, "InvoiceNumber"), Variant("FAC-0002"));
    EXPECT_DOUBLE_EQ(value("tvInvoices", second, "Total").toDouble(), 9280);

    for (auto note : {7001, 7002, 7004}) EXPECT_EQ(noteMark("tvClientOrderSendingNote", note), Variant(first));
    EXPECT_EQ(noteMark("tvClientOrderSendingNote", 7003), Variant(second));
}

// The first run invoices 7001 alone; the second selects it again with 7003 and must skip it with
// one message while still invoicing 7003.
TEST_F(DeliveryNotes, ANoteIsNotInvoicedTwice) {
    run(ClientNotesModule, "7001", "ConvertClDeliveriesToInvoice");
    ASSERT_EQ(invoiceIds().size(), 1u);
    // Cleared so the next comparison sees only the invoice the second run opens.
    form->opened.clear();

    run(ClientNotesModule, "7001, 7003", "ConvertClDeliveriesToInvoice");
    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(form->opened, openedInvoices("Invoice", {ids[1]}));
    EXPECT_EQ(value("tvInvoices", ids[1], "ClientID"), Variant(502));
    EXPECT_EQ(noteMark("tvClientOrderSendingNote", 7001), Variant(ids[0]));
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Estas remisiones ya están facturadas y no se facturan de nuevo: 7001"});

    // Once its invoice is deleted, by the host's mark or as a row, the note is free to be invoiced
    // again.
    seed("UPDATE tvInvoices SET Deleted = 1 WHERE InvoiceID = " + std::to_string(ids[0]) + ";");
    // Drops the earlier messages, so the empty checks below see only what the next runs show.
    ui->clearRecords();
    run(ClientNotesModule, "7001", "ConvertClDeliveriesToInvoice");
    // The invoice marked Deleted still counts among the ids, so a new invoice makes three and the
    // note's mark moves to it.
    auto again = invoiceIds();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(noteMark("tvClientOrderSendingNote", 7001), Variant(again[2]));
    EXPECT_TRUE(ui->messages().empty());
    // Removing the row outright drops the count to two; the next run's invoice brings it back to
    // three and takes the mark.
    seed("DELETE FROM tvInvoices WHERE InvoiceID = " + std::to_string(again[2]) + ";");
    run(ClientNotesModule, "7001", "ConvertClDeliveriesToInvoice");
    again = invoiceIds();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(noteMark("tvClientOrderSendingNote", 7001), Variant(again[2]));
    EXPECT_TRUE(ui->messages().empty());

    // The same holds for supplier notes.
    run(SupplierNotesModule, "9001", "ConvertSupDeliveriesToInvoice");
    const auto supplier = invoiceIds("tvSupplierInvoice");
    ASSERT_EQ(supplier.size(), 1u);
    run(SupplierNotesModule, "9001", "ConvertSupDeliveriesToInvoice");
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Estas remisiones ya están facturadas y no se facturan de nuevo: 9001"});
    // Only one supplier invoice exists, so this marks exactly the one that holds note 9001.
    seed("UPDATE tvSupplierInvoice SET Deleted = 1;");
    run(SupplierNotesModule, "9001", "ConvertSupDeliveriesToInvoice");
    EXPECT_EQ(invoiceIds("tvSupplierInvoice").size(), 2u);
    // The mark moves to the second supplier invoice, the one just made.
    EXPECT_EQ(noteMark("tvSupplierOrdersendingNote", 9001), Variant(invoiceIds("tvSupplierInvoice")[1]));
}

// A host whose supplier invoices' table has no `Deleted` column cannot mark one deleted: every
// supplier invoice that exists holds its notes, which are invoiced once and then named.
TEST_F(DeliveryNotes, WithoutADeletedColumnEverySupplierInvoiceHoldsItsNotes) {
    // With the column gone the check cannot exclude deleted invoices, so any supplier invoice
    // naming the note counts.
    seed("ALTER TABLE tvSupplierInvoice DROP COLUMN Deleted;");
    run(SupplierNotesModule, "9001", "ConvertSupDeliveriesToInvoice");
    EXPECT_EQ(invoiceIds("tvSupplierInvoice").size(), 1u);
    EXPECT_TRUE(ui->messages().empty());
    run(SupplierNotesModule, "9001", "ConvertSupDeliveriesToInvoice");
    EXPECT_EQ(invoiceIds("tvSupplierInvoice").size(), 1u);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Estas remisiones ya están facturadas y no se facturan de nuevo: 9001"});
}

// Whether a note is invoiced is asked inside the invoice's transaction; a check that fails leaves
// the note as it is and is shown once the transaction is over.
TEST_F(DeliveryNotes, ANoteThatCannotBeCheckedIsLeftAndShown) {
    // The invoices' key under another name: the mark names no column the check can join on.
    seed("ALTER TABLE tvInvoices RENAME COLUMN InvoiceID TO InvoiceKey;");
    // Records the transaction nesting level each time a message is shown; {0} below means the one
    // message appears after the transaction has ended.
    const auto& levels = watchTransactionsAtMessages();
    run(ClientNotesModule, "7003", "ConvertClDeliveriesToInvoice");
    // The failed check rolls the whole invoice back, so no invoice row remains.
    EXPECT_EQ(conn->scalar("SELECT Count(*) FROM tvInvoices").toInt(), 0);
    EXPECT_TRUE(noteMark("tvClientOrderSendingNote", 7003).isNull());
    // The grid is expected not to be refreshed when nothing was saved.
    EXPECT_FALSE(refreshGrid());
    ASSERT_EQ(messageTexts().size(), 1u);
    // `rfind` from position 0 tests that the message starts with this sentence; the text after the
    // line break is left free.
    EXPECT_EQ(messageTexts()[0].rfind("No se pudo comprobar si la remisión 7003 ya tiene factura; no se facturó.\n", 0),
              0u)
        << messageTexts()[0];
    EXPECT_EQ(levels, std::vector<int>{0});
}

// Rounding to four places: 10.123456 gives 10.1235 and 10.12346 also gives 10.1235, so notes 7020
// and 7021 share one line of 150. 150 × 10.1235 = 1518.525. Order 5022's 20 % discount gives
// 10.123456 × 0.8 ≈ 8.0988, hence a second line; 10 × 8.0988 = 80.988.
TEST_F(DeliveryNotes, PricesAreRoundedToFourDecimalsBeforeLinesAreShared) {
    // 10.123456 is stored as 10.1235; a later delivery at 10.12346 joins its line.
    seed(R"(
        INSERT INTO tvClientOrders (OrderID, OrderNumber, ClientID, Currency, Discount) VALUES
            (5020, 'P-5020', 502, 'MXN', 0), (5021, 'P-5021', 502, 'MXN', 0), (5022, 'P-5022', 502, 'MXN', 20);
        INSERT INTO tvClientOrdersItems (OrderID, LineNbr, StockID, Description, VATPerc, "Price Unit") VALUES
            (5020, 1, 9, 'Tornillo', 16, 10.123456), (5021, 1, 9, 'Tornillo', 16, 10.12346),
            (5022, 1, 9, 'Tornillo', 16, 10.123456);
        INSERT INTO tvClientOrderSendingNote (SendingNoteID, OrderID) VALUES (7020, 5020), (7021, 5021), (7022, 5022);
        INSERT INTO tvClientOrderDelivery (SendingNoteID, OrderID, StockID, Quantity) VALUES
            (7020, 5020, 9, 100), (7021, 5021, 9, 50), (7022, 5022, 9, 10);
    )");
    run(ClientNotesModule, "7020, 7021, 7022", "ConvertClDeliveriesToInvoice");
    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 1u);
    // Another order discount gives another price, and another line.
    expectLines("tvInvoicesItems", ids[0], {{"Tornillo", 150, 10.1235, 1518.525, 1}, {"Tornillo", 10, 8.0988, 80.988, 2}});
    EXPECT_DOUBLE_EQ(value("tvInvoices", ids[0], "Sub Total").toDouble(), 1518.525 + 80.988);
}

TEST_F(DeliveryNotes, AFailedNoteLeavesItsClientUninvoicedAndUnmarked) {
    // The trigger aborts the marking of note 7004 only. That makes client 501's invoice fail after
    // its first two notes are already marked.
    seed(R"(
        CREATE TRIGGER refuse_note BEFORE UPDATE OF InvoiceIDGlobalized ON tvClientOrderSendingNote
        BEGIN SELECT RAISE(ABORT, 'remisión bloqueada') WHERE OLD.SendingNoteID = 7004; END;
    )");
    // Notes 7001, 7002 and 7004 belong to client 501, and 7003 to client 502.
    run(ClientNotesModule, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice");

    const auto ids = invoiceIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(value("tvInvoices", ids[0], "ClientID"), Variant(502));
    // Client 501's invoice is gone, so LineNbr starts at 1 here, unlike the 4 of the run where
    // both invoices were saved.
    expectLines("tvInvoicesItems", ids[0], {{"Escritorio", 2, 4000, 8000, 1}});
    // The marks of 7001 and 7002 are undone along with the failed invoice, not only the blocked
    // 7004.
    for (auto note : {7001, 7002, 7004}) EXPECT_TRUE(noteMark("tvClientOrderSendingNote", note).isNull()) << note;
    EXPECT_EQ(noteMark("tvClientOrderSendingNote", 7003), Variant(ids[0]));
    EXPECT_EQ(form->opened, openedInvoices("Invoice", ids));
    const auto texts = messageTexts();
    ASSERT_EQ(texts.size(), 1u);
    // The one message names the client whose invoice failed and carries the trigger's own text.
    EXPECT_NE(texts[0].find("cliente 501"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("remisión bloqueada"), std::string::npos) << texts[0];
}

// Both notes go to one invoice for supplier 601, and nothing is written to the client invoices'
// table.
TEST_F(DeliveryNotes, SupplierNotesBecomeUnnumberedSupplierInvoices) {
    run(SupplierNotesModule, "9002, 9001", "ConvertSupDeliveriesToInvoice");

    const auto ids = invoiceIds("tvSupplierInvoice");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(invoiceIds().empty());
    const auto id = ids[0];
    EXPECT_EQ(form->opened, openedInvoices("SupplierInvoice", ids));
    EXPECT_TRUE(refreshGrid());

    // The chair's line discount of 10 % stays on the line and comes off the totals.
    expectLines("tvSupplierInvoicesItems", id,
                {{"Silla ejecutiva", 10, 800, 8000, 1}, {"Tablero de pino", 20, 250, 5000, 2}});
    // No InvoiceID filter is needed, since this run writes the only supplier invoice lines.
    EXPECT_EQ(conn->scalar("SELECT DiscountPerc FROM tvSupplierInvoicesItems WHERE LineNbr=1").toDouble(), 10);
    EXPECT_TRUE(value("tvSupplierInvoice", id, "InvoiceNumber").isNull());
    EXPECT_EQ(value("tvSupplierInvoice", id, "SupplierID"), Variant(601));
    EXPECT_EQ(value("tvSupplierInvoice", id, "Comments"), Variant("Remisiones No.OC-8001, OC-8001"));
    EXPECT_EQ(value("tvSupplierInvoice", id, "Globalized"), Variant(true));
    EXPECT_EQ(value("tvSupplierInvoice", id, "PaiementType"), Variant("30 días"));
    EXPECT_FALSE(value("tvSupplierInvoice", id, "PaiementDueDate").isNull());
    EXPECT_DOUBLE_EQ(value("tvSupplierInvoice", id, "SubTotal").toDouble(), 12200);
    EXPECT_DOUBLE_EQ(value("tvSupplierInvoice", id, "VAT").toDouble(), 16);
    // 12200 × 1.16 = 14152, all of it still owed.
    EXPECT_DOUBLE_EQ(value("tvSupplierInvoice", id, "Total").toDouble(), 14152);
    EXPECT_DOUBLE_EQ(value("tvSupplierInvoice", id, "Balance").toDouble(), 14152);
    for (auto note : {9001, 9002}) EXPECT_EQ(noteMark("tvSupplierOrdersendingNote", note), Variant(id));
}

TEST_F(DeliveryNotes, NotesOfADollarOrderAreWordedInDollars) {
    // INSERT OR IGNORE keeps a currency row that already exists; only note 7003's order and
    // supplier order 8001 become dollar orders.
    seed(R"(
        INSERT OR IGNORE INTO engRefCurrencies (IntlSymbol, Currency) VALUES ('USD', 'Dolares');
        UPDATE tvClientOrders SET Currency = 'USD' WHERE OrderID = 5003;
        UPDATE tvSupplierOrders SET Currency = 'USD' WHERE OrderID = 8001;
    )");
    run(ClientNotesModule, "7003", "ConvertClDeliveriesToInvoice");
    run(SupplierNotesModule, "9001, 9002", "ConvertSupDeliveriesToInvoice");

    const auto client = invoiceIds(), supplier = invoiceIds("tvSupplierInvoice");
    ASSERT_EQ(client.size(), 1u);
    ASSERT_EQ(supplier.size(), 1u);
    EXPECT_EQ(value("tvInvoices", client[0], "Currency"), Variant("USD"));
    const std::string words = value("tvInvoices", client[0], "Total letter").textOr();
    // Only the currency ending of the client's wording is checked.
    EXPECT_TRUE(words.ends_with(" Dolares 00/100 USD)")) << words;
    EXPECT_EQ(value("tvSupplierInvoice", supplier[0], "Currency"), Variant("USD"));
    EXPECT_EQ(value("tvSupplierInvoice", supplier[0], "Total letter"),
              Variant("(CATORCE MIL CIENTO CINCUENTA Y DOS Dolares 00/100 USD)"));
}

TEST_F(DeliveryNotes, SupplierLinesWithAnotherDiscountStayApart) {
    // The same chair at the same price without discount: its own line, so that every line's
    // total less its discount adds up to the subtotal.
    seed(R"(
        INSERT INTO tvSupplierOrders (OrderID, SupplierID, OrderNumber, Currency, Discount) VALUES (8002, 601, 'OC-8002', 'MXN', 0);
        INSERT INTO tvSupplierOrdersItems (OrderID, LineNbr, StockID, Quantity, Description, "Price Unit", VATPerc, DiscountPerc)
            VALUES (8002, 1, 1, 5, 'Silla ejecutiva', 800, 16, 0);
        INSERT INTO tvSupplierOrdersendingNote (SendingNoteID, OrderID) VALUES (9003, 8002);
        INSERT INTO tvSupplierOrderDelivery (SendingNoteID, OrderID, StockID, Quantity) VALUES (9003, 8002, 1, 5);
    )");
    run(SupplierNotesModule, "9001, 9002, 9003", "ConvertSupDeliveriesToInvoice");
    const auto ids = invoiceIds("tvSupplierInvoice");
    ASSERT_EQ(ids.size(), 1u);
    expectLines("tvSupplierInvoicesItems", ids[0],
                {{"Silla ejecutiva", 10, 800, 8000, 1}, {"Tablero de pino", 20, 250, 5000, 2},
                 {"Silla ejecutiva", 5, 800, 4000, 3}});
    // 8000 × 0.9 + 5000 + 4000 = 16200.
    EXPECT_DOUBLE_EQ(value("tvSupplierInvoice", ids[0], "SubTotal").toDouble(), 16200);
    // Recomputes the subtotal from the written lines and their discounts to show that it matches
    // the stored SubTotal.
    EXPECT_DOUBLE_EQ(conn->scalar("SELECT Sum(Total * (100 - DiscountPerc) / 100) FROM tvSupplierInvoicesItems")
                         .toDouble(),
                     16200);
}

}  // namespace
}  // namespace conversiontest
