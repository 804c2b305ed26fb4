#include "cfdi/model/local_taxes.h"

#include <string>

#include "cfdi/model/document.h"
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

void addEntries(xml::Node& complement, std::string_view element, std::string_view nameAttribute,
                std::string_view rateAttribute, const std::vector<TaxAtRate>& taxes) {
    for (const TaxAtRate& tax : taxes) {
        xml::Node entry = complement.ownerDocument().createElementNS(LocalTaxesNamespace, element);
        entry.setAttribute(nameAttribute, LocalTaxName);
        entry.setAttribute(rateAttribute, amountText(tax.rate));
        entry.setAttribute("Importe", amountText(tax.amount));
        complement.appendChild(entry);
    }
}

}  // namespace

bool hasLocalTaxes(const Document& d) { return d.TotalImpuestoTrasladoLocal > 0 || d.TotalImpuestoRetenidoLocal > 0; }

std::vector<TaxAtRate> localTaxes(Document& d, bool transferred) {
    const double total = transferred ? d.TotalImpuestoTrasladoLocal : d.TotalImpuestoRetenidoLocal;
    if (!(total > 0)) return {};
    std::vector<TaxAtRate> taxes = taxesByRate(d, transferred ? LocalTransferred : LocalWithheld);
    if (taxes.empty())
        return {{transferred ? d.TotalesImpuestoTrasladoLocalTasa : d.TotalesImpuestoRetenidoLocalTasa, total}};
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

}  // namespace cfdi::model
