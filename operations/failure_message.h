#pragma once
// How the weekly balances and the account statement end at their first failure: the error's
// description in a message box with the information icon and the operation's title. The host
// sees no error.

#include <functional>
#include <string_view>

namespace operations {

void reportingFailure(std::string_view title, const std::function<void()>& run);

}  // namespace operations
