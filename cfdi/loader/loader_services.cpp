#include "cfdi/loader/loader_services.h"
#include "core/named_operations.h"

#include "core/operations.h"
#include "platform/automation/error.h"

namespace cfdi::loader {

namespace {
LoaderServices services;  // set once when the component loads, like the model's host services
}

LoaderServices& loaderServices() { return services; }
void resetLoaderServices() { services = {}; }

void showProcessText(std::string_view text) {
    if (services.showProcessText) services.showProcessText(text);
}

void setProcessMaximum(int maximum) {
    if (services.setProcessMaximum) services.setProcessMaximum(maximum);
}

std::int32_t getDocumentCfdId(std::int32_t documentId) {
    if (!services.getDocumentCfdId)
        core::raiseOperationNotAvailable("GetDocumentCFDID");
    return services.getDocumentCfdId(documentId);
}

}  // namespace cfdi::loader
