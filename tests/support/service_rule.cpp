#include "tests/support/service_rule.h"

#include <cstdlib>
#include <string_view>

namespace service_rule {

bool underCi() {
    const char* value = std::getenv("CI");
    if (value == nullptr) return false;
    const std::string_view ci(value);
    return !(ci.empty() || ci == "0" || ci == "false" || ci == "False" || ci == "FALSE" || ci == "no" || ci == "No" ||
             ci == "NO");
}

std::string unavailable(const std::string& service, const std::string& reason) {
    const std::string text = service + " could not start: " + reason;
    if (underCi()) ADD_FAILURE() << text << " (CI is set: a test service that cannot start fails the run)";
    return text;
}

}  // namespace service_rule
