#pragma once
// What the loader reaches outside the document model: the process row of the progress window
// (its label and the maximum of its bar; the bar's value goes through the model's
// showProcessStep) and the account service's CFD identifier of a document. The entry-class
// folder plugs these in when the component loads; tests set them directly.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cfdi::loader {

struct LoaderServices {
    // Text of the label `lblStatusProcess`. Default: nothing is shown.
    std::function<void(std::string_view text)> showProcessText;
    // Maximum of the bar `pgbStatusProcess`. Default: nothing is shown.
    std::function<void(int maximum)> setProcessMaximum;
    // GetDocumentCFDID: the identifier the CFDI account service gives for the document (its
    // DocumentID with any range offset), or 0 after the service's own message when it cannot be
    // reached. No default: asking without it raises "La operación GetDocumentCFDID no está
    // disponible".
    std::function<std::int32_t(std::int32_t documentId)> getDocumentCfdId;
};

LoaderServices& loaderServices();
void resetLoaderServices();

void showProcessText(std::string_view text);
void setProcessMaximum(int maximum);
std::int32_t getDocumentCfdId(std::int32_t documentId);

}  // namespace cfdi::loader
