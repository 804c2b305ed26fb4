#include "printing/report/section.h"

#include "platform/automation/error.h"
#include "printing/report/text_search.h"

namespace report {

SumFields& Section::sums() {
    if (!sums_) sums_ = std::make_shared<report::SumFields>();
    return *sums_;
}

Section& Sections::add(const std::string& key, const std::string& sKey) {
    if (!sKey.empty() && item(sKey))
        automation::raise(automation::errors::KeyInUse,
                          "This key is already associated with an element of this collection");
    auto section = std::make_unique<Section>();
    section->Key = key;
    if (!sKey.empty()) byKey_.emplace(upperAscii(sKey), items_.size());
    items_.push_back({sKey, std::move(section)});
    return *items_.back().section;
}

Section* Sections::item(std::string_view key) {
    if (key.empty()) return nullptr;
    const auto found = byKey_.find(upperAscii(key));
    return found == byKey_.end() ? nullptr : items_[found->second].section.get();
}

}  // namespace report
