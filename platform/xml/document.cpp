#include "platform/xml/document.h"

#include <libxml/parser.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/config/config.h"
#include "platform/xml/doc_state.h"
#include "platform/xml/entity_guard.h"
#include "platform/xml/entity_loader.h"

namespace xml {

using detail::DocState;
using detail::raise;
using detail::str;
using detail::xs;

std::string ParseError::describe() const {
    if (line <= 0) return reason;
    return reason + " (line " + std::to_string(line) + ", position " + std::to_string(linePos) + ")";
}

namespace {

// The library's code for a file that cannot be read (its own "I/O" class of errors).
constexpr int FileErrorCode = XML_IO_LOAD_ERROR;

// The library's codes for a document refused for its size, for its document type declaration
// and for what its entities expand to.
constexpr int TooLargeCode = XML_ERR_INTERNAL_ERROR;
constexpr int DocumentTypeCode = XML_ERR_DOCTYPE_NOT_FINISHED;
constexpr int EntityTextCode = XML_ERR_ENTITY_LOOP;

// Far beyond any answer, template or file the system reads (answers carry whole files in
// Base64), yet a bound on what one document may take.
constexpr long long defaultMaxDocumentBytes = 64LL * 1024 * 1024;

long long maxDocumentBytes() { return config::getInteger("Xml", "MaxDocumentBytes", defaultMaxDocumentBytes); }

ParseError tooLarge(std::uintmax_t size, long long limit, const std::string& url) {
    return ParseError{TooLargeCode,
                      "The document (" + std::to_string(size) + " bytes) is larger than the limit of " +
                          std::to_string(limit) + " bytes (setting MaxDocumentBytes of Xml.conf)",
                      0, 0, url};
}

void refuse(DocState& state, ParseError error) {
    state.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    state.declaration.reset();
    state.parseError = std::move(error);
}

bool parseInto(DocState& state, std::string_view bytes, const std::string& url, const char* encoding,
               const LoadOptions& options) {
    if (const long long limit = maxDocumentBytes(); static_cast<long long>(bytes.size()) > limit) {
        refuse(state, tooLarge(bytes.size(), limit, url));
        return false;
    }
    if (options.fromNetwork && detail::hasDocumentType(bytes)) {
        refuse(state, ParseError{DocumentTypeCode,
                                 "El documento trae una declaración de tipo de documento (DOCTYPE), que ninguna "
                                 "respuesta de un servicio trae: no se lee",
                                 0, 0, url});
        return false;
    }
    detail::ErrorCapture capture;
    // The library's own limits stay on (nested entities, depth, node size); no network, and no
    // external DTD or entity is ever read.
    int flags = XML_PARSE_NONET;
    if (!options.preserveWhiteSpace) flags |= XML_PARSE_NOBLANKS;
    if (encoding) flags |= XML_PARSE_IGNORE_ENC;
    detail::NoExternalResources noExternal;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) raise("Out of memory");
    xmlDocPtr doc = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()),
                                      url.empty() ? nullptr : url.c_str(), encoding, flags);
    bool wellFormed = doc && context->wellFormed;
    ParseError error;
    if (!wellFormed) {
        if (const auto* first = capture.first()) {
            error.errorCode = first->code ? first->code : XML_ERR_INTERNAL_ERROR;
            error.reason = first->message;
            error.line = first->line;
            error.linePos = first->column;
        } else {
            error.errorCode = XML_ERR_INTERNAL_ERROR;
            error.reason = "The document could not be read";
        }
    } else if (const std::size_t allowed = detail::allowedEntityText(bytes.size());
               detail::entityText(doc, allowed) > allowed) {
        error.errorCode = EntityTextCode;
        error.reason = "Las referencias a entidades del documento agregan más de " + std::to_string(allowed) +
                       " bytes de texto, lo más que puede crecer un documento de " + std::to_string(bytes.size()) +
                       " bytes: no se lee";
        wellFormed = false;
    }
    if (!wellFormed) {
        error.url = url;
        if (doc) xmlFreeDoc(doc);
        doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    }
    xmlFreeParserCtxt(context);
    state.reset(doc);
    state.parseError = std::move(error);
    state.declaration = wellFormed ? detail::sniffDeclaration(bytes) : std::nullopt;
    return wellFormed;
}

}  // namespace

