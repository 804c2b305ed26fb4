#pragma once
// XSLT 1.0 transforms, as the original's transformNode gave them: a source document and a
// stylesheet in, the result as text out.
//
// xsl:include and xsl:import resolve relative to the stylesheet's own file (or the base
// address given with its text). Nothing is fetched from the network: an include named by an
// http or https address is looked up by its file name in the stylesheet's folder, so a
// published stylesheet works when the files it includes are shipped beside it. A transform may
// read files (document()) but not write any.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xml/document.h"

namespace xml {

class Stylesheet {
public:
    // Each raises an AutomationError with the library's messages when the stylesheet does not
    // read or compile (an include that cannot be found among them).
    static Stylesheet fromFile(const std::filesystem::path& file);
    static Stylesheet fromDocument(const Document& stylesheet);  // includes resolve against its url()
    static Stylesheet fromText(std::string_view text, const std::string& baseUrl = {});

    // The result serialised by the stylesheet's xsl:output (method text gives the bare text),
    // always as UTF-8 whatever encoding the output names. Raises with the library's messages
    // when the transform fails or an xsl:message terminates it. The source is not changed.
    std::string transform(const Document& source) const;
    // The result tree as a document.
    Document transformToDocument(const Document& source) const;

    // True when a template of the stylesheet (its includes and imports among them) matches the
    // element in the default mode; false when only the built-in rules would handle it.
    bool hasTemplateFor(const Node& element) const;

private:
    struct Compiled;
    explicit Stylesheet(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
    std::shared_ptr<const Compiled> compiled_;
};

// source.transformNode(stylesheet) of the original.
std::string transformNode(const Document& source, const Document& stylesheet);

}  // namespace xml
