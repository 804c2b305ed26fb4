#pragma once
// The printed form of a stamped CFDI made from the CFDI itself. A document whose sale was edited
// after its CFDI was sent keeps that CFDI (it is the PAC's stamp for the document), but the
// host's print template reads the host's figures, which are no longer the CFDI's: printed from
// there, the form would show the edited total under the UUID of a CFDI that says another. This
// page shows what the CFDI carries: issuer, receiver, lines, taxes, totals and the stamp.

#include <string>

namespace cfdi {

// The page (UTF-8 HTML) of the stamped CFDI text. Raises when the text is not a CFDI.
std::string stampedCfdiPage(const std::string& cfdi);

}  // namespace cfdi
