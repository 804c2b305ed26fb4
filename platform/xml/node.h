#pragma once
// One node of an XML document (element, attribute, text, CDATA section, comment, processing
// instruction or the document itself). A Node is a reference: copies refer to the same node,
// and the node keeps its document alive. A default-constructed Node is null, the answer of a
// selection or navigation that finds nothing ("Nothing" in the original).
//
// Errors (an edit the tree cannot take, a bad selection expression, a typed value that does
// not decode) raise automation::AutomationError with the library's message.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"

namespace xml {

namespace detail {
struct DocState;
struct Access;
}

class Document;

// The numbers the original object model gives node types.
enum class NodeType {
    Element = 1,
    Attribute = 2,
    Text = 3,
    CDataSection = 4,
    EntityReference = 5,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Other = 0,
};

class Node {
public:
    Node() = default;

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }

    NodeType nodeType() const;
    // The qualified name as written ("cfdi:Comprobante", "xmlns:cfdi"); "#text", "#comment",
    // "#cdata-section" or "#document" for nodes without a name.
    std::string nodeName() const;
    // The name without its prefix; empty for nodes without a name.
    std::string localName() const;
    std::string prefix() const;
    std::string namespaceUri() const;

    // Elements and the document: all descendant text joined. Other nodes: their value.
    std::string text() const;
    // Elements: replaces the whole content by one text node (none for the empty text).
    // Attributes, text, CDATA, comments and processing instructions: replaces the value.
    void setText(std::string_view text);

    // The node and its content as text (an attribute as name="value").
    std::string xml() const;

    Document ownerDocument() const;
    Node parentNode() const;  // the owner element for an attribute
    Node firstChild() const;
    Node lastChild() const;
    Node nextSibling() const;
    Node previousSibling() const;
    // The children in order, taken now: later edits do not change the returned list.
    std::vector<Node> childNodes() const;
    bool hasChildNodes() const;

    // Tree edits. A node from another document must be imported first (Document::importNode).
    // A node already in the tree moves. Each returns the node that was inserted or removed.
    Node appendChild(const Node& child);
    Node insertBefore(const Node& child, const Node& reference);  // null reference: append
    Node removeChild(const Node& child);
    Node replaceChild(const Node& child, const Node& old);
    Node cloneNode(bool deep) const;  // same document, not in the tree

    // Attributes of an element in document order, namespace declarations first (they are
    // attributes in the original's model too). Empty for other nodes.
    std::vector<Node> attributes() const;
    // By qualified name as written ("version", "xsi:schemaLocation", "xmlns:cfdi").
    std::optional<std::string> getAttribute(std::string_view name) const;
    Node getAttributeNode(std::string_view name) const;
    bool hasAttribute(std::string_view name) const { return getAttribute(name).has_value(); }
    // "xmlns" and "xmlns:p" declare namespaces; "p:name" uses the namespace p is bound to
    // where the element stands.
    void setAttribute(std::string_view name, std::string_view value);
    void setAttributeNS(std::string_view namespaceUri, std::string_view qualifiedName, std::string_view value);
    // Removing an attribute that is not there does nothing.
    void removeAttribute(std::string_view name);

    // Descendant elements whose qualified name as written is `name` ("*" for all), in
    // document order.
    std::vector<Node> getElementsByTagName(std::string_view name) const;

    // Selection from this node in the document's selection language (see document.h).
    Node selectSingleNode(std::string_view expression) const;
    std::vector<Node> selectNodes(std::string_view expression) const;

    // Typed values as the original's data types: setting "bin.base64" or "bin.hex" marks the
    // element with the datatypes namespace attribute dt:dt; "string" or "" removes the mark.
    // Other type names raise.
    std::string dataType() const;
    void setDataType(std::string_view type);
    // bin.base64 / bin.hex: the decoded bytes (white space ignored; text that does not decode
    // raises). Untyped: the text.
    automation::Variant typedValue() const;
    // bin.base64 / bin.hex: the bytes encoded as the element's text. Untyped: the value's text.
    void setTypedValue(const automation::Variant& value);

    friend bool operator==(const Node& a, const Node& b) { return a.node_ == b.node_ && a.ns_ == b.ns_; }

private:
    friend class Document;
    friend struct detail::DocState;
    friend struct detail::Access;
    Node(std::shared_ptr<detail::DocState> doc, void* node, void* ns = nullptr)
        : doc_(std::move(doc)), node_(node), ns_(ns) {}

    std::shared_ptr<detail::DocState> doc_;
    void* node_ = nullptr;  // the node; for a namespace declaration, the element declaring it
    void* ns_ = nullptr;    // set only for a namespace declaration seen as an attribute
};

}  // namespace xml
