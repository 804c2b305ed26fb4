#include "cfdi/model/issuer_entity.h"

#include <cmath>
#include <string>

#include "cfdi/model/host_services.h"
#include "core/data_access.h"
#include "core/to_number.h"

namespace cfdi::model {

std::int32_t issuerBusinessEntityId() {
    const double entity = core::toNumber(core::lookupField(hostConnection(), "BusinessEntityID", "orgBusinessEntity",
                                                           "CFDBusinessEntityID=" +
                                                               std::to_string(cfdiBusinessEntityId())));
    return static_cast<std::int32_t>(std::llround(entity));
}

}  // namespace cfdi::model
