// The full invoicing service: whether a document was issued already, and stamping its native XML.

#include "cfdi/model/host_services.h"
#include "cfdi/pac/mysuite/answer.h"
#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/mysuite/stamp_readers.h"
#include "cfdi/pac/mysuite/transport.h"
#include "cfdi/pac/progress.h"
#include "cfdi/pac/stamp_rules.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "core/busy_host.h"
#include "core/diagnostics.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac::mysuite {

namespace {

std::string bytesText(const automation::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

const char* verifyStageText(int stage) {
    switch (stage) {
    case 2: return "Respuesta inesperada del servidor de CFD (Error 2)";
    case 3: return "Error al conectar al servidor de CFD (Error 3)";
    default: return "Error al conectar al servidor de CFD (Error 1)";
    }
}

// Saves the PDF, then the XML (whose bytes' Base64 the document keeps), then the HTML unless
// the component prints its own (the caller does, next); one the answer did not carry is asked
// for when `mayAskThePac`.
void saveAnsweredFiles(const Answer& answer, model::Document& document, bool ownHtml, bool mayAskThePac) {
    mySuiteGuardarArchivo("PDF", answer.text(paths::ResponseData3), document, mayAskThePac);
    // A file that could not be written leaves the stamped XML the answer gave.
    const automation::Bytes xml = mySuiteGuardarArchivo("XML", answer.text(paths::ResponseData1), document, mayAskThePac);
    if (!xml.empty()) document.RespuestaArchivoXML = core::encodeBytesBase64(xml);
    if (!ownHtml)
        document.RespuestaArchivoHTML =
            bytesText(mySuiteGuardarArchivo("HTML", answer.text(paths::ResponseData2), document, mayAskThePac));
}

constexpr std::int32_t FullServicePac = 1;

// What identifies the stamp, read before it is stored: MySuite's batch and serial, the issue
// time stamp (one in another form leaves the date as it was) and, when the answer carries the
// stamped CFDI, that CFDI and its stamp complement.
void takeStampIdentity(const Answer& answer, model::Document& document) {
    document.Serial = answer.text(paths::Batch);
    document.Folio = answer.text(paths::Serial);
    try {
        document.RespuestaDateDocument = timeStampDate(answer.text(paths::IssuedTimeStamp));
    } catch (const std::exception& failure) {
        core::logSkippedFailure("MySuiteTimbrar", failure);
    }
    try {
        const std::string base64 = answer.text(paths::ResponseData1);
        std::string xml = bytesText(core::decodeBase64ToBytes(base64));
        if (!xml.empty()) document.RespuestaArchivoXML = base64;
        std::erase_if(xml, [](char c) { return c == '\r' || c == '\n'; });
        if (!xml.empty()) mySuiteLeerTimbreXML(xml, document);
    } catch (const std::exception& failure) {
        // The files written next read the stamp again.
        core::logSkippedFailure("MySuiteTimbrar", failure);
    }
}

}  // namespace

MySuiteFullService::MySuiteFullService() : MySuiteService(FullServicePac, "MySuiteTimbrar", {4, 1, 2, 3, 4}) {}

std::int16_t MySuiteFullService::lookUp(model::Document& document) {
    const IssuedWord issued = lookUpIssued(document);
    if (issued.outcome < 0 && !issued.failure.empty() && hostContext().showMsg)
        ui::inform(issued.failure, "Error al momento de verificar");
    return issued.outcome;
}

std::optional<StampingPacClient::IssuedWord> MySuiteFullService::whatWasIssued(model::Document& document) {
    return lookUpIssued(document);
}

StampingPacClient::IssuedWord MySuiteFullService::lookUpIssued(model::Document& document) {
    std::int16_t outcome = 0;
    int stage = 1;
    try {
        progressMaximum(5);
        progressStep(-1, "Verificando - Envío de solicitud...");
        const std::string text = mySuiteRequest("LOOKUP_ISSUED_INTERNAL_ID", document.NumeroInterno, "", "");
        progressStep(1, "Verificando - Procesando respuesta...");
        document.RespuestaMySuiteXML = text;
        if (text.empty()) {
            // The transport has shown why.
            progressValue(5);
            return {-1, {}};
        }

        stage = 2;
        const Answer lookup(text);
        // A lookup MySuite did not carry out says nothing of what it issued.
        if (lookup.failed())
            automation::raise(automation::errors::ObjectError + 0x2506, "MySuite no hizo la consulta: " + lookup.errorText());
        const std::string found = lookup.text(paths::ResponseData1);
        if (found == "0" || found.empty()) {
            document.RespuestaMySuiteDocumentoExiste = text;
            progressStep(5, "Verificando - Documento no existe todavia");
            return {NotDone, {}};
        }
        std::string list = foundDocumentsText(lookup.text(paths::ResponseData2));

        stage = 3;
        const xml::Document docs = parseFoundDocuments(std::move(list), true);
        const auto first = [&](const char* path) {
            const xml::Node node = docs.node().selectSingleNode(path);
            if (!node) automation::raise(automation::errors::ObjectError + 0x2503,
                                         std::string("La lista de documentos no contiene ") + path);
            return node.text();
        };
        // MySuite issued this sale already: what identifies it is stored before its files are
        // asked for, and nothing that fails afterwards makes it a document to stamp again.
        const std::string batch = first("/DocsFoundBy/doc/batch");
        const std::string serial = first("/DocsFoundBy/doc/serial");
        const runtime::Date issued = timeStampDate(first("/DocsFoundBy/doc/issued"));
        outcome = 1;
        const auto take = [&] {
            document.Serial = batch;
            document.Folio = serial;
            document.RespuestaDateDocument = issued;
        };
        if (!keepStamp(document, FullServicePac, take, false, issuedStampWaits(FullServicePac))) return {NotStored, {}};

        fetchIssued(document);
        return {outcome, {}};
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) {
            // Past the store of what identifies it, its stamp waits with MySuite for the next run.
            if (outcome == 1 && !dynamic_cast<const HostKeptAfterStamp*>(&failure))
                raiseStampWaits(document, failure, issuedStampWaits(FullServicePac));
            raiseHostKept(document, failure);
        }
        if (outcome == 1) {
            reportAfterStamp(document, failure, "Error al momento de verificar");
            return {outcome, {}};
        }
        return {static_cast<std::int16_t>(-stage),
                std::string(verifyStageText(stage)) + "\r\n" + automation::clerkWords(failure)};
    }
}

