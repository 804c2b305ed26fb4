#include "platform/ui/captions.h"

namespace ui {

std::string trimmedCaption(std::string_view caption) {
    const auto first = caption.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(caption.substr(first, caption.find_last_not_of(' ') - first + 1));
}

std::string plainCaption(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += caption[i];
    }
    return trimmedCaption(out);
}

}  // namespace ui
