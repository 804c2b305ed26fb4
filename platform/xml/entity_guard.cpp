#include "platform/xml/entity_guard.h"

#include <libxml/entities.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace xml::detail {

namespace {

constexpr std::size_t FreeEntityText = 1000000;
constexpr std::size_t EntityTextFactor = 5;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Counts, with a ceiling, the text that references bring in. Each entity is measured once.
class EntityCounter {
public:
    explicit EntityCounter(std::size_t limit) : limit_(limit) {}

    // The text the references among the nodes from `first` on (its siblings, their descendants
    // and attributes) bring in.
    std::size_t referenced(xmlNodePtr first) { return walk(first, false); }

private:
    std::size_t add(std::size_t a, std::size_t b) const { return std::min(a + std::min(b, limit_ + 1), limit_ + 1); }

    // With `text`, the nodes' own text counts as well: the content of an entity.
    std::size_t walk(xmlNodePtr first, bool text) {
        std::size_t total = 0;
        std::vector<xmlNodePtr> pending;
        if (first) pending.push_back(first);
        while (!pending.empty() && total <= limit_) {
            xmlNodePtr node = pending.back();
            pending.pop_back();
            if (node->next) pending.push_back(node->next);
            switch (node->type) {
            case XML_ENTITY_REF_NODE:
                if (node->children && node->children->type == XML_ENTITY_DECL)
                    total = add(total, expanded(reinterpret_cast<xmlEntityPtr>(node->children)));
                break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (text && node->content) total = add(total, static_cast<std::size_t>(xmlStrlen(node->content)));
                break;
            case XML_ELEMENT_NODE:
                for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
                    total = add(total, walk(attribute->children, text));
                if (node->children) pending.push_back(node->children);
                break;
            default:
                break;
            }
        }
        return total;
    }

    // The text one entity stands for, its own references expanded.
    std::size_t expanded(xmlEntityPtr entity) {
        if (auto known = sizes_.find(entity); known != sizes_.end()) return known->second;
        sizes_[entity] = 0;  // a loop (which the parser refuses anyway) adds nothing more
        const std::size_t size = entity->children ? walk(entity->children, true)
                                 : entity->content ? static_cast<std::size_t>(xmlStrlen(entity->content))
                                                   : 0;
        sizes_[entity] = size;
        return size;
    }

    std::size_t limit_;
    std::unordered_map<xmlEntityPtr, std::size_t> sizes_;
};

}  // namespace

bool hasDocumentType(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    for (;;) {
        while (!bytes.empty() && blank(bytes.front())) bytes.remove_prefix(1);
        std::string_view end;
        if (bytes.starts_with("<?")) end = "?>";
        else if (bytes.starts_with("<!--")) end = "-->";
        else return bytes.starts_with("<!DOCTYPE");
        const auto at = bytes.find(end, 2);
        if (at == std::string_view::npos) return false;
        bytes.remove_prefix(at + end.size());
    }
}

std::size_t allowedEntityText(std::size_t documentBytes) {
    return std::max(FreeEntityText, EntityTextFactor * documentBytes);
}

std::size_t entityText(xmlDocPtr doc, std::size_t limit) {
    if (!doc || !doc->intSubset) return 0;  // no declarations, no references to expand
    EntityCounter counter(limit);
    return counter.referenced(doc->children);
}

}  // namespace xml::detail
