#include "core/due_dates.h"

#include "tests/core/host_fixture.h"

using automation::Variant;
using runtime::fromCivil;
using namespace core;

namespace {

class DueDates : public coretest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        seed(R"(
            INSERT INTO tvDuedatePaiement VALUES (1, 1, 30, 0), (2, 1, 30, 1), (3, 3, 1, 0), (4, 3, 1, 1),
                                                 (5, 2, 2, NULL), (6, 4, 1, 0);
            INSERT INTO tvTerms (TermID, TermName) VALUES (1, 'Mitad y mitad'), (2, 'Sin regla'), (3, 'O''Brien'),
                                                          (4, 'Vacío');
            INSERT INTO tvTermDetails (TermID, DueDatePaiementID, TermDetailPerc) VALUES
                (1, 0, 50), (1, 1, 50), (2, NULL, 100), (3, 3, 60);
            INSERT INTO tvClientOrders (OrderID, DateOrder, PaiementType, Total) VALUES
                (1, '2026-06-01 00:00:00', 'Mitad y mitad', 1000),
                (2, '2026-06-01 09:15:00', 'Sin regla', 200),
                (3, '2027-01-31 00:00:00', 'O''Brien', 10),
                (4, '2026-06-01 00:00:00', 'No existe', 10),
                (5, '2026-06-01 00:00:00', NULL, 10),
                (6, '2026-06-01 00:00:00', 'Vacío', 10);
        )");
    }

    runtime::Date due(runtime::Date from, std::int32_t rule) { return getDatePaiement2008(conn.get(), from, rule); }

    runtime::Date schedule(int orderId) {
        auto order = conn->openRecordset("SELECT * FROM tvClientOrders WHERE OrderID=" + std::to_string(orderId));
        return createOrderPaymentSchedule(conn.get(), *order);
    }

    std::vector<std::string> payments(int orderId) {
        std::vector<std::string> rows;
        auto rs = conn->openRecordset("SELECT * FROM tvClientOrderPayments WHERE OrderID=" + std::to_string(orderId) +
                                      " ORDER BY OrderPaymentID");
        for (; !rs->eof(); rs->moveNext())
            rows.push_back(automation::describe(rs->value("DatePaiement")) + " " +
                           automation::describe(rs->value("Porcentage")) + "% " +
                           automation::describe(rs->value("Amount")) + " #" +
                           automation::describe(rs->value("Partiality")));
        return rows;
    }
};

}  // namespace

TEST_F(DueDates, Rules) {
    EXPECT_EQ(due(fromCivil(2026, 3, 15), 1), fromCivil(2026, 4, 14));
    EXPECT_EQ(due(fromCivil(2026, 3, 15), 2), fromCivil(2026, 4, 30));
    EXPECT_EQ(due(fromCivil(2027, 1, 31), 3), fromCivil(2027, 2, 28));
    EXPECT_EQ(due(fromCivil(2027, 1, 31), 4), fromCivil(2027, 2, 28));
    EXPECT_EQ(due(fromCivil(2026, 12, 31, 18, 45), 4), fromCivil(2027, 1, 31));
    EXPECT_EQ(due(fromCivil(2026, 3, 15, 17, 30), 5), fromCivil(2026, 3, 29));  // at midnight
    EXPECT_EQ(due(fromCivil(2026, 3, 15), 99), NoDueDate);
    EXPECT_THROW(due(fromCivil(2026, 3, 15), 6), automation::AutomationError);  // period 4
    EXPECT_THROW(getDatePaiement2008(nullptr, fromCivil(2026, 3, 15), 1), automation::AutomationError);
}

TEST_F(DueDates, ScheduleOfTwoInstalments) {
    EXPECT_EQ(schedule(1), fromCivil(2026, 7, 1));
    const std::vector<std::string> expected = {"01/06/2026 50% 500 #1", "01/07/2026 50% 500 #2"};
    EXPECT_EQ(payments(1), expected);
}

TEST_F(DueDates, InstalmentWithoutRuleFallsOnTheOrderDate) {
    EXPECT_EQ(schedule(2), fromCivil(2026, 6, 1, 9, 15));
    EXPECT_EQ(payments(2), std::vector<std::string>{"01/06/2026 09:15:00 100% 200 #1"});
}

TEST_F(DueDates, TermNameWithQuote) {
    EXPECT_EQ(schedule(3), fromCivil(2027, 2, 28));
    EXPECT_EQ(payments(3), std::vector<std::string>{"28/02/2027 60% 6 #1"});
}

TEST_F(DueDates, NothingWrittenWithoutTerm) {
    for (int order : {4, 5, 6}) {
        EXPECT_EQ(schedule(order), NoDueDate) << order;
        EXPECT_TRUE(payments(order).empty()) << order;
    }
    EXPECT_TRUE(ui->messages().empty());
}
