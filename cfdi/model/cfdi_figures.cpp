#include "cfdi/model/cfdi_figures.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "cfdi/model/local_taxes.h"
#include "platform/automation/error.h"
#include "platform/runtime/date.h"

namespace cfdi::model {

namespace {

constexpr int FiguresRefused = automation::errors::ObjectError + 0x2306;

// Amounts are compared in millionths, the finest the schema's amounts may carry.
using Micros = long long;
constexpr int AmountDecimals = 6;

[[noreturn]] void refuseForm(const xml::Node& element, std::string_view attribute, const std::string& value,
                             std::string_view form) {
    automation::raise(FiguresRefused, "El CFDI no cumple el esquema del SAT: el atributo " + std::string(attribute) +
                                          " de " + element.nodeName() + " vale '" + value + "' y debe ser " +
                                          std::string(form));
}

[[noreturn]] void refuseSum(const std::string& what, const std::string& sum, const std::string& stated) {
    automation::raise(FiguresRefused,
                      "El CFDI no cuadra: " + what + " da " + sum + " y el comprobante dice " + stated);
}

bool digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

int number(std::string_view text) { return std::stoi(std::string(text)); }

// xs:decimal: an optional sign, digits with at most one ".", at least one digit. With a limit,
// the decimals beyond it must be zeros (the schema counts the significant ones). Gives the value
// in millionths, or nullopt.
std::optional<Micros> decimal(std::string_view text, std::optional<int> maxDecimals) {
    std::string_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const std::size_t point = rest.find('.');
    std::string_view whole = rest.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || (!whole.empty() && !digits(whole)) ||
        (!fraction.empty() && !digits(fraction)) || whole.size() > 12)
        return std::nullopt;
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    if (maxDecimals && static_cast<int>(fraction.size()) > *maxDecimals) return std::nullopt;
    Micros value = whole.empty() ? 0 : std::stoll(std::string(whole));
    for (int i = 0; i < AmountDecimals; ++i)
        value = value * 10 + (i < static_cast<int>(fraction.size()) ? fraction[i] - '0' : 0);
    return negative ? -value : value;
}

}  // namespace

std::string microsText(Micros value, int minDecimals) {
    const Micros whole = value < 0 ? -value : value;
    std::string fraction = std::to_string(whole % 1000000);
    fraction.insert(0, AmountDecimals - fraction.size(), '0');
    while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0') fraction.pop_back();
    return (value < 0 ? "-" : "") + std::to_string(whole / 1000000) + "." + fraction;
}

bool isSchemaDate(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !digits(t.substr(0, 4)) || !digits(t.substr(5, 2)) ||
        !digits(t.substr(8, 2)))
        return false;
    const int month = number(t.substr(5, 2)), day = number(t.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= runtime::lastDayOfMonth(number(t.substr(0, 4)), month);
}

