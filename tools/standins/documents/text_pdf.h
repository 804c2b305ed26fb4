#pragma once
// The printed files the stand-ins hand back: a PDF of text lines, and the text lines of an HTML
// page, so that a page converted to PDF reads as the page did.

#include <string>
#include <string_view>
#include <vector>

namespace standins {

// A PDF 1.4 of the lines (UTF-8) in a plain font, as many A4 pages as they need. Characters
// outside Latin-1 are printed as "?".
std::string textPdf(const std::vector<std::string>& lines);

// The text of the page, a line for each row, paragraph, heading or line break; blank lines left
// out, the five XML entities and "&nbsp;" resolved, runs of blanks made one.
std::vector<std::string> htmlLines(std::string_view html);

}  // namespace standins
