// The full invoicing service: whether a document was issued already, and stamping its native XML.

#include "cfdi/model/host_services.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/mysuite/stamp_readers.h"
#include "cfdi/pac/mysuite/answer.h"
#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/mysuite/host.h"
#include "cfdi/pac/mysuite/stamp_start.h"
#include "cfdi/pac/mysuite/transport.h"
#include "core/base64.h"
#include "core/diagnostics.h"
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

const char* stampStageText(int stage) {
    switch (stage) {
    case 1: return "Error de generación del XML (Error 1)";
    case 2: return "Problema al enviar al servidor de CFD  (Error 2)";
    default: return "Problema en la interpretación de la respuesta del servidor de CFD  (Error 4)";
    }
}

// Saves the PDF, then the XML (whose bytes' Base64 the document keeps), then the HTML unless
// the component prints its own.
void saveAnsweredFiles(const Answer& answer, model::Document& document, bool ownHtml) {
    mySuiteGuardarArchivo("PDF", answer.text(paths::ResponseData3), document);
    // A file that could not be written leaves the stamped XML the answer gave.
    const automation::Bytes xml = mySuiteGuardarArchivo("XML", answer.text(paths::ResponseData1), document);
    if (!xml.empty()) document.RespuestaArchivoXML = core::encodeBytesBase64(xml);
    if (ownHtml) host::printCfd(document, "JustCreate");
    else document.RespuestaArchivoHTML = bytesText(mySuiteGuardarArchivo("HTML", answer.text(paths::ResponseData2), document));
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

std::int16_t mySuiteVerificar(model::Document& document) {
    std::int16_t outcome = 0;
    int stage = 1;
    try {
        host::setProcessMaximum(5);
        host::step(-1, "Verificando - Envío de solicitud...");
        const std::string text = mySuiteRequest("LOOKUP_ISSUED_INTERNAL_ID", document.NumeroInterno, "", "");
        host::step(1, "Verificando - Procesando respuesta...");
        document.RespuestaMySuiteXML = text;
        if (text.empty()) {
            host::step(5);
            return -1;
        }

        stage = 2;
        const Answer lookup(text);
        const std::string found = lookup.text(paths::ResponseData1);
        if (found == "0" || found.empty()) {
            document.RespuestaMySuiteDocumentoExiste = text;
            host::step(5, "Verificando - Documento no existe todavia");
            return 0;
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
        if (!model::keepStamp(document, FullServicePac, text, [&] {
                document.Serial = batch;
                document.Folio = serial;
                document.RespuestaDateDocument = issued;
            }))
            return outcome;

        host::step(3, "Verificando - Solicitando archivos...");
        const Answer files(mySuiteRequest("GET_DOCUMENT", document.Serial, document.Folio, "PDF HTML XML"));
        host::step(4, "Verificando - Generando archivos...");
        if (files.failed()) {
            const std::string error = files.errorText();
            if (host::showMsg()) ui::inform(error, "Error al momento de verificar");
            host::step(5, "Verificando - Error en la solicitud de archivos");
            return outcome;
        }
        saveAnsweredFiles(files, document, false);
        host::step(5, "Verificando - Documento timrado con éxito");
        return outcome;
    } catch (const std::exception& failure) {
        if (outcome == 1) {
            model::reportAfterStamp(document, failure, "Error al momento de verificar");
            return outcome;
        }
        const std::string message = std::string(verifyStageText(stage)) + "\r\n" + automation::describeFailure(failure);
        if (host::showMsg()) ui::inform(message, "Error al momento de verificar");
        return static_cast<std::int16_t>(-stage);
    }
}

std::int16_t mySuiteTimbrar(model::Document& document) {
    if (refusedBeforeStamping(document)) return 0;
    int stage = 0;
    try {
        host::setProcessMaximum(4);
        stage = 1;
        host::step(-1, "Timbrando - Formando XML...");
        const std::string xml = document.getXml();
        host::step(1);

        stage = 2;
        host::step(-1, "Timbrando - Enviando solicitud...");
        document.RespuestaMySuiteXML = mySuiteRequest("CONVERT_NATIVE_XML", "<![CDATA[" + xml + "]]>", "PDF HTML XML", "");
        host::step(2);

        stage = 4;
        host::step(-1, "Timbrando - Procesando respuesta...");
        const Answer answer(document.RespuestaMySuiteXML);
        if (!answer.failed()) {
            // From here on MySuite holds a stamp for this sale: it is kept whatever fails.
            if (!model::keepStamp(document, FullServicePac, document.RespuestaMySuiteXML,
                                  [&] { takeStampIdentity(answer, document); }))
                return 1;
            host::step(3, "Timbrando - Generando archivos...");
            saveAnsweredFiles(answer, document, model::getParameter("CFDHTMLCustomFormat").textOr("") == "1");
            host::step(4, "Timbrando - Documento timbrado con éxito");
            return 1;
        }

        const std::string error = answer.errorText();
        document.RespuestaError = error;
        document.CFDStatusID = -1;
        host::step(3, "Timbrando - Enviando reporte...");
        document.reportErrorByMail();
        host::step(4, "Timbrando - Error en el timbrado");
        if (host::showMsg())
            ui::inform(error, "Error al momento de timbrar (DocumentCFDID " + std::to_string(document.DocumentCFDID) + ")");
        return 0;
    } catch (const std::exception& failure) {
        if (model::isStamped(document)) {
            model::reportAfterStamp(document, failure, "Error al momento de timbrar");
            return 1;
        }
        const std::string message = stage == 0 ? automation::describeFailure(failure) : stampStageText(stage);
        // The stage text is what the user and the stored status see; the cause goes to the log.
        if (stage != 0) core::logSkippedFailure("MySuiteTimbrar", failure);
        document.CFDStatusID = -1;
        document.RespuestaError = message;
        if (host::showMsg()) ui::inform(message, "Error al momento de timbrar");
        return static_cast<std::int16_t>(-stage);
    }
}

}  // namespace cfdi::pac::mysuite
