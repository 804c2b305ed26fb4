// Built while the platform has no XML service: the XML members report that they are not
// available rather than giving an empty XML that would pass for a result.

#include "cfdi/model/document.h"
#include "core/operations.h"
#include "platform/automation/error.h"

namespace cfdi::model {

std::string Document::getXml() {
    automation::raise(core::OperationNotAvailable, "La operación GetXML no está disponible");
}

std::string Document::convertirXmlAnexo20(const std::string&) {
    automation::raise(core::OperationNotAvailable, "La operación ConvertirXMLAnexo20 no está disponible");
}

}  // namespace cfdi::model
