#include "core/data_access.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <utility>

#include "platform/db/errors.h"
#include "tests/core/host_fixture.h"

using automation::Variant;
using namespace core;

namespace {

class DataAccess : public coretest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        seed(R"(
            INSERT INTO tvTerms (TermID, TermName) VALUES (1, '30 días'), (2, 'Contado');
            INSERT INTO tvClients (ClientID, Name) VALUES (1, 'Ferretería López'), (2, 'Abarrotes');
            INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, ClientID, Title) VALUES (12, 'A-0012', 1, NULL), (15, 'A-0015', 2, 'Lic.');
        )");
    }
};

}  // namespace

TEST_F(DataAccess, LookupFieldReadsOneValue) {
    EXPECT_EQ(lookupField(conn.get(), "TermID", "tvTerms", "TermName=" + quoteText("Contado")), Variant(2));
    EXPECT_EQ(lookupField(conn.get(), "TermID", "tvTerms", "TermName='nada'"), Variant::null());
    EXPECT_EQ(lookupField(conn.get(), "Title", "tvInvoices", "InvoiceID=12"), Variant::null());
    // A whole from-clause, FROM in capitals.
    EXPECT_EQ(lookupField(conn.get(), "Name",
                          "FROM tvInvoices INNER JOIN tvClients ON tvInvoices.ClientID = tvClients.ClientID",
                          "InvoiceID=15"),
              Variant("Abarrotes"));
    // Expressions with an alias, and plain names holding the letters AS.
    EXPECT_EQ(lookupField(conn.get(), "count(InvoiceID) as NbrInvoices", "tvInvoices", "ClientID>0"), Variant(2));
    EXPECT_EQ(lookupField(conn.get(), "TermName", "tvTerms", "TermID=1"), Variant("30 días"));
    EXPECT_EQ(lookupField(conn.get(), "Nz(Title, 'ALIAS ') as Salutation", "tvInvoices", "InvoiceID=12"),
              Variant("ALIAS "));
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(DataAccess, LookupFieldShowsFailuresOnceAndGivesEmpty) {
    // from in lower case is taken as a table name, which then fails.
    EXPECT_EQ(lookupField(conn.get(), "Name", "from tvClients", "ClientID=1"), Variant());
    EXPECT_EQ(lookupField(conn.get(), "Name", "tvNoSuchTable", "ID=1"), Variant());
    EXPECT_EQ(lookupField(nullptr, "Name", "tvClients", "ClientID=1"), Variant());
    const auto shown = ui->messages();
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& m : shown) {
        EXPECT_EQ(m.icon, ui::Icon::Information);
        EXPECT_EQ(m.buttons, ui::Buttons::OK);
        EXPECT_EQ(m.title, "Orrick");
        EXPECT_FALSE(m.text.empty());
    }
    EXPECT_NE(shown[1].text.find("tvNoSuchTable"), std::string::npos) << shown[1].text;
}

TEST_F(DataAccess, GetParameterIsSilent) {
    setParameter("Currency", "MXN");
    seed("INSERT INTO engParameters ([Key], [Value]) VALUES ('Empty', NULL), ('Quote''s', 'q');");
    EXPECT_EQ(getParameter(conn.get(), "Currency"), Variant("MXN"));
    EXPECT_EQ(getParameter(conn.get(), "Empty"), Variant::null());
    EXPECT_EQ(getParameter(conn.get(), "Missing"), Variant());
    EXPECT_EQ(getParameter(conn.get(), "Quote's"), Variant("q"));
    EXPECT_EQ(getParameter(nullptr, "Currency"), Variant());
    EXPECT_EQ(getParameter(conn.get(), "Currency", "engParameter"), Variant());  // no such table here
    conn->execute("DROP TABLE engParameters");
    EXPECT_EQ(getParameter(conn.get(), "Currency"), Variant());
    EXPECT_TRUE(ui->messages().empty());
}

