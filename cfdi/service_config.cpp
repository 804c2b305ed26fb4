#include "cfdi/service_config.h"

#include "cfdi/thread_state.h"
#include "core/component.h"
#include "platform/config/config.h"

namespace cfdi::service_config {

std::string value(std::string_view key) { return config::get(core::componentName(), key); }

std::string sfUsuario() { return value(serviceAccount().testMode ? SFTestUser : SFProductionUser); }

std::string sfPassword() { return value(serviceAccount().testMode ? SFTestPassword : SFProductionPassword); }

}  // namespace cfdi::service_config
