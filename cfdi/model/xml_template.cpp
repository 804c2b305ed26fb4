#include "cfdi/model/xml_template.h"

#include <algorithm>
#include <cctype>

#include "core/utf8.h"
#include "platform/automation/collection.h"
#include "platform/automation/error.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"
#include "platform/runtime/utf8.h"

namespace cfdi::model {

namespace {

using automation::Object;
using automation::Variant;
using xml::Node;

// The number of the errors raised for a template the engine cannot read.
constexpr int TemplateError = automation::errors::ObjectError + 0x2301;

std::string upperAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

std::string lowerText(std::string_view text) {
    std::u32string chars = runtime::utf8::decode(text);
    for (auto& c : chars) {
        if (c >= U'A' && c <= U'Z') c += 32;
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c += 32;
    }
    return runtime::utf8::encode(chars);
}

bool isReference(std::string_view text) { return !text.empty() && text.front() == '['; }

// The most decimals an amount may carry in the XML (the schema's amount type allows six).
constexpr int XmlDecimals = 6;

// The text a value gives in the XML: Empty (and Null) give ""; a fractional number its plain
// decimal form, rounded half away from zero to six decimals.
std::string textForm(const Variant& value) {
    if (value.type() == automation::VarType::Double || value.type() == automation::VarType::Single)
        return runtime::decimalText(value.toDouble(), XmlDecimals);
    return value.textOr("");
}

// "[!Field]" marks an attribute the XML must always carry, even when the field is empty.
constexpr std::string_view RequiredMark = "[!";

Variant fieldValue(Object& source, const std::string& fieldName) {
    return source.callValues("Value", {Variant(fieldName)});
}

void fillAttributes(Node& element, Object& source) {
    const std::vector<Node> attributes = element.attributes();
    for (std::size_t i = attributes.size(); i-- > 0;) {
        Node attribute = attributes[i];
        const std::string text = attribute.text();
        if (!isReference(text)) continue;
        const bool required = text.rfind(RequiredMark, 0) == 0;
        const std::string field = stripBrackets(required ? text.substr(RequiredMark.size()) : text);
        const std::string value = textForm(fieldValue(source, field));
        if (value.empty() && !required) element.removeAttribute(attribute.nodeName());
        else attribute.setText(value);
    }
}

void fillField(Node& element, const std::vector<Node>& attributes, Object& source) {
    if (attributes.size() < 2)
        automation::raise(TemplateError, "El elemento '" + element.nodeName() + "' de la plantilla XML tiene FIELD sin condición");
    const Variant value = fieldValue(source, stripBrackets(attributes[0].text()));
    const std::string condition = attributes[1].text();
    bool keep;
    if (condition == ">0") {
        const auto order = automation::looseCompare(value, Variant(0));
        keep = order && *order > 0;
    } else {
        keep = core::utf8::upper(textForm(value)) == core::utf8::upper(condition);
    }
    if (attributes[1].localName() == "ValueNot") keep = !keep;
    if (!keep) {
        element.parentNode().removeChild(element);
        return;
    }

    std::string mask;
    if (attributes.size() >= 3 && upperAscii(attributes[2].localName()) == "FORMAT") {
        mask = attributes[2].text();
        element.removeAttribute(attributes[2].nodeName());
    }
    element.removeAttribute(attributes[1].nodeName());
    element.removeAttribute(attributes[0].nodeName());
    fillAttributes(element, source);

    if (mask.empty()) {
        fillXmlTemplate(element.childNodes(), source);
        return;
    }
    const Node first = element.firstChild();
    if (first.isNull())
        automation::raise(TemplateError, "El elemento '" + element.nodeName() + "' de la plantilla XML tiene formato sin contenido");
    if (first.localName().empty())
        element.setText(textForm(applyFieldFormat(fieldValue(source, stripBrackets(element.text())), mask)));
    else
        fillXmlTemplate(element.childNodes(), source);
}

void fillDetail(Node& element, const std::vector<Node>& attributes, Object& source) {
    const std::string name = attributes[0].text();
    const char* property = name == "Items"          ? "DocumentItems"
                           : name == "Discounts"    ? "DocumentDiscounts"
                           : name == "BankAccounts" ? "BankAccounts"
                                                    : nullptr;
    if (!property) return;
    element.removeAttribute(attributes[0].nodeName());

    const automation::ObjectRef collection = source.get(property).toObject();
    if (!collection) automation::raise(automation::errors::ObjectNotSet, "Object variable or With block variable not set");
    Node parent = element.parentNode();
    if (collection->callValues("Count", {}).toLong() == 0) {
        parent.removeChild(element);
        return;
    }
    // Copies are taken while the pattern still stands in the tree, so that every namespace
    // it uses is in scope; the pattern goes afterwards.
    for (const Variant& entry : automation::enumerate(*collection)) {
        const automation::ObjectRef record = entry.toObject();
        if (!record) automation::raise(automation::errors::ObjectNotSet, "Object variable or With block variable not set");
        Node copy = parent.appendChild(element.cloneNode(true));
        if (name == "Items") fillAttributes(copy, *record);
        fillXmlTemplate(copy.childNodes(), *record);
    }
    parent.removeChild(element);
}

void fillFormat(Node& element, const std::vector<Node>& attributes, Object& source) {
    const std::string mask = attributes[0].text();
    const Variant value = fieldValue(source, stripBrackets(element.text()));
    element.setText(textForm(applyFieldFormat(value, mask)));
    element.removeAttribute(attributes[0].nodeName());
}

void fillNode(Node node, Object& source) {
    if (node.localName().empty()) {
        const std::string text = node.text();
        if (isReference(text)) node.setText(textForm(fieldValue(source, stripBrackets(text))));
        return;
    }
    const std::vector<Node> attributes = node.attributes();
    if (attributes.empty()) {
        fillXmlTemplate(node.childNodes(), source);
        return;
    }
    const std::string control = upperAscii(attributes[0].localName());
    if (control == "FIELD") fillField(node, attributes, source);
    else if (control == "DETAIL") fillDetail(node, attributes, source);
    else if (control == "FORMAT") fillFormat(node, attributes, source);
    else {
        fillAttributes(node, source);
        fillXmlTemplate(node.childNodes(), source);
    }
}

}  // namespace

void fillXmlTemplate(const std::vector<xml::Node>& nodes, automation::Object& source) {
    // From the last sibling to the first: removing the current node or appending copies at
    // the end never moves a node still to be visited.
    for (std::size_t i = nodes.size(); i-- > 0;) fillNode(nodes[i], source);
}

std::string stripBrackets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '[' && c != ']') out += c;
    return out;
}

Variant applyFieldFormat(const Variant& value, std::string_view mask) {
    const std::string keyword = upperAscii(mask);
    if (keyword == "UCASE") return Variant(core::utf8::upper(textForm(value)));
    if (keyword == "LCASE") return Variant(lowerText(textForm(value)));
    switch (value.type()) {
        case automation::VarType::Empty:
        case automation::VarType::Null: return Variant("");
        case automation::VarType::Date: return Variant(runtime::format(value.toDate(), mask));
        case automation::VarType::String: {
            const std::string text = value.toText();
            if (auto number = runtime::parseNumber(text)) return Variant(runtime::format(*number, mask));
            if (auto date = runtime::parseDate(text)) return Variant(runtime::format(*date, mask));
            return Variant(text);
        }
        default:
            if (value.isNumeric()) return Variant(runtime::format(value.toDouble(), mask));
            return Variant(textForm(value));
    }
}

}  // namespace cfdi::model
