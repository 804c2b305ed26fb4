#pragma once
// XML documents as the original's DOM object model offered them: load from text or a file,
// walk and edit nodes, select nodes by path, save as text or to a file.
//
// Document and Node are references, like the objects they stand in for: copying one refers to
// the same document, and a node keeps its document alive. `clone()` and `Node::cloneNode` make
// deep copies. The parser library's types never appear here.
//
// Selection (Node::selectSingleNode / selectNodes) speaks XPath 1.0 in one of two languages:
//   * SelectionLanguage::QualifiedNames (the default, as the original's default pattern
//     language): a name test matches the qualified name exactly as the document writes it,
//     prefix included, whatever namespace the prefix is bound to. "/soap:Envelope/soap:Body/X"
//     finds X in a default namespace, and "cfdi:Comprobante" needs the prefix "cfdi".
//   * SelectionLanguage::XPath: standard XPath; prefixes in the expression are resolved through
//     the selection namespaces registered on the document ("SelectionNamespaces").

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xml/node.h"

namespace xml {

// Why the last load failed; errorCode 0 after a successful load.
struct ParseError {
    int errorCode = 0;
    std::string reason;  // the parser's own message
    int line = 0;        // 1-based; 0 when the failure has no position (a missing file)
    int linePos = 0;     // 1-based column
    std::string url;     // the file, for loads from a file
    explicit operator bool() const { return errorCode != 0; }
    // "reason (line 3, position 7)" or just the reason when there is no position.
    std::string describe() const;
};

// The XML declaration as the document holds it. `encoding` is empty when the declaration names
// none; `standalone` is "yes", "no" or empty.
struct Declaration {
    std::string version = "1.0";
    std::string encoding;
    std::string standalone;
};

enum class SelectionLanguage { QualifiedNames, XPath };

struct LoadOptions {
    // Keep text nodes made only of white space (the original drops them by default).
    bool preserveWhiteSpace = false;
    // Files only: read the bytes in this encoding whatever the file declares ("windows-1252").
    std::string encoding;
    // Text only: the address relative references resolve against (xsl:include of a stylesheet
    // loaded from text).
    std::string baseUrl;
    // A document that came over the network (a service's answer or description): one with a
    // document type declaration is refused before it is parsed, since no service this system
    // talks to sends one. Every document, this one or not, is refused when its entity
    // references would bring in more text than a megabyte or five times its own size.
    bool fromNetwork = false;
};

class Document {
public:
    // A new, empty document (no root, no declaration).
    Document();

    // Loads replace the whole content. On failure they return false, leave the document empty
    // and describe the failure in parseError(), as the original's load did; they never raise.
    // `text` is UTF-8 already: an encoding named in its declaration is kept for save() but not
    // used to decode it.
    bool loadXML(std::string_view text, const LoadOptions& options = {});
    // A file is decoded by its byte-order mark or declared encoding (UTF-8 when neither).
    bool load(const std::filesystem::path& file, const LoadOptions& options = {});
    const ParseError& parseError() const;

    // Raising twins: an AutomationError whose description is parseError().describe().
    static Document parse(std::string_view text, const LoadOptions& options = {});
    static Document parseFile(const std::filesystem::path& file, const LoadOptions& options = {});

    // The document node itself, for navigation and selection from the top.
    Node node() const;
    // The root element; a null node when the document is empty.
    Node documentElement() const;
    // Top-level nodes (comments, processing instructions, the root). The XML declaration is
    // not a node here; see declaration().
    std::vector<Node> childNodes() const;
    Node appendChild(const Node& child);

    std::optional<Declaration> declaration() const;
    void setDeclaration(Declaration declaration);
    void removeDeclaration();

    // The file a document was loaded from, or the base address given with its text.
    std::string url() const;

    Node createElement(std::string_view name);
    // An element in a namespace; `qualifiedName` may carry a prefix ("soap:Envelope").
    Node createElementNS(std::string_view namespaceUri, std::string_view qualifiedName);
    Node createTextNode(std::string_view text);
    Node createCDATASection(std::string_view text);
    Node createComment(std::string_view text);
    Node createProcessingInstruction(std::string_view target, std::string_view data);
    // A copy of a node of any document, owned by this one and not yet in its tree.
    Node importNode(const Node& node, bool deep);

    void setSelectionLanguage(SelectionLanguage language);
    SelectionLanguage selectionLanguage() const;
    // The original's "SelectionNamespaces" text: declarations separated by blanks,
    // "xmlns:a='urn:a' xmlns:b=\"urn:b\"". Replaces the earlier set; raises on bad syntax.
    void setSelectionNamespaces(std::string_view declarations);
    void addSelectionNamespace(std::string_view prefix, std::string_view uri);

    // Serialised as the original's text property did: the declaration without its encoding
    // (the text is already decoded), every top-level node followed by CR LF, no indentation.
    std::string xml() const;
    // Writes the file in the declared encoding (UTF-8 when none), with the declaration as
    // held, encoding included. Characters the encoding cannot hold become character
    // references. The file is written whole or not at all (fs::writeFile), which raises the
    // runtime's file errors when it cannot be.
    void save(const std::filesystem::path& file) const;

    // A deep copy: tree, declaration, selection settings and url.
    Document clone() const;

    // Same underlying document.
    friend bool operator==(const Document& a, const Document& b) { return a.state_ == b.state_; }

private:
    explicit Document(std::shared_ptr<detail::DocState> state);
    friend class Node;
    friend struct detail::Access;
    std::shared_ptr<detail::DocState> state_;
};

}  // namespace xml