Document::Document() : state_(std::make_shared<DocState>()) {}

Document::Document(std::shared_ptr<DocState> state) : state_(std::move(state)) {}

bool Document::loadXML(std::string_view text, const LoadOptions& options) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return parseInto(*state_, text, options.baseUrl, "UTF-8", options);
}

bool Document::load(const std::filesystem::path& file, const LoadOptions& options) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    std::string url = (ec ? file : absolute).string();
    if (const auto size = std::filesystem::file_size(file, ec); !ec) {
        if (const long long limit = maxDocumentBytes(); size > static_cast<std::uintmax_t>(limit)) {
            refuse(*state_, tooLarge(size, limit, url));
            return false;
        }
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        int cause = errno;
        refuse(*state_, ParseError{FileErrorCode, "Cannot read the file " + file.string() + ": " + std::strerror(cause), 0, 0, url});
        return false;
    }
    return parseInto(*state_, bytes, url, options.encoding.empty() ? nullptr : options.encoding.c_str(), options);
}

const ParseError& Document::parseError() const { return state_->parseError; }

Document Document::parse(std::string_view text, const LoadOptions& options) {
    Document document;
    if (!document.loadXML(text, options)) raise(document.parseError().describe());
    return document;
}

Document Document::parseFile(const std::filesystem::path& file, const LoadOptions& options) {
    Document document;
    if (!document.load(file, options)) raise(document.parseError().describe());
    return document;
}

Node Document::node() const { return state_->wrap(reinterpret_cast<xmlNodePtr>(state_->doc)); }

Node Document::documentElement() const { return state_->wrap(xmlDocGetRootElement(state_->doc)); }

std::vector<Node> Document::childNodes() const { return node().childNodes(); }

Node Document::appendChild(const Node& child) { return node().appendChild(child); }

std::optional<Declaration> Document::declaration() const { return state_->declaration; }

void Document::setDeclaration(Declaration declaration) { state_->declaration = std::move(declaration); }

void Document::removeDeclaration() { state_->declaration.reset(); }

std::string Document::url() const { return str(state_->doc->URL); }

