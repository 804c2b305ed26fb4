#pragma once
// Reading a report template and cutting it into sections.
//
// A template is HTML with section markers in upper case, exactly one blank between the parts:
//   report header text
//   <GROUPH name column> group header </GROUPH name>     outermost group first
//   <DETAIL> detail row </DETAIL>
//   <GROUPF name column> group footer </GROUPF name>     innermost group first
//   report footer text
// Text between one section's end and the next section's start is never output.

#include <filesystem>
#include <string>
#include <string_view>

#include "printing/report/section.h"

namespace report {

struct ReportTemplate {
    Sections sections;
    bool SumsUsed = false;  // some group shows a total
};

// The template file as one text: Windows-1252 read as UTF-8, lines (ended by CR or CR LF)
// joined with nothing between them; a bare LF stays. Raises when the file cannot be read.
std::string readTemplateText(const std::filesystem::path& file);

// Cuts the text into sections and registers the totals each group shows. Raises (with a
// description meant for the user) for a group marker without a name or closing ">", a group
// named like the report or detail section, a group column that is not a plain column name,
// and a sum tag without its ")".
ReportTemplate parseTemplate(std::string_view text);
ReportTemplate parseTemplateFile(const std::filesystem::path& file);

// The text between the first startTag and the first endTag, both searched from the start
// without regard to case; empty when either is missing. Raises when the end tag stands before
// the end of the start tag.
std::string TextBetweenTags(std::string_view text, std::string_view startTag, std::string_view endTag);

}  // namespace report
