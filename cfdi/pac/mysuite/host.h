#pragma once
// The environment's members as the client calls them: each one, its default, or the
// "not available" error; and the progress window's step as one call.

#include <cstdint>
#include <string>
#include <string_view>

#include "cfdi/model/document.h"

namespace cfdi::pac::mysuite::host {

std::string requestor();
std::string pacUser();
bool testMode();
std::string issuerRfc();
bool showMsg();
bool connectToCfdiServer(std::int16_t pac);
std::string documentDateText(std::int32_t hostDocumentId);
void printCfd(model::Document& document, const std::string& action);
void convertHtmlToPdf(const std::string& htmlFile, const std::string& pdfFile);
void setProcessMaximum(int maximum);

// Sets the step bar (when value >= 0) and the step caption, then yields to the message loop
// so the window repaints.
void step(int value, std::string_view caption);
void step(int value);

// The host id of a document: DocumentID less n * 1000000 when "CFDDocumentIDRange" is n > 0.
std::int32_t hostDocumentId(const model::Document& document);

// A component setting of the configuration ("" when absent).
std::string setting(std::string_view key);

}  // namespace cfdi::pac::mysuite::host
