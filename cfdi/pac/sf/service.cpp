#include "cfdi/pac/sf/service.h"

#include "cfdi/service_config.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"

namespace cfdi::pac::sf {

namespace {

bool testMode() { return serviceAccount().testMode; }

std::string serviceAddress() {
    return service_config::value(testMode() ? "SFTestAddress" : "SFProductionAddress");
}

std::string namespaceDomain() { return service_config::value("SFNamespaceDomain"); }

}  // namespace

std::string stampingEndpoint() { return serviceAddress() + "/ws/services/Timbrado"; }

std::string utilitiesEndpoint() { return serviceAddress() + "/ws/services/Utilerias?wsdl"; }

std::string stampingNamespace() { return "http://timbrado.ws.cfdi." + namespaceDomain(); }

std::string utilitiesNamespace() { return "http://utilerias.timbrado.ws.cfdi." + namespaceDomain(); }

std::string recordPath(Record record) {
    const bool test = testMode();
    switch (record) {
    case Record::StampReturn:
        return test ? "/soapenv:Envelope/soapenv:Body/ns:timbrarResponse/ns:return/ax216:"
                    : "/soapenv:Envelope/soapenv:Body/ns:timbrarResponse/ns:return/ax23:";
    case Record::StampFirstResult:
        return test ? "/soapenv:Envelope/soapenv:Body/ns:timbrarResponse/ns:return/ax216:resultados/ax216:"
                    : "/soapenv:Envelope/soapenv:Body/ns:timbrarResponse/ns:return/ax23:resultados/ax23:";
    case Record::CancelReturn:
        return test ? "/soapenv:Envelope/soapenv:Body/ns:cancelarResponse/ns:return/ax216:"
                    : "/soapenv:Envelope/soapenv:Body/ns:cancelarResponse/ns:return/ax23:";
    case Record::ManifestReturn:
        return test ? "/soapenv:Envelope/soapenv:Body/ns:generarManifiestoResponse/ns:return/ax25:"
                    : "/soapenv:Envelope/soapenv:Body/ns:generarManifiestoResponse/ns:return/ax218:";
    case Record::RegistrationReturn:
        return test ? "soapenv:Envelope/soapenv:Body/ns:registraFirmaManifiestoResponse/ns:return/ax25:"
                    : "soapenv:Envelope/soapenv:Body/ns:registraFirmaManifiestoResponse/ns:return/ax220:";
    }
    return {};
}

Answer::Answer(std::string_view text) {
    if (!document_.loadXML(text, {.fromNetwork = true}))
        automation::raise(automation::errors::ObjectError, document_.parseError().describe());
}

std::string Answer::field(Record record, std::string_view name) const {
    const std::string path = recordPath(record) + std::string(name);
    const xml::Node node = document_.node().selectSingleNode(path);
    if (!node) automation::raise(automation::errors::ObjectError, "La respuesta no contiene " + path);
    return node.text();
}

}  // namespace cfdi::pac::sf
