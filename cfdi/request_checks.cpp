#include "cfdi/request_checks.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cfdi/document_kinds.h"
#include "cfdi/settings.h"
#include "cfdi/thread_state.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/selection.h"
#include "core/to_number.h"
#include "platform/automation/variant.h"
#include "platform/ui/message_box.h"

namespace cfdi {

namespace {

using automation::Variant;

enum class Check { BusinessEntity, Layout, DocumentType, Version, Selection, OneSelected, OnlyOne, Rfc };

struct Refusal {
    const char* title;
    const char* text;
};

Refusal refusal(Check check) {
    switch (check) {
    case Check::BusinessEntity:
        return {"Falta definir variable: BusinessEntityID", "Tiene que darse de alta antes de poder procesar documentos"};
    case Check::Layout:
        return {"Falta definir variable: SoftwareZVK", "Tiene que especificar el tipo de estructura de datos (ZVK9, QN)"};
    case Check::DocumentType:
        return {"Falta definir variable: DocumentTypeID", "Tiene que especificar el tipo de documento"};
    case Check::Version:
        return {"Falta definir variable: SoftwareVersion",
                "Tiene que especificar versión del programa que solicita el timbrado"};
    case Check::Selection:
        return {"Falta definir variable: AllIDs", "Tiene que seleccionar los documentos que desea timbrar"};
    case Check::OneSelected: return {"Mensaje de error", "Tiene que seleccionar un documento"};
    case Check::OnlyOne: return {"Mensaje de error", "Solo puede seleccionar un documento a la vez"};
    case Check::Rfc: return {"Falta definir variable: RFC", "Tiene que especificar el RFC"};
    }
    return {"", ""};
}

bool fails(Check check, const HostContext& host) {
    switch (check) {
    case Check::BusinessEntity: return host.cfdiBusinessEntityId == 0;
    case Check::Layout: return host.dataStructureVersion == 0;
    case Check::DocumentType: return host.documentTypeId == 0;
    case Check::Version: return host.softwareVersion.empty();
    case Check::Selection:
    case Check::OneSelected: return host.allIds.empty();
    case Check::OnlyOne: return host.allIds.find(',') != std::string::npos;
    case Check::Rfc: return host.rfc.empty();
    }
    return false;
}

std::vector<Check> checksOf(Request request) {
    using enum Check;
    switch (request) {
    case Request::Stamping: return {BusinessEntity, Layout, DocumentType, Version, Selection};
    case Request::ErrorDisplay: return {BusinessEntity, OneSelected, OnlyOne, Layout, DocumentType};
    case Request::Mailing:
    case Request::Opening: return {BusinessEntity, OneSelected, Layout, DocumentType};
    case Request::ManifestRequest: return {Rfc};
    case Request::ManifestRegistration: return {Layout, Rfc};
    }
    return {};
}

bool usesSelection(Request request) {
    return request != Request::ManifestRequest && request != Request::ManifestRegistration;
}

bool refuse(std::string_view text, std::string_view title) {
    ui::messageBox(text, ui::Buttons::OK, ui::Icon::Information, title);
    return false;
}

// Sales notes cannot be stamped, nor invoices together with donation receipts; donation
// receipts alone are stamped as kind 10.
bool invoiceRule(const std::string& idList) {
    HostContext& host = hostContext();
    db::Connection* conn = hostConnection();
    const Variant ticket = core::lookupField(conn, "InvoiceID", "tvInvoices", "Ticket<>0 AND InvoiceID in(" + idList + ")");
    if (!ticket.isEmptyOrNull())
        return refuse("No se pueden procesar notas de venta. Verifique los documentos seleccionados y vuelva a intentar.",
                      core::componentName());

    auto rs = conn->openRecordset("SELECT Donation FROM tvInvoices WHERE InvoiceID in(" + idList + ") GROUP BY Donation",
                                  db::CursorKind::Keyset, db::LockKind::ReadOnly);
    if (rs->recordCount() > 1)
        return refuse("No se pueden procesar facturas y recibos de donación al mismo tiempo. Verifique los documentos "
                      "seleccionados y vuelva a intentar.",
                      core::componentName());
    // A selection of which no invoice exists has no row here: reading it fails to the caller.
    if (rs->value("Donation").toBool()) host.documentTypeId = DocumentTypes::DonationReceipt;
    rs->close();
    return true;
}

}  // namespace

bool validateRequest(Request request) {
    HostContext& host = hostContext();
    if (!host.conn) return refuse("Falta una conexión válida a la base de datos", "Falta definir variable: Conn");

    if (host.dataStructureVersion == OlderLayout && host.cfdiBusinessEntityId == 0)
        host.cfdiBusinessEntityId = Variant(core::toNumber(getParameter("BusinessEntityID"))).toLong();

    for (Check check : checksOf(request)) {
        if (fails(check, host)) {
            const Refusal r = refusal(check);
            return refuse(r.text, r.title);
        }
    }
    if (!usesSelection(request)) return true;

    const auto ids = core::parseSelection(host.allIds);
    if (!ids || ids->empty()) {
        core::reportInvalidSelection(host.allIds, "Mensaje de error");
        return false;
    }

    if (request == Request::Stamping && host.dataStructureVersion == OlderLayout &&
        host.documentTypeId == DocumentTypes::Invoice)
        return invoiceRule(core::joinSelection(*ids));
    return true;
}

}  // namespace cfdi