namespace {

std::pair<std::string, std::string> splitQualified(std::string_view name) {
    size_t colon = name.find(':');
    if (colon == std::string_view::npos) return {"", std::string(name)};
    return {std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

void requireName(std::string_view name) {
    if (name.empty()) raise("A node name cannot be empty");
    std::string text(name);
    if (xmlValidateQName(xs(text), 0) != 0) raise("'" + text + "' is not a valid name");
}

}  // namespace

Node Document::createElement(std::string_view name) {
    requireName(name);
    xmlNodePtr node = xmlNewDocNode(state_->doc, nullptr, xs(std::string(name)), nullptr);
    if (!node) raise("Out of memory");
    state_->keepDetached(node);
    return state_->wrap(node);
}

Node Document::createElementNS(std::string_view namespaceUri, std::string_view qualifiedName) {
    if (namespaceUri.empty()) return createElement(qualifiedName);
    requireName(qualifiedName);
    auto [prefix, local] = splitQualified(qualifiedName);
    xmlNodePtr node = xmlNewDocNode(state_->doc, nullptr, xs(local), nullptr);
    if (!node) raise("Out of memory");
    state_->keepDetached(node);
    xmlNsPtr ns = xmlNewNs(node, xs(std::string(namespaceUri)), prefix.empty() ? nullptr : xs(prefix));
    if (!ns) raise("The namespace prefix '" + prefix + "' cannot be declared");
    xmlSetNs(node, ns);
    return state_->wrap(node);
}

Node Document::createTextNode(std::string_view text) {
    xmlNodePtr node = xmlNewDocTextLen(state_->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
    if (!node) raise("Out of memory");
    state_->keepDetached(node);
    return state_->wrap(node);
}

Node Document::createCDATASection(std::string_view text) {
    xmlNodePtr node = xmlNewCDataBlock(state_->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
    if (!node) raise("Out of memory");
    state_->keepDetached(node);
    return state_->wrap(node);
}

Node Document::createComment(std::string_view text) {
    xmlNodePtr node = xmlNewDocComment(state_->doc, xs(std::string(text)));
    if (!node) raise("Out of memory");
    state_->keepDetached(node);
    return state_->wrap(node);
}

Node Document::createProcessingInstruction(std::string_view target, std::string_view data) {
    requireName(target);
    std::string name(target);
    if (name == "xml" || name == "XML") raise("The XML declaration is set with setDeclaration, not as a node");
    xmlNodePtr node = xmlNewDocPI(state_->doc, xs(name), xs(std::string(data)));
    if (!node) raise("Out of memory");
    state_->keepDetached(node);
    return state_->wrap(node);
}

Node Document::importNode(const Node& node, bool deep) {
    if (node.isNull()) raise("There is no node to import");
    if (node.ns_) raise("A namespace declaration cannot be imported");
    xmlNodePtr source = detail::raw(node.node_);
    if (source->type == XML_DOCUMENT_NODE) raise("A document cannot be imported");
    xmlNodePtr copy = source->type == XML_ATTRIBUTE_NODE
                          ? reinterpret_cast<xmlNodePtr>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(source)))
                          : xmlDocCopyNode(source, state_->doc, deep ? 1 : 2);
    if (!copy) raise("The node could not be copied");
    copy->doc = state_->doc;
    state_->keepDetached(copy);
    return state_->wrap(copy);
}

void Document::setSelectionLanguage(SelectionLanguage language) { state_->language = language; }

SelectionLanguage Document::selectionLanguage() const { return state_->language; }

void Document::setSelectionNamespaces(std::string_view declarations) {
    static const std::regex one(R"re(\s*xmlns(?::([A-Za-z_][A-Za-z0-9_.\-]*))?\s*=\s*(?:"([^"]*)"|'([^']*)')\s*)re");
    std::string text(declarations);
    std::vector<std::pair<std::string, std::string>> parsed;
    auto position = text.cbegin();
    std::smatch match;
    while (position != text.cend()) {
        if (!std::regex_search(position, text.cend(), match, one, std::regex_constants::match_continuous)) {
            if (std::all_of(position, text.cend(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
                break;
            raise("The selection namespaces are not declarations of the form xmlns:prefix='uri': " + text);
        }
        if (match[1].matched) parsed.emplace_back(match[1].str(), match[2].matched ? match[2].str() : match[3].str());
        position = match[0].second;
    }
    state_->selectionNamespaces = std::move(parsed);
}

void Document::addSelectionNamespace(std::string_view prefix, std::string_view uri) {
    auto& list = state_->selectionNamespaces;
    std::erase_if(list, [&](const auto& entry) { return entry.first == prefix; });
    list.emplace_back(std::string(prefix), std::string(uri));
}

std::string Document::xml() const { return detail::serialiseDocument(*state_); }

void Document::save(const std::filesystem::path& file) const { detail::saveDocument(*state_, file); }

Document Document::clone() const {
    auto copy = std::make_shared<DocState>();
    xmlDocPtr doc = xmlCopyDoc(state_->doc, 1);
    if (!doc) raise("The document could not be copied");
    copy->reset(doc);
    copy->declaration = state_->declaration;
    copy->language = state_->language;
    copy->selectionNamespaces = state_->selectionNamespaces;
    return Document(std::move(copy));
}

}  // namespace xml
