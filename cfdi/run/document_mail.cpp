#include "cfdi/run/document_mail.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <string>

#include "cfdi/document_files.h"
#include "cfdi/document_kinds.h"
#include "cfdi/mail.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/run/document_file_open.h"
#include "cfdi/service_config.h"
#include "cfdi/settings.h"
#include "cfdi/thread_state.h"
#include "core/data_access.h"
#include "core/diagnostics.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/automation/registry.h"
#include "platform/ui/message_box.h"
#include "platform/xml/escape.h"

namespace cfdi::run {

namespace {

using automation::Variant;

struct Customer {
    std::string name, email;
};

std::string text(const Variant& v) { return v.isEmptyOrNull() ? std::string() : v.toText(); }

Customer findCustomer(std::int32_t hostId) {
    db::Connection* conn = hostConnection();
    const std::string id = std::to_string(hostId);
    if (hostContext().dataStructureVersion == NewerLayout) {
        const auto entity = std::to_string(static_cast<long long>(
            core::toNumber(core::lookupField(conn, "BusinessEntityID", "docDocument", "DocumentID=" + id))));
        return {text(core::lookupField(conn, "OfficialName", "orgBusinessEntity", "BusinessEntityID=" + entity)),
                text(core::lookupField(conn, "Email", "vwZVKBusinessEntityMainInfoEMailList", "ID=" + entity))};
    }
    const std::string table = getDocumentTableName(), key = getDocumentKeyField();
    const auto client = std::to_string(
        static_cast<long long>(core::toNumber(core::lookupField(conn, "ClientID", table, key + "=" + id))));
    return {text(core::lookupField(conn, "Name", "tvClients", "ClientID=" + client)),
            text(core::lookupField(conn, "Email", "tvClients", "ClientID=" + client))};
}

double amountPaid(std::int32_t hostId) {
    db::Connection* conn = hostConnection();
    const std::string id = std::to_string(hostId);
    if (hostContext().dataStructureVersion == NewerLayout)
        return core::toNumber(core::lookupField(conn, "Sum(Amount) as Totalpaid", "docdocumentPayment", "DocumentID=" + id));
    return core::toNumber(core::lookupField(conn, "Paid", "tvInvoices", "InvoiceID=" + id));
}

}  // namespace

std::function<automation::ObjectRef()>& mailComponentFactory() {
    static std::function<automation::ObjectRef()> factory = [] { return automation::createObject("BrevikMail.clsMain"); };
    return factory;
}

void resetMailComponentFactory() {
    mailComponentFactory() = [] { return automation::createObject("BrevikMail.clsMain"); };
}

bool sendByMail(model::Document& d, bool forceSend) {
    const std::int32_t hostId = hostDocumentId(d.DocumentID);
    const Customer customer = findCustomer(hostId);
    if (customer.email.empty()) {
        ui::messageBox("El cliente '" + customer.name + "' no tiene email asignado", ui::Buttons::OK,
                       ui::Icon::Information, "Envio de email");
        return false;
    }
    const std::string folder = getCFDDocumentsFolder();
    const AfterProcessOptions& flags = threadState().afterRun;
    std::string attachments;
    for (const auto& [extension, chosen] : {std::pair{"HTML", flags.attachHtml}, std::pair{"PDF", flags.attachPdf},
                                            std::pair{"XML", flags.attachXml}}) {
        if (!forceSend && !chosen) continue;
        const std::string path = folder + buildCFDFileName(d.DocumentID, extension);
        // A stamped document's files are brought back first when missing, and its XML goes out
        // only as the stamped CFDI.
        if (model::isStamped(d)) {
            if (const auto why = readyDocumentFile(extension, d); why && !why->empty()) {
                ui::messageBox("El archivo '" + path + "' no se adjunta: " + *why + ".", ui::Buttons::OK,
                               ui::Icon::Information, "Sellaro");
                continue;
            }
        }
        attachments += path + ";";
        if (!std::filesystem::is_regular_file(path))
            ui::messageBox("El archivo '" + path + "' no se encuentra.", ui::Buttons::OK, ui::Icon::Information,
                           "Sellaro");
    }
    if (attachments.empty()) return false;
    attachments.pop_back();

    std::string subject, body;
    if (d.TipoDeComprobante == "FACTURA") {
        const char* condition =
            std::fabs(d.TotalesTotal - amountPaid(hostId)) <= 1 ? "CFDMailDocumentPaid" : "CFDMailDocumentCredit";
        subject = getMailParameter(condition, "Subject");
        body = getMailParameter(condition, "Body");
    }
    if (subject.empty()) subject = "Envio de comprobante fiscal digital";
    const char* action = parameterText("CFDSendMail") == "1" ? "Send" : "Open";
    return outlookSendMail(action, customer.email, subject, body, attachments, false);
}

void reportErrorByMail(const model::Document& d) {
    const ServiceAccount& account = serviceAccount();
    // The texts are the document's and the PAC's: in the HTML body they stand as text, never as markup.
    const std::string body = "<b>Cliente:</b> " + xml::escapeText(account.client) + "<br>" + "<b>Documento:</b> " +
                             xml::escapeText(d.TipoDeComprobante) + " ID " + std::to_string(d.DocumentID) + "<br>" +
                             "<b>CFDI:</b> " + (account.cfdi ? "Si" : "No") + "<br>" + "<b>Servidor:</b> Vorn<br>" +
                             "<b>Pruebas:</b> " + (account.testMode ? "Si" : "No") + "<br>" +
                             "<b>Error:</b><br>" + xml::escapeText(d.RespuestaError);
    const std::string recipients = account.cfdMailProcessError.empty()
                                       ? service_config::value(ErrorReportRecipientsKey)
                                       : account.cfdMailProcessError;
    const std::string subject = "Error de CFDI ID" + std::to_string(d.DocumentCFDID) + " de " + account.client;
    try {
        automation::ObjectRef component = mailComponentFactory()();
        if (!component) throw automation::AutomationError(automation::errors::ObjectError, "BrevikMail.clsMain");
        component->callValues("SendMail", {Variant(service_config::value(ErrorReportSenderKey)), Variant(recipients),
                                           Variant(subject), Variant(body)});
    } catch (const std::exception& e) {
        // Support is told on a best-effort basis; the run goes on whatever happens here.
        core::logSkippedFailure("ReportErrorByMail", e);
    }
}

}  // namespace cfdi::run
