// The document's lines with their taxes, summed on the document by kind of tax and rate, and
// the negative lines summed into pools that the after-items pass spreads over the others.

#include <cmath>

#include "cfdi/loader/conversions.h"
#include "cfdi/loader/load_state.h"
#include "cfdi/model/collections.h"
#include "core/data_access.h"
#include "platform/automation/error.h"
#include "core/to_number.h"
#include "platform/runtime/format.h"

namespace cfdi::loader {

namespace {

using model::DocumentItem;

// The line's unit value: a negative line keeps its list amount per unit; a positive one takes
// its unit-value column, or else the list amount per unit less its own discount.
double unitValue(const db::Recordset& row, double listAmount, double quantity) {
    if (listAmount < 0) return listAmount / quantity;
    const double unit = number(row, "ConceptoValorUnitario");
    if (unit != 0) return unit;
    return listAmount / quantity -
           (number(row, "ConceptoExDescuentoBase") / quantity) * strictNumber(row, "ConceptoExDescuentoTasa") / 100;
}

// A rate the line must carry as a number (the line being filled is the document's last): one
// that is none is told naming the column and the line.
double lineRate(const db::Recordset& row, std::string_view column, Document& d) {
    const automation::Variant value = row.value(column);
    try {
        return value.toDouble();
    } catch (const automation::AutomationError& e) {
        throw automation::AutomationError(e.number(), "El campo " + std::string(column) + " de la partida " +
                                                          std::to_string(d.documentItems()->count()) + " vale '" +
                                                          (value.isNull() ? std::string() : value.toText()) +
                                                          "', que no es un número")
            .saidForTheClerk();
    }
}

void setCascadingDiscounts(Document& d, DocumentItem& line) {
    auto discounts = d.documentDiscounts()->records();
    std::string* services[] = {&line.ConceptoExDescuentoServicio1, &line.ConceptoExDescuentoServicio2,
                               &line.ConceptoExDescuentoServicio3, &line.ConceptoExDescuentoServicio4};
    double* rates[] = {&line.ConceptoExDescuentoTasa1, &line.ConceptoExDescuentoTasa2, &line.ConceptoExDescuentoTasa3,
                       &line.ConceptoExDescuentoTasa4};
    double* amounts[] = {&line.ConceptoExDescuentoMonto1, &line.ConceptoExDescuentoMonto2,
                         &line.ConceptoExDescuentoMonto3, &line.ConceptoExDescuentoMonto4};
    for (std::size_t k = 0; k < 4 && k < discounts.size(); ++k) {
        *services[k] = discounts[k]->TotalDescuentoServicio;
        *rates[k] = discounts[k]->TotalDescuentoTasa;
        *amounts[k] = *rates[k] * line.ConceptoExDescuentoBase / 100;
    }
}

void addToPools(const db::Recordset& row, double listAmount, NegativePools& pools) {
    const automation::Variant rate = row.value("ConceptoExImpuestoTasa");
    const double amount = std::fabs(listAmount);
    auto is = [&](int r) { return automation::looseEquals(rate, automation::Variant(r)).value_or(false); };
    if (rate.isNull()) pools.exempt += amount;
    else if (is(0)) pools.rate0 += amount;
    else if (is(11)) pools.rate11 += amount;
    else if (is(16)) pools.rate16 += amount;
    else pools.otherRates += amount;
    pools.total += amount;
}

// Withheld IVA rates as they are written on documents, read to one decimal.
const WithheldBucket withheldBuckets[] = {
    {4, &Document::TotalesImpuestoIVARetenidoBase4, &Document::TotalesImpuestoIVARetenidoMonto4, 0},
    {5, &Document::TotalesImpuestoIVARetenidoBase5, &Document::TotalesImpuestoIVARetenidoMonto5, 0},
    {10, &Document::TotalesImpuestoIVARetenidoBase10, &Document::TotalesImpuestoIVARetenidoMonto10, 0},
    {10.7, &Document::TotalesImpuestoIVARetenidoBase10_6, &Document::TotalesImpuestoIVARetenidoMonto10_6, 10.666667},
    {10.6, &Document::TotalesImpuestoIVARetenidoBase10_6, &Document::TotalesImpuestoIVARetenidoMonto10_6, 10.666667},
    {7.3, &Document::TotalesImpuestoIVARetenidoBase7_3, &Document::TotalesImpuestoIVARetenidoMonto7_3, 7.333333},
    {11, &Document::TotalesImpuestoIVARetenidoBase11, &Document::TotalesImpuestoIVARetenidoMonto11, 11},
    {16, &Document::TotalesImpuestoIVARetenidoBase16, &Document::TotalesImpuestoIVARetenidoMonto16, 0},
};

void withheldIva(const db::Recordset& row, Document& d, DocumentItem& line) {
    line.ConceptoExRetencionIVABase = number(row, "ConceptoExRetencionIVABase");
    line.ConceptoExRetencionIVATasa = number(row, "ConceptoExRetencionIVATasa");
    if (runtime::format(line.ConceptoExRetencionIVATasa, "0.00") == runtime::format(10.67, "0.00"))
        line.ConceptoExRetencionIVATasa = 10.666667;
    line.ConceptoExRetencionIVAMonto = number(row, "ConceptoExRetencionIVAMonto");
    if (const WithheldBucket* bucket = withheldBucket(line.ConceptoExRetencionIVATasa)) {
        if (bucket->rate != 0) line.ConceptoExRetencionIVATasa = bucket->rate;
        d.*bucket->base += line.ConceptoExRetencionIVABase;
        d.*bucket->amount += line.ConceptoExRetencionIVAMonto;
    }
    d.TotalIVARetenido += line.ConceptoExRetencionIVAMonto;
}

// A local tax (retained or transferred) of the line, read only when its amount column is
// there and not 0.
struct LocalTax {
    const char* baseColumn;
    const char* rateColumn;
    const char* amountColumn;
    double DocumentItem::*lineBase;
    double DocumentItem::*lineRate;
    double DocumentItem::*lineAmount;
    double Document::*totalBase;
    double Document::*totalRate;
    double Document::*totalAmount;
    double Document::*total;
};

const LocalTax localTaxes[] = {
    {"ConceptoExImpuestoRetenidoLocalBase", "ConceptoExImpuestoRetenidoLocalTasa",
     "ConceptoExImpuestoRetenidoLocalMonto", &DocumentItem::ConceptoExImpuestoRetenidoLocalBase,
     &DocumentItem::ConceptoExImpuestoRetenidoLocalTasa, &DocumentItem::ConceptoExImpuestoRetenidoLocalMonto,
     &Document::TotalesImpuestoRetenidoLocalBase, &Document::TotalesImpuestoRetenidoLocalTasa,
     &Document::TotalesImpuestoRetenidoLocalMonto, &Document::TotalImpuestoRetenidoLocal},
    {"ConceptoExImpuestoTrasladoLocalBase", "ConceptoExImpuestoTrasladoLocalTasa",
     "ConceptoExImpuestoTrasladoLocalMonto", &DocumentItem::ConceptoExImpuestoTrasladoLocalBase,
     &DocumentItem::ConceptoExImpuestoTrasladoLocalTasa, &DocumentItem::ConceptoExImpuestoTrasladoLocalMonto,
     &Document::TotalesImpuestoTrasladoLocalBase, &Document::TotalesImpuestoTrasladoLocalTasa,
     &Document::TotalesImpuestoTrasladoLocalMonto, &Document::TotalImpuestoTrasladoLocal},
};

void localTax(const db::Recordset& row, Document& d, DocumentItem& line, const LocalTax& tax) {
    if (!core::recordsetHasField(tax.amountColumn, &row) || number(row, tax.amountColumn) == 0) return;
    line.*tax.lineBase = number(row, tax.baseColumn);
    line.*tax.lineRate = lineRate(row, tax.rateColumn, d);
    line.*tax.lineAmount = number(row, tax.amountColumn);
    d.*tax.totalBase += line.*tax.lineBase;
    d.*tax.totalAmount += line.*tax.lineAmount;
    d.*tax.totalRate = line.*tax.lineRate;
    d.*tax.total = d.*tax.totalAmount;
}

void readLine(const LoadState& state, const db::Recordset& row, Document& d, NegativePools& pools) {
    auto line = d.documentItems()->add("ID" + row.value("DocumentItemID").toText());
    DocumentItem& l = *line;
    l.Cliente = d.Cliente;
    l.ConceptoCantidad = number(row, "ConceptoCantidad");
    if (l.ConceptoCantidad == 0) l.ConceptoCantidad = 1;
    l.ConceptoUnidadDeMedida = text(row, "ConceptoUnidadDeMedida");
    l.ConceptoCodigo = text(row, "ConceptoCodigo");
    l.ConceptoDescription = text(row, "ConceptoDescription");
    const double listAmount = number(row, "ConceptoExImporteLista");
    l.ConceptoValorUnitario = unitValue(row, listAmount, l.ConceptoCantidad);
    l.ConceptoImporte = number(row, "ConceptoImporte");
    if (l.ConceptoImporte == 0) l.ConceptoImporte = l.ConceptoValorUnitario * l.ConceptoCantidad;
    l.ConceptoNumeroDePedimento = text(row, "ConceptoNumeroDePedimento");
    l.ConceptoFechaDePedimento = dateText(row, "ConceptoFechaDePedimento");
    l.ConceptoNombreDeAduana = text(row, "ConceptoNombreDeAduana");
    l.ConceptoExPrecioLista = number(row, "ConceptoExPrecioLista");
    if (l.ConceptoExPrecioLista == 0) l.ConceptoExPrecioLista = listAmount / l.ConceptoCantidad;
    l.ConceptoExImporteLista = listAmount;
    l.ConceptoExDescuentoBase = number(row, "ConceptoExDescuentoBase");
    l.ConceptoExDescuentoTasa = lineRate(row, "ConceptoExDescuentoTasa", d);
    l.ConceptoExDescuentoMonto = number(row, "ConceptoExDescuentoMonto");
    l.ConceptoExCodigoEAN = text(row, "ConceptoExCodigoEAN");
    l.ConceptoExComments = trimmedText(row, "ConceptoExComments");
    if (core::recordsetHasField("ConceptoExLineaDeOrdenDeCompra", &row))
        l.ConceptoExLineaDeOrdenDeCompra = smallNumber(row, "ConceptoExLineaDeOrdenDeCompra");
    if (core::recordsetHasField("ConceptoExNumeroOrdenDeCompra", &row))
        l.ConceptoExNumeroOrdenDeCompra = text(row, "ConceptoExNumeroOrdenDeCompra");
    if (core::recordsetHasField("ConceptoOpcionesCuentaPredial", &row))
        l.ConceptoOpcionesCuentaPredial = text(row, "ConceptoOpcionesCuentaPredial");
    if (state.cascadingDiscounts) setCascadingDiscounts(d, l);
    if (listAmount < 0) addToPools(row, listAmount, pools);

    l.ConceptoExImpuestoBase = number(row, "ConceptoExImpuestoBase");
    if (l.ConceptoExImpuestoBase == 0) l.ConceptoExImpuestoBase = l.ConceptoImporte;
    if (row.value("ConceptoExImpuestoTasa").isNull()) {
        // The host marks an exempt line by leaving its VAT rate empty: no VAT, whatever else.
        l.markVatExempt();
        l.ConceptoExImpuestoTasa = 0;
        l.ConceptoExImpuestoMonto = 0;
    } else {
        l.ConceptoExImpuestoTasa = lineRate(row, "ConceptoExImpuestoTasa", d);
        l.ConceptoExImpuestoMonto = number(row, "ConceptoExImpuestoMonto");
        if (l.ConceptoExImpuestoMonto == 0)
            l.ConceptoExImpuestoMonto = l.ConceptoExImpuestoTasa * l.ConceptoExImpuestoBase / 100;
    }
    addTransferredIva(d, l);

    withheldIva(row, d, l);

    l.ConceptoExRetencionISRBase = number(row, "ConceptoExRetencionISRBase");
    l.ConceptoExRetencionISRTasa = lineRate(row, "ConceptoExRetencionISRTasa", d);
    if (l.ConceptoExRetencionISRTasa == 10.67) l.ConceptoExRetencionISRTasa = 10.666667;
    l.ConceptoExRetencionISRMonto = number(row, "ConceptoExRetencionISRMonto");
    d.TotalesImpuestoISRRetenidoBase10 += l.ConceptoExRetencionISRBase;
    d.TotalesImpuestoISRRetenidoMonto10 += l.ConceptoExRetencionISRMonto;
    d.TotalISRRetenido += l.ConceptoExRetencionISRMonto;

    // A rebate carries its IEPS as a negative amount, to be taken off the lines of its rate.
    if (number(row, "ConceptoExIEPSMonto") != 0) {
        l.ConceptoExIEPSBase = number(row, "ConceptoExIEPSBase");
        l.ConceptoExIEPSTasa = lineRate(row, "ConceptoExIEPSTasa", d);
        l.ConceptoExIEPSMonto = number(row, "ConceptoExIEPSMonto");
        d.TotalesImpuestoIEPSBase += l.ConceptoExIEPSBase;
        d.TotalesImpuestoIEPSMonto += l.ConceptoExIEPSMonto;
        d.TotalesImpuestoIEPSTasa = l.ConceptoExIEPSTasa;
        d.TotalIEPSTrasladado = d.TotalesImpuestoIEPSMonto;
    }

    d.TotalRetencionesFederales = d.TotalISRRetenido + d.TotalIVARetenido;
    d.TotalTrasladosFederales = d.TotalIEPSTrasladado + d.TotalIVATrasladado;

    for (const auto& tax : localTaxes) localTax(row, d, l, tax);
}

}  // namespace

const WithheldBucket* withheldBucket(double rate) {
    const double rounded = core::toNumber(automation::Variant(runtime::format(rate, "0.0")));
    for (const auto& bucket : withheldBuckets)
        if (bucket.rounded == rounded) return &bucket;
    return nullptr;
}

void addTransferredIva(Document& d, const DocumentItem& line) {
    const double rate = line.ConceptoExImpuestoTasa;
    if (line.vatExempt()) {
        // bears no VAT: no rate's pair
    } else if (rate == 0) {
        d.TotalesImpuestoIVABase0 += line.ConceptoExImpuestoBase;
        d.TotalesImpuestoIVAMonto0 += line.ConceptoExImpuestoMonto;
    } else if (rate == 11) {
        d.TotalesImpuestoIVABase11 += line.ConceptoExImpuestoBase;
        d.TotalesImpuestoIVAMonto11 += line.ConceptoExImpuestoMonto;
    } else if (rate == 16) {
        d.TotalesImpuestoIVABase16 += line.ConceptoExImpuestoBase;
        d.TotalesImpuestoIVAMonto16 += line.ConceptoExImpuestoMonto;
    }
    d.TotalIVATrasladado += line.ConceptoExImpuestoMonto;
}

NegativePools readItems(const LoadState& state, Document& d) {
    NegativePools pools;
    const std::int32_t hostId = longValue(*state.header, "DocumentID");
    auto rows = state.conn->openRecordset("SELECT * FROM " + state.itemView + " WHERE DocumentID = ? ORDER BY LineNumber",
                                          db::CursorKind::ForwardOnly, db::LockKind::ReadOnly,
                                          {automation::Variant(hostId)});
    while (!rows->eof()) {
        if (number(*rows, "ConceptoExImporteLista") != 0) readLine(state, *rows, d, pools);
        rows->moveNext();
    }
    rows->close();
    return pools;
}

}  // namespace cfdi::loader
