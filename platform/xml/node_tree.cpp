// Edits of the tree: insert, move, remove, copy.

#include "platform/xml/doc_state.h"
#include "platform/xml/node.h"

namespace xml {

using detail::raise;
using detail::raw;

namespace {

bool isAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
    for (xmlNodePtr n = node; n; n = n->parent)
        if (n == candidate) return true;
    return false;
}

// Links `child` (out of the tree) under `parent` before `reference`, or last. Done by hand:
// the library's insertion merges adjacent text nodes and frees one of them, which would leave
// a Node referring to freed memory.
void link(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr reference) {
    child->parent = parent;
    if (reference) {
        child->next = reference;
        child->prev = reference->prev;
        if (reference->prev) reference->prev->next = child;
        else parent->children = child;
        reference->prev = child;
    } else {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last) parent->last->next = child;
        else parent->children = child;
        parent->last = child;
    }
}

}  // namespace

Node Node::appendChild(const Node& child) { return insertBefore(child, Node()); }

Node Node::insertBefore(const Node& child, const Node& reference) {
    if (!node_) raise("Object variable not set");
    if (child.isNull()) raise("There is no node to insert");
    if (child.doc_ != doc_) raise("The node belongs to another document; import it first");
    xmlNodePtr parent = raw(node_);
    xmlNodePtr node = raw(child.node_);
    if (ns_ || child.ns_ || node->type == XML_ATTRIBUTE_NODE || node->type == XML_DOCUMENT_NODE)
        raise("This node cannot be inserted here");
    if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE && parent->type != XML_DOCUMENT_FRAG_NODE)
        raise("A " + nodeName() + " node cannot have children");
    if (isAncestorOrSelf(node, parent)) raise("A node cannot be inserted into itself or its own content");
    xmlNodePtr before = reference.isNull() ? nullptr : raw(reference.node_);
    if (before && (reference.ns_ || before->parent != parent)) raise("The reference node is not a child of this node");
    if (before == node) return child;
    if (parent->type == XML_DOCUMENT_NODE) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_ENTITY_REF_NODE)
            raise("Text cannot be placed at the top level of an XML document");
        xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent));
        if (node->type == XML_ELEMENT_NODE && root && root != node)
            raise("Only one top level element is allowed in an XML document");
    }
    if (node->parent) xmlUnlinkNode(node);
    else doc_->detached.erase(node);
    link(parent, node, before);
    detail::settleNamespaces(*doc_, node);
    return child;
}

Node Node::removeChild(const Node& child) {
    if (!node_) raise("Object variable not set");
    if (child.isNull() || child.doc_ != doc_ || child.ns_ || raw(child.node_)->parent != raw(node_) ||
        raw(child.node_)->type == XML_ATTRIBUTE_NODE)
        raise("The node to remove is not a child of this node");
    xmlNodePtr node = raw(child.node_);
    xmlUnlinkNode(node);
    doc_->keepDetached(node);
    return child;
}

Node Node::replaceChild(const Node& child, const Node& old) {
    if (old.isNull() || old.doc_ != doc_ || old.ns_ || raw(old.node_)->parent != raw(node_))
        raise("The node to replace is not a child of this node");
    if (child == old) return old;
    insertBefore(child, old);
    return removeChild(old);
}

Node Node::cloneNode(bool deep) const {
    if (!node_) raise("Object variable not set");
    return ownerDocument().importNode(*this, deep);
}

}  // namespace xml
