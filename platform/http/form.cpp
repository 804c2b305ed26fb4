#include "platform/http/form.h"

#include <cctype>

namespace http {

std::string encodeFormValue(std::string_view value) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

std::string encodeForm(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += encodeFormValue(name);
        out += '=';
        out += encodeFormValue(value);
    }
    return out;
}

namespace {

const Headers FormType{{"Content-Type", "application/x-www-form-urlencoded"}};

}  // namespace

Response postForm(const std::string& url, const FormFields& fields, Timeouts timeouts) {
    return post(url, encodeForm(fields), FormType, timeouts);
}

Response postFormQuery(const std::string& url, const FormFields& fields, Timeouts timeouts) {
    std::string address = url;
    if (!fields.empty()) {
        char joint = address.find('?') == std::string::npos ? '?' : (address.back() == '?' || address.back() == '&' ? '\0' : '&');
        if (joint) address += joint;
        address += encodeForm(fields);
    }
    return post(address, {}, FormType, timeouts);
}

}  // namespace http
