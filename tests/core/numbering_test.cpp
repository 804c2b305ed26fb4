#include "core/numbering.h"

#include "tests/core/host_fixture.h"

using namespace core;

namespace {

class Numbering : public coretest::HostTest {
protected:
    void invoices(const std::string& values) {
        seed("INSERT INTO tvInvoices (InvoiceNumber, SeriesInvoiceNumber, Ticket, Deleted) VALUES " + values + ";");
    }
    std::string next(const std::string& kind, const std::string& series = {}) {
        return getDocNumber2008(conn.get(), kind, series);
    }
};

}  // namespace

TEST_F(Numbering, EmptyFormatCountsPlainNumbers) {
    EXPECT_EQ(next("Invoice"), "1");
    invoices("('7', NULL, 0, 0), ('12', '', 0, 0), ('40', NULL, 0, 1)");  // the deleted one does not count
    EXPECT_EQ(next("Invoice"), "13");
    setParameter("FormatInvoiceNbr", "   ");
    EXPECT_EQ(next("Invoice"), "13");
}

TEST_F(Numbering, FormatsAndDates) {
    setParameter("FormatInvoiceNbr", "00000");
    EXPECT_EQ(next("Invoice"), "00001");
    setParameter("FormatInvoiceNbr", "ABC");
    EXPECT_EQ(next("Invoice"), "");
    setParameter("FormatInvoiceNbr", "YYMM-NNN");
    EXPECT_EQ(next("Invoice"), "2612-001");
    invoices("('2611-045', NULL, 0, 0)");
    EXPECT_EQ(next("Invoice"), "2612-046");  // the counter does not restart with the month
}

TEST_F(Numbering, UnknownKindsAreErrors) {
    for (const char* kind : {"Order", "invoice", ""}) EXPECT_EQ(next(kind), "Error") << kind;
    EXPECT_EQ(getDocNumber2008(nullptr, "Invoice"), "Error");
}

TEST_F(Numbering, HighestCounterAndItsNumber) {
    setParameter("FormatInvoiceNbr", "A-NNNN");
    invoices("('A-0012', NULL, 0, 0), ('B-0012', NULL, 0, 0), ('X-ABC', NULL, 0, 0), ('A-0003', NULL, 0, 0)");
    EXPECT_EQ(next("Invoice"), "A-0013");  // among equal counters the first read wins
    conn->execute("DELETE FROM tvInvoices WHERE InvoiceNumber <> 'X-ABC'");
    EXPECT_EQ(next("Invoice"), "A-0001");  // a number without digits at the counter never counts
}

TEST_F(Numbering, InvoicesNotesAndSeries) {
    setParameter("FormatInvoiceNbr", "NNN");
    invoices("('005', NULL, 0, 0), ('009', NULL, 1, 0), ('020', 'B', 0, 0), ('030', 'O''B', 1, 0)");
    // Separate counters while the setting is absent or 0.
    EXPECT_EQ(next("Invoice"), "006");
    EXPECT_EQ(next("Note"), "010");
    EXPECT_EQ(next("Invoice", "B"), "021");
    EXPECT_EQ(next("Note", "B"), "001");
    EXPECT_EQ(next("Note", "O'B"), "031");
    setParameter("SameNumberForInvoiceAndNotes", "0");
    EXPECT_EQ(next("Invoice"), "006");
    setParameter("SameNumberForInvoiceAndNotes", "1");
    EXPECT_EQ(next("Invoice"), "010");
    EXPECT_EQ(next("Note"), "010");
    EXPECT_EQ(next("Invoice", "O'B"), "031");
    setParameter("SameNumberForInvoiceAndNotes", "yes");  // not a number: the comparison fails
    EXPECT_EQ(next("Invoice"), "Error");
}

TEST_F(Numbering, QuotationsAndOrders) {
    setParameter("FormatQuotationNbr", "cot-nnn");  // quotation formats are upper-cased
    seed("INSERT INTO tvQuotations (QuotationNumber) VALUES ('COT-041');");
    EXPECT_EQ(next("Quotation"), "COT-042");
    setParameter("FormatClientOrderNbr", "p-NNN");  // ... the others are not
    seed("INSERT INTO tvClientOrders (OrderNumber, Deleted) VALUES ('p-007', 0), ('p-099', 1);");
    EXPECT_EQ(next("ClientOrder"), "p-008");
}

TEST_F(Numbering, CounterOverflowIsAnError) {
    setParameter("FormatInvoiceNbr", "N");
    invoices("('2147483647', NULL, 0, 0)");
    EXPECT_EQ(next("Invoice"), "Error");
}
