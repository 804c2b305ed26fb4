// Cutting report templates into sections and registering the totals each group shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/automation/error.h"
#include "printing/report/report_template.h"

using namespace report;

namespace {

struct Expected {
    std::string key;
    int groupType;
    std::string field;
    std::string header;
    std::string footer;
};

void expectSections(ReportTemplate& t, const std::vector<Expected>& expected) {
    ASSERT_EQ(t.sections.count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        Section& s = t.sections[i];
        EXPECT_EQ(s.Key, expected[i].key);
        EXPECT_EQ(s.GroupType, expected[i].groupType);
        EXPECT_EQ(s.FieldGroup, expected[i].field);
        EXPECT_EQ(s.TextHeader, expected[i].header);
        EXPECT_EQ(s.TextFooter, expected[i].footer);
    }
}

std::vector<std::string> sumNames(Section& s) {
    std::vector<std::string> names;
    for (const auto& f : s.sums().all()) names.push_back(f->Name);
    return names;
}

}  // namespace

TEST(ReportTemplate, TextWithoutMarkersIsAllReportHeaderAndHasNoFooter) {
    auto t = parseTemplate("<p>[Name]</p>");
    expectSections(t, {{"Report", ReportSection, "", "<p>[Name]</p>", ""}});
    EXPECT_FALSE(t.SumsUsed);
}

TEST(ReportTemplate, DetailOnly) {
    auto t = parseTemplate("<table><DETAIL><tr>[A]</tr></DETAIL></table>");
    expectSections(t, {{"Report", ReportSection, "", "<table>", "</table>"},
                       {"DETAIL", DetailSection, "", "<tr>[A]</tr>", ""}});
}

TEST(ReportTemplate, NestedGroupsInMarkerOrderWithFootersAndReportParts) {
    auto t = parseTemplate(
        "head"
        "<GROUPH Cli Client>ch</GROUPH Cli>between"
        "<GROUPH Inv Invoice>ih</GROUPH Inv>"
        "<DETAIL>d</DETAIL>"
        "<GROUPF Inv Invoice>if [SUM(Amount)]</GROUPF Inv>"
        "<GROUPF Cli Client>cf</GROUPF Cli>"
        "tail");
    expectSections(t, {{"Report", ReportSection, "", "head", "tail"},
                       {"Cli", GroupSection, "Client", "ch", "cf"},
                       {"Inv", GroupSection, "Invoice", "ih", "if [SUM(Amount)]"},
                       {"DETAIL", DetailSection, "", "d", ""}});
    EXPECT_TRUE(t.SumsUsed);
    EXPECT_EQ(sumNames(*t.sections.item("Inv")), std::vector<std::string>{"Amount"});
    EXPECT_FALSE(t.sections.item("cli")->hasSums());
}

TEST(ReportTemplate, FooterOnlyGroupComesAfterTheDetail) {
    auto t = parseTemplate("<DETAIL>d</DETAIL><GROUPF Tot Client>[SUM(Amount)]</GROUPF Tot>end");
    expectSections(t, {{"Report", ReportSection, "", "", "end"},
                       {"DETAIL", DetailSection, "", "d", ""},
                       {"Tot", GroupSection, "Client", "", "[SUM(Amount)]"}});
}

TEST(ReportTemplate, GroupNamesIgnoreCaseAndTheLaterHeaderWins) {
    auto t = parseTemplate("<GROUPH g Client>first</GROUPH g><GROUPH G Client>second</GROUPH G><DETAIL>d</DETAIL>");
    ASSERT_EQ(t.sections.count(), 3u);
    EXPECT_EQ(t.sections[1].TextHeader, "second");
    EXPECT_EQ(t.sections[1].Name, "G");
}

TEST(ReportTemplate, MarkerWithTwoBlanksOrWithoutEndGivesAnEmptyBody) {
    auto t = parseTemplate("<GROUPH G  Client>body</GROUPH G><GROUPH H Inv>no end<DETAIL>d</DETAIL>");
    EXPECT_EQ(t.sections.item("G")->FieldGroup, "Client");
    EXPECT_EQ(t.sections.item("G")->TextHeader, "");
    EXPECT_EQ(t.sections.item("H")->TextHeader, "");
}

