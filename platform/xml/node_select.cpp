// Selection of nodes by path (the original's selectSingleNode and selectNodes).

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "platform/xml/doc_state.h"
#include "platform/xml/node.h"
#include "platform/xml/qualified_names.h"

namespace xml {

using detail::raise;
using detail::raw;
using detail::xs;

namespace {

class XPathContext {
public:
    XPathContext(detail::DocState& state, xmlNodePtr node) : context_(xmlXPathNewContext(state.doc)) {
        if (!context_) raise("Out of memory");
        context_->node = node;
        context_->error = &detail::ErrorCapture::record;
        context_->userData = &capture_;
        if (state.language == SelectionLanguage::XPath)
            for (const auto& [prefix, uri] : state.selectionNamespaces)
                xmlXPathRegisterNs(context_, xs(prefix), xs(uri));
    }
    ~XPathContext() { xmlXPathFreeContext(context_); }
    XPathContext(const XPathContext&) = delete;
    XPathContext& operator=(const XPathContext&) = delete;

    xmlXPathContextPtr get() { return context_; }
    const detail::ErrorCapture& errors() const { return capture_; }

private:
    detail::ErrorCapture capture_;  // also catches what goes around the context's own handler
    xmlXPathContextPtr context_;
};

}  // namespace

std::vector<Node> Node::selectNodes(std::string_view expression) const {
    if (!node_) raise("Object variable not set");
    if (ns_) raise("Selection cannot start from a namespace declaration");
    std::string text(expression);
    std::string evaluated = doc_->language == SelectionLanguage::QualifiedNames ? detail::matchQualifiedNames(text) : text;
    XPathContext context(*doc_, raw(node_));
    xmlXPathObjectPtr result = xmlXPathEval(xs(evaluated), context.get());
    if (!result) {
        std::string reason = context.errors().first() ? context.errors().first()->message : "Invalid expression";
        raise(reason + ": " + text);
    }
    if (result->type != XPATH_NODESET) {
        xmlXPathFreeObject(result);
        raise("The expression does not give nodes: " + text);
    }
    std::vector<Node> nodes;
    if (xmlNodeSetPtr set = result->nodesetval) {
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr n = set->nodeTab[i];
            if (n->type == XML_NAMESPACE_DECL) continue;  // copies that die with the result
            nodes.push_back(doc_->wrap(n));
        }
    }
    xmlXPathFreeObject(result);
    return nodes;
}

Node Node::selectSingleNode(std::string_view expression) const {
    std::vector<Node> nodes = selectNodes(expression);
    return nodes.empty() ? Node() : nodes.front();
}

}  // namespace xml
