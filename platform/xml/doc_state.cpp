#include "platform/xml/doc_state.h"

#include <libxml/parser.h>

#include <mutex>

#include "platform/automation/error.h"
#include "platform/xml/entity_loader.h"

namespace xml::detail {

void raise(std::string description) { automation::raise(ErrorNumber, std::move(description)); }

void ensureInitialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        installEntityLoader();
    });
}

std::string take(xmlChar* s) {
    std::string result = str(s);
    xmlFree(s);
    return result;
}

DocState::DocState() {
    ensureInitialised();
    doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

DocState::~DocState() { reset(nullptr); }

void DocState::reset(xmlDocPtr replacement) {
    // Decide what to free before freeing anything: a detached node may sit inside another
    // detached subtree, and then goes with it.
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr node : detached)
        if (node->parent == nullptr) roots.push_back(node);
    for (xmlNodePtr node : roots) xmlFreeNode(node);
    detached.clear();
    for (xmlNsPtr ns : droppedNamespaces) xmlFreeNs(ns);
    droppedNamespaces.clear();
    if (doc) xmlFreeDoc(doc);
    doc = replacement;
}

ErrorCapture::ErrorCapture()
    : previousHandler_(xmlStructuredError), previousContext_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(this, &ErrorCapture::record);
}

ErrorCapture::~ErrorCapture() { xmlSetStructuredErrorFunc(previousContext_, previousHandler_); }

void ErrorCapture::record(void* self, xmlError* error) {
    if (!self || !error) return;
    Entry entry;
    entry.code = error->code;
    entry.level = error->level;
    entry.message = error->message ? error->message : "";
    while (!entry.message.empty() && (entry.message.back() == '\n' || entry.message.back() == '\r'))
        entry.message.pop_back();
    entry.file = error->file ? error->file : "";
    entry.line = error->line;
    entry.column = error->int2;
    static_cast<ErrorCapture*>(self)->entries_.push_back(std::move(entry));
}

const ErrorCapture::Entry* ErrorCapture::first() const {
    for (const Entry& e : entries_)
        if (e.level >= XML_ERR_ERROR) return &e;
    return entries_.empty() ? nullptr : &entries_.front();
}

std::string ErrorCapture::joined() const {
    std::string text;
    for (const Entry& e : entries_) {
        if (e.message.empty()) continue;
        if (!text.empty()) text += '\n';
        text += e.message;
    }
    return text;
}

std::string qualifiedName(xmlNodePtr node) {
    std::string name = str(node->name);
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns && node->ns->prefix)
        return str(node->ns->prefix) + ":" + name;
    return name;
}

namespace {

// Points a namespace reference of `node` at a declaration in scope with the same prefix and
// address. When there is none, declares one on `top` (the node that was moved) if that binds
// nothing to the prefix yet, else on `node` itself.
xmlNsPtr inScope(xmlDocPtr doc, xmlNodePtr top, xmlNodePtr node, xmlNsPtr ns) {
    xmlNsPtr found = xmlSearchNs(doc, node, ns->prefix);
    if (found == ns) return ns;
    if (found && xmlStrEqual(found->href, ns->href)) return found;
    xmlNsPtr declared = nullptr;
    if (!xmlSearchNs(doc, top, ns->prefix)) declared = xmlNewNs(top, ns->href, ns->prefix);
    if (!declared) declared = xmlNewNs(node, ns->href, ns->prefix);
    if (!declared) raise("The namespace prefix '" + str(ns->prefix) + "' is bound twice on one element");
    return declared;
}

void settleReferences(xmlDocPtr doc, xmlNodePtr top, xmlNodePtr node) {
    if (node->type != XML_ELEMENT_NODE) return;
    if (node->ns) node->ns = inScope(doc, top, node, node->ns);
    for (xmlAttrPtr a = node->properties; a; a = a->next)
        if (a->ns) a->ns = inScope(doc, top, node, a->ns);
    for (xmlNodePtr c = node->children; c; c = c->next) settleReferences(doc, top, c);
}

void redirect(xmlNodePtr node, xmlNsPtr from, xmlNsPtr to) {
    if (node->type != XML_ELEMENT_NODE) return;
    if (node->ns == from) node->ns = to;
    for (xmlAttrPtr a = node->properties; a; a = a->next)
        if (a->ns == from) a->ns = to;
    for (xmlNodePtr c = node->children; c; c = c->next) redirect(c, from, to);
}

}  // namespace

void settleNamespaces(DocState& state, xmlNodePtr node) {
    if (node->type != XML_ELEMENT_NODE) return;
    settleReferences(state.doc, node, node);

    xmlNodePtr parent = node->parent;
    if (!parent || parent->type != XML_ELEMENT_NODE) return;
    xmlNsPtr previous = nullptr;
    for (xmlNsPtr ns = node->nsDef; ns;) {
        xmlNsPtr next = ns->next;
        xmlNsPtr above = xmlSearchNs(state.doc, parent, ns->prefix);
        if (above && xmlStrEqual(above->href, ns->href)) {
            redirect(node, ns, above);
            if (previous) previous->next = next;
            else node->nsDef = next;
            ns->next = nullptr;
            state.droppedNamespaces.push_back(ns);
        } else {
            previous = ns;
        }
        ns = next;
    }
}

}  // namespace xml::detail
