#include "cfdi/pac/earlier_request.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "cfdi/pac/pac_client.h"
#include "cfdi/thread_state.h"
#include "platform/ui/message_box.h"
#include "platform/xml/document.h"

namespace cfdi::pac {

namespace {

// What a sale is, as far as a stamp request carries it: its parties and its figures, read by
// their meaning from a CFDI and from the full service's native invoice alike, so that every
// PAC's text is compared the same way, whatever the text built now is for. Nothing else counts:
// the date of issue, the seal and certificate, the series, the internal number and the other
// data a new building of the same sale may give anew.
//
// The two forms say the same figures in different places: the native invoice gives the subtotal
// before and after the discounts (SubTotalBruto, SubTotal), a CFDI the one before (subTotal) and
// the discount; the native invoice lists the local taxes among its taxes ("LOCAL", by rate), a
// CFDI in the local-taxes complement (by name and rate). Each figure is compared with the same
// figure of the other text. A tax is compared at the precision of the coarser of the two: an
// earlier version wrote the native invoice's taxes to the cent where the CFDI of the same sale
// carries the four decimals the host keeps.
struct TaxAmount {
    long long millionths = 0;
    int decimals = 2;  // the finest its entries are written with, the cent at the coarsest

    bool operator==(const TaxAmount& other) const {
        long long unit = 1;
        for (int n = std::min(decimals, other.decimals); n < 6; ++n) unit *= 10;
        const auto rounded = [unit](long long amount) {
            const long long units = (std::llabs(amount) + unit / 2) / unit;
            return amount < 0 ? -units : units;
        };
        return rounded(millionths) == rounded(other.millionths);
    }
};

struct Sale {
    std::map<std::string, std::string> head;  // parties, currency and rate, total
    std::optional<long long> before, after;    // the subtotal before and after the discounts
    long long discount = 0;
    std::vector<std::string> lines;  // quantity, unit, description, unit price and amount
    // "<kind> <tax> <rate>" → amount (federal taxes, those not zero); "<kind> local" → total of
    // the local taxes of that kind, and by kind, their amounts by rate.
    std::map<std::string, TaxAmount> taxes;
    std::map<std::string, std::map<std::string, long long>> localByRate;
};

std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A figure written with or without its trailing zeros is the same figure.
std::string figure(const std::string& text) {
    std::string value = trimmed(text);
    const bool number = !value.empty() && value.find_first_not_of("-0123456789.") == std::string::npos &&
                        value.find('.') == value.rfind('.') && value.find('-', 1) == std::string::npos;
    if (!number || value.find('.') == std::string::npos) return value;
    while (value.back() == '0') value.pop_back();
    if (value.back() == '.') value.pop_back();
    return value.empty() || value == "-" ? "0" : value;
}

// An amount in millionths, exactly as written (the texts carry six decimals at most); nothing for
// a text that is no amount.
std::optional<long long> amount(const std::string& text) {
    const std::string value = figure(text);
    if (value.empty() || value.find_first_not_of("-0123456789.") != std::string::npos) return std::nullopt;
    const bool negative = value[0] == '-';
    const std::string digits = negative ? value.substr(1) : value;
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point), fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    if (fraction.size() > 6 || whole.size() > 12 || (whole.empty() && fraction.empty())) return std::nullopt;
    fraction.resize(6, '0');
    const long long millionths = (whole.empty() ? 0 : std::stoll(whole)) * 1000000 + std::stoll(fraction);
    return negative ? -millionths : millionths;
}

std::vector<xml::Node> childElements(const xml::Node& element) {
    std::vector<xml::Node> children;
    for (const auto& child : element.childNodes())
        if (child.nodeType() == xml::NodeType::Element) children.push_back(child);
    return children;
}

// An attribute of the element, or else the text of a child element, by its name in any case.
std::string valueOf(const xml::Node& element, const std::string& name) {
    for (const auto& attribute : element.attributes())
        if (lowered(attribute.localName()) == name) return figure(attribute.text());
    for (const auto& child : childElements(element))
        if (lowered(child.localName()) == name) return figure(child.text());
    return {};
}

// How many decimals an amount is written with, the cent at the coarsest.
int decimalsOf(const std::string& text) {
    const std::string value = figure(text);
    const std::size_t point = value.find('.');
    return std::max<int>(2, point == std::string::npos ? 0 : static_cast<int>(value.size() - point - 1));
}

void addTax(Sale& sale, const std::string& key, const std::string& text) {
    const auto value = amount(text);
    if (!value || *value == 0) return;
    TaxAmount& tax = sale.taxes[key];
    tax.millionths += *value;
    tax.decimals = std::max(tax.decimals, decimalsOf(text));
}

// A local tax of either text: its kind ("traslado", "retencion"), rate and amount.
void addLocalTax(Sale& sale, const std::string& kind, const std::string& rate, const std::string& text) {
    const auto value = amount(text);
    if (!value || *value == 0) return;
    addTax(sale, kind + " local", text);
    sale.localByRate[kind][rate] += *value;
}

void readSale(const xml::Node& element, const std::string& parent, Sale& sale) {
    const std::string name = lowered(element.localName());
    const auto head = [&](const std::string& key, const std::string& value) {
        if (!value.empty()) sale.head[key] = value;
    };
    if (name == "emisor" || name == "receptor") {
        head(name + " rfc", valueOf(element, "rfc"));
        head(name + " nombre", valueOf(element, "nombre"));
    } else if (name == "comprobante" || name == "totales") {
        head("moneda", valueOf(element, "moneda"));
        head("tipo de cambio", valueOf(element, name == "comprobante" ? "tipocambio" : "tipodecambio"));
        head("total", valueOf(element, "total"));
        if (const auto discount = amount(valueOf(element, "descuento"))) sale.discount = *discount;
        if (name == "comprobante") {
            sale.before = amount(valueOf(element, "subtotal"));
        } else {
            sale.before = amount(valueOf(element, "subtotalbruto"));
            sale.after = amount(valueOf(element, "subtotal"));
        }
    } else if (name == "concepto") {
        std::string line;
        for (const char* field : {"cantidad", "unidad", "descripcion", "valorunitario", "importe"})
            line += valueOf(element, field) + "|";
        sale.lines.push_back(line);
        return;
    } else if ((name == "traslado" || name == "retencion") &&
               (parent == "totales" || parent == "traslados" || parent == "retenciones")) {
        const std::string amountText = childElements(element).empty() && !element.hasAttribute("importe")
                                           ? element.text()
                                           : valueOf(element, "importe");
        const std::string tax = valueOf(element, "impuesto"), rate = valueOf(element, "tasa");
        if (lowered(tax) == "local") addLocalTax(sale, name, rate, amountText);
        else addTax(sale, name + " " + tax + " " + rate, amountText);
        return;
    } else if (name == "trasladoslocales" || name == "retencioneslocales") {
        const bool transferred = name == "trasladoslocales";
        addLocalTax(sale, transferred ? "traslado" : "retencion",
                    valueOf(element, transferred ? "tasadetraslado" : "tasaderetencion"), valueOf(element, "importe"));
        return;
    }
    for (const auto& child : childElements(element)) readSale(child, name, sale);
}

std::optional<Sale> saleOf(const std::string& text) {
    xml::Document document;
    if (!document.loadXML(text)) return std::nullopt;
    const xml::Node root = document.documentElement();
    if (!root) return std::nullopt;
    Sale sale;
    readSale(root, "", sale);
    if (sale.head.empty() && sale.lines.empty()) return std::nullopt;
    // A rate a text leaves out is none.
    if (sale.head["tipo de cambio"].empty()) sale.head["tipo de cambio"] = "1";
    // A CFDI's subtotal after the discounts is its subtotal less them.
    if (!sale.after && sale.before) sale.after = *sale.before - sale.discount;
    return sale;
}

// The subtotal before the discounts of the two, where both say it, else the one after them.
bool sameSubtotal(const Sale& a, const Sale& b) {
    if (a.before && b.before) return *a.before == *b.before;
    return a.after && b.after && *a.after == *b.after;
}

// The local taxes by rate, where both texts give them so: a native invoice may name one rate of
// each kind for the total however many its lines carry, and then the totals tell.
bool sameLocalRates(const Sale& a, const Sale& b) {
    for (const char* kind : {"traslado", "retencion"}) {
        const auto x = a.localByRate.find(kind), y = b.localByRate.find(kind);
        if (x == a.localByRate.end() || y == b.localByRate.end()) continue;
        if (x->second.size() == y->second.size() && x->second != y->second) return false;
    }
    return true;
}

bool operator==(const Sale& a, const Sale& b) {
    return a.head == b.head && a.lines == b.lines && a.discount == b.discount && a.taxes == b.taxes &&
           sameSubtotal(a, b) && sameLocalRates(a, b);
}

std::string modeText(bool testMode) { return testMode ? "pruebas" : "producción"; }

std::string accountText(const std::string& user, const std::string& rfc, std::optional<bool> testMode) {
    std::string text = "'" + user + "'";
    if (!rfc.empty()) text += " del RFC " + rfc;
    if (testMode) text += " en modo de " + modeText(*testMode);
    return text;
}

std::string documentName(const model::Document& document) { return "El documento " + std::to_string(document.DocumentID); }

// What every text begins with: the document, the PAC, when it was sent and the CFDI's date.
std::string unanswered(const model::Document& document, const StampRecord& record) {
    return documentName(document) + " se envió a timbrar a " + pacName(record.pac) + " el " + record.requestedOn +
           " (CFDI con fecha " + record.fecha + ") y no llegó la respuesta del PAC";
}

// What the user does when only the PAC can tell whether it stamped the text ("consulte ...",
// to follow a lead-in).
std::string askThePac(const StampRecord& record, const std::string& ifStamped) {
    return "consulte con " + std::string(pacName(record.pac)) + " si timbró el CFDI con fecha " + record.fecha +
           ". Si lo timbró, " + ifStamped + " Si no lo timbró, borre el registro '" + record.file.string() +
           "' y vuelva a timbrar el documento.";
}

std::string startOfSentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

constexpr const char* ThatIsTheCfdi = "ese es el CFDI del documento: obtenga su XML del PAC y no lo timbre de nuevo.";

std::string unsettledText(const model::Document& document, const StampRecord& record, Unsettled why,
                          const std::string& detail) {
    const std::string head = unanswered(document, record);
    switch (why) {
    case Unsettled::OtherAccount:
        return head + "; esa solicitud " + detail +
               ". No se envía de nuevo con otra cuenta ni se sella otro CFDI.\r\nVuelva a timbrar el documento cuando "
               "la cuenta sea de nuevo la de esa solicitud, o bien " +
               askThePac(record, ThatIsTheCfdi);
    case Unsettled::LookupFailed:
        return head + ", y " + pacName(record.pac) + " no pudo decir si lo emitió: " + (detail.empty() ? "no respondió." : detail) +
               "\r\nNo se emite otro CFDI mientras no se sepa; vuelva a timbrar el documento más tarde y se consultará "
               "de nuevo.";
    case Unsettled::SaleEdited:
        return head + "; después se modificó el documento. El PAC pudo haber timbrado el CFDI enviado, con los datos "
                      "de entonces, así que no se envía de nuevo ni se sella uno con los datos de hoy.\r\nSi deshace los "
                      "cambios, el próximo timbrado enviará otra vez el CFDI anterior y el PAC dirá si ya lo timbró. Si "
                      "no, " +
               askThePac(record, "ese CFDI, con los datos anteriores, es el del documento: obtenga su XML del PAC y, si "
                                 "los cambios deben valer, cancélelo y emita un documento nuevo.");
    case Unsettled::PastAcceptancePeriod:
        return head + "; pasaron más de 72 horas y el PAC ya no recibe ese CFDI, por lo que no se envía de nuevo ni se "
                      "sella otro.\r\n" +
               startOfSentence(askThePac(record, ThatIsTheCfdi));
    case Unsettled::ResendRefused:
        return head + "; enviado de nuevo, el PAC lo rechazó: " + detail +
               "\r\nEse rechazo no dice si lo timbró la primera vez, así que no se sella otro CFDI.\r\n" +
               startOfSentence(askThePac(record, ThatIsTheCfdi));
    case Unsettled::StampNotGiven:
        return head + "; enviado de nuevo, el PAC respondió que ya lo había timbrado, pero no dio el timbre: " + detail +
               "\r\nObtenga del PAC el CFDI con fecha " + record.fecha +
               ": ese es el CFDI del documento. El registro '" + record.file.string() +
               "' se conserva para que el documento no se timbre dos veces.";
    }
    return head + ".";
}

}  // namespace

