#include "printing/labels/replace_text.h"

namespace labels {

std::string replaceAll(std::string_view text, std::string_view find, std::string_view replaceWith) {
    if (find.empty()) return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (auto at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
        out.append(text, from, at - from);
        out += replaceWith;
        from = at + find.size();
    }
    out.append(text, from);
    return out;
}

automation::Variant ReplaceText(const automation::Variant& Expression, std::string_view Find,
                                std::string_view ReplaceWith) {
    if (Expression.isNull()) return Expression;
    return automation::Variant(replaceAll(Expression.toText(), Find, ReplaceWith));
}

}  // namespace labels
