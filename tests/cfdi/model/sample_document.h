#pragma once
// A small invoice as the loader leaves it (two lines, one discount, one bank account, accented
// texts and an ñ), and the fixture folder with the component's templates and stylesheet.

#include <filesystem>
#include <memory>

#include "cfdi/model/document.h"

namespace modeltest {

void fillSampleInvoice(cfdi::model::Document& document);

// tests/fixtures/cfdi: the XML templates, the original-string stylesheet and the golden files.
std::filesystem::path cfdiFixtures();

}  // namespace modeltest
