// Data types of elements as the original marked them: an attribute dt:dt in the datatypes
// namespace, and a typed value read and written through the element's text.

#include <algorithm>
#include <cctype>

#include "platform/automation/error.h"
#include "platform/xml/binary_text.h"
#include "platform/xml/doc_state.h"
#include "platform/xml/node.h"

namespace xml {

using detail::raise;
using detail::raw;
using detail::str;
using detail::xs;

namespace {

constexpr const char* DatatypesUri = "urn:schemas-microsoft-com:datatypes";

std::string lower(std::string_view text) {
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The text of an error the original gave for a value that does not read as its type.
[[noreturn]] void notOfType(const std::string& text, const std::string& type) {
    std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    raise("Error parsing '" + shown + "' as " + type + " datatype.");
}

}  // namespace

std::string Node::dataType() const {
    if (!node_ || ns_ || raw(node_)->type != XML_ELEMENT_NODE) return {};
    xmlChar* value = xmlGetNsProp(raw(node_), reinterpret_cast<const xmlChar*>("dt"), reinterpret_cast<const xmlChar*>(DatatypesUri));
    return value ? detail::take(value) : std::string();
}

void Node::setDataType(std::string_view type) {
    if (!node_) raise("Object variable not set");
    if (ns_ || raw(node_)->type != XML_ELEMENT_NODE) raise("Only an element takes a data type here");
    xmlNodePtr element = raw(node_);
    std::string name = lower(type);
    if (name.empty() || name == "string") {
        if (xmlAttrPtr mark = xmlHasNsProp(element, reinterpret_cast<const xmlChar*>("dt"), reinterpret_cast<const xmlChar*>(DatatypesUri))) {
            xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(mark));
            doc_->keepDetached(reinterpret_cast<xmlNodePtr>(mark));
        }
        return;
    }
    if (name != "bin.base64" && name != "bin.hex") raise("The data type '" + std::string(type) + "' is not supported");
    xmlNsPtr ns = xmlSearchNsByHref(doc_->doc, element, reinterpret_cast<const xmlChar*>(DatatypesUri));
    if (!ns) {
        std::string prefix = "dt";
        for (int i = 1; xmlSearchNs(doc_->doc, element, xs(prefix)); ++i) prefix = "dt" + std::to_string(i);
        ns = xmlNewNs(element, reinterpret_cast<const xmlChar*>(DatatypesUri), xs(prefix));
        if (!ns) raise("The datatypes namespace cannot be declared");
    }
    xmlSetNsProp(element, ns, reinterpret_cast<const xmlChar*>("dt"), xs(name));
}

automation::Variant Node::typedValue() const {
    std::string type = lower(dataType());
    std::string content = text();
    if (type == "bin.base64") {
        auto bytes = detail::decodeBase64(content);
        if (!bytes) notOfType(content, "bin.base64");
        return automation::Variant(std::move(*bytes));
    }
    if (type == "bin.hex") {
        auto bytes = detail::decodeHex(content);
        if (!bytes) notOfType(content, "bin.hex");
        return automation::Variant(std::move(*bytes));
    }
    return automation::Variant(std::move(content));
}

void Node::setTypedValue(const automation::Variant& value) {
    std::string type = lower(dataType());
    if (type == "bin.base64" || type == "bin.hex") {
        const automation::Bytes* bytes = value.get<automation::Bytes>();
        if (!bytes) automation::raiseTypeMismatch();
        setText(type == "bin.base64" ? detail::encodeBase64(*bytes) : detail::encodeHex(*bytes));
        return;
    }
    setText(value.toText());
}

}  // namespace xml
