#pragma once
// clsDocuments.Load: adds one clsDocument per selected host document of one type, filled from
// the host database's CFD views (header, items, discounts, issuer, bank accounts). It reads
// only. It never raises: a failure is shown in a box titled "Carga de documentos", and the
// documents loaded until then stay in the collection, the one being filled with what it got.

#include <cstdint>

#include "cfdi/model/collections.h"
#include "platform/automation/variant.h"

namespace cfdi::loader {

void load(model::Documents& documents, std::int16_t documentTypeId, const automation::Variant& ids,
          const automation::Variant& versionZvk, bool getDocumentId);

}  // namespace cfdi::loader
