#pragma once
// The outside addresses and built-in accounts of Sellaro: values of the component's
// configuration file (platform/config), none of them with a value in the code. Missing values
// read as "", so a service that is not configured fails as an unreachable one does.

#include <string>
#include <string_view>

namespace cfdi::service_config {

// Keys of the configuration file.
inline constexpr std::string_view AccountServiceAddress = "AccountServiceAddress";
inline constexpr std::string_view AccountServiceFallbackAddress = "AccountServiceFallbackAddress";
inline constexpr std::string_view MySuiteTestRequestor = "MySuiteTestRequestor";
inline constexpr std::string_view MySuiteProductionRequestor = "MySuiteProductionRequestor";
inline constexpr std::string_view MySuiteStampOnlyRequestor = "MySuiteStampOnlyRequestor";
inline constexpr std::string_view MySuiteStampOnlyRFC = "MySuiteStampOnlyRFC";
inline constexpr std::string_view SFProductionUser = "SFProductionUser";
inline constexpr std::string_view SFProductionPassword = "SFProductionPassword";
inline constexpr std::string_view SFTestUser = "SFTestUser";
inline constexpr std::string_view SFTestPassword = "SFTestPassword";

// The value of a key of the component's configuration, "" when absent.
std::string value(std::string_view key);

// The Solución Factible account of the thread's account settings: the test account in test
// mode, the production account otherwise. The password is a secret: never log or show it.
std::string sfUsuario();
std::string sfPassword();

}  // namespace cfdi::service_config
