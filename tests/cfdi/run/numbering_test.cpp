// The next folio of a kind and series, and the rule that a paid document cannot be cancelled.

#include <gtest/gtest.h>

#include "cfdi/model/document.h"
#include "cfdi/run/numbering.h"
#include "cfdi/run/operations.h"
#include "cfdi/thread_state.h"
#include "tests/cfdi/cfdi_fixture.h"

namespace {

using cfditest::Layout;

class NumberingTest : public cfditest::SellaroTest {
protected:
    std::string nextFolio(std::int32_t type, const std::string& serial) {
        cfdi::hostContext().documentTypeId = type;
        cfdi::model::Document d;
        d.Serial = serial;
        return cfdi::run::getNextFolio(d);
    }
    bool canCancel(std::int32_t type, std::int32_t id) {
        cfdi::hostContext().documentTypeId = type;
        cfdi::model::Document d;
        d.DocumentID = id;
        return cfdi::run::canCancel(d);
    }
};

TEST_F(NumberingTest, InvoicesCountPaddedNumbersOfTheirSeriesOnly) {
    useLayout(Layout::ZVK9);
    EXPECT_EQ(nextFolio(5, ""), "1");
    setParameter("FormatInvoiceNbr", "NNNNNN");
    EXPECT_EQ(nextFolio(5, ""), "000001");
    setParameter("FormatInvoiceNbr", "");
    seed("INSERT INTO tvInvoices (InvoiceNumber, SeriesInvoiceNumber) VALUES ('0000125', NULL), ('124', ' '), "
         "('Automático', ''), ('900', 'B'), ('77', 'O''Brien'), ('500', NULL);"
         "UPDATE tvInvoices SET Deleted=1 WHERE InvoiceNumber='500';"
         "INSERT INTO tvInvoices (InvoiceNumber, Donation) VALUES ('300', 1);"
         "INSERT INTO tvInvoices (InvoiceNumber, Ticket) VALUES ('200', 1)");
    EXPECT_EQ(nextFolio(5, ""), "201");
    EXPECT_EQ(nextFolio(5, "B"), "901");
    EXPECT_EQ(nextFolio(5, "O'Brien"), "78");
    EXPECT_EQ(nextFolio(10, ""), "301");
    setParameter("SameNumberForInvoiceAndNotes", "1");
    EXPECT_EQ(nextFolio(5, ""), "126");
}

// A mask with text before its counter: the numbers it wrote count from the counter's place, so
// two stamps in a row never get the same number; older plain numbers still count.
TEST_F(NumberingTest, NumbersWrittenByAMaskWithAPrefixCountOn) {
    useLayout(Layout::ZVK9);
    setParameter("FormatInvoiceNbr", "FAC-NNNN");
    EXPECT_EQ(nextFolio(5, "A"), "FAC-0001");
    seed("INSERT INTO tvInvoices (InvoiceNumber, SeriesInvoiceNumber) VALUES ('FAC-0206', 'A'), ('FAC-0041', 'A'), "
         "('12', 'A'), ('FAC-0900', 'B')");
    EXPECT_EQ(nextFolio(5, "A"), "FAC-0207");
    seed("INSERT INTO tvInvoices (InvoiceNumber, SeriesInvoiceNumber) VALUES ('300', 'A')");
    EXPECT_EQ(nextFolio(5, "A"), "FAC-0301");
}

TEST_F(NumberingTest, KindsSharingATableCountSeparately) {
    useLayout(Layout::ZVK9);
    seed("INSERT INTO tvCreditNotes (CreditNoteNo, TypeNote) VALUES ('4', 0), ('40', 1);"
         "INSERT INTO tvHonoraryNotes (HonoraryNoteNumber, DocType) VALUES ('8', 1), ('80', 2)");
    EXPECT_EQ(nextFolio(6, ""), "5");
    EXPECT_EQ(nextFolio(7, ""), "41");
    EXPECT_EQ(nextFolio(8, ""), "9");
    EXPECT_EQ(nextFolio(9, ""), "81");
}

TEST_F(NumberingTest, NewerLayoutSearchesByModule) {
    useLayout(Layout::QN);
    seed("INSERT INTO docDocument (ModuleID, Folio, FolioPrefix) VALUES (21, '9', NULL), (0, '3', NULL), (21, '50', 'X')");
    EXPECT_EQ(nextFolio(5, ""), "10");
    EXPECT_EQ(nextFolio(9, ""), "4");
    EXPECT_EQ(nextFolio(10, ""), "4");
    EXPECT_EQ(nextFolio(5, "X"), "51");
    EXPECT_EQ(nextFolio(6, ""), "1");
}

// Numbers are text: the largest numeric one counts, not the last one in text order.
TEST_F(NumberingTest, TheLargestNumberWinsOverTextOrder) {
    struct Case {
        Layout layout;
        const char* seedSql;
        std::int32_t type;
        const char* expected;
    };
    const Case cases[] = {
        {Layout::QN, "INSERT INTO docDocument (ModuleID, Folio) VALUES (21, '9'), (21, '10')", 5, "11"},
        {Layout::QN, "INSERT INTO docDocument (ModuleID, Folio) VALUES (142, '99'), (142, '100'), (142, 'x')", 6, "101"},
        {Layout::ZVK9, "INSERT INTO tvCreditNotes (CreditNoteNo, TypeNote) VALUES ('9', 0), ('10', 0)", 6, "11"},
        {Layout::ZVK9, "INSERT INTO tvInvoices (InvoiceNumber) VALUES ('99999999999'), ('9')", 5, "100000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seedSql);
        useLayout(c.layout);
        seed(c.seedSql);
        EXPECT_EQ(nextFolio(c.type, ""), c.expected);
    }
}

TEST_F(NumberingTest, PaymentsForbidCancellingInvoicesAndReceipts) {
    useLayout(Layout::ZVK9);
    setParameter("CFDDocumentIDRange", "2");
    seed("INSERT INTO tvInvoices (InvoiceID, Paid) VALUES (45, 0.01), (46, 0);"
         "INSERT INTO tvHonoraryNotes (HonoraryNoteID, Paid) VALUES (9, 10)");
    EXPECT_FALSE(canCancel(5, 2000045));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], (cfditest::Shown{"Validación CFDI",
                                           "No se puede cancelar este documento porque tiene cobros asociados"}));
    EXPECT_TRUE(canCancel(5, 2000046));
    EXPECT_TRUE(canCancel(5, 2000099));  // no row
    EXPECT_FALSE(canCancel(9, 2000009));
    EXPECT_TRUE(canCancel(6, 2000045));  // credit notes carry no amount paid
}

TEST_F(NumberingTest, NewerLayoutAlwaysAllowsCancelling) {
    useLayout(Layout::QN);
    EXPECT_TRUE(canCancel(5, 1));
    EXPECT_TRUE(shown().empty());
}

TEST_F(NumberingTest, ModelMembersReachTheseRulesOncePlugged) {
    useLayout(Layout::ZVK9);
    cfdi::hostContext().documentTypeId = 5;
    seed("INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, Paid) VALUES (45, '41', 5)");
    cfdi::run::provideOperations();
    cfdi::model::Document d;
    d.DocumentID = 45;
    EXPECT_EQ(d.getNextFolio(), "42");
    EXPECT_FALSE(d.canCancel());
    d.DocumentTypeID = 5;
    d.CFDStatusID = 3;
    d.save();
    EXPECT_EQ(database->conn().scalar("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=45").toLong(), 3);
}

}  // namespace
