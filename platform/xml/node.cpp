// What a node is and where it stands: names, text, navigation.

#include "platform/xml/node.h"

#include "platform/xml/doc_state.h"
#include "platform/xml/document.h"
#include "platform/xml/escape.h"

namespace xml {

using detail::raise;
using detail::raw;
using detail::str;

namespace {

constexpr const char* XmlnsUri = "http://www.w3.org/2000/xmlns/";

xmlNsPtr declarationOf(void* ns) { return static_cast<xmlNsPtr>(ns); }

bool hasChildren(xmlNodePtr node) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        return true;
    default:
        return false;
    }
}

}  // namespace

NodeType Node::nodeType() const {
    if (!node_) return NodeType::Other;
    if (ns_) return NodeType::Attribute;
    switch (raw(node_)->type) {
    case XML_ELEMENT_NODE: return NodeType::Element;
    case XML_ATTRIBUTE_NODE: return NodeType::Attribute;
    case XML_TEXT_NODE: return NodeType::Text;
    case XML_CDATA_SECTION_NODE: return NodeType::CDataSection;
    case XML_ENTITY_REF_NODE: return NodeType::EntityReference;
    case XML_PI_NODE: return NodeType::ProcessingInstruction;
    case XML_COMMENT_NODE: return NodeType::Comment;
    case XML_DOCUMENT_NODE: return NodeType::Document;
    case XML_DTD_NODE: return NodeType::DocumentType;
    case XML_DOCUMENT_FRAG_NODE: return NodeType::DocumentFragment;
    default: return NodeType::Other;
    }
}

std::string Node::nodeName() const {
    if (!node_) return {};
    if (ns_) {
        xmlNsPtr ns = declarationOf(ns_);
        return ns->prefix ? "xmlns:" + str(ns->prefix) : "xmlns";
    }
    xmlNodePtr n = raw(node_);
    switch (n->type) {
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return detail::qualifiedName(n);
    }
}

std::string Node::localName() const {
    if (!node_) return {};
    if (ns_) {
        xmlNsPtr ns = declarationOf(ns_);
        return ns->prefix ? str(ns->prefix) : "xmlns";
    }
    xmlNodePtr n = raw(node_);
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_DTD_NODE:
        return str(n->name);
    default:
        return {};
    }
}

std::string Node::prefix() const {
    if (!node_) return {};
    if (ns_) return declarationOf(ns_)->prefix ? "xmlns" : "";
    xmlNodePtr n = raw(node_);
    if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns) return str(n->ns->prefix);
    return {};
}

std::string Node::namespaceUri() const {
    if (!node_) return {};
    if (ns_) return XmlnsUri;
    xmlNodePtr n = raw(node_);
    if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns) return str(n->ns->href);
    return {};
}

std::string Node::text() const {
    if (!node_) raise("Object variable not set");
    if (ns_) return str(declarationOf(ns_)->href);
    return detail::take(xmlNodeGetContent(raw(node_)));
}

void Node::setText(std::string_view text) {
    if (!node_) raise("Object variable not set");
    if (ns_) raise("A namespace declaration cannot be changed");
    xmlNodePtr n = raw(node_);
    std::string value(text);
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: {
        while (xmlNodePtr child = n->children) {
            xmlUnlinkNode(child);
            doc_->keepDetached(child);
        }
        if (!value.empty()) {
            // Linked by hand: the library's own insertion merges adjacent text nodes.
            xmlNodePtr textNode = xmlNewDocTextLen(doc_->doc, detail::xs(value), static_cast<int>(value.size()));
            if (!textNode) raise("Out of memory");
            textNode->parent = n;
            n->children = n->last = textNode;
        }
        return;
    }
    case XML_ATTRIBUTE_NODE: {
        auto* attribute = reinterpret_cast<xmlAttrPtr>(n);
        xmlFreeNodeList(attribute->children);
        attribute->children = attribute->last = nullptr;
        xmlNodePtr textNode = xmlNewDocTextLen(doc_->doc, detail::xs(value), static_cast<int>(value.size()));
        if (!textNode) raise("Out of memory");
        textNode->parent = n;
        attribute->children = attribute->last = textNode;
        return;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        xmlNodeSetContentLen(n, detail::xs(value), static_cast<int>(value.size()));
        return;
    default:
        raise("The text of a " + nodeName() + " node cannot be set");
    }
}

std::string Node::xml() const {
    if (!node_) raise("Object variable not set");
    if (ns_) {
        return nodeName() + "=\"" + escapeText(str(declarationOf(ns_)->href)) + "\"";
    }
    if (raw(node_)->type == XML_DOCUMENT_NODE) return ownerDocument().xml();
    return detail::serialiseNode(raw(node_));
}

Document Node::ownerDocument() const {
    if (!doc_) raise("Object variable not set");
    return Document(doc_);
}

Node Node::parentNode() const {
    if (!node_) return {};
    if (ns_) return doc_->wrap(raw(node_));
    return doc_->wrap(raw(node_)->parent);
}

Node Node::firstChild() const {
    if (!node_ || ns_ || !hasChildren(raw(node_))) return {};
    return doc_->wrap(raw(node_)->children);
}

Node Node::lastChild() const {
    if (!node_ || ns_ || !hasChildren(raw(node_))) return {};
    return doc_->wrap(raw(node_)->last);
}

Node Node::nextSibling() const {
    if (!node_ || ns_ || raw(node_)->type == XML_ATTRIBUTE_NODE) return {};
    return doc_->wrap(raw(node_)->next);
}

Node Node::previousSibling() const {
    if (!node_ || ns_ || raw(node_)->type == XML_ATTRIBUTE_NODE) return {};
    return doc_->wrap(raw(node_)->prev);
}

std::vector<Node> Node::childNodes() const {
    std::vector<Node> children;
    if (!node_ || ns_ || !hasChildren(raw(node_))) return children;
    for (xmlNodePtr c = raw(node_)->children; c; c = c->next) children.push_back(doc_->wrap(c));
    return children;
}

bool Node::hasChildNodes() const { return !firstChild().isNull(); }

std::vector<Node> Node::getElementsByTagName(std::string_view name) const {
    std::vector<Node> found;
    if (!node_ || ns_) return found;
    auto visit = [&](auto& self, xmlNodePtr parent) -> void {
        for (xmlNodePtr c = parent->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            if (name == "*" || detail::qualifiedName(c) == name) found.push_back(doc_->wrap(c));
            self(self, c);
        }
    };
    if (hasChildren(raw(node_))) visit(visit, raw(node_));
    return found;
}

}  // namespace xml
