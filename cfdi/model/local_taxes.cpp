#include "cfdi/model/local_taxes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "cfdi/model/xml_template.h"
#include "platform/runtime/rounding.h"
#include "platform/runtime/text.h"
#include "platform/xml/document.h"

namespace cfdi::model {

namespace {

constexpr std::string_view SchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view LocalTaxesSchema =
    "http://www.sat.gob.mx/implocal http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd";

// The host does not name its local taxes; the complement requires a name.
constexpr std::string_view LocalTaxName = "IMPUESTO LOCAL";

std::string amountText(double value) { return runtime::decimalText(value, 2); }

xml::Node complementHolder(xml::Node& root) {
    if (xml::Node holder = cfdiChild(root, "Complemento")) return holder;
    // The schema's order: the complement before any addenda.
    const xml::Node holder = root.ownerDocument().createElementNS(CfdiNamespace, "cfdi:Complemento");
    return root.insertBefore(holder, cfdiChild(root, "Addenda"));
}

long long cents(double value) { return std::llround(runtime::roundHalfAwayFromZero(value, 2) * 100); }

void addEntries(xml::Node& complement, std::string_view element, std::string_view nameAttribute,
                std::string_view rateAttribute, const std::vector<LocalTax>& taxes) {
    for (const LocalTax& tax : taxes) {
        xml::Node entry = complement.ownerDocument().createElementNS(LocalTaxesNamespace, element);
        entry.setAttribute(nameAttribute, LocalTaxName);
        entry.setAttribute(rateAttribute, amountText(tax.rate));
        entry.setAttribute("Importe", amountText(tax.amount));
        complement.appendChild(entry);
    }
}

// A native line of a local tax filled from the document's one total: one copy per local tax in
// its place, each with its rate and amount in the amounts' form.
void splitNativeLine(xml::Node line, const std::vector<LocalTax>& taxes) {
    if (taxes.size() < 2) return;
    xml::Node parent = line.parentNode();
    for (const LocalTax& tax : taxes) {
        xml::Node copy = parent.insertBefore(line.cloneNode(true), line);
        copy.setAttribute("Tasa", runtime::decimalText(tax.rate, 6));
        copy.setText(applyFieldFormat(automation::Variant(tax.amount), "0.00").toText());
    }
    parent.removeChild(line);
}

}  // namespace

bool hasLocalTaxes(const Document& d) { return d.TotalImpuestoTrasladoLocal > 0 || d.TotalImpuestoRetenidoLocal > 0; }

std::vector<LocalTax> localTaxes(Document& d, bool transferred) {
    const double total = transferred ? d.TotalImpuestoTrasladoLocal : d.TotalImpuestoRetenidoLocal;
    if (!(total > 0)) return {};
    std::vector<LocalTax> taxes;
    for (const auto& line : d.documentItems()->records()) {
        const double amount =
            transferred ? line->ConceptoExImpuestoTrasladoLocalMonto : line->ConceptoExImpuestoRetenidoLocalMonto;
        if (amount == 0) continue;
        const double rate =
            transferred ? line->ConceptoExImpuestoTrasladoLocalTasa : line->ConceptoExImpuestoRetenidoLocalTasa;
        auto same = std::find_if(taxes.begin(), taxes.end(), [&](const LocalTax& tax) {
            return runtime::decimalText(tax.rate, 6) == runtime::decimalText(rate, 6);
        });
        if (same == taxes.end()) same = taxes.insert(taxes.end(), LocalTax{rate, 0});
        same->amount += amount;
    }
    if (taxes.empty())
        return {{transferred ? d.TotalesImpuestoTrasladoLocalTasa : d.TotalesImpuestoRetenidoLocalTasa, total}};
    long long sum = 0;
    LocalTax* largest = nullptr;
    for (LocalTax& tax : taxes) {
        tax.amount = static_cast<double>(cents(tax.amount)) / 100;
        sum += cents(tax.amount);
        if (!largest || tax.amount > largest->amount) largest = &tax;
    }
    largest->amount = static_cast<double>(cents(largest->amount) + cents(total) - sum) / 100;
    return taxes;
}

xml::Node cfdiChild(const xml::Node& parent, std::string_view localName) {
    for (const xml::Node& child : parent.childNodes())
        if (child.nodeType() == xml::NodeType::Element && child.localName() == localName &&
            child.namespaceUri() == CfdiNamespace)
            return child;
    return {};
}

xml::Node localTaxesComplement(const xml::Node& root) {
    const xml::Node holder = cfdiChild(root, "Complemento");
    if (holder.isNull()) return {};
    for (const xml::Node& child : holder.childNodes())
        if (child.localName() == "ImpuestosLocales" && child.namespaceUri() == LocalTaxesNamespace) return child;
    return {};
}

void addLocalTaxesComplement(xml::Node root, Document& d) {
    if (!hasLocalTaxes(d) || !localTaxesComplement(root).isNull()) return;
    xml::Node complement = root.ownerDocument().createElementNS(LocalTaxesNamespace, "implocal:ImpuestosLocales");
    complement.setAttribute("version", "1.0");
    complement.setAttribute("TotaldeRetenciones", amountText(d.TotalImpuestoRetenidoLocal));
    complement.setAttribute("TotaldeTraslados", amountText(d.TotalImpuestoTrasladoLocal));
    addEntries(complement, "implocal:RetencionesLocales", "ImpLocRetenido", "TasadeRetencion", localTaxes(d, false));
    addEntries(complement, "implocal:TrasladosLocales", "ImpLocTrasladado", "TasadeTraslado", localTaxes(d, true));
    complementHolder(root).appendChild(complement);

    // Where a validator finds the complement's schema, beside the CFDI's own.
    if (xml::Node location = root.getAttributeNode("xsi:schemaLocation"); !location.isNull() &&
                                                                           location.namespaceUri() == SchemaInstance)
        location.setText(location.text() + " " + std::string(LocalTaxesSchema));
}

void splitNativeLocalTaxes(xml::Node root, Document& d) {
    if (!hasLocalTaxes(d)) return;
    for (const xml::Node& group : root.childNodes()) {
        if (group.nodeType() != xml::NodeType::Element) continue;
        std::vector<xml::Node> lines;
        for (const xml::Node& line : group.childNodes())
            if (line.nodeType() == xml::NodeType::Element && line.getAttribute("Impuesto") == "LOCAL" &&
                (line.localName() == "Traslado" || line.localName() == "Retencion"))
                lines.push_back(line);
        for (const xml::Node& line : lines) splitNativeLine(line, localTaxes(d, line.localName() == "Traslado"));
    }
}

}  // namespace cfdi::model
