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

// A section's text cut once into its plain parts and its tags, and its column tags matched to
// the query's fields once, so that every record only looks up values. The text is scanned
// once from left to right: values are never scanned for tags again.
class SectionText {
public:
    // `shape` gives the query's fields; its row is not read.
    SectionText(std::string_view text, const Record& shape);

    // Appends the text with every tag replaced for the record (each distinct tag evaluated
    // once). A "[" without a later "]" shows a message and appends nothing: false. section is
    // null for the report header.
    bool appendTo(std::string& out, const Record& record, Section* section) const;
    // Marks in `wanted` the columns this text reads from a record; false when it may read one by
    // name (a formatted column, a symbol, a picture), and so needs them all.
    bool markColumns(std::vector<bool>& wanted) const;

private:
    enum class Kind { Column, Picture, Evaluated };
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
