/*
 * Builds a ServiceDescription from a WSDL 1.1 document and whatever it imports: the endpoint, the
 * target namespace, and for each binding operation its SOAPAction, style, use, request element,
 * namespace and ordered (name, type) parameters. Reader fetches each address once, follows
 * wsdl:import and schema import/include depth first, and keeps every definitions root and schema
 * in load order. Lookups return the first match in that order. readWsdl chooses the port and its
 * binding, then reads each operation, expanding document-style element parts through readWrapper.
 * Every failure raises ServiceUnusable with the address concerned.
 */
#include "platform/http/wsdl.h"

#include <fstream>
#include <iterator>
#include <set>

#include "platform/automation/clerk_words.h"
#include "platform/xml/document.h"

namespace http::detail {

namespace {

// These are registered as the prefixes wsdl, soap and xsd in every parsed document, and all XPath
// expressions below depend on them.
constexpr const char* WsdlNs = "http://schemas.xmlsoap.org/wsdl/";
constexpr const char* SoapBindingNs = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr const char* SchemaNs = "http://www.w3.org/2001/XMLSchema";
// A description that cannot be read or used: the clerk's words name its server.
[[noreturn]] void fail(const std::string& description, const std::string& address) {
    automation::raiseAbout(automation::errors::ServiceUnusable, description, address);
}

bool isWeb(const std::string& address) {
    auto lower = address.substr(0, 8);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// Drops the prefix without resolving it: "tns:GetQuote" gives "GetQuote", and a name without a
// colon is returned unchanged.
std::string localPart(const std::string& qname) {
    size_t colon = qname.find(':');
    return colon == std::string::npos ? qname : qname.substr(colon + 1);
}

std::string attribute(const xml::Node& node, const char* name) { return node.getAttribute(name).value_or(""); }

std::string fetch(const std::string& address, const Timeouts& timeouts) {
    if (isWeb(address)) {
        Response response = get(address, {}, timeouts);
        response.raiseOnTransportError();
        if (response.status >= 400)
            fail("The service description " + address + " could not be read: HTTP " + std::to_string(response.status) + " " +
                 response.statusText,
                 address);
        return response.text();
    }
    std::string path = address.rfind("file://", 0) == 0 ? address.substr(7) : address;
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("The service description " + address + " could not be read", address);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

xml::Document parse(const std::string& text, const std::string& address) {
    xml::Document doc;
    if (!doc.loadXML(text, {.fromNetwork = true}))
        fail("The service description " + address + " cannot be read: " + doc.parseError().describe(), address);
    // XPath is chosen so that the prefixed expressions used throughout can be evaluated.
    doc.setSelectionLanguage(xml::SelectionLanguage::XPath);
    doc.addSelectionNamespace("wsdl", WsdlNs);
    doc.addSelectionNamespace("soap", SoapBindingNs);
    doc.addSelectionNamespace("xsd", SchemaNs);
    return doc;
}

// One schema: its element, its effective target namespace (inherited when the schema was
// included), and whether elementFormDefault is "qualified".
struct Schema {
    xml::Node node;
    std::string targetNamespace;
    bool qualified = false;
};

class Reader {
public:
    explicit Reader(const Timeouts& timeouts) : timeouts_(timeouts) {}

    void loadWsdl(const std::string& address) {
        // seen_ holds the address string exactly as resolved, so a repeated or cyclic import stops
        // here, while the same file written two different ways is fetched twice.
        if (!seen_.insert(address).second) return;
        xml::Document doc = parse(fetch(address, timeouts_), address);
        xml::Node root = doc.node().selectSingleNode("/wsdl:definitions");
        if (root.isNull()) fail("The document " + address + " is not a service description (WSDL 1.1)", address);
        // The first loaded document with a targetNamespace supplies it; imported documents only
        // fill it in when the earlier ones had none.
        if (targetNamespace_.empty()) targetNamespace_ = attribute(root, "targetNamespace");
        definitions_.push_back(root);
        // Imports without a location are ignored. Imported descriptions load before this
        // document's own schemas.
        for (const xml::Node& import : root.selectNodes("wsdl:import[@location]"))
            loadWsdl(resolveAddress(address, attribute(import, "location")));
        for (const xml::Node& schema : root.selectNodes("wsdl:types/xsd:schema")) addSchema(schema, address, {});
    }

    const std::vector<xml::Node>& definitions() const { return definitions_; }
    const std::string& targetNamespace() const { return targetNamespace_; }

    // The first node any description document gives for `expression` (relative to its root).
    xml::Node find(const std::string& expression) const {
        // Documents are searched in load order: the main document first, then its imports depth
        // first.
        for (const xml::Node& root : definitions_)
            if (xml::Node found = root.selectSingleNode(expression)) return found;
        return {};
    }

    // A top-level schema component (element or complexType) by its local name.
    std::pair<xml::Node, const Schema*> schemaComponent(const std::string& kind, const std::string& name) const {
        // Matches on the local name only, whatever the namespace, and takes the first schema that
        // has it.
        for (const Schema& schema : schemas_)
            if (xml::Node found = schema.node.selectSingleNode("xsd:" + kind + "[@name='" + name + "']"))
                return {found, &schema};
        return {{}, nullptr};
    }

private:
    void addSchema(const xml::Node& schema, const std::string& address, const std::string& inheritedNamespace) {
        // An imported schema without targetNamespace gets an empty one. An included schema
        // inherits the includer's namespace.
        std::string ns = schema.getAttribute("targetNamespace").value_or(inheritedNamespace);
        // A schema is recorded before the schemas it references, and it shares the seen_ set with
        // the description documents.
        schemas_.push_back({schema, ns, attribute(schema, "elementFormDefault") == "qualified"});
        for (const xml::Node& reference : schema.selectNodes("xsd:import[@schemaLocation] | xsd:include[@schemaLocation]")) {
            std::string location = resolveAddress(address, attribute(reference, "schemaLocation"));
            if (!seen_.insert(location).second) continue;
            xml::Document doc = parse(fetch(location, timeouts_), location);
            xml::Node root = doc.node().selectSingleNode("/xsd:schema");
            if (root.isNull()) fail("The document " + location + " is not an XML schema", location);
            addSchema(root, location, reference.localName() == "include" ? ns : std::string());
        }
    }

    Timeouts timeouts_;
    std::set<std::string> seen_;
    std::vector<xml::Node> definitions_;
    std::vector<Schema> schemas_;
    std::string targetNamespace_;
};

// The parameters of a document/literal request element, in order.
void readWrapper(const Reader& reader, SoapOperation& operation, const std::string& elementName) {
    // The element name is kept even when no schema declares it; the namespace set by readOperation
    // then stays in place and no parameters are added.
    operation.requestElement = elementName;
    auto [element, schema] = reader.schemaComponent("element", elementName);
    if (element.isNull()) return;
    operation.requestNamespace = schema->targetNamespace;
    operation.qualifiedParameters = schema->qualified;
    xml::Node type = element.selectSingleNode("xsd:complexType");
    // An element without an inline complexType is looked up through its named type, matched by
    // local name.
    if (type.isNull() && element.hasAttribute("type")) type = reader.schemaComponent("complexType", localPart(attribute(element, "type"))).first;
    if (type.isNull()) return;
    for (const xml::Node& child : type.selectNodes("xsd:sequence/xsd:element | xsd:all/xsd:element")) {
        // A ref particle takes the local part of the ref as its name, and its type is then empty,
        // because only the type attribute is read.
        std::string name = child.hasAttribute("name") ? attribute(child, "name") : localPart(attribute(child, "ref"));
        operation.parameters.emplace_back(name, attribute(child, "type"));
    }
}

SoapOperation readOperation(const Reader& reader, const xml::Node& bindingOperation, const std::string& defaultStyle,
                            const std::string& portType) {
    SoapOperation operation;
    operation.name = attribute(bindingOperation, "name");
    xml::Node soapOperation = bindingOperation.selectSingleNode("soap:operation");
    // SOAPAction stays empty when the binding operation has no soap:operation.
    if (soapOperation) operation.soapAction = attribute(soapOperation, "soapAction");
    // A style on the operation overrides the binding's default; use counts as encoded only when it
    // is literally "encoded".
    std::string style = soapOperation && soapOperation.hasAttribute("style") ? attribute(soapOperation, "style") : defaultStyle;
    operation.rpc = style == "rpc";
    xml::Node body = bindingOperation.selectSingleNode("wsdl:input/soap:body");
    operation.encoded = body && attribute(body, "use") == "encoded";
    // soap:body's namespace is taken when present, otherwise the description's target namespace.
    operation.requestNamespace = body && body.hasAttribute("namespace") ? attribute(body, "namespace") : reader.targetNamespace();

    // The input message is found through the portType and operation names, with prefixes dropped
    // and not resolved.
    xml::Node input = reader.find("wsdl:portType[@name='" + portType + "']/wsdl:operation[@name='" + operation.name + "']/wsdl:input");
    xml::Node message = input ? reader.find("wsdl:message[@name='" + localPart(attribute(input, "message")) + "']") : xml::Node();
    std::vector<xml::Node> parts = message ? message.selectNodes("wsdl:part") : std::vector<xml::Node>{};

    // rpc: the wrapper is named after the operation, its parameters are the message parts, and
    // they are unqualified.
    if (operation.rpc) {
        operation.requestElement = operation.name;
        operation.qualifiedParameters = false;
        for (const xml::Node& part : parts) operation.parameters.emplace_back(attribute(part, "name"), attribute(part, "type"));
    } else if (!parts.empty() && parts.front().hasAttribute("element")) {
        readWrapper(reader, operation, localPart(attribute(parts.front(), "element")));
    } else {
        operation.requestElement = operation.name;
    }
    return operation;
}

}  // namespace

std::string resolveAddress(const std::string& base, const std::string& location) {
    if (location.find("://") != std::string::npos) return location;
    if (isWeb(base)) {
        size_t authorityEnd = base.find('/', base.find("://") + 3);
        std::string origin = authorityEnd == std::string::npos ? base : base.substr(0, authorityEnd);
        if (!location.empty() && location[0] == '/') return origin + location;
        std::string path = base.substr(0, base.find_first_of("?#"));
        if (!location.empty() && location[0] == '?') return path + location;
        size_t slash = path.rfind('/');
        return (slash == std::string::npos || slash < origin.size() ? origin + "/" : path.substr(0, slash + 1)) + location;
    }
    // For files, an absolute path is kept. A relative one joins the base's directory, and with a
    // base that has no slash it is returned unchanged.
    if (!location.empty() && location[0] == '/') return location;
    std::string path = base.rfind("file://", 0) == 0 ? base.substr(7) : base;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? location : path.substr(0, slash + 1) + location;
}

ServiceDescription readWsdl(const std::string& address, const std::string& service, const std::string& port,
                            const Timeouts& timeouts) {
    Reader reader(timeouts);
    reader.loadWsdl(address);

    // Service "S" with no port gives "wsdl:service[@name='S']/wsdl:port[soap:address]".
    // soap:address is in the SOAP 1.1 binding namespace, which limits the match to SOAP 1.1 ports.
    std::string selector = "wsdl:service" + (service.empty() ? std::string() : "[@name='" + service + "']") + "/wsdl:port" +
                           (port.empty() ? std::string() : "[@name='" + port + "']") + "[soap:address]";
    xml::Node chosen = reader.find(selector);
    if (chosen.isNull())
        fail("The service description " + address + " has no SOAP 1.1 port" +
                 (service.empty() && port.empty() ? std::string() : " named so"),
             address);

    ServiceDescription description;
    description.endpoint = attribute(chosen.selectSingleNode("soap:address"), "location");
    description.targetNamespace = reader.targetNamespace();
    std::string bindingName = localPart(attribute(chosen, "binding"));
    xml::Node binding = reader.find("wsdl:binding[@name='" + bindingName + "']");
    if (binding.isNull()) fail("The service description " + address + " has no binding " + bindingName, address);
    xml::Node soapBinding = binding.selectSingleNode("soap:binding");
    // A binding without a style attribute on soap:binding is read as document style.
    std::string style = soapBinding && soapBinding.hasAttribute("style") ? attribute(soapBinding, "style") : "document";
    std::string portType = localPart(attribute(binding, "type"));
    for (const xml::Node& operation : binding.selectNodes("wsdl:operation")) {
        SoapOperation read = readOperation(reader, operation, style, portType);
        description.operations.emplace(read.name, std::move(read));
    }
    return description;
}

}  // namespace http::detail
