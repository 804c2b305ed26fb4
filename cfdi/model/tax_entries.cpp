#include "cfdi/model/tax_entries.h"

#include <vector>

#include "cfdi/model/document.h"
#include "cfdi/model/line_taxes.h"
#include "cfdi/model/local_taxes.h"
#include "cfdi/model/xml_template.h"
#include "platform/runtime/text.h"

namespace cfdi::model {

namespace {

// How an entry of one format is named and written.
struct EntryForm {
    const char* kindAttribute;  // "impuesto" / "Impuesto"
    const char* rateAttribute;  // "tasa" / "Tasa"
    bool amountInText;          // the native form carries its amount as the element's text
};

const EntryForm CfdiForm{"impuesto", "tasa", false};
const EntryForm NativeForm{"Impuesto", "Tasa", true};

// The native invoice writes a tax as it writes its subtotal and total: the cents at least, and
// every finer decimal the figure was settled in, so that its figures add up as the CFDI's do.
constexpr const char* NativeAmountFormat = "0.00####";

void write(xml::Node& entry, const EntryForm& form, const TaxAtRate& tax) {
    entry.setAttribute(form.rateAttribute, rateText(tax.rate));
    if (form.amountInText)
        entry.setText(applyFieldFormat(automation::Variant(tax.amount), NativeAmountFormat).toText());
    else
        entry.setAttribute("importe", runtime::decimalText(tax.amount, 6));
}

// The entry, filled from one total, as one copy per rate in its place.
void split(const xml::Node& entry, const EntryForm& form, const std::vector<TaxAtRate>& taxes) {
    if (taxes.size() < 2) return;
    xml::Node parent = entry.parentNode();
    for (const TaxAtRate& tax : taxes) {
        xml::Node copy = parent.insertBefore(entry.cloneNode(true), entry);
        write(copy, form, tax);
    }
    parent.removeChild(entry);
}

bool isEntry(const xml::Node& node, std::string_view localName, const EntryForm& form, std::string_view kind) {
    return node.nodeType() == xml::NodeType::Element && node.localName() == localName &&
           node.getAttribute(form.kindAttribute).value_or("") == kind;
}

}  // namespace

void addTaxEntriesByRate(xml::Node root, Document& d) {
    const xml::Node taxes = cfdiChild(root, "Impuestos");
    xml::Node traslados = taxes.isNull() ? xml::Node() : cfdiChild(taxes, "Traslados");
    if (traslados.isNull()) return;
    bool any = false;
    for (const xml::Node& entry : traslados.childNodes()) {
        if (isEntry(entry, "Traslado", CfdiForm, "IEPS")) split(entry, CfdiForm, taxesByRate(d, Ieps));
        any = any || entry.nodeType() == xml::NodeType::Element;
    }
    // A sale of exempt lines only transfers no tax: the list, which the schema wants with an
    // entry at least, is left out.
    if (!any) xml::Node(taxes).removeChild(traslados);
}

void addNativeTaxEntriesByRate(xml::Node root, Document& d) {
    for (const xml::Node& group : root.childNodes()) {
        if (group.nodeType() != xml::NodeType::Element) continue;
        for (const xml::Node& entry : group.childNodes()) {
            const bool transferred = entry.localName() == "Traslado";
            if (!transferred && entry.localName() != "Retencion") continue;
            if (isEntry(entry, entry.localName(), NativeForm, "LOCAL")) split(entry, NativeForm, localTaxes(d, transferred));
            else if (transferred && isEntry(entry, "Traslado", NativeForm, "IEPS"))
                split(entry, NativeForm, taxesByRate(d, Ieps));
        }
    }
}

}  // namespace cfdi::model
