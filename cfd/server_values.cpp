#include "cfd/server_values.h"

#include <cctype>
#include <span>
#include <string>

#include "core/fiscal_text.h"
#include "platform/automation/error.h"
#include "platform/runtime/utf8.h"

namespace cfd {

namespace {

using automation::Variant;

constexpr std::size_t ShownCharacters = 40;

struct ClerkField {
    std::string_view column;   // the server's
    std::string_view caption;  // what the clerk calls it
    std::string_view field;    // the host's field (or setting) it comes from
};

// The header row's columns filled from the host.
constexpr ClerkField headerFields[] = {
    {"SoftwareVersion", "la versión del programa", "SoftwareVersion"},
    {"GLNExpedicion", "el GLN de la empresa", "parámetro CompanyGLN"},
    {"EmailCobranza", "el correo de cobranza", "parámetro EmailCobranza"},
    {"SaleNumber", "el número del pedido", "OrderNumber"},
    {"CountryCode1", "el país del cliente", "InvAddCountry"},
    {"OfficialName1", "la razón social del cliente", "Name"},
    {"OfficialNumber1", "el R.F.C. del cliente", "VAT"},
    {"Street1", "la calle del cliente", "InvAddStreet1"},
    {"ZipCode1", "el código postal del cliente", "InvAddZipCode"},
    {"Municipality1", "la colonia del cliente", "InvAddStreet2"},
    {"City1", "la ciudad del cliente", "InvAddCity"},
    {"State1", "el estado del cliente", "InvAddState"},
    {"ExtNumber1", "el número exterior del cliente", "InvAddNoExt"},
    {"IntNumber1", "el número interior del cliente", "InvAddNoInt"},
    {"CountryName1", "el país del cliente", "InvAddCountry"},
    {"GLNPrincipal", "el GLN del cliente", "InvAddGLN"},
    {"EntregaStreet", "la calle de entrega del cliente", "DelAddStreet1"},
    {"EntregaZipCode", "el código postal de entrega del cliente", "DelAddZipCode"},
    {"EntregaMunicipality", "la colonia de entrega del cliente", "DelAddStreet2"},
    {"EntregaCity", "la ciudad de entrega del cliente", "DelAddCity"},
    {"EntregaState", "el estado de entrega del cliente", "DelAddState"},
    {"EntregaExtNumber", "el número exterior de entrega del cliente", "DelAddNoExt"},
    {"EntregaIntNumber", "el número interior de entrega del cliente", "DelAddNoInt"},
    {"EntregaCountryName", "el país del cliente", "InvAddCountry"},
    {"GLNEntrega", "el GLN de entrega del cliente", "DelAddGLN"},
    {"SenderID", "el SenderID del cliente", "SenderID"},
    {"ReceiverID", "el ReceiverID del cliente", "ReceiverID"},
    {"CurrencyCode", "la moneda", "Currency"},
    {"Rate", "el tipo de cambio", "Rate"},
    {"TotalLetter", "el importe con letra", "Total letter"},
    {"PaymentDays", "el plazo en días hasta la fecha de vencimiento", "PaiementDueDate"},
    {"PaymentDate", "la fecha de vencimiento", "PaiementDueDate"},
    {"PaymentTermName", "la forma de pago", "PaiementType"},
    {"DateDocument", "la fecha del documento", ""},
    {"Header", "el comentario del documento", "Comments"},
    {"SalesRepName", "el nombre del vendedor", "tvStaff.Name"},
    {"BranchName", "el nombre de la sucursal", "MultiStockName"},
    {"Street2", "la calle de la sucursal", "tvMultiStock.Street1"},
    {"Municipality2", "la colonia de la sucursal", "tvMultiStock.Street2"},
    {"ExtNumber2", "el número exterior de la sucursal", "tvMultiStock.NoExt"},
    {"IntNumber2", "el número interior de la sucursal", "tvMultiStock.NoInt"},
    {"ZipCode2", "el código postal de la sucursal", "tvMultiStock.ZipCode"},
    {"City2", "la ciudad de la sucursal", "tvMultiStock.City"},
    {"State2", "el estado de la sucursal", "tvMultiStock.State"},
    {"CountryName2", "el país de la sucursal", "tvMultiStock.Country"},
    {"NumeroProveedor", "el número de proveedor del cliente", "SupplierNumber"},
    {"LugarEntrega", "el lugar de entrega", "LugarEntrega"},
    {"OrdenCompra", "la orden de compra", "OrdenCompra"},
    {"Codigo", "el código", "Codigo"},
    {"Codigo2", "el código 2", "Codigo2"},
    {"FechaRemision", "la fecha de remisión", "FechaRemision"},
    {"NumeroRemision", "el número de remisión", "NumeroRemision"},
    {"Cita", "la cita", "Cita"},
    {"FechaEntrega", "la fecha de entrega", "FechaEntrega"},
    {"TipoBulto", "el tipo de bulto", "TipoBulto"},
    {"CantidadBultos", "la cantidad de bultos", "CantidadBultos"},
    {"SubAddenda1", "la subaddenda", "SubAddenda1"},
    {"FechaOrdenCompra", "la fecha de la orden de compra", "WalmartFechaOrdenCompra"},
    {"ComprobanteDivision", "la división", "FemsaDivision"},
    {"LugarDeEntregaEntradaNumero", "el folio de entrada", "FemsaFolioEntrada"},
    {"LugarDeEntregaRemisionNumero", "el número de remisión", "FemsaNumeroRemision"},
    {"PeriodoLiquidacionDesde", "el inicio del periodo de liquidación", "FemsaFechaDesde"},
    {"PeriodoLiquidacionHasta", "el fin del periodo de liquidación", "FemsaFechaHasta"},
};

// A line row's columns filled from the host.
constexpr ClerkField lineFields[] = {
    {"Quantity", "la cantidad", "Quantity"},
    {"ProductKey", "la clave del producto", "Key"},
    {"Description", "la descripción", "Description"},
    {"UnitPrice", "el precio unitario", "Price Unit"},
    {"Total", "el importe", "Total"},
    {"Unit", "la unidad del producto", "tvStock.Unit"},
    {"CodigoEAN", "el código EAN del producto", "tvStockClientSKU.Barcode"},
    {"NumeroDePedimento", "el número de pedimento", "NumeroDePedimento"},
    {"FechaDePedimento", "la fecha de pedimento", "FechaDePedimento"},
    {"NombreDeAduana", "la aduana", "NombreDeAduana"},
    {"Comments", "el comentario", "Comments"},
};

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The start of a value, enough for the user to find it in the document or its client.
std::string beginning(const std::string& text) {
    const std::u32string characters = runtime::utf8::decode(text);
    if (characters.size() <= ShownCharacters) return text;
    return runtime::utf8::encode(characters.substr(0, ShownCharacters)) + "…";
}

[[noreturn]] void refuse(std::int32_t documentId, const std::string& why) {
    automation::raise(automation::errors::ObjectError, "El documento " + std::to_string(documentId) +
                                                           " no se envió: " + why +
                                                           ". Corrija el dato y vuelva a enviarlo.");
}

}  // namespace

std::string clerkFieldName(std::string_view serverColumn, int line) {
    const std::string where = line > 0 ? " de la partida " + std::to_string(line) : "";
    for (const auto& field : line > 0 ? std::span<const ClerkField>(lineFields) : std::span<const ClerkField>(headerFields))
        if (sameName(field.column, serverColumn))
            return std::string(field.caption) + where +
                   (field.field.empty() ? std::string() : " (" + std::string(field.field) + ")");
    // Engines may give the column's name in their own letter case: the row's own is shown.
    return "el campo " + std::string(serverColumn) + where;
}

namespace {

// A text this upload writes that the server cannot take: longer than its column's limit, or with
// a character a tax document cannot carry.
void refuseTextServerCannotTake(const db::Recordset& row, std::string_view column, const std::string& text,
                                std::int32_t documentId, int line) {
    if (const auto character = core::characterFiscalTextCannotCarry(text))
        refuse(documentId, clerkFieldName(column, line) + " tiene un carácter que el CFD no admite (" + *character + ")");
    const auto index = row.fieldIndex(column);
    if (!index) return;
    const db::FieldInfo& field = row.field(*index);
    if (field.definedSize <= 0) return;
    const std::size_t length = runtime::utf8::length(text);
    if (length <= static_cast<std::size_t>(field.definedSize)) return;
    refuse(documentId, clerkFieldName(field.column, line) + " admite como máximo " + std::to_string(field.definedSize) +
                           " caracteres en el servidor de facturación electrónica y el valor \"" + beginning(text) +
                           "\" tiene " + std::to_string(length));
}

}  // namespace

void putServerValue(db::Recordset& row, std::string_view column, const Variant& value, std::int32_t documentId,
                    int line) {
    if (const auto* text = value.get<std::string>()) refuseTextServerCannotTake(row, column, *text, documentId, line);
    try {
        row.setValue(column, value);
    } catch (const automation::AutomationError& failure) {
        if (failure.number() != automation::errors::Overflow) throw;
        refuse(documentId, clerkFieldName(column, line) + " vale " + value.textOr("") +
                               ", fuera de lo que admite el servidor de facturación electrónica");
    }
}

}  // namespace cfd
