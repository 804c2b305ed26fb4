#pragma once
// The issuer of the newer layout: the organisation's row of orgBusinessEntity whose
// CFDBusinessEntityID is the host's CFDIBusinessEntityID. Its BusinessEntityID keys the issuer
// view, its seal files and its key's password; every reader of the issuer finds it here, so the
// loader, the seal and the names of the document's files all speak of the same issuer.

#include <cstdint>

namespace cfdi::model {

// The issuer's BusinessEntityID (0 when no row names the host's CFDIBusinessEntityID).
std::int32_t issuerBusinessEntityId();

}  // namespace cfdi::model
