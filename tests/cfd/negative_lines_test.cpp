// RemoveDocNegativeItems: negative lines folded into the discount, the rest re-rounded, the
// header recomputed; documents it cannot rewrite are left as they were.
#include "tests/cfd/cfd_fixture.h"

namespace cfdtest {
namespace {

using automation::Variant;

// Exercises RemoveDocNegativeItems on the fixture's documents through the CfdTest call helper,
// then reads lines and headers back with SQL. Invoice 8004 starts with two lines and a sub total
// of 90.246. Folding removes its negative line, rounds the kept line's unit price from 50.123 to
// 50.12 and its total to 100.24, and turns the folded amount into a header discount. Loops call
// fresh() before each case so that every case starts from the untouched fixture. A refused
// document must keep its lines, header and prices exactly as seeded, and exactly one message must
// be shown.
class NegativeLines : public CfdTest {
protected:
    // The document type and ID are the call's only two arguments, so its effect can be seen only
    // in the database and in the messages.
    void fold(std::int16_t type, std::int32_t id) { call("RemoveDocNegativeItems", {Variant(type), Variant(id)}); }
    double invoice(const std::string& column) { return host("tvInvoices", "InvoiceID", 8004, column).toDouble(); }
    Variant line(std::int32_t lineNbr, const std::string& column) {
        // The brackets are needed for column names with spaces, such as Price Unit.
        return scalar("SELECT [" + column + "] FROM tvInvoicesItems WHERE InvoiceID=8004 AND LineNbr=" +
                      std::to_string(lineNbr));
    }
};

TEST_F(NegativeLines, WorkedExample) {
    fold(Invoice, 8004);
    // If this fails, the first message that was shown is printed.
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_EQ(scalar("SELECT count(*) FROM tvInvoicesItems WHERE InvoiceID=8004"), Variant(1));
    EXPECT_EQ(line(1, "Price Unit"), Variant(50.12));
    EXPECT_EQ(line(1, "Total"), Variant(100.24));
    EXPECT_DOUBLE_EQ(invoice("Sub Total"), 100.24);
    EXPECT_DOUBLE_EQ(invoice("Total"), 106.28);  // 100.24 + 16.04 VAT - 10 folded
    // Folding 10 against the 100.24 sub total gives 9.98, which is stored as a percentage.
    EXPECT_DOUBLE_EQ(invoice("Discount"), 9.98);
    EXPECT_EQ(host("tvInvoices", "InvoiceID", 8004, "Total letter"),
              Variant("(CIENTO SEIS PESOS 28/100 M.N.)"));
    // The folded document now passes the negative-line rule.
    EXPECT_EQ(call("ValidData", {Variant(Invoice), Variant(8004)}), Variant(""));
}

TEST_F(NegativeLines, UnitPriceDecimalsFromTheSetting) {
    const struct {
        const char* setting;  // nullptr: not set
        double price;
    } cases[] = {{"4", 10.1235}, {nullptr, 10.12}, {"0", 10.12}, {"abc", 10.12}};
    // A setting of "4" keeps four decimals, so 10.12346 becomes 10.1235. An unset, zero or
    // non-numeric setting falls back to two decimals, giving 10.12.
    for (const auto& c : cases) {
        fresh();
        if (c.setting) setParameter("PMUnitPriceDecimal", c.setting);
        seed("UPDATE tvInvoicesItems SET \"Price Unit\"=10.12346, Quantity=1 WHERE InvoiceID=8004 AND LineNbr=1");
        fold(Invoice, 8004);
        EXPECT_EQ(line(1, "Price Unit"), Variant(c.price)) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(line(1, "Total"), Variant(10.12)) << (c.setting ? c.setting : "unset");  // totals stay in cents
    }
}

TEST_F(NegativeLines, DocumentWithoutNegativeLinesIsStillRecomputed) {
    seed("DELETE FROM tvInvoicesItems WHERE InvoiceID=8004 AND LineNbr=2;"
         "INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, Quantity, \"Price Unit\", Total, VATPerc) "
         "VALUES (8004, 2, 3, 5.555, NULL, NULL);"
         "UPDATE tvInvoices SET Discount=10, RetencionIVAAmount=1, RetencionISRAmount=2 WHERE InvoiceID=8004");
    fold(Invoice, 8004);
    // 5.555 rounds to 5.56, and 3 × 5.56 gives the 16.68 total below.
    EXPECT_EQ(line(2, "Price Unit"), Variant(5.56));
    EXPECT_EQ(line(2, "Total"), Variant(16.68));  // a Null total is recomputed, not folded
    // 100.24 + 16.68; VAT 90 % of 16 % of 100.24 only; discount 11.69; both retentions.
    EXPECT_DOUBLE_EQ(invoice("Sub Total"), 116.92);
    EXPECT_DOUBLE_EQ(invoice("Total"), 116.92 + 14.43 - 11.69 - 3);
    // The header discount stays at 10 because nothing was folded into it.
    EXPECT_DOUBLE_EQ(invoice("Discount"), 10);
}

TEST_F(NegativeLines, CreditNotesAndFeeReceiptsUseTheirOwnTables) {
    seed("INSERT INTO tvCreditNotesItems (CreditNoteID, LineNbr, Quantity, \"Price Unit\", Total, VATPerc) "
         "VALUES (8102, 2, 1, -5, -5, 16);"
         "INSERT INTO tvHonoraryNotesItems (HonoraryNoteID, LineNbr, Quantity, \"Price Unit\", Total, VATPerc) "
         "VALUES (8201, 2, 1, -100, -100, 16)");
    // A charge note's lines are stored in tvCreditNotesItems under its CreditNoteID, as the first
    // count below checks.
    fold(ChargeNote, 8102);
    fold(FeeReceipt, 8201);
    EXPECT_EQ(scalar("SELECT count(*) FROM tvCreditNotesItems WHERE CreditNoteID=8102"), Variant(1));
    EXPECT_DOUBLE_EQ(host("tvCreditNotes", "CreditNoteID", 8102, "Total").toDouble(), 20 + 3.2 - 5);
    EXPECT_EQ(scalar("SELECT count(*) FROM tvHonoraryNotesItems WHERE HonoraryNoteID=8201"), Variant(1));
    // Fee receipt: 1000 + 160 VAT - 100 folded - 106.67 and 100 retained.
    EXPECT_DOUBLE_EQ(host("tvHonoraryNotes", "HonoraryNoteID", 8201, "Total").toDouble(), 1000 + 160 - 100 - 206.67);
    // Folding 100 against the 1000 sub total gives a discount of 10.
    EXPECT_DOUBLE_EQ(host("tvHonoraryNotes", "HonoraryNoteID", 8201, "Discount").toDouble(), 10);
}

TEST_F(NegativeLines, RunningTwiceDiscountsTheVatTheSecondTime) {
    fold(Invoice, 8004);
    // The second call finds no negative line, yet it still recomputes the header, this time with
    // the discount already set.
    fold(Invoice, 8004);
    // Discount 9.98 % now lowers the VAT: 90.02 % of 16.0384 = 14.44.
    EXPECT_DOUBLE_EQ(invoice("Total"), 100.24 + 14.44 - 10);
}

TEST_F(NegativeLines, DocumentsThatCannotBeRewrittenAreLeftAsTheyWere) {
    const struct {
        const char* change;
        const char* reason;
    } cases[] = {
        {"UPDATE tvInvoicesItems SET Total=-1 WHERE InvoiceID=8004", "no le quedan líneas con importe"},
        // A kept line whose quantity is negative: the remainder is below 0.
        {"UPDATE tvInvoicesItems SET Total=NULL, Quantity=-3 WHERE InvoiceID=8004 AND LineNbr=1",
         "no le quedan líneas con importe"},
        // Kept lines remain, but the folded one outweighs them with their VAT.
        {"UPDATE tvInvoicesItems SET Total=-116.29 WHERE InvoiceID=8004 AND LineNbr=2",
         "sus líneas negativas suman más que el resto"},
        {"UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0 WHERE InvoiceID=8004", "ya está en el servidor"},
        {"UPDATE tvInvoices SET CFDStatusID=2, CFDStatusCancelledID=0 WHERE InvoiceID=8004", "ya está en el servidor"},
        {"UPDATE tvInvoices SET CFDStatusID=2, CFDStatusCancelledID=1 WHERE InvoiceID=8004", "ya está en el servidor"},
        {"UPDATE tvInvoices SET Currency=NULL WHERE InvoiceID=8004", "no tiene divisa"},
    };
    for (const auto& c : cases) {
        fresh();
        seed(c.change);
        fold(Invoice, 8004);
        // A refused document shows exactly one message, and its text holds the reason for the
        // refusal.
        ASSERT_EQ(ui->messages().size(), 1u) << c.change;
        EXPECT_NE(ui->messages()[0].text.find(c.reason), std::string::npos) << ui->messages()[0].text;
        EXPECT_EQ(ui->messages()[0].title, "Orrick");
        EXPECT_EQ(scalar("SELECT count(*) FROM tvInvoicesItems WHERE InvoiceID=8004"), Variant(2)) << c.change;
        // 90.246 and 50.123 are the fixture's unrounded values, so any partial rewrite would show
        // up here.
        EXPECT_DOUBLE_EQ(invoice("Sub Total"), 90.246) << c.change;
        EXPECT_EQ(line(1, "Price Unit"), Variant(50.123)) << c.change;
    }
}

TEST_F(NegativeLines, UnknownTypeOrDocumentIsHarmless) {
    // Type 9 matches none of the four document types, and this call shows one message.
    fold(std::int16_t{9}, 8004);
    EXPECT_EQ(ui->messages().size(), 1u);
    // An invoice ID with no rows adds no message to the one already shown.
    fold(Invoice, 4242);
    EXPECT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(scalar("SELECT count(*) FROM tvInvoicesItems WHERE InvoiceID=8004"), Variant(2));
    // Neither call asks the host grid to refresh.
    EXPECT_FALSE(refreshGrid());
}

}  // namespace
}  // namespace cfdtest
