#pragma once
// The text of a component's configuration file: one "key=value" per line.
//   - blank lines and lines starting with "#" or ";" are ignored;
//   - blanks around the key and around the value are dropped; a value in double quotes keeps
//     its blanks (the quotes are removed, nothing inside them is unescaped);
//   - keys compare without regard to ASCII letter case;
//   - a line without "=", an empty key or a key given twice is an error naming the file and
//     the line, never the value (values may be secrets).

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace config {

struct KeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using Values = std::map<std::string, std::string, KeyLess>;

// `source` names the file in error descriptions.
Values parseConf(std::string_view text, std::string_view source);

}  // namespace config
