#pragma once
// Plugs the entry-class folder's account settings, host context and helpers into the MySuite
// client's environment (cfdi/pac/mysuite/environment.h).

namespace sellaro {

void provideMySuiteEnvironment();

}  // namespace sellaro
