#pragma once
// Inside the xml service only: what keeps a document's entities from multiplying it.
//
// An entity reference stays a reference in the tree, and every read of the text around it
// (a node's text, an attribute's value, a serialisation) expands it again. One entity of a
// hundred kilobytes referenced a thousand times is a small document that every reader turns
// into a hundred megabytes. So the text the references of a document bring in is measured once,
// right after parsing, and a document whose references bring in more than it may is refused.

#include <libxml/tree.h>

#include <cstddef>
#include <string_view>

namespace xml::detail {

// Whether the bytes, before their first element, hold a document type declaration ("<!DOCTYPE"
// after the XML declaration, processing instructions, comments and blanks).
bool hasDocumentType(std::string_view bytes);

// What the references of a document of `documentBytes` bytes may bring in: a megabyte, or five
// times the document when that is more.
std::size_t allowedEntityText(std::size_t documentBytes);

// The text that the entity references of the document bring in, nested references expanded,
// attribute values included; counting stops once it passes `limit` (the result is then
// limit + 1).
std::size_t entityText(xmlDocPtr doc, std::size_t limit);

}  // namespace xml::detail
