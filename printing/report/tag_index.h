#pragma once
// Where the markers that start with one keyword ("<GROUPH", "</GROUPF "...) stand in a template,
// so that finding the marker of each of many groups costs no pass over the rest of the template.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace report {

class TagIndex {
public:
    // text must outlive the index.
    TagIndex(std::string_view text, std::string_view keyword);

    // What findNoCase(text, tag, from) gives, for a tag that starts with the keyword.
    std::size_t find(std::string_view tag, std::size_t from) const;

private:
    std::string_view text_;
    std::string keyword_;
    // Each marker as written up to its ">", in capitals, and where it stands, left to right.
    std::unordered_map<std::string, std::vector<std::size_t>> places_;
};

}  // namespace report
