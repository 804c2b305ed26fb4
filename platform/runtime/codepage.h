#pragma once

#include <string>
#include <string_view>

// Windows-1252 for the files and peers that still speak it; UTF-8 everywhere else.
namespace runtime {

std::string cp1252ToUtf8(std::string_view);
std::string utf8ToCp1252(std::string_view);  // characters outside 1252 and broken sequences become '?'

}  // namespace runtime
