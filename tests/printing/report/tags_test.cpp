// Tag substitution on one record: values, formats, sums, pictures and the marks left for tags
// that cannot be evaluated.
#include <gtest/gtest.h>

#include "printing/report/report_state.h"
#include "printing/report/tags.h"
#include "tests/printing/report/report_test_support.h"

using namespace report;

namespace {

class Tags : public testing::Test {
protected:
    void SetUp() override {
        database_ = report_test::openDatabase(report_test::freshDatabase(
                                "CREATE TABLE t (Client TEXT, Amount DOUBLE, Note MEMO, Quoted TEXT, Empty TEXT, "
                                "Symbol TEXT, Alignment TEXT, PictureSourceDocument TEXT, Day DATETIME);"
                                "INSERT INTO t VALUES ('Acme', 1234.5, 'one' || char(13) || char(10) || 'two', "
                                "'[Client] and [', NULL, 'USD', 'R', 'C:\\img\\logo.png', '2024-03-05 09:15:00');"));
        reportState().ReportDatabase = database_;
        readRecord();
        group_.sums().add("Amount", "Amount")->setTotal(12.5);
        group_.sums().item(automation::Variant("Amount"))->Name = "Amount";
    }

    // The table's one row, read afresh.
    void readRecord() {
        record_.reset();
        rows_ = database_->readRows("SELECT * FROM t");
        ASSERT_TRUE(rows_->next());
        record_.emplace(*rows_);
        record_->read();
    }

    std::optional<std::string> replace(std::string_view text, Section* section = nullptr) {
        return ReplaceTags(text, *record_, section);
    }

    report_test::ReportEnvironment environment_;
    db::DatabaseRef database_;
    std::unique_ptr<db::RowReader> rows_;
    std::optional<Record> record_;
    Section group_;
};

}  // namespace

TEST_F(Tags, RecordValues) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<b>[Client]</b>", "<b>Acme</b>"},
        {"[Client][Client]", "AcmeAcme"},
        {"a]b [Client]", "a]b Acme"},         // a "]" before any "[" is text
        {"[Note]", "one<BR>two"},             // line breaks of a value become <BR>
        {"[Quoted]|[Amount]", "[Client] and [|1234.5"},  // a value is never read as tags
        {"[Empty]", ""},
        {"[PictureSourceDocument]", "C:\\img\\logo.png"},  // without URLImages: an ordinary column
        {"[Day]", "05/03/2024 09:15:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(replace(c.text), c.expected) << c.text;
}

TEST_F(Tags, Formats) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[FORMAT(Amount,#,##0.00)]", "1,234.50"},
        {"[format(Amount,0)]", "1235"},
        {"[FORMAT(Day,dd/mm/yyyy)]", "05/03/2024"},
        {"[FORMAT(Empty,0.00)]", ""},                // an empty value is not formatted
        {"[FORMAT(Amount,SYMBOL)]", "1,234.50USD"},  // Alignment "R": the symbol after
        {"[FORMAT(Amount, Symbol )]", "1,234.50USD"},
    };
    for (const auto& c : cases) EXPECT_EQ(replace(c.text), c.expected) << c.text;
}

TEST_F(Tags, SymbolBeforeTheAmountUnlessAlignmentIsExactlyR) {
    database_->execute("UPDATE t SET Alignment = 'r'");
    readRecord();
    EXPECT_EQ(replace("[FORMAT(Amount,SYMBOL)]"), "USD1,234.50");
}

TEST_F(Tags, SumsComeFromTheSectionBeingEmitted) {
    EXPECT_EQ(replace("[SUM(Amount)]", &group_), "12.5");
    EXPECT_EQ(replace("[SUM( amount )]", &group_), "12.5");
    EXPECT_EQ(replace("[FORMAT(SUM(Amount),0.000)]", &group_), "12.500");
    EXPECT_EQ(replace("[FORMAT(SUM(Amount),SYMBOL)]", &group_), "12.50USD");
}

TEST_F(Tags, TagsThatCannotBeEvaluatedAreMarked) {
    struct Case {
        const char* text;
        Section* section;
        const char* expected;
    } cases[] = {
        {"[Foo]", nullptr, "??Foo??"},
        {"[FORMAT(Foo,0.00)]", nullptr, "??FORMAT(Foo,0.00)??"},
        {"[SUM(Amount)]", nullptr, "??SUM(Amount)??"},        // report header: no section
        {"[SUM(Tax)]", &group_, "??SUM(Tax)??"},               // a sum the group does not have
        {"[TRANSLATE(abc)]", nullptr, "??TRANSLATE(abc)??"},
        {"[FORMAT(Amount)]", nullptr, "??FORMAT(Amount)??"},  // no mask
        {"[a[b] [Client]", nullptr, "??ab?? Acme"},
    };
    for (const auto& c : cases) EXPECT_EQ(replace(c.text, c.section), c.expected) << c.text;
    EXPECT_TRUE(environment_.ui().messages().empty());
}

TEST_F(Tags, PictureAddressWithURLImages) {
    reportState().URLImages = "http://img/";
    EXPECT_EQ(replace("<img src=\"[PictureSourceDocument]\">"), "<img src=\"http://img/logo.png\">");
    EXPECT_EQ(replace("[picturesourcedocument]"), "C:\\img\\logo.png");  // only the exact tag
    database_->execute("UPDATE t SET PictureSourceDocument = NULL");
    readRecord();
    EXPECT_EQ(replace("[PictureSourceDocument]"), "");
}

TEST_F(Tags, UnclosedTagDropsTheTextAndTellsTheUser) {
    EXPECT_EQ(replace("<p>[Client] [Amount</p>"), std::nullopt);
    auto messages = environment_.ui().messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Brantly");
    EXPECT_EQ(messages[0].icon, ui::Icon::Information);
    EXPECT_NE(messages[0].text.find("[Amount"), std::string::npos);
}

// A report keeps of each row only the columns its texts read: every tag that reads the record
// by name must ask for them all, or it would show a value of another row.
TEST_F(Tags, ColumnsATextReads) {
    // Fields of t: Client 0, Amount 1, Note 2, Quoted 3, Empty 4, Symbol 5, Alignment 6,
    // PictureSourceDocument 7, Day 8.
    struct Case {
        const char* text;
        bool known;
        std::vector<bool> wanted;
    } cases[] = {
        {"<b>[Client]</b> [Note]", true, {true, false, true, false, false, false, false, false, false}},
        {"[SUM(Amount)] [FORMAT(SUM(Amount),#,##0.00)] [TRANSLATE(3)] [Day]", true,
         {false, false, false, false, false, false, false, false, true}},
        {"[Unknown] [Client]", true, {true, false, false, false, false, false, false, false, false}},
        {"[FORMAT(Amount,#,##0.00)]", false, {}},
        {"[FORMAT(SUM(Amount),SYMBOL)]", false, {}},  // the symbol and alignment are the record's
        {"[format(sum(Amount), symbol )]", false, {}},
        {"[PictureSourceDocument]", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<bool> wanted(record_->fields().size(), false);
        EXPECT_EQ(SectionText(c.text, *record_).markColumns(wanted), c.known);
        if (c.known) {
            EXPECT_EQ(wanted, c.wanted);
        }
    }
}
