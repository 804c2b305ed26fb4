// Until the platform's HTTP client is part of the build, documents cannot be asked of the PAC.
#include "cfd/files/mysuite_request.h"

#include "platform/ui/message_box.h"
#include "core/component.h"

namespace cfd::files {

void getDocumentFromMySuite(db::Connection*, const MySuiteDocument&, MySuiteAccount&) {
    ui::inform("No se puede solicitar el documento al PAC: esta instalación no incluye el cliente HTTP",
               core::componentName());
}

}  // namespace cfd::files