bool MySuiteFullService::fetchIssued(model::Document& document) {
    progressStep(3, "Verificando - Solicitando archivos...");
    const std::string text = mySuiteRequest("GET_DOCUMENT", document.Serial, document.Folio, "PDF HTML XML");
    progressStep(4, "Verificando - Generando archivos...");
    if (text.empty()) return false;  // the transport has shown why
    const Answer files(text);
    if (files.failed()) {
        const std::string error = files.errorText();
        if (hostContext().showMsg) ui::inform(error, "Error al momento de verificar");
        progressStep(5, "Verificando - Error en la solicitud de archivos");
        return false;
    }
    saveAnsweredFiles(files, document, false, true);
    progressStep(5, "Verificando - Documento timrado con éxito");
    return !document.RespuestaCFDIFolioFiscal.empty();
}

bool MySuiteFullService::completeIssuedStamp(model::Document& document) {
    if (document.Serial.empty() && document.Folio.empty()) return false;
    try {
        progressMaximum(5);
        return fetchIssued(document);
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        core::logSkippedFailure("MySuiteTimbrar", failure);
        ui::messageBox("El documento " + std::to_string(document.DocumentID) + " está timbrado por MySuite (serie " +
                           document.Serial + ", folio " + document.Folio +
                           "), pero su timbre no pudo obtenerse: " + automation::clerkWords(failure) +
                           ". Se intentará de nuevo la próxima vez.",
                       ui::Buttons::OK, ui::Icon::Information, "Error al momento de verificar");
        return false;
    }
}

std::string MySuiteFullService::stampRequestText(model::Document& document) { return document.getXml(); }

std::string MySuiteFullService::requestStamp(const std::string& cfdi) {
    return mySuiteExchange("CONVERT_NATIVE_XML", "<![CDATA[" + cfdi + "]]>", "PDF HTML XML", "");
}

void MySuiteFullService::takeStamp(model::Document& document, const std::string&, const std::string& answer) {
    takeStampIdentity(Answer(answer), document);
}

void MySuiteFullService::writeStampedFiles(model::Document& document, const std::string& answer, bool mayAskThePac) {
    progressStep(progress().files, "Timbrando - Generando archivos...");
    const bool ownHtml = model::getParameter("CFDHTMLCustomFormat").textOr("") == "1";
    saveAnsweredFiles(Answer(answer), document, ownHtml, mayAskThePac);
    if (ownHtml) printHtmlFormOf(document);
}

void MySuiteService::fetchFile(const std::string& extension, const std::filesystem::path& file,
                               model::Document& document) {
    mySuiteObtenerArchivo(extension, file, document);
}

StampingPacClient::StampWord MySuiteService::readStampAnswer(const std::string& answer) {
    const Answer read(answer);
    if (!read.failed()) return {StampWord::Kind::Stamp, {}};
    if (!read.stampedBefore()) return {StampWord::Kind::Refused, read.errorText()};
    return read.carriesStamp() ? StampWord{StampWord::Kind::Stamp, {}}
                              : StampWord{StampWord::Kind::StampedBefore, read.errorText()};
}

}  // namespace cfdi::pac::mysuite