// A database another process holds (past the engine's wait) is no absent setting, value, table
// or column: a switch read as its default would be silently off, a layout taken for the other,
// and every later read would wait again. Each read helper raises the failure, shows nothing, and
// reads as before once the database is free.
TEST_F(DataAccess, AHeldDatabaseIsAFailureOfEveryReadNotAnAbsence) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("busy-settings-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    auto reader = db::Connection::create(file.string());
    reader->executeScript("CREATE TABLE engParameters ([Key] TEXT, [Value] TEXT);"
                          "INSERT INTO engParameters VALUES ('SameNumberForInvoiceAndNotes', '1');");
    db::Connection* c = reader.get();
    const std::pair<const char*, std::function<Variant()>> reads[] = {
        {"a setting", [&] { return getParameter(c, "SameNumberForInvoiceAndNotes"); }},
        {"a looked-up value",
         [&] { return lookupField(c, "Value", "engParameters", "[Key]='SameNumberForInvoiceAndNotes'"); }},
        {"a table probe", [&] { return Variant(tableExists(c, "engParameters")); }},
        {"a column probe", [&] { return Variant(tableHasField(c, "Value", "engParameters")); }},
    };
    auto other = db::Connection::openFile(file.string());
    other->executeScript("BEGIN EXCLUSIVE;");
    for (const auto& [what, read] : reads) {
        SCOPED_TRACE(what);
        try {
            read();
            ADD_FAILURE() << "read as if absent";
        } catch (const automation::AutomationError& failure) {
            EXPECT_EQ(failure.number(), db::errors::Locked) << failure.description();
        }
    }
    EXPECT_TRUE(ui->messages().empty());
    other->executeScript("COMMIT;");
    const Variant answers[] = {Variant("1"), Variant("1"), Variant(true), Variant(true)};
    for (std::size_t i = 0; i < std::size(reads); ++i) EXPECT_EQ(reads[i].second(), answers[i]) << reads[i].first;
    other->close();
    reader->close();
    std::filesystem::remove(file);
}

TEST_F(DataAccess, SwitchesAreOnlyTheTextOne) {
    EXPECT_TRUE(isSwitchOn(Variant("1")));
    for (const Variant& v : {Variant(), Variant::null(), Variant(" 1"), Variant("01"), Variant("")})
        EXPECT_FALSE(isSwitchOn(v));
}

TEST_F(DataAccess, SetParameterAddsOrUpdates) {
    core::setParameter(conn.get(), "FormatInvoiceNbr", "A-NNNN", Variant(""));
    EXPECT_EQ(scalar("SELECT [Value] FROM engParameters WHERE [Key]='FormatInvoiceNbr'"), Variant("A-NNNN"));
    EXPECT_EQ(scalar("SELECT Description FROM engParameters WHERE [Key]='FormatInvoiceNbr'"), Variant::null());
    core::setParameter(conn.get(), "FormatInvoiceNbr", "B-NNN", Variant("Formato"));
    EXPECT_EQ(scalar("SELECT count(*) FROM engParameters"), Variant(1));
    EXPECT_EQ(scalar("SELECT Description FROM engParameters WHERE [Key]='FormatInvoiceNbr'"), Variant("Formato"));
    EXPECT_THROW(core::setParameter(nullptr, "X", "1", Variant()), automation::AutomationError);
}

TEST_F(DataAccess, SchemaProbes) {
    EXPECT_TRUE(tableHasField(conn.get(), "InvoiceID", "tvInvoices"));
    EXPECT_TRUE(tableHasField(conn.get(), "DiscountPerc", "tvSupplierOrdersItems"));  // no rows
    EXPECT_FALSE(tableHasField(conn.get(), "NoSuchColumn", "tvInvoices"));
    EXPECT_FALSE(tableHasField(conn.get(), "InvoiceID", "tvNoSuchTable"));
    EXPECT_FALSE(tableHasField(conn.get(), "InvoiceID] FROM tvInvoices --", "tvInvoices"));
    EXPECT_FALSE(tableHasField(nullptr, "InvoiceID", "tvInvoices"));
    // A saved query's computed column is one of its fields, as its plain ones are.
    conn->executeScript("CREATE VIEW \"Q-Probe\" AS SELECT InvoiceID, Total * 2 AS Doubled FROM tvInvoices;");
    EXPECT_TRUE(tableHasField(conn.get(), "Doubled", "Q-Probe"));
    EXPECT_TRUE(tableHasField(conn.get(), "invoiceid", "Q-Probe"));
    EXPECT_FALSE(tableHasField(conn.get(), "Total", "Q-Probe"));
    EXPECT_TRUE(tableExists(conn.get(), "tvSupplierOrdersItems"));  // no rows
    EXPECT_FALSE(tableExists(conn.get(), "docDocumentFlat"));
    EXPECT_FALSE(tableExists(conn.get(), "tvInvoices; DROP TABLE tvInvoices"));

    auto rs = conn->openRecordset("SELECT InvoiceID, Title AS Salutation FROM tvInvoices");
    EXPECT_TRUE(recordsetHasField("invoiceid", rs.get()));
    EXPECT_TRUE(recordsetHasField("SALUTATION", rs.get()));
    EXPECT_FALSE(recordsetHasField("Title", rs.get()));
    EXPECT_FALSE(recordsetHasField("Invoice", rs.get()));
    rs->close();
    EXPECT_FALSE(recordsetHasField("InvoiceID", rs.get()));
    EXPECT_FALSE(recordsetHasField("InvoiceID", nullptr));
    EXPECT_TRUE(ui->messages().empty());
}
