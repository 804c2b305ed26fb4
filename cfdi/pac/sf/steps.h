#pragma once
// The progress window and the printed files as the stamping and cancelling steps reach them.

#include <string>
#include <string_view>

#include "cfdi/model/document.h"

namespace cfdi::pac::sf {

void progressMaximum(int maximum);
// Shows the caption and yields to the message loop once.
void progressCaption(std::string_view caption);
void progressValue(int value);

void printHtml(const model::Document& document);
void convertHtmlToPdf(const std::string& htmlFile, const std::string& pdfFile);

}  // namespace cfdi::pac::sf
