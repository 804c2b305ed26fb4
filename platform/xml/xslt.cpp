#include "platform/xml/xslt.h"

#include <libxml/xmlIO.h>
#include <libxslt/pattern.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/xml/doc_state.h"
#include "platform/xml/entity_loader.h"

namespace xml {

using detail::raise;

namespace {

// libxslt reports through a printf-like function in pieces; the pieces are joined into lines.
struct Messages {
    std::string text;

    static void add(void* self, const char* format, ...) {
        char buffer[2048];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        static_cast<Messages*>(self)->text += buffer;
    }

    // The messages of both channels, without empty lines.
    std::string describe(const detail::ErrorCapture& parser, const std::string& fallback) const {
        std::string all;
        auto append = [&](const std::string& part) {
            size_t start = 0;
            while (start < part.size()) {
                size_t end = part.find('\n', start);
                if (end == std::string::npos) end = part.size();
                std::string line = part.substr(start, end - start);
                // The library marks the start of a report with a bare "error" line.
                bool bare = line == "error" || line == "warning";
                if (!bare && line.find_first_not_of(" \t\r") != std::string::npos) {
                    if (!all.empty()) all += '\n';
                    all += line;
                }
                start = end + 1;
            }
        };
        append(parser.joined());
        append(text);
        return all.empty() ? fallback : all;
    }
};

std::mutex& genericChannel() {
    static std::mutex m;
    return m;
}

void ensureXsltInitialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        detail::ensureInitialised();
        xsltInit();
        xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetDefaultSecurityPrefs(prefs);
    });
}

// Remote includes of a stylesheet are looked up beside it.
std::filesystem::path folderOf(const xmlChar* url) {
    std::string path = detail::str(url);
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    if (path.empty() || path.find("://") != std::string::npos) return {};
    return std::filesystem::path(path).parent_path();
}

}  // namespace

struct Stylesheet::Compiled {
    xsltStylesheetPtr style = nullptr;
    std::filesystem::path folder;  // where remote includes and documents are looked up
    ~Compiled() {
        if (style) xsltFreeStylesheet(style);
    }
};

namespace {

// Compiles `tree`, which the compiled stylesheet then owns (it is freed here on failure).
xsltStylesheetPtr compile(xmlDocPtr tree, const std::filesystem::path& folder) {
    detail::ErrorCapture parser;
    Messages messages;
    detail::LocalIncludeFolder includes(folder);
    xsltStylesheetPtr style = nullptr;
    {
        // The compiler reports through a process-wide channel.
        std::lock_guard lock(genericChannel());
        xsltSetGenericErrorFunc(&messages, &Messages::add);
        style = xsltParseStylesheetDoc(tree);
        xsltSetGenericErrorFunc(nullptr, nullptr);
    }
    if (!style) {
        xmlFreeDoc(tree);
        raise(messages.describe(parser, "The stylesheet could not be compiled"));
    }
    if (style->errors > 0) {
        std::string description = messages.describe(parser, "The stylesheet could not be compiled");
        xsltFreeStylesheet(style);
        raise(description);
    }
    return style;
}

// Runs the transform on a private copy of the source: whitespace stripping edits the tree it
// works on, and a Node of the caller's document must not see that.
xmlDocPtr apply(xsltStylesheetPtr style, const std::filesystem::path& folder, const Document& source,
                Messages& messages, detail::ErrorCapture& parser) {
    xmlDocPtr input = xmlCopyDoc(detail::Access::state(source).doc, 1);
    if (!input) raise("The source document could not be copied");
    detail::LocalIncludeFolder includes(folder);
    xsltTransformContextPtr context = xsltNewTransformContext(style, input);
    if (!context) {
        xmlFreeDoc(input);
        raise("Out of memory");
    }
    xsltSetCtxtSecurityPrefs(xsltGetDefaultSecurityPrefs(), context);
    xsltSetTransformErrorFunc(context, &messages, &Messages::add);
    xmlDocPtr result = xsltApplyStylesheetUser(style, input, nullptr, nullptr, nullptr, context);
    bool failed = !result || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED;
    xsltFreeTransformContext(context);
    xmlFreeDoc(input);
    if (failed) {
        if (result) xmlFreeDoc(result);
        raise(messages.describe(parser, "The transform failed"));
    }
    return result;
}

}  // namespace

Stylesheet Stylesheet::fromDocument(const Document& stylesheet) {
    ensureXsltInitialised();
    const detail::DocState& state = detail::Access::state(stylesheet);
    if (!xmlDocGetRootElement(state.doc)) raise("The stylesheet document is empty");
    xmlDocPtr tree = xmlCopyDoc(state.doc, 1);
    if (!tree) raise("The stylesheet could not be copied");
    if (!tree->URL && state.doc->URL) tree->URL = xmlStrdup(state.doc->URL);
    auto compiled = std::make_shared<Compiled>();
    compiled->folder = folderOf(tree->URL);
    compiled->style = compile(tree, compiled->folder);
    return Stylesheet(std::move(compiled));
}

Stylesheet Stylesheet::fromFile(const std::filesystem::path& file) {
    LoadOptions options;
    options.preserveWhiteSpace = true;
    return fromDocument(Document::parseFile(file, options));
}

Stylesheet Stylesheet::fromText(std::string_view text, const std::string& baseUrl) {
    LoadOptions options;
    options.preserveWhiteSpace = true;
    options.baseUrl = baseUrl;
    return fromDocument(Document::parse(text, options));
}

std::string Stylesheet::transform(const Document& source) const {
    Messages messages;
    detail::ErrorCapture parser;
    xmlDocPtr result = apply(compiled_->style, compiled_->folder, source, messages, parser);
    // No encoder: the output stays in the library's own UTF-8.
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    if (!out) {
        xmlFreeDoc(result);
        raise("Out of memory");
    }
    int written = xsltSaveResultTo(out, result, compiled_->style);
    std::string text;
    if (written >= 0) text.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)), xmlOutputBufferGetSize(out));
    xmlOutputBufferClose(out);
    xmlFreeDoc(result);
    if (written < 0) raise("The transform result could not be written");
    return text;
}

Document Stylesheet::transformToDocument(const Document& source) const {
    Messages messages;
    detail::ErrorCapture parser;
    xmlDocPtr result = apply(compiled_->style, compiled_->folder, source, messages, parser);
    auto state = std::make_shared<detail::DocState>();
    state->reset(result);
    return detail::Access::document(std::move(state));
}

bool Stylesheet::hasTemplateFor(const Node& element) const {
    xmlNodePtr node = detail::Access::node(element);
    if (!node || node->type != XML_ELEMENT_NODE) return false;
    xsltTransformContextPtr context = xsltNewTransformContext(compiled_->style, node->doc);
    if (!context) raise("Out of memory");
    const bool found = xsltGetTemplate(context, node, nullptr) != nullptr;
    xsltFreeTransformContext(context);
    return found;
}

std::string transformNode(const Document& source, const Document& stylesheet) {
    return Stylesheet::fromDocument(stylesheet).transform(source);
}

}  // namespace xml
