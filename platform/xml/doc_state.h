#pragma once
// Inside the xml service only: what a Document refers to, and the helpers its parts share.

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xml/document.h"
#include "platform/xml/node.h"

namespace xml::detail {

// The number errors of this service carry (the original's generic failure code).
inline constexpr int ErrorNumber = -2147467259;

[[noreturn]] void raise(std::string description);

// Makes sure the library is initialised (once per process).
void ensureInitialised();

struct DocState : std::enable_shared_from_this<DocState> {
    DocState();
    ~DocState();
    DocState(const DocState&) = delete;
    DocState& operator=(const DocState&) = delete;

    // Replaces the tree; frees the old one and whatever was detached from it.
    void reset(xmlDocPtr replacement);

    // Nodes out of the tree (created, removed) live until the document goes, since a Node may
    // still refer to them.
    void keepDetached(xmlNodePtr node) { detached.insert(node); }

    Node wrap(xmlNodePtr node) { return node ? Node(shared_from_this(), node) : Node(); }
    Node wrapNamespace(xmlNodePtr element, xmlNsPtr ns) { return Node(shared_from_this(), element, ns); }

    xmlDocPtr doc = nullptr;
    std::set<xmlNodePtr> detached;
    std::vector<xmlNsPtr> droppedNamespaces;  // declarations taken off elements, freed last
    std::optional<Declaration> declaration;
    ParseError parseError;
    SelectionLanguage language = SelectionLanguage::QualifiedNames;
    std::vector<std::pair<std::string, std::string>> selectionNamespaces;  // prefix, uri
};

// What the service's own parts see of a Document and a Node.
struct Access {
    static DocState& state(const Document& document) { return *document.state_; }
    static std::shared_ptr<DocState> shared(const Document& document) { return document.state_; }
    static Document document(std::shared_ptr<DocState> state) { return Document(std::move(state)); }
    static xmlNodePtr node(const Node& node) { return node.ns_ ? nullptr : static_cast<xmlNodePtr>(node.node_); }
};

inline const xmlChar* xs(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
inline std::string str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string(); }
// Takes a string the library allocated and frees it.
std::string take(xmlChar* s);

// Collects the library's messages while it lives (this thread only) and keeps them off the
// standard error stream.
class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    struct Entry {
        int code = 0;
        int level = 0;
        std::string message;
        std::string file;
        int line = 0;
        int column = 0;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    // The first error (or warning when there is no error); null when nothing was reported.
    const Entry* first() const;
    // Every message, one per line.
    std::string joined() const;

    static void record(void* self, xmlError* error);
    void add(Entry entry) { entries_.push_back(std::move(entry)); }

private:
    std::vector<Entry> entries_;
    xmlStructuredErrorFunc previousHandler_;
    void* previousContext_;
};

// The node as libxml2 holds it.
inline xmlNodePtr raw(void* p) { return static_cast<xmlNodePtr>(p); }

// Qualified name as written: "prefix:local" or "local".
std::string qualifiedName(xmlNodePtr node);

// After `node` was put into the tree: every namespace it uses is declared in scope (prefixes
// as written), and its own declarations that repeat one in scope above it are dropped.
void settleNamespaces(DocState& state, xmlNodePtr node);

// Serialises one node in UTF-8, no declaration, no indentation.
std::string serialiseNode(xmlNodePtr node);
// Document::xml() and Document::save().
std::string serialiseDocument(const DocState& state);
void saveDocument(const DocState& state, const std::filesystem::path& file);

// The declaration at the start of raw document bytes, if there is one.
std::optional<Declaration> sniffDeclaration(std::string_view bytes);

}  // namespace xml::detail