bool sameSale(const std::string& recorded, const std::string& current) {
    const auto before = saleOf(recorded);
    return before && before == saleOf(current);
}

std::optional<std::string> otherAccount(const StampRecord& record) {
    const ServiceAccount& account = serviceAccount();
    const std::string& rfc = accountRfc();
    const bool same = record.account == account.pacUser && (record.rfc.empty() || record.rfc == rfc) &&
                      (!record.testMode || *record.testMode == account.testMode);
    if (same) return std::nullopt;
    return "se hizo con la cuenta " + accountText(record.account, record.rfc, record.testMode) +
           ", y la de hoy es " + accountText(account.pacUser, rfc, account.testMode);
}

std::int16_t keepUnsettled(model::Document& document, const StampRecord& record, Unsettled why,
                           const std::string& detail) {
    document.CFDStatusID = -1;
    document.RespuestaError = unsettledText(document, record, why, detail);
    ui::messageBox(document.RespuestaError, ui::Buttons::OK, ui::Icon::Critical, "Timbre pendiente");
    return NotDone;
}

void tellEarlierSaleStored(const model::Document& document, const StampRecord& record) {
    ui::messageBox(documentName(document) + " se envió a timbrar a " + pacName(record.pac) + " el " +
                       record.requestedOn + " y después se modificó; " + pacName(record.pac) +
                       " ya lo había emitido entonces (UUID " + document.RespuestaCFDIFolioFiscal +
                       "), así que se guardó ese CFDI, que lleva los datos del documento de ese momento y no los de "
                       "hoy; sus archivos muestran los datos de ese CFDI.\r\nSi los cambios deben valer, cancele ese CFDI y emita un documento nuevo con ellos.",
                   ui::Buttons::OK, ui::Icon::Information, "Documento modificado");
}

}  // namespace cfdi::pac
