/*
 * Tells the account service what became of a document, and asks it for a document's identifier.
 * statusReportQuery builds a form-encoded body from the document and the service account.
 * setDocumentStatus first uploads the stamped XML by SOAP when there is no error, then posts that
 * body and expects "1" back. getDocumentCFDID puts its query in the page's address and reads the
 * number after '='. Both show their failures in a box instead of raising them.
 */
#include "cfdi/run/status_report.h"

#include <exception>
#include <string>

#include "cfdi/account_service.h"
#include "cfdi/service_config.h"
#include "cfdi/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/http/form.h"
#include "platform/http/soap_client.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"
#include "platform/ui/message_box.h"

namespace cfdi::run {

namespace {

using automation::Variant;

constexpr std::int16_t Failed = -1;
constexpr const char* ConnectionProblem = "Hubo un problema al conectarse con el servidor de CFDI";
constexpr const char* ReportTitle = "Reportando estatus al servidor de CFDI";
constexpr const char* IdTitle = "Solicitando ID de documento";

// Builds form-encoded text as key=value pairs joined by '&'. Only values are encoded; keys are
// appended as given, so a key must need no encoding.
class Query {
public:
    Query& add(std::string_view key, std::string_view value) {
        // The separator goes only between pairs, so the first add writes none.
        if (!text_.empty()) text_ += '&';
        text_.append(key).append("=").append(http::encodeFormValue(value));
        return *this;
    }
    Query& add(std::string_view key, std::int32_t value) { return add(key, std::to_string(value)); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

std::string minuteText(runtime::Date date) { return runtime::format(date, "yyyy-mm-dd hh:nn"); }

// An issue date of the form date"T"time has its T replaced by a space before parsing. It is then
// sent cut to hours and minutes. Text that does not parse is sent as received, except that any T
// is now a space.
std::string issueDateText(std::string issued) {
    for (char& c : issued)
        if (c == 'T') c = ' ';
    const auto date = runtime::parseDate(issued);
    return date ? minuteText(*date) : issued;
}

// Either status at -1 counts: a failed stamp, or a failed cancellation of a stamped document.
bool hasError(const model::Document& d) { return d.CFDStatusID == Failed || d.CFDStatusCancelledID == Failed; }

void uploadStampedXml(const model::Document& d) {
    http::SoapClient client;
    client.initFromWsdl(service_config::value("InvoicingServiceAddress") + "/ElectronicInvoicingService.svc?wsdl");
    // The stamped XML goes as the third of four positional parameters, after the document's
    // identifier at the account service. The other two are empty.
    client.call("SetDocumentFormats",
                {http::SoapParameter::positional(std::to_string(d.DocumentCFDID)), http::SoapParameter::positional(""),
                 http::SoapParameter::positional(d.RespuestaArchivoXML), http::SoapParameter::positional("")});
}

// The lead names the document whose report did not go.
void showFailure(const std::string& lead, const std::exception& e, const char* title) {
    ui::messageBox(lead + "\n" + automation::clerkWords(e), ui::Buttons::OK, ui::Icon::Information, title);
}

}  // namespace

std::string statusReportQuery(const model::Document& d) {
    Query q;
    q.add("Cloud", 0)
        .add("DocumentCFDID", d.DocumentCFDID)
        .add("DocumentType", d.TipoDeComprobante)
        .add("PAC", serviceAccount().pac)
        .add("CFDStatusID", d.CFDStatusID)
        .add("CFDStatusError", d.CFDStatusID == Failed ? d.RespuestaError : "")
        .add("DateDocument", issueDateText(d.FechaExpedicion));
    // DateCancelled is left out of the body entirely unless CancelledOn holds a non-zero date.
    if (!d.CancelledOn.isEmptyOrNull() && d.CancelledOn.toDate().serial != 0)
        q.add("DateCancelled", minuteText(d.CancelledOn.toDate()));
    q.add("CFDSerial", d.Serial)
        .add("CFDFolio", d.Folio)
        .add("CFDStatusCancelledID", d.CFDStatusCancelledID)
        .add("CFDStatusCancelError", d.CFDStatusCancelledID == Failed ? d.RespuestaError : "")
        .add("SoftwareVersion", hostContext().softwareVersion + "/DLL-CFDI" + ComponentVersion);
    // Only a document with an error carries the request sent and the PAC's answers. One without an
    // error sends an empty request and "OK" in their place.
    if (hasError(d)) {
        q.add("SolicitudXML", d.SolicitudXML)
            .add("RespuestaMySuiteXML", d.RespuestaMySuiteXML)
            .add("RespuestaMySuiteDocumentoExiste", d.RespuestaMySuiteDocumentoExiste);
    } else {
        q.add("SolicitudXML", "").add("RespuestaMySuiteXML", "OK");
    }
    return q.text();
}

void setDocumentStatus(const model::Document& d) {
    try {
        const std::string query = statusReportQuery(d);
        // A failed upload raises into the catch below, so the status is then not posted at all.
        if (!hasError(d) && !d.RespuestaArchivoXML.empty()) uploadStampedXml(d);
        // The report goes in the request's body, as the page's form takes it: it carries the
        // PAC's whole answer, which no address may hold (and servers keep addresses in their logs).
        const std::string answer =
            postForm(accountServicePage("/SetDocumentStatus.aspx", "/cfd/SetDocumentStatus.asp"), query);
        // Any other answer, an empty one included, shows the connection box; the call still
        // returns normally.
        if (answer != "1") ui::messageBox(ConnectionProblem, ui::Buttons::OK, ui::Icon::Information, ReportTitle);
    } catch (const std::exception& e) {
        showFailure("No se informó al servidor de CFDI el estado del documento " + std::to_string(d.DocumentID) + ".",
                    e, ReportTitle);
    }
}

std::int32_t getDocumentCFDID(std::int32_t documentId) {
    try {
        Query q;
        q.add("Cloud", 0)
            .add("BusinessEntityID", hostContext().cfdiBusinessEntityId)
            .add("DocumentTypeID", hostContext().documentTypeId)
            .add("DocumentID", documentId);
        // Here the query is appended to the page's address, after the '?' that ends the path.
        const std::string answer =
            postForm(accountServicePage("/GetDocumentCFDID.aspx?", "/cfd/GetDocumentCFDID.asp?") + q.text());
        std::int32_t id = 0;
        // The identifier is the number after the first '=': an answer "x=57" gives 57. An empty
        // answer, or one without '=', leaves 0.
        if (const auto equals = answer.find('='); !answer.empty() && equals != std::string::npos)
            id = Variant(core::toNumber(Variant(answer.substr(equals + 1)))).toLong();
        // A zero identifier means none was obtained. The caller gets 0 both here and when the
        // request raises.
        if (id == 0) ui::messageBox(ConnectionProblem, ui::Buttons::OK, ui::Icon::Information, IdTitle);
        return id;
    } catch (const std::exception& e) {
        showFailure("No se obtuvo del servidor de CFDI el ID del documento " + std::to_string(documentId) + ".", e,
                    IdTitle);
        return 0;
    }
}

}  // namespace cfdi::run
