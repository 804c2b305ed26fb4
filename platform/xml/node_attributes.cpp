// Attributes of an element, namespace declarations among them.

#include "platform/xml/doc_state.h"
#include "platform/xml/node.h"

namespace xml {

using detail::raise;
using detail::raw;
using detail::str;
using detail::xs;

namespace {

std::pair<std::string, std::string> splitQualified(std::string_view name) {
    size_t colon = name.find(':');
    if (colon == std::string_view::npos) return {"", std::string(name)};
    return {std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

bool isDeclarationName(std::string_view name) { return name == "xmlns" || name.rfind("xmlns:", 0) == 0; }

xmlNsPtr ownDeclaration(xmlNodePtr element, const std::string& prefix) {
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next)
        if (prefix.empty() ? ns->prefix == nullptr : str(ns->prefix) == prefix) return ns;
    return nullptr;
}

xmlAttrPtr attributeNamed(xmlNodePtr element, std::string_view name) {
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (detail::qualifiedName(reinterpret_cast<xmlNodePtr>(a)) == name) return a;
    return nullptr;
}

// Replaces an attribute's value; the library's own setter would read "&" as the start of an
// entity reference.
void setValue(xmlDocPtr doc, xmlAttrPtr attribute, const std::string& value) {
    xmlFreeNodeList(attribute->children);
    attribute->children = attribute->last = nullptr;
    xmlNodePtr text = xmlNewDocTextLen(doc, xs(value), static_cast<int>(value.size()));
    if (!text) raise("Out of memory");
    text->parent = reinterpret_cast<xmlNodePtr>(attribute);
    attribute->children = attribute->last = text;
}

xmlNodePtr requireElement(void* node, void* ns) {
    if (!node) raise("Object variable not set");
    if (ns || raw(node)->type != XML_ELEMENT_NODE) raise("Only an element has attributes");
    return raw(node);
}

void declare(xmlNodePtr element, const std::string& prefix, const std::string& uri) {
    if (xmlNsPtr existing = ownDeclaration(element, prefix)) {
        if (str(existing->href) != uri) raise("The namespace declaration of '" + (prefix.empty() ? std::string("xmlns") : prefix) + "' cannot be changed");
        return;
    }
    if (!xmlNewNs(element, xs(uri), prefix.empty() ? nullptr : xs(prefix)))
        raise("The namespace prefix '" + prefix + "' cannot be declared");
}

}  // namespace

std::vector<Node> Node::attributes() const {
    std::vector<Node> list;
    if (!node_ || ns_ || raw(node_)->type != XML_ELEMENT_NODE) return list;
    xmlNodePtr element = raw(node_);
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) list.push_back(doc_->wrapNamespace(element, ns));
    for (xmlAttrPtr a = element->properties; a; a = a->next) list.push_back(doc_->wrap(reinterpret_cast<xmlNodePtr>(a)));
    return list;
}

Node Node::getAttributeNode(std::string_view name) const {
    if (!node_ || ns_ || raw(node_)->type != XML_ELEMENT_NODE) return {};
    xmlNodePtr element = raw(node_);
    if (isDeclarationName(name)) {
        xmlNsPtr ns = ownDeclaration(element, name == "xmlns" ? "" : std::string(name.substr(6)));
        return ns ? doc_->wrapNamespace(element, ns) : Node();
    }
    xmlAttrPtr a = attributeNamed(element, name);
    return a ? doc_->wrap(reinterpret_cast<xmlNodePtr>(a)) : Node();
}

std::optional<std::string> Node::getAttribute(std::string_view name) const {
    Node attribute = getAttributeNode(name);
    if (attribute.isNull()) return std::nullopt;
    return attribute.text();
}

void Node::setAttribute(std::string_view name, std::string_view value) {
    xmlNodePtr element = requireElement(node_, ns_);
    std::string text(value);
    if (isDeclarationName(name)) {
        declare(element, name == "xmlns" ? "" : std::string(name.substr(6)), text);
        return;
    }
    if (name.empty() || xmlValidateQName(xs(std::string(name)), 0) != 0)
        raise("'" + std::string(name) + "' is not a valid attribute name");
    if (xmlAttrPtr existing = attributeNamed(element, name)) {
        setValue(doc_->doc, existing, text);
        return;
    }
    auto [prefix, local] = splitQualified(name);
    xmlNsPtr ns = prefix.empty() ? nullptr : xmlSearchNs(doc_->doc, element, xs(prefix));
    // An unbound prefix stays part of the name, as written.
    xmlAttrPtr created = ns ? xmlNewNsProp(element, ns, xs(local), xs(text))
                            : xmlNewProp(element, xs(std::string(name)), xs(text));
    if (!created) raise("The attribute '" + std::string(name) + "' could not be set");
}

void Node::setAttributeNS(std::string_view namespaceUri, std::string_view qualifiedName, std::string_view value) {
    if (namespaceUri.empty()) {
        setAttribute(qualifiedName, value);
        return;
    }
    xmlNodePtr element = requireElement(node_, ns_);
    auto [prefix, local] = splitQualified(qualifiedName);
    std::string uri(namespaceUri);
    if (prefix.empty()) raise("An attribute in a namespace needs a prefix: " + std::string(qualifiedName));
    xmlNsPtr ns = xmlSearchNs(doc_->doc, element, xs(prefix));
    if (!ns || str(ns->href) != uri) {
        declare(element, prefix, uri);
        ns = ownDeclaration(element, prefix);
    }
    std::string text(value);
    if (xmlAttrPtr existing = xmlHasNsProp(element, xs(local), xs(uri))) {
        existing->ns = ns;
        setValue(doc_->doc, existing, text);
        return;
    }
    if (!xmlNewNsProp(element, ns, xs(local), xs(text))) raise("The attribute '" + std::string(qualifiedName) + "' could not be set");
}

void Node::removeAttribute(std::string_view name) {
    xmlNodePtr element = requireElement(node_, ns_);
    if (isDeclarationName(name)) {
        if (ownDeclaration(element, name == "xmlns" ? "" : std::string(name.substr(6))))
            raise("A namespace declaration cannot be removed");
        return;
    }
    if (xmlAttrPtr a = attributeNamed(element, name)) {
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(a));
        doc_->keepDetached(reinterpret_cast<xmlNodePtr>(a));
    }
}

}  // namespace xml
