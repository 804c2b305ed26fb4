// Text forms of nodes and documents, and the XML declaration read from raw bytes.

#include <libxml/xmlsave.h>

#include <regex>

#include "platform/fs/file_io.h"
#include "platform/xml/doc_state.h"

namespace xml::detail {

namespace {

// Serialises `node` through the library in `encoding`; characters the encoding cannot hold
// become character references.
std::string saveNode(xmlNodePtr node, const char* encoding) {
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) raise("Out of memory");
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, encoding, XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (!save) {
        xmlBufferFree(buffer);
        raise(std::string("The encoding ") + encoding + " is not supported");
    }
    xmlSaveTree(save, node);
    xmlSaveClose(save);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return text;
}

std::string declarationText(const Declaration& d, bool withEncoding) {
    std::string text = "<?xml version=\"" + d.version + "\"";
    if (withEncoding && !d.encoding.empty()) text += " encoding=\"" + d.encoding + "\"";
    if (!d.standalone.empty()) text += " standalone=\"" + d.standalone + "\"";
    return text + "?>";
}

bool asciiCompatible(const std::string& encoding) {
    std::string e;
    for (char c : encoding) e += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return e.rfind("UTF-16", 0) != 0 && e.rfind("UTF-32", 0) != 0 && e.rfind("UCS", 0) != 0 &&
           e.rfind("UNICODE", 0) != 0 && e.rfind("EBCDIC", 0) != 0;
}

std::string documentText(const DocState& state, const char* encoding, bool withEncoding) {
    std::string text;
    if (state.declaration) text += declarationText(*state.declaration, withEncoding) + "\r\n";
    for (xmlNodePtr child = state.doc->children; child; child = child->next) {
        text += saveNode(child, encoding);
        text += "\r\n";
    }
    return text;
}

}  // namespace

std::string serialiseNode(xmlNodePtr node) {
    if (node->type == XML_ATTRIBUTE_NODE) {
        std::string text = saveNode(node, "UTF-8");  // ` name="value"`
        return text.empty() || text.front() != ' ' ? text : text.substr(1);
    }
    return saveNode(node, "UTF-8");
}

std::string serialiseDocument(const DocState& state) { return documentText(state, "UTF-8", false); }

void saveDocument(const DocState& state, const std::filesystem::path& file) {
    std::string encoding = state.declaration && !state.declaration->encoding.empty() ? state.declaration->encoding : "UTF-8";
    if (!asciiCompatible(encoding)) raise("Saving in the encoding " + encoding + " is not supported");
    std::string bytes = documentText(state, encoding.c_str(), true);
    fs::writeFile(file, bytes);
}

std::optional<Declaration> sniffDeclaration(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string head;
    bool wide = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" ||
                (bytes.size() > 1 && (bytes[0] == '\0' || bytes[1] == '\0'));
    for (char c : bytes.substr(0, 512)) {
        if (wide && (c == '\0' || c == '\xFF' || c == '\xFE')) continue;
        head += c;
    }
    if (head.rfind("<?xml", 0) != 0 || head.size() < 6 || !std::isspace(static_cast<unsigned char>(head[5])))
        return std::nullopt;
    size_t end = head.find("?>");
    if (end == std::string::npos) return std::nullopt;
    std::string inside = head.substr(5, end - 5);
    static const std::regex pseudoAttribute(R"re(([A-Za-z]+)\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
    Declaration d;
    d.version.clear();
    for (auto it = std::sregex_iterator(inside.begin(), inside.end(), pseudoAttribute); it != std::sregex_iterator(); ++it) {
        std::string value = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
        if ((*it)[1] == "version") d.version = value;
        else if ((*it)[1] == "encoding") d.encoding = value;
        else if ((*it)[1] == "standalone") d.standalone = value;
    }
    if (d.version.empty()) d.version = "1.0";
    return d;
}

}  // namespace xml::detail
