#pragma once
// The start both MySuite stamping services share: a stamped document is never sent again, and
// one that fails its pre-stamp checks is marked failed with the reason shown.

#include "cfdi/model/document.h"

namespace cfdi::pac::mysuite {

// True when the document must not be sent to be stamped (it is left as the check leaves it).
bool refusedBeforeStamping(model::Document& document);

}  // namespace cfdi::pac::mysuite