namespace {

bool isDateTime(std::string_view t) {
    return t.size() == 19 && isSchemaDate(t.substr(0, 10)) && t[10] == 'T' && t[13] == ':' && t[16] == ':' &&
           digits(t.substr(11, 2)) && digits(t.substr(14, 2)) && digits(t.substr(17, 2)) &&
           number(t.substr(11, 2)) <= 23 && number(t.substr(14, 2)) <= 59 && number(t.substr(17, 2)) <= 59;
}

void date(const xml::Node& element, std::string_view attribute) {
    if (const auto value = element.getAttribute(attribute); value && !isSchemaDate(*value))
        refuseForm(element, attribute, *value, "una fecha de la forma aaaa-mm-dd");
}

void dateTime(const xml::Node& element, std::string_view attribute) {
    if (const auto value = element.getAttribute(attribute); value && !isDateTime(*value))
        refuseForm(element, attribute, *value, "una fecha y hora de la forma aaaa-mm-ddThh:mm:ss");
}

// The attribute as an amount (0 when absent), refused when it is not one.
Micros amount(const xml::Node& element, std::string_view attribute) {
    const auto value = element.getAttribute(attribute);
    if (!value) return 0;
    const auto read = decimal(*value, AmountDecimals);
    if (!read) refuseForm(element, attribute, *value, "un importe con punto decimal y a lo más seis decimales");
    return *read;
}

void quantity(const xml::Node& element, std::string_view attribute) {
    if (const auto value = element.getAttribute(attribute); value && !decimal(*value, std::nullopt))
        refuseForm(element, attribute, *value, "un número con punto decimal");
}

std::vector<xml::Node> elements(const xml::Node& parent, std::string_view localName,
                                std::string_view ns = CfdiNamespace) {
    std::vector<xml::Node> found;
    if (parent.isNull()) return found;
    for (const xml::Node& child : parent.childNodes())
        if (child.nodeType() == xml::NodeType::Element && child.localName() == localName && child.namespaceUri() == ns)
            found.push_back(child);
    return found;
}

void expectSum(const std::string& what, Micros sum, const xml::Node& element, std::string_view attribute) {
    const auto stated = element.getAttribute(attribute);
    if (stated && sum != amount(element, attribute))
        refuseSum(what, microsText(sum), std::string(attribute) + "=\"" + *stated + "\"");
}

// A line or one of its parts: quantity, amounts and customs data.
Micros checkLine(const xml::Node& line) {
    quantity(line, "cantidad");
    amount(line, "valorUnitario");
    for (const xml::Node& customs : elements(line, "InformacionAduanera")) date(customs, "fecha");
    for (const xml::Node& part : elements(line, "Parte")) checkLine(part);
    return amount(line, "importe");
}

// The taxes of a list and what its total says (the sum when the total is absent).
Micros checkTaxes(const xml::Node& taxes, std::string_view list, std::string_view entry, std::string_view total,
                  const char* what) {
    Micros sum = 0;
    for (const xml::Node& group : elements(taxes, list))
        for (const xml::Node& tax : elements(group, entry)) {
            amount(tax, "tasa");
            sum += amount(tax, "importe");
        }
    if (taxes.isNull() || !taxes.hasAttribute(total)) return sum;
    expectSum(what, sum, taxes, total);
    return amount(taxes, total);
}

// The local taxes' totals (transferred less withheld), each checked against its entries.
Micros checkLocalTaxes(const xml::Node& root) {
    const xml::Node complement = localTaxesComplement(root);
    if (complement.isNull()) return 0;
    Micros withheld = 0, transferred = 0;
    for (const xml::Node& tax : elements(complement, "RetencionesLocales", LocalTaxesNamespace)) {
        amount(tax, "TasadeRetencion");
        withheld += amount(tax, "Importe");
    }
    for (const xml::Node& tax : elements(complement, "TrasladosLocales", LocalTaxesNamespace)) {
        amount(tax, "TasadeTraslado");
        transferred += amount(tax, "Importe");
    }
    expectSum("la suma de los impuestos locales retenidos", withheld, complement, "TotaldeRetenciones");
    expectSum("la suma de los impuestos locales trasladados", transferred, complement, "TotaldeTraslados");
    return amount(complement, "TotaldeTraslados") - amount(complement, "TotaldeRetenciones");
}

}  // namespace

void checkCfdiFigures(const xml::Node& root) {
    dateTime(root, "fecha");
    dateTime(root, "FechaFolioFiscalOrig");
    amount(root, "MontoFolioFiscalOrig");

    Micros lines = 0;
    for (const xml::Node& line : elements(cfdiChild(root, "Conceptos"), "Concepto")) lines += checkLine(line);
    expectSum("la suma de los importes de los conceptos", lines, root, "subTotal");

    const xml::Node taxes = cfdiChild(root, "Impuestos");
    const Micros transferred =
        checkTaxes(taxes, "Traslados", "Traslado", "totalImpuestosTrasladados", "la suma de los impuestos trasladados");
    const Micros withheld =
        checkTaxes(taxes, "Retenciones", "Retencion", "totalImpuestosRetenidos", "la suma de los impuestos retenidos");
    const Micros local = checkLocalTaxes(root);
    if (!root.hasAttribute("subTotal")) return;  // nothing stated to add up from
    expectSum("subTotal menos descuento más impuestos trasladados menos retenidos (los locales incluidos)",
              amount(root, "subTotal") - amount(root, "descuento") + transferred - withheld + local, root, "total");
}

}  // namespace cfdi::model
