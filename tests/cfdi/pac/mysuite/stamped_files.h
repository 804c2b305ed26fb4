#pragma once
// What MySuite's full service renders of a stamped document: the stamped CFDI with its stamp
// complement and addenda, and the HTML page with its captions.

#include <string>

namespace mysuitetest {

inline constexpr const char* Uuid = "6F7E2C1A-0B3D-4E5F-8A9B-1C2D3E4F5A6B";
// A seal longer than one printed line.
inline const std::string LongSeal = std::string(100, 'Q') + "==";

std::string stampedXml(bool reversedAttributes);
std::string stampedPage();

}  // namespace mysuitetest
