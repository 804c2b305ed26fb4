#include <cstdlib>

#include "cfdi/model/document.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"
#include "platform/xml/escape.h"

namespace cfdi::model {

namespace {

// The total as the sealed XML wrote it, when this document was sealed; its own otherwise.
double verifiedTotal(const std::string& sealedTotal, double ownTotal) {
    if (sealedTotal.empty()) return ownTotal;
    char* end = nullptr;
    const double value = std::strtod(sealedTotal.c_str(), &end);
    return end && *end == '\0' ? value : ownTotal;
}

}  // namespace

// The stamp's verification data as the printed code carries it: the tax ids written as the
// XML writes them, the total with at least ten integer digits and exactly six decimals.
std::string Document::qrText() const {
    return "?re=" + xml::escapeText(RFCEmisor) + "&rr=" + xml::escapeText(RFCReceptor) +
           "&tt=" + runtime::format(verifiedTotal(sealedTotal_, TotalesTotal), "0000000000.000000") +
           "&id=" + RespuestaCFDIFolioFiscal;
}

}  // namespace cfdi::model
