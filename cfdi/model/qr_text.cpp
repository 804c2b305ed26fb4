#include "cfdi/model/document.h"
#include "platform/runtime/format.h"

namespace cfdi::model {

// The stamp's verification data as the printed code carries it; the total with at least ten
// integer digits and exactly six decimals.
std::string Document::qrText() const {
    return "?re=" + RFCEmisor + "&rr=" + RFCReceptor + "&tt=" + runtime::format(TotalesTotal, "0000000000.000000") +
           "&id=" + RespuestaCFDIFolioFiscal;
}

}  // namespace cfdi::model
