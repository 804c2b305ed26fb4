#include "cfdi/model/stamp_rules.h"

#include "cfdi/model/host_services.h"

namespace cfdi::model {

bool isStamped(const Document& document) { return document.CFDStatusID == StampedStatus; }

SealFailure::SealFailure(std::string description)
    : automation::AutomationError(automation::errors::ObjectError, std::move(description)) {}

StampNotKept::StampNotKept(std::string description, bool settled)
    : automation::AutomationError(automation::errors::ObjectError + 0x2510, std::move(description)), settled_(settled) {}

std::string& lastSealFailure() {
    thread_local std::string failure;
    return failure;
}

std::string sealedXml(Document& document) {
    document.RespuestaCFDSello.clear();
    lastSealFailure().clear();
    std::string xml = document.getXml();
    if (xml.empty()) {
        const std::string why = lastSealFailure().empty() ? std::string() : ": " + lastSealFailure();
        throw SealFailure("No se pudo sellar el CFDI" + why + "; no se envió al PAC");
    }
    // A locally sealed CFDI goes out only carrying its seal in the XML itself.
    const std::string& seal = document.RespuestaCFDSello;
    if (accountPac() != 1 && (seal.empty() || xml.find("\"" + seal + "\"") == std::string::npos))
        throw SealFailure("El CFDI no lleva su sello; no se envió al PAC");
    return xml;
}

}  // namespace cfdi::model
