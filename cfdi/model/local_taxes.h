#pragma once
// Local taxes (state and municipal) have no place in the CFDI 3.2 schema itself: they travel in
// the tax authority's local-taxes complement, implocal:ImpuestosLocales inside cfdi:Complemento,
// which the original string (and so the seal) covers too. The document's total includes them.

#include <string_view>

#include "platform/xml/node.h"

namespace cfdi::model {

class Document;

inline constexpr std::string_view CfdiNamespace = "http://www.sat.gob.mx/cfd/3";
inline constexpr std::string_view LocalTaxesNamespace = "http://www.sat.gob.mx/implocal";

// The document transfers or withholds local taxes.
bool hasLocalTaxes(const Document& document);

// The first child of `parent` in the CFDI namespace with that local name, or a null node.
xml::Node cfdiChild(const xml::Node& parent, std::string_view localName);

// The local-taxes complement the CFDI under `root` carries, or a null node.
xml::Node localTaxesComplement(const xml::Node& root);

// Writes the complement from the document's local-tax totals into the CFDI under `root` (a
// cfdi:Complemento made where the schema puts it when there is none), when the document has
// local taxes and the CFDI does not carry the complement yet.
void addLocalTaxesComplement(xml::Node root, const Document& document);

}  // namespace cfdi::model
