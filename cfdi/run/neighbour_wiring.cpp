#include "cfdi/run/neighbour_wiring.h"

#include <string>

#include "cfdi/run/html_to_pdf.h"
#include "cfdi/run/pac_dispatch.h"
#include "cfdi/run/status_report.h"
#include "cfdi/run/status_window.h"
#include "platform/ui/ui.h"

#ifdef CFDI_RUN_WITH_LOADER
#include "cfdi/loader/loader_services.h"
#endif
#ifdef CFDI_RUN_WITH_MYSUITE
#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/mysuite/environment.h"
#endif
#ifdef CFDI_RUN_WITH_SF
#include "cfdi/pac/sf/client.h"
#endif

namespace cfdi::run {

void wireNeighbours() {
#ifdef CFDI_RUN_WITH_LOADER
    {
        auto& services = loader::loaderServices();
        services.getDocumentCfdId = [](std::int32_t id) { return getDocumentCFDID(id); };
        services.showProcessText = [](std::string_view text) { setProcessText(std::string(text)); };
        services.setProcessMaximum = [](int maximum) { setProcessMax(maximum); };
    }
#endif
#ifdef CFDI_RUN_WITH_MYSUITE
    {
        auto& clients = pacClients();
        clients.mySuiteVerificar = pac::mysuite::mySuiteVerificar;
        clients.mySuiteTimbrar = pac::mysuite::mySuiteTimbrar;
        clients.mySuiteCancelar = pac::mysuite::mySuiteCancelar;
        clients.mySuiteSoloTimbrar = pac::mysuite::mySuiteSoloTimbrar;
        clients.mySuiteObtenerArchivo = [](const std::string& extension, model::Document& d) {
            pac::mysuite::mySuiteObtenerArchivo(extension, d);
            return std::string();
        };
        auto& environment = pac::mysuite::environment();
        environment.convertHtmlToPdf = convertHtmlToPdf;
        environment.showProcessCaption = [](const std::string& caption) { setProcessText(caption); };
        environment.setProcessMaximum = [](int maximum) { setProcessMax(maximum); };
    }
#endif
#ifdef CFDI_RUN_WITH_SF
    pacClients().sfTimbrar = pac::sf::sfTimbrar;
    pacClients().sfCancelar = pac::sf::sfCancelar;
    pac::sf::setProcessProgress({[](int maximum) { setProcessMax(maximum); },
                                 [](std::string_view caption) {
                                     setProcessText(std::string(caption));
                                     ui::doEvents();
                                 },
                                 [](int value) { setProcessValue(value); }});
#endif
}

}  // namespace cfdi::run
