#include "cfdi/model_services.h"

#include "cfdi/document_files.h"
#include "cfdi/model/host_services.h"
#include "cfdi/settings.h"
#include "cfdi/status_window.h"
#include "cfdi/tax_ids.h"
#include "cfdi/thread_state.h"

namespace cfdi {

void provideModelServices() {
    model::HostServices& services = model::hostServices();
    services.connection = [] { return hostConnection(); };
    services.dataStructureVersion = [] { return hostContext().dataStructureVersion; };
    services.cfdiBusinessEntityId = [] { return hostContext().cfdiBusinessEntityId; };
    services.accountPac = [] { return serviceAccount().pac; };
    services.getParameter = [](std::string_view key) { return getParameter(key); };
    services.validRfc = [](std::string_view rfc) { return validRfc(rfc); };
    services.documentsFolder = [] { return getCFDDocumentsFolder(); };
    services.buildCfdFileName = [](std::int32_t documentId, std::string_view extension) {
        return buildCFDFileName(documentId, extension);
    };
    services.componentFolder = [] { return std::filesystem::path(componentFolder()); };
    services.showProcessStep = [](int value) { setProcessValue(value); };
    services.setProcessMaximum = [](int maximum) { setProcessMax(maximum); };
    services.showProcessText = [](std::string_view text) { setProcessText(std::string(text)); };
}

}  // namespace cfdi
