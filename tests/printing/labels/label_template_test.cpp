// The label template: lines joined with "||", tags filled from a record, the finished label.
#include <gtest/gtest.h>

#include <map>

#include "printing/labels/label_template.h"
#include "printing/labels/replace_text.h"
#include "tests/printing/labels/labels_test_support.h"

using namespace labels;
using automation::Variant;

TEST(LabelTemplateReading, EachLineFollowedByTwoBars) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"A", "A||"},
        {"A\r\nB\r\n", "A||B||"},
        {"A\r\nB", "A||B||"},
        {"A\rB\r", "A||B||"},           // a carriage return alone ends a line too
        {"A\nB\n", "A\nB\n||"},         // a bare line feed stays inside its line
        {"\r\n\r\n", "||||"},           // empty lines count
        {"x||y\r\n", "x||y||"},
        {"C\xf3" "digo\r\n", "Código||"},  // read as Windows-1252
    };
    int n = 0;
    for (const auto& [content, expected] : cases) {
        const auto file = labels_test::scratchFolder() / ("template" + std::to_string(++n) + ".txt");
        labels_test::writeBytes(file, content);
        EXPECT_EQ(readLabelTemplate(file), expected) << n;
    }
    EXPECT_THROW(readLabelTemplate(labels_test::scratchFolder() / "missing.txt"), std::exception);
}

TEST(LabelFilling, TagsReplacedByTheirColumnsOnly) {
    const std::map<std::string, std::string> record = {
        {"Code", "A-001"}, {"Name", "Tornillo"}, {"My Column", "mine"}, {"Tag", "[Code]"}, {"Empty", ""}};
    const ColumnValue valueOf = [&](const std::string& column) -> std::optional<std::string> {
        auto it = record.find(column);
        if (it == record.end()) return std::nullopt;
        return it->second;
    };
    const std::pair<std::string, std::string> cases[] = {
        {"[Code]||[Code] [Name]||", "A-001||A-001 Tornillo||"},
        {"[My Column]", "mine"},          // blanks belong to the name
        {"[ Code]", "[ Code]"},           // ... so this is another column, which the record lacks
        {"[Missing]-[Code]", "[Missing]-A-001"},
        {"[Tag]", "[Code]"},              // a value is not a template
        {"a]b[Code]c[", "a]bA-001c["},     // brackets without partners stay
        {"[[Code]", "[[Code]"},           // the tag is "[[Code]", column "[Code"
        {"[Empty]|", "|"},
        {"no tags", "no tags"},
    };
    for (const auto& [tpl, expected] : cases) EXPECT_EQ(fillLabel(tpl, valueOf), expected) << tpl;
}

TEST(LabelFinishing, LastBarsDroppedOthersBreakBracesRemoved) {
    const std::pair<std::string, std::string> cases[] = {
        {"A||", "A"},
        {"A||{A}||", "A\r\nA"},
        {"x||y||", "x\r\ny"},
        {"{[}]||", "[]"},
        {"", ""},
        {"ó", ""},    // two characters dropped, not two bytes
        {"aó", ""},
        {"abó", "a"},
    };
    for (const auto& [filled, expected] : cases) EXPECT_EQ(finishLabel(filled), expected) << filled;
}

TEST(LabelReplaceText, EveryOccurrenceExactCaseNullStaysNull) {
    EXPECT_TRUE(ReplaceText(Variant::null(), "a", "b").isNull());
    EXPECT_EQ(ReplaceText(Variant("aAaa"), "a", "xa"), Variant("xaAxaxa"));
    EXPECT_EQ(ReplaceText(Variant("aaa"), "aa", "b"), Variant("ba"));  // left to right, no overlap
    EXPECT_EQ(ReplaceText(Variant("abc"), "", "x"), Variant("abc"));
    EXPECT_EQ(ReplaceText(Variant(std::int32_t{1212}), "2", "0"), Variant("1010"));
    // Matches far into a long text are found too.
    const std::string longText = std::string(40000, 'x') + "[Code]";
    EXPECT_EQ(ReplaceText(Variant(longText), "[Code]", "A"), Variant(std::string(40000, 'x') + "A"));
}
