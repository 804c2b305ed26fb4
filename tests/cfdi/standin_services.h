#pragma once
// The lines of Sellaro's configuration file that point it at the stand-ins on 127.0.0.1: the
// account service (at both of its addresses) and Solución Factible (its production service under
// "/prod", its test service under "/test", an account for each).

#include <string>

namespace cfditest {

inline std::string standInServices(const std::string& accountService, const std::string& solucionFactible) {
    return "AccountServiceAddress=" + accountService + "\nAccountServiceFallbackAddress=" + accountService +
           "\nSFProductionAddress=" + solucionFactible + "/prod\nSFTestAddress=" + solucionFactible +
           "/test\nSFNamespaceDomain=standin.test\nSFProductionUser=sf-user\nSFProductionPassword=sf-pass\n"
           "SFTestUser=sf-test\nSFTestPassword=sf-test-pass\n";
}

}  // namespace cfditest
