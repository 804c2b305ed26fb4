#pragma once
// Local taxes (state and municipal) have no place in the CFDI 3.2 schema itself: they travel in
// the tax authority's local-taxes complement, implocal:ImpuestosLocales inside cfdi:Complemento,
// which the original string (and so the seal) covers too. The document's total includes them.
// The host books a local tax on each line, by its rate; the document carries one local tax per
// rate its lines name, of each kind.

#include <string_view>
#include <vector>

#include "cfdi/model/line_taxes.h"
#include "platform/xml/node.h"

namespace cfdi::model {

class Document;

inline constexpr std::string_view CfdiNamespace = "http://www.sat.gob.mx/cfd/3";
inline constexpr std::string_view LocalTaxesNamespace = "http://www.sat.gob.mx/implocal";

// The document transfers or withholds local taxes.
bool hasLocalTaxes(const Document& document);

// The document's transferred (or else withheld) local taxes, one per rate in the order its
// lines first name them, each the sum of its lines (line_taxes.h). A document whose lines carry
// none gives its total at its rate.
std::vector<TaxAtRate> localTaxes(Document& document, bool transferred);

// The first child of `parent` in the CFDI namespace with that local name, or a null node.
xml::Node cfdiChild(const xml::Node& parent, std::string_view localName);

// The local-taxes complement the CFDI under `root` carries, or a null node.
xml::Node localTaxesComplement(const xml::Node& root);

// Writes the complement from the document's local taxes into the CFDI under `root` (a
// cfdi:Complemento made where the schema puts it when there is none), when the document has
// local taxes and the CFDI does not carry the complement yet.
void addLocalTaxesComplement(xml::Node root, Document& document);

}  // namespace cfdi::model
