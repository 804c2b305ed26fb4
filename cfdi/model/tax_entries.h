#pragma once
// A template fills one tax entry from one document total of its kind (IEPS, a local tax), while
// a sale's lines may carry that tax at several rates (VAT has an entry per rate of its own):
// after filling, each such entry becomes one entry per rate of the document's lines in its
// place, each with its rate and the sum of its lines.

#include "platform/xml/node.h"

namespace cfdi::model {

class Document;

// In a CFDI under `root`: its cfdi:Traslado of impuesto="IEPS"; a cfdi:Traslados left without
// an entry (a sale of exempt lines only) is removed.
void addTaxEntriesByRate(xml::Node root, Document& document);

// In a native invoice (the full service's own format) under `root`: each line of its totals of
// Impuesto="IEPS" or "LOCAL" (transferred or withheld).
void addNativeTaxEntriesByRate(xml::Node root, Document& document);

}  // namespace cfdi::model
