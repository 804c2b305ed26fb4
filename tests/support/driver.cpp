#include "tests/support/driver.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace driver_support {

std::string driverPath() { return ADDIN_DRIVER; }

std::string quote(std::string_view word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string quoteAll(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + quote(w);
    return out;
}

Result run(const std::string& arguments) {
    FILE* pipe = ::popen((quote(driverPath()) + " " + arguments + " 2>&1").c_str(), "r");
    Result r{{}, -1};
    if (pipe == nullptr) return r;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Result run(const std::vector<std::string>& words) { return run(quoteAll(words)); }

}  // namespace driver_support
