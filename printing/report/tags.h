#pragma once
// Bracket tags in the emitted sections, replaced by their values for the current record:
//   [column]                        the column's value
//   [FORMAT(column,mask)]           the value through a Format mask
//   [FORMAT(SUM(column),mask)]      the group's total through a mask
//   [FORMAT(column,SYMBOL)]         "Standard" format with the record's Symbol before it, or
//   [FORMAT(SUM(column),SYMBOL)]    after it when the record's Alignment is "R"
//   [SUM(column)]                   the group's total
//   [TRANSLATE(number)]             the multilingual text in the report language
//   [PictureSourceDocument]         with URLImages set: URLImages + the file name of the column
// A tag that cannot be evaluated becomes "??" + its text without brackets + "??".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/report/record.h"
#include "printing/report/section.h"

namespace report {

// A record's currency symbol, and whether it stands after an amount (its Alignment is "R").
struct SymbolSide {
    std::string symbol;
    bool after = false;
};

// A report that knows its groups' totals only once its last record is read leaves a hole in
// its output for each tag that shows one, and fills the holes at the end.
class LaterTotals {
public:
    virtual ~LaterTotals() = default;
    // True when the totals that section shows are known only at the end.
    virtual bool later(const Section* section) const = 0;
    // The tag (and its capitals) goes at `at` in the output, with the totals section shows
    // now; side is the record's symbol, for a SYMBOL mask.
    virtual void leave(std::size_t at, const std::string& tag, const std::string& upper, Section* section,
                       std::optional<SymbolSide> side) = 0;
};

// The text of a tag that shows its group's total, with the totals the section holds now: what
// SectionText puts in its place. side: the record's symbol, for a SYMBOL mask.
std::string totalTagText(std::string_view tag, std::string_view upper, Section* section, const SymbolSide* side);

// A section's text cut once into its plain parts and its tags, and its column tags matched to
// the query's fields once, so that every record only looks up values. The text is scanned
// once from left to right: values are never scanned for tags again.
class SectionText {
public:
    // `shape` gives the query's fields; its row is not read.
    SectionText(std::string_view text, const Record& shape);

    // Appends the text with every tag replaced for the record (each distinct tag evaluated
    // once), but for the totals that `later` takes, which are left as holes. A "[" without a
    // later "]" shows a message and appends nothing: false. section is null for the report
    // header.
    bool appendTo(std::string& out, const Record& record, Section* section, LaterTotals* later = nullptr) const;
    // Marks in `wanted` the columns this text reads from a record; false when it may read one by
    // name (a formatted column, a symbol, a picture), and so needs them all.
    bool markColumns(std::vector<bool>& wanted) const;

private:
    enum class Kind { Column, Picture, Total, Evaluated };
    struct Tag {
        std::string text;   // brackets included
        std::string upper;  // in capitals
        Kind kind = Kind::Evaluated;
        std::optional<std::size_t> column;  // a column tag's field
    };
    struct Piece {
        std::size_t start = 0, length = 0;  // plain text before the tag, in text_
        std::optional<std::size_t> tag;     // index in tags_; none after the last tag
    };

    void appendColumn(std::string& out, const Tag& tag, const Record& record) const;
    // Leaves a total tag to `later`; its text now where it cannot depend on the total.
    void leaveTotal(std::string& out, const Tag& tag, const Record& record, Section* section, LaterTotals& later) const;

    std::string text_;
    std::vector<Tag> tags_;
    std::vector<Piece> pieces_;
    std::optional<std::string> unclosed_;  // the text from a "[" that is never closed
    // Values of evaluated tags within one appendTo.
    mutable std::vector<std::optional<std::string>> evaluated_;
};

// The text with every tag replaced, as SectionText does it once; nullopt for a "[" without a
// later "]" (the message is shown).
std::optional<std::string> ReplaceTags(std::string_view text, const Record& record, Section* section);

}  // namespace report
