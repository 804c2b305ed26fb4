#include "platform/xml/escape.h"

namespace xml {

namespace {

std::string escape(std::string_view text, bool quotes) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += quotes ? "&quot;" : "\""; break;
            case '\'': out += quotes ? "&apos;" : "'"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string escapeText(std::string_view text) { return escape(text, true); }

std::string escapeContent(std::string_view text) { return escape(text, false); }

}  // namespace xml