// Each group's tags are sought from where its marker stands: a body may hold a later group's
// marker, and thousands of groups, ended or not, each find their own.
TEST(ReportTemplate, EveryGroupFindsItsOwnTagsAmongMany) {
    auto nested = parseTemplate("<GROUPH A f>x<GROUPH B f>y</GROUPH B></GROUPH A><DETAIL>d</DETAIL>");
    EXPECT_EQ(nested.sections.item("A")->TextHeader, "x<GROUPH B f>y</GROUPH B>");
    EXPECT_EQ(nested.sections.item("B")->TextHeader, "y");

    std::string text;
    const int groups = 20000;
    for (int i = 0; i < groups; ++i) {
        const std::string name = "G" + std::to_string(i);
        text += "<GROUPH " + name + " f>" + std::string(100, 'x') + name + (i % 2 ? "" : "</groupH " + name + ">");
    }
    auto t = parseTemplate(text + "<DETAIL>d</DETAIL>");
    ASSERT_EQ(t.sections.count(), static_cast<std::size_t>(groups + 2));
    for (int i : {0, 1, 2, 9999, 19998, 19999}) {
        const std::string name = "G" + std::to_string(i);
        EXPECT_EQ(t.sections.item(name)->TextHeader, i % 2 ? "" : std::string(100, 'x') + name) << name;
    }
}

TEST(ReportTemplate, ReportFooterFollowsTheLastEndMarkerAsWritten) {
    // Without footers the last group header's end marker closes the report's sections.
    auto t = parseTemplate("<GROUPH G Client>h</GROUPH G>after");
    EXPECT_EQ(t.sections.item("Report")->TextFooter, "after");
}

TEST(ReportTemplate, MarkersInLowerCaseWork) {
    auto t = parseTemplate("top<grouph g Client>h</grouph g><detail>d</detail><groupf g Client>f</groupf g>end");
    expectSections(t, {{"Report", ReportSection, "", "top", "end"},
                       {"g", GroupSection, "Client", "h", "f"},
                       {"DETAIL", DetailSection, "", "d", ""}});
}

TEST(ReportTemplate, EverySumOfAGroupBodyIsRegisteredInAnyOrder) {
    auto t = parseTemplate(
        "<GROUPF G Client>[FORMAT(SUM(Tax),0.00)] [SUM(Amount)] [sum( Qty )] [SUM(Amount)]</GROUPF G>");
    EXPECT_EQ(sumNames(*t.sections.item("G")), (std::vector<std::string>{"Tax", "Amount", " Qty "}));
    for (const auto& f : t.sections.item("G")->sums().all()) EXPECT_EQ(f->total(), 0);
}

TEST(ReportTemplate, SumsOutsideGroupsAreNotRegistered) {
    auto t = parseTemplate("[SUM(A)]<DETAIL>[SUM(B)]</DETAIL>[FORMAT(SUM(C),0)]");
    EXPECT_FALSE(t.SumsUsed);
    EXPECT_FALSE(t.sections.item("Report")->hasSums());
    EXPECT_FALSE(t.sections.item("DETAIL")->hasSums());
}

TEST(ReportTemplate, RefusedTemplates) {
    const char* cases[] = {
        "<GROUPH G Client; DROP TABLE x>h</GROUPH G>",  // a column that is not a plain name
        "<GROUPH G [Client]>h</GROUPH G>",
        "<GROUPH G>h</GROUPH G>",                       // no column at all
        "<GROUPH G Client",                             // no ">"
        "<GROUPH Report Client>h</GROUPH Report>",      // a reserved name
        "<GROUPF detail Client>h</GROUPF detail>",
        "<GROUPF G Client>[SUM(Amount]</GROUPF G>",     // a sum without ")"
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            parseTemplate(text);
            ADD_FAILURE() << "accepted";
        } catch (const automation::AutomationError& e) {
            EXPECT_FALSE(e.description().empty());
        }
    }
}

TEST(ReportTemplate, ColumnNamesWithInnerBlanksAreAccepted) {
    auto t = parseTemplate("<GROUPH G Client Name>h</GROUPH G>");
    EXPECT_EQ(t.sections.item("G")->FieldGroup, "Client Name");
    EXPECT_EQ(t.sections.item("G")->TextHeader, "h");
}

TEST(TextBetweenTags, SearchesFromTheStartIgnoringCase) {
    EXPECT_EQ(TextBetweenTags("x<a>mid</A>y</a>", "<A>", "</a>"), "mid");
    EXPECT_EQ(TextBetweenTags("no tags", "<a>", "</a>"), "");
    EXPECT_THROW(TextBetweenTags("</a><a>", "<a>", "</a>"), automation::AutomationError);
}

TEST(ReadTemplateText, JoinsLinesAndReadsWindows1252) {
    auto file = std::filesystem::temp_directory_path() / "brantly_template_read.htm";
    {
        std::ofstream out(file, std::ios::binary);
        out << "<td\r\nclass=x>A\xf1o\r\n</td>\rone\ntwo";
    }
    EXPECT_EQ(readTemplateText(file), "<tdclass=x>A\xc3\xb1o</td>one\ntwo");
    std::filesystem::remove(file);
    EXPECT_THROW(readTemplateText(file), automation::AutomationError);
}
