#include "deliverables/sellaro/mysuite_environment.h"

#include "cfdi/account_settings.h"
#include "cfdi/document_files.h"
#include "cfdi/pac/mysuite/environment.h"
#include "cfdi/print_cfd.h"
#include "cfdi/thread_state.h"

namespace sellaro {

void provideMySuiteEnvironment() {
    auto& environment = cfdi::pac::mysuite::environment();
    environment.requestor = [] { return cfdi::serviceAccount().requestor; };
    environment.pacUser = [] { return cfdi::serviceAccount().pacUser; };
    environment.testMode = [] { return cfdi::serviceAccount().testMode; };
    environment.issuerRfc = [] { return cfdi::hostContext().rfc; };
    environment.showMsg = [] { return cfdi::hostContext().showMsg; };
    environment.connectToCfdiServer = [](std::int16_t pac) { return cfdi::connectToCFDIServer(pac); };
    environment.documentDateText = [](std::int32_t hostDocumentId) {
        return cfdi::documentDateText(hostDocumentId).textOr("");
    };
    environment.printCfd = [](cfdi::model::Document& document, const std::string& action) {
        cfdi::printCFD(document, action);
    };
}

}  // namespace sellaro
