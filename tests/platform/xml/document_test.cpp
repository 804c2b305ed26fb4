#include "platform/xml/document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/config/config.h"
#include "tests/platform/xml/support.h"

namespace {

using namespace xml;
using xml_test::errorOf;

const char* const Invoice =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " version=\"3.2\" xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 cfdv32.xsd\">\n"
    "  <cfdi:Emisor nombre=\"Compañía &amp; Asociados\" rfc=\"AAA010101AAA\"/>\n"
    "  <cfdi:Concepto descripcion=\"Piñata &quot;grande&quot; &lt;azul&gt;\">Año de publicación: niño</cfdi:Concepto>\n"
    "</cfdi:Comprobante>\n";

TEST(XmlDocument, RoundTripKeepsNamespacesSpanishTextAndEscapes) {
    Document doc = Document::parse(Invoice);
    Node root = doc.documentElement();
    EXPECT_EQ(root.nodeName(), "cfdi:Comprobante");
    EXPECT_EQ(root.localName(), "Comprobante");
    EXPECT_EQ(root.prefix(), "cfdi");
    EXPECT_EQ(root.namespaceUri(), "http://www.sat.gob.mx/cfd/3");
    EXPECT_EQ(root.getAttribute("xsi:schemaLocation"), "http://www.sat.gob.mx/cfd/3 cfdv32.xsd");
    EXPECT_EQ(root.getAttribute("xmlns:cfdi"), "http://www.sat.gob.mx/cfd/3");

    // The text form: declaration without its encoding, CR LF after top-level nodes, blanks
    // between elements dropped, non-ASCII kept as UTF-8, markup characters escaped.
    std::string text = doc.xml();
    EXPECT_EQ(text,
              "<?xml version=\"1.0\"?>\r\n"
              "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
              " version=\"3.2\" xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 cfdv32.xsd\">"
              "<cfdi:Emisor nombre=\"Compañía &amp; Asociados\" rfc=\"AAA010101AAA\"/>"
              "<cfdi:Concepto descripcion=\"Piñata &quot;grande&quot; &lt;azul&gt;\">Año de publicación: niño</cfdi:Concepto>"
              "</cfdi:Comprobante>\r\n");

    Document again = Document::parse(text);
    EXPECT_EQ(again.xml(), text);
    Node item = again.documentElement().lastChild();
    EXPECT_EQ(item.text(), "Año de publicación: niño");
    EXPECT_EQ(item.getAttribute("descripcion"), "Piñata \"grande\" <azul>");
    ASSERT_TRUE(doc.declaration().has_value());
    EXPECT_EQ(doc.declaration()->encoding, "UTF-8");  // kept for save(), not written by xml()
    EXPECT_EQ(again.declaration()->encoding, "");
}

TEST(XmlDocument, DocumentWithoutDeclarationWritesNone) {
    Document doc = Document::parse("<a><b>x</b></a>");
    EXPECT_FALSE(doc.declaration().has_value());
    EXPECT_EQ(doc.xml(), "<a><b>x</b></a>\r\n");
}

TEST(XmlDocument, WhiteSpaceOnlyTextIsDroppedUnlessPreserved) {
    const char* text = "<a>\n  <b> x </b>\n  <c/>\n</a>";
    EXPECT_EQ(Document::parse(text).documentElement().childNodes().size(), 2u);
    LoadOptions keep;
    keep.preserveWhiteSpace = true;
    Document kept = Document::parse(text, keep);
    EXPECT_EQ(kept.documentElement().childNodes().size(), 5u);
    EXPECT_EQ(kept.documentElement().firstChild().nextSibling().text(), " x ");
}

TEST(XmlDocument, ParseErrorGivesReasonAndLineAndLeavesDocumentEmpty) {
    Document doc = Document::parse("<ok/>");
    EXPECT_FALSE(doc.loadXML("<a>\n  <b>text</a>"));
    const ParseError& error = doc.parseError();
    EXPECT_TRUE(error);
    EXPECT_EQ(error.line, 2);
    EXPECT_GT(error.linePos, 0);
    EXPECT_NE(error.reason.find("mismatch"), std::string::npos) << error.reason;
    EXPECT_TRUE(doc.documentElement().isNull());
    EXPECT_TRUE(doc.node().selectSingleNode("/a").isNull());

    EXPECT_TRUE(doc.loadXML("<fine/>"));
    EXPECT_FALSE(doc.parseError());

    std::string raised = errorOf([] { Document::parse("<a><b></a>"); });
    EXPECT_NE(raised.find("(line 1, position"), std::string::npos) << raised;
    EXPECT_FALSE(errorOf([] { Document::parse(""); }).empty());
    EXPECT_FALSE(errorOf([] { Document::parse("not xml at all"); }).empty());
}

std::string hostile(const std::string& name) {
    std::ifstream in(std::filesystem::path(ADDIN_SOURCE_DIR) / "fuzz/corpus/xml_document" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Entities nested to expand into gigabytes are refused by the parser's own guard.
TEST(XmlDocument, NestedEntityExpansionIsRefused) {
    const std::string text = hostile("nested_entities.xml");
    ASSERT_FALSE(text.empty());
    Document doc;
    EXPECT_FALSE(doc.loadXML(text));
    EXPECT_TRUE(doc.parseError());
    EXPECT_TRUE(doc.documentElement().isNull());
}

// One large entity referenced many times is refused once its references would bring in more
// than a megabyte or five times the document; a few references, in text or in attributes, are
// read and expanded.
TEST(XmlDocument, EntitiesThatMultiplyADocumentAreRefused) {
    const std::string text = hostile("single_entity_answer.xml");
    ASSERT_GT(text.size(), 100'000u);
    Document doc;
    EXPECT_FALSE(doc.loadXML(text));
    EXPECT_NE(doc.parseError().reason.find("Las referencias a entidades del documento agregan más de 1000000 bytes"),
              std::string::npos)
        << doc.parseError().reason;
    EXPECT_TRUE(doc.documentElement().isNull());

    const std::string word(100'000, 'w');
    const auto document = [&word](int references, bool inAttribute) {
        std::string body;
        for (int i = 0; i < references; ++i) body += "&e;";
        return "<!DOCTYPE r [<!ENTITY e \"" + word + "\"><!ENTITY f \"&e;&e;\">]>" +
               (inAttribute ? "<r a=\"" + body + "\"/>" : "<r>" + body + "</r>");
    };
    for (bool inAttribute : {false, true}) {
        SCOPED_TRACE(inAttribute ? "attribute" : "text");
        Document few;
        ASSERT_TRUE(few.loadXML(document(5, inAttribute))) << few.parseError().describe();
        const std::string read = inAttribute ? few.documentElement().getAttribute("a").value_or("")
                                             : few.documentElement().text();
        EXPECT_EQ(read.size(), 5 * word.size());
        EXPECT_FALSE(Document().loadXML(document(15, inAttribute)));
    }
    // Nested references count as what they expand to.
    EXPECT_TRUE(Document().loadXML("<!DOCTYPE r [<!ENTITY e \"" + word + "\"><!ENTITY f \"&e;&e;\">]><r>&f;&f;</r>"));
    EXPECT_FALSE(Document().loadXML("<!DOCTYPE r [<!ENTITY e \"" + word + "\"><!ENTITY f \"&e;&e;\">]><r>" +
                                    "&f;&f;&f;&f;&f;&f;&f;&f;</r>"));
}

// A document that came over the network is refused before parsing when it has a document type
// declaration, wherever it stands before the root; without one it is read as any other.
TEST(XmlDocument, NetworkDocumentsWithADocumentTypeAreRefused) {
    const LoadOptions network{.fromNetwork = true};
    for (const char* text : {"<!DOCTYPE r><r>1</r>", "<?xml version=\"1.0\"?>\n<!-- a > b -->\n<?pi x?> <!DOCTYPE r []><r>1</r>",
                             "\xEF\xBB\xBF<!DOCTYPE r [<!ENTITY a \"1\">]><r>&a;</r>"}) {
        Document doc;
        EXPECT_FALSE(doc.loadXML(text, network)) << text;
        EXPECT_NE(doc.parseError().reason.find("declaración de tipo de documento"), std::string::npos) << text;
        EXPECT_TRUE(Document().loadXML(text)) << text;  // not from the network: read
    }
    Document answer;
    EXPECT_TRUE(answer.loadXML("<?xml version=\"1.0\"?><!-- <!DOCTYPE r> --><r>1</r>", network));
    EXPECT_EQ(answer.documentElement().text(), "1");
}

// No external entity or DTD is read: the reference stays unresolved and no address is reached.
TEST(XmlDocument, ExternalEntitiesAndDtdsAreNeverRead) {
    for (const char* name : {"external_entity.xml", "external_dtd.xml"}) {
        Document doc;
        doc.loadXML(hostile(name));
        EXPECT_EQ(doc.documentElement().isNull() ? std::string() : doc.documentElement().text(),
                  std::string(name) == "external_dtd.xml" ? "t" : "")
            << name;
    }
}

// A document beyond the size limit is refused before parsing, naming the limit and its setting;
// a large Base64 node well within it is read.
TEST(XmlDocument, DocumentsBeyondTheSizeLimitAreRefused) {
    const std::string big = "<a>" + std::string(5'000'000, 'Q') + "</a>";
    EXPECT_EQ(Document::parse(big).documentElement().text().size(), 5'000'000u);

    config::set("Xml", "MaxDocumentBytes", "1000");
    Document doc;
    EXPECT_FALSE(doc.loadXML("<a>" + std::string(2000, 'x') + "</a>"));
    EXPECT_NE(doc.parseError().reason.find("MaxDocumentBytes"), std::string::npos) << doc.parseError().reason;
    EXPECT_TRUE(doc.documentElement().isNull());
    xml_test::TempFolder folder;
    const auto file = folder.path() / "big.xml";
    std::ofstream(file) << "<a>" << std::string(2000, 'x') << "</a>";
    EXPECT_NE(errorOf([&] { Document::parseFile(file); }).find("larger than the limit of 1000 bytes"), std::string::npos);
    EXPECT_TRUE(doc.loadXML("<a>small</a>"));
    config::clearSet();
}

TEST(XmlDocument, MissingFileIsAParseErrorNamingTheFile) {
    Document doc;
    EXPECT_FALSE(doc.load("/nonexistent/folder/template.xml"));
    EXPECT_NE(doc.parseError().reason.find("/nonexistent/folder/template.xml"), std::string::npos);
    EXPECT_EQ(doc.parseError().line, 0);
    EXPECT_NE(errorOf([] { Document::parseFile("/nonexistent/t.xml"); }).find("/nonexistent/t.xml"), std::string::npos);
}

TEST(XmlDocument, FilesAreReadInTheirDeclaredEncodingAndSavedInIt) {
    xml_test::TempFolder folder;
    // "Niño" in ISO-8859-1.
    xml_test::writeBytes(folder / "latin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>Ni\xF1o</r>");
    Document doc = Document::parseFile(folder / "latin.xml");
    EXPECT_EQ(doc.documentElement().text(), "Niño");
    EXPECT_EQ(doc.url(), (folder / "latin.xml").string());

    doc.documentElement().setText("Año € ñ");
    doc.save(folder / "saved.xml");
    // The euro sign has no place in ISO-8859-1 and becomes a character reference.
    EXPECT_EQ(xml_test::readBytes(folder / "saved.xml"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>A\xF1o &#8364; \xF1</r>\r\n");
    EXPECT_EQ(Document::parseFile(folder / "saved.xml").documentElement().text(), "Año € ñ");

    // UTF-8 when the declaration names no encoding.
    Document plain = Document::parse("<?xml version=\"1.0\"?><r>ñ</r>");
    plain.save(folder / "plain.xml");
    EXPECT_EQ(xml_test::readBytes(folder / "plain.xml"), "<?xml version=\"1.0\"?>\r\n<r>\xC3\xB1</r>\r\n");
}

TEST(XmlDocument, AnEncodingGivenWithTheLoadWinsOverTheDeclaration) {
    xml_test::TempFolder folder;
    // Single-byte text under a declaration that claims UTF-8.
    xml_test::writeBytes(folder / "mislabelled.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Ni\xF1o</r>");
    Document doc;
    EXPECT_FALSE(doc.load(folder / "mislabelled.xml"));
    LoadOptions options;
    options.encoding = "windows-1252";
    ASSERT_TRUE(doc.load(folder / "mislabelled.xml", options)) << doc.parseError().describe();
    EXPECT_EQ(doc.documentElement().text(), "Niño");
}

TEST(XmlDocument, TextGivenToLoadXMLIsUtf8WhateverItsDeclarationSays) {
    Document doc = Document::parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>ñ</r>");
    EXPECT_EQ(doc.documentElement().text(), "ñ");
    EXPECT_EQ(doc.declaration()->encoding, "ISO-8859-1");
}

TEST(XmlDocument, BuildsAnEnvelopeWithNamespacesDeclaredOnce) {
    const std::string env = "http://schemas.xmlsoap.org/soap/envelope/";
    Document doc;
    doc.setDeclaration({"1.0", "utf-8", ""});
    Node envelope = doc.appendChild(doc.createElementNS(env, "soap:Envelope"));
    envelope.setAttribute("xmlns:xsd", "http://www.w3.org/2001/XMLSchema");
    Node body = envelope.appendChild(doc.createElementNS(env, "soap:Body"));
    Node request = body.appendChild(doc.createElementNS("urn:ws", "Request"));
    Node entity = request.appendChild(doc.createElementNS("urn:ws", "Entity"));
    entity.setText("AB&C<010101>");
    request.appendChild(doc.createElementNS("urn:ws", "Empty"));
    EXPECT_EQ(doc.xml(),
              "<?xml version=\"1.0\"?>\r\n"
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
              "<soap:Body><Request xmlns=\"urn:ws\"><Entity>AB&amp;C&lt;010101&gt;</Entity><Empty/></Request></soap:Body>"
              "</soap:Envelope>\r\n");
}

TEST(XmlDocument, MovedSubtreeKeepsItsPrefixesDeclared) {
    Document doc = Document::parse("<r><a xmlns:p=\"urn:p\"><p:x p:k=\"1\"/></a><b/></r>");
    Node x = doc.documentElement().firstChild().firstChild();
    Node b = doc.documentElement().lastChild();
    b.appendChild(x);
    EXPECT_EQ(b.xml(), "<b><p:x xmlns:p=\"urn:p\" p:k=\"1\"/></b>");
    EXPECT_EQ(x.namespaceUri(), "urn:p");
    EXPECT_EQ(Document::parse(doc.xml()).documentElement().lastChild().firstChild().nodeName(), "p:x");
}

TEST(XmlDocument, TreeEditsKeepNodeReferencesValid) {
    Document doc = Document::parse("<r><a>1</a><b>2</b></r>");
    Node root = doc.documentElement();
    Node a = root.firstChild();
    Node b = root.lastChild();

    // Two adjacent text nodes stay two nodes: the second is not merged away under a reference.
    Node t1 = b.appendChild(doc.createTextNode("+3"));
    EXPECT_EQ(b.childNodes().size(), 2u);
    EXPECT_EQ(t1.text(), "+3");
    EXPECT_EQ(b.text(), "2+3");

    Node removed = root.removeChild(a);
    EXPECT_EQ(removed.text(), "1");
    EXPECT_TRUE(removed.parentNode().isNull());
    EXPECT_EQ(root.xml(), "<r><b>2+3</b></r>");

    root.insertBefore(removed, b);  // back in, first
    EXPECT_EQ(root.xml(), "<r><a>1</a><b>2+3</b></r>");

    Node copy = b.cloneNode(true);
    copy.setText("copy");
    root.replaceChild(copy, a);
    EXPECT_EQ(root.xml(), "<r><b>copy</b><b>2+3</b></r>");
    EXPECT_EQ(a.text(), "1");  // the replaced node lives on while referred to

    b.setText("");
    EXPECT_EQ(b.xml(), "<b/>");
    EXPECT_EQ(t1.text(), "+3");  // dropped from the tree, still readable
}

TEST(XmlDocument, NodesKeepTheirDocumentAlive) {
    Node kept;
    {
        Document doc = Document::parse("<r><leaf>still here</leaf></r>");
        kept = doc.documentElement().firstChild();
    }
    EXPECT_EQ(kept.text(), "still here");
    EXPECT_EQ(kept.ownerDocument().documentElement().nodeName(), "r");
}

TEST(XmlDocument, RefusesEditsTheTreeCannotTake) {
    Document doc = Document::parse("<r><a/></r>");
    Document other = Document::parse("<o/>");
    Node a = doc.documentElement().firstChild();
    EXPECT_NE(errorOf([&] { a.appendChild(other.documentElement()); }).find("another document"), std::string::npos);
    EXPECT_FALSE(errorOf([&] { a.appendChild(doc.documentElement()); }).empty());  // into its own content
    EXPECT_NE(errorOf([&] { doc.appendChild(doc.createElement("second")); }).find("Only one top level element"), std::string::npos);
    EXPECT_FALSE(errorOf([&] { doc.documentElement().removeChild(other.documentElement()); }).empty());
    EXPECT_FALSE(errorOf([&] { doc.createElement("bad name"); }).empty());

    Node imported = doc.importNode(other.documentElement(), true);
    a.appendChild(imported);
    EXPECT_EQ(doc.documentElement().xml(), "<r><a><o/></a></r>");
}

TEST(XmlDocument, AttributesInDocumentOrderWithDeclarationsFirst) {
    Document doc = Document::parse("<e FIELD=\"[Total]\" xmlns:p=\"urn:p\" ValueNot=\"0\" p:Format=\"0.00\"/>");
    Node e = doc.documentElement();
    std::vector<std::string> names;
    for (const Node& attribute : e.attributes()) names.push_back(attribute.nodeName() + "=" + attribute.text());
    EXPECT_EQ(names, (std::vector<std::string>{"xmlns:p=urn:p", "FIELD=[Total]", "ValueNot=0", "p:Format=0.00"}));
    EXPECT_EQ(e.attributes()[3].localName(), "Format");
    EXPECT_EQ(e.attributes()[0].nodeType(), NodeType::Attribute);

    e.getAttributeNode("FIELD").setText("a & b");
    e.setAttribute("ValueNot", "<1>");
    e.setAttribute("new", "n");
    e.removeAttribute("p:Format");
    e.removeAttribute("absent");
    EXPECT_EQ(e.xml(), "<e xmlns:p=\"urn:p\" FIELD=\"a &amp; b\" ValueNot=\"&lt;1&gt;\" new=\"n\"/>");
    EXPECT_FALSE(e.getAttribute("absent").has_value());
    EXPECT_FALSE(errorOf([&] { e.removeAttribute("xmlns:p"); }).empty());

    e.setAttributeNS("urn:q", "q:k", "v");
    EXPECT_EQ(e.getAttribute("q:k"), "v");
    EXPECT_EQ(e.getAttributeNode("q:k").namespaceUri(), "urn:q");
}

TEST(XmlDocument, TopLevelNodesAndClone) {
    Document doc = Document::parse("<?xml version=\"1.0\"?><!-- made by hand --><?app run?><r>x</r>");
    std::vector<NodeType> types;
    for (const Node& n : doc.childNodes()) types.push_back(n.nodeType());
    EXPECT_EQ(types, (std::vector<NodeType>{NodeType::Comment, NodeType::ProcessingInstruction, NodeType::Element}));
    EXPECT_EQ(doc.xml(), "<?xml version=\"1.0\"?>\r\n<!-- made by hand -->\r\n<?app run?>\r\n<r>x</r>\r\n");

    Document copy = doc.clone();
    copy.documentElement().setText("changed");
    EXPECT_EQ(doc.documentElement().text(), "x");
    EXPECT_EQ(copy.documentElement().text(), "changed");
}

}  // namespace
