#include "cfdi/model/line_taxes.h"

#include <algorithm>
#include <cmath>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "platform/runtime/rounding.h"
#include "platform/runtime/text.h"

namespace cfdi::model {

using I = DocumentItem;

const LineTax TransferredVat{"IVA", true, "IVA", &I::ConceptoExImpuestoBase, &I::ConceptoExImpuestoTasa,
                             &I::ConceptoExImpuestoMonto};
const LineTax Ieps{"IEPS", true, "IEPS", &I::ConceptoExIEPSBase, &I::ConceptoExIEPSTasa, &I::ConceptoExIEPSMonto};
const LineTax LocalTransferred{"LOCAL", true, "impuesto local trasladado", &I::ConceptoExImpuestoTrasladoLocalBase,
                               &I::ConceptoExImpuestoTrasladoLocalTasa, &I::ConceptoExImpuestoTrasladoLocalMonto};
const LineTax WithheldVat{"IVA", false, "IVA retenido", &I::ConceptoExRetencionIVABase, &I::ConceptoExRetencionIVATasa,
                          &I::ConceptoExRetencionIVAMonto};
const LineTax WithheldIsr{"ISR", false, "ISR retenido", &I::ConceptoExRetencionISRBase, &I::ConceptoExRetencionISRTasa,
                          &I::ConceptoExRetencionISRMonto};
const LineTax LocalWithheld{"LOCAL", false, "impuesto local retenido", &I::ConceptoExImpuestoRetenidoLocalBase,
                            &I::ConceptoExImpuestoRetenidoLocalTasa, &I::ConceptoExImpuestoRetenidoLocalMonto};

const std::array<const LineTax*, 6>& lineTaxes() {
    static const std::array<const LineTax*, 6> all = {&TransferredVat, &Ieps,        &LocalTransferred,
                                                      &WithheldVat,    &WithheldIsr, &LocalWithheld};
    return all;
}

bool sameRate(double a, double b) { return runtime::decimalText(a, 6) == runtime::decimalText(b, 6); }

std::string rateText(double rate) { return runtime::decimalText(rate, 6); }

std::vector<TaxAtRate> taxesByRate(Document& d, const LineTax& tax) {
    std::vector<TaxAtRate> taxes;
    for (const auto& line : d.documentItems()->records()) {
        const double amount = (*line).*tax.amount;
        if (amount == 0) continue;
        const double rate = (*line).*tax.rate;
        auto same = std::find_if(taxes.begin(), taxes.end(), [&](const TaxAtRate& t) { return sameRate(t.rate, rate); });
        if (same == taxes.end()) same = taxes.insert(taxes.end(), TaxAtRate{rate, 0});
        same->amount += amount;
    }
    for (TaxAtRate& t : taxes) t.amount = runtime::roundHalfAwayFromZero(t.amount, 6);
    return taxes;
}

}  // namespace cfdi::model
