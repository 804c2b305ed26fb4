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

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/recordset.h"
#include "printing/report/section.h"

namespace report {

// The text with every tag replaced. The text is scanned once from left to right: values are
// never scanned for tags again. A "[" without a later "]" shows a message and gives nullopt:
// the section then contributes nothing. section is null for the report header.
std::optional<std::string> ReplaceTags(std::string_view text, const db::Recordset& record, Section* section);

}  // namespace report
