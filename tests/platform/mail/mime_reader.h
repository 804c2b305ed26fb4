#pragma once
// Reads back the messages the mail service writes, to check them the way a mail program
// would see them: unfolded headers, decoded encoded words, multipart split into parts,
// Base64 bodies decoded.

#include <map>
#include <string>
#include <vector>

namespace mail_test {

struct Entity {
    std::vector<std::pair<std::string, std::string>> headers;  // as written, unfolded
    std::string body;                                          // raw, as transmitted

    // The first header of that name (any letter case); "" when absent.
    std::string header(const std::string& name) const;
    bool has(const std::string& name) const;
    // The body with its transfer encoding undone.
    std::string content() const;
    // A parameter of a header ("boundary" of Content-Type, "filename" of Content-Disposition),
    // with RFC 2231 and encoded words decoded.
    std::string parameter(const std::string& headerName, const std::string& name) const;
    // The parts of a multipart entity.
    std::vector<Entity> parts() const;
};

Entity parse(const std::string& text);
std::string decodeBase64(const std::string& text);
// "=?UTF-8?B?...?=" words decoded and joined; other text kept.
std::string decodeWords(const std::string& text);

}  // namespace mail_test
