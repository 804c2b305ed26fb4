#include "printing/report/tag_index.h"

#include <algorithm>

#include "printing/report/text_search.h"

namespace report {

TagIndex::TagIndex(std::string_view text, std::string_view keyword) : text_(text), keyword_(upperAscii(keyword)) {
    std::size_t close = 0;
    for (auto at = findNoCase(text, keyword); at != npos;) {
        const auto next = findNoCase(text, keyword, at + 1);
        if (close <= at) close = text.find('>', at + keyword.size());
        if (close == npos) break;
        // A marker that holds the keyword again is left to a plain search (see find), so that
        // the markers indexed never overlap and the index stays as large as the text at most.
        if (next == npos || next > close) places_[upperAscii(text.substr(at, close + 1 - at))].push_back(at);
        at = next;
    }
}

std::size_t TagIndex::find(std::string_view tag, std::size_t from) const {
    const std::string key = upperAscii(tag);
    const bool indexed = key.starts_with(keyword_) && !key.empty() && key.find('>') == key.size() - 1 &&
                         key.find(keyword_, 1) == std::string::npos;
    if (!indexed) return findNoCase(text_, tag, from);
    const auto found = places_.find(key);
    if (found == places_.end()) return npos;
    const auto place = std::lower_bound(found->second.begin(), found->second.end(), from);
    return place == found->second.end() ? npos : *place;
}

}  // namespace report
