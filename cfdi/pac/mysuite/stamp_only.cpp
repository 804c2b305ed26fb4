// The stamp-only service: the CFDI is built and sealed here, MySuite answers with the tax
// authority's stamp complement, which is spliced into the sealed CFDI.

#include <algorithm>
#include <cctype>

#include "cfdi/model/host_services.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/mysuite/answer.h"
#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/mysuite/host.h"
#include "cfdi/pac/mysuite/stamp_start.h"
#include "cfdi/pac/mysuite/transport.h"
#include "core/base64.h"
#include "core/diagnostics.h"
#include "core/text_edit.h"
#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "platform/ui/message_box.h"
#include "platform/xml/document.h"

namespace cfdi::pac::mysuite {

namespace {

const char* stageText(int stage) {
    switch (stage) {
    case 1: return "Error de generación del XML (Error 1)";
    case 2: return "Problema al enviar al servidor de CFD  (Error 2)";
    default: return "Problema en la interpretación de la respuesta del servidor de CFD  (Error 4)";
    }
}

// The stamp complement without the XML declaration it may begin with (in any letter case or
// quoting), so that it can stand inside the CFDI.
std::string withoutDeclaration(const std::string& stamp) {
    std::size_t start = stamp.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    start = std::min(stamp.find_first_not_of(" \t\r\n", start), stamp.size());
    std::string head = stamp.substr(start, 5);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head == "<?xml")
        if (const std::size_t end = stamp.find("?>", start); end != std::string::npos) return stamp.substr(end + 2);
    return stamp.substr(start);
}

// A stamped CFDI that is not well-formed XML is never written as the document's file.
void requireWellFormed(const std::string& cfdi) {
    xml::Document check;
    if (!check.loadXML(cfdi))
        automation::raise(automation::errors::ObjectError + 0x2505,
                          "El CFDI timbrado no es un XML bien formado: " + check.parseError().describe());
}

// The stamp time stamp to the second: date, a blank, eight characters of time.
runtime::Date stampDate(const std::string& stamp) {
    return readDateTime(stamp.substr(0, 10) + " " + (stamp.size() > 11 ? stamp.substr(11, 8) : std::string()));
}

void readStampAttributes(const std::string& stamp, model::Document& document) {
    const xml::Document dom = xml::Document::parse(stamp);
    const auto top = dom.childNodes();
    if (top.empty()) automation::raise(automation::errors::ObjectError + 0x2504, "El timbre recibido está vacío");
    for (const auto& attribute : top.front().attributes()) {
        const std::string name = attribute.nodeName();
        if (name == "UUID") document.RespuestaCFDIFolioFiscal = attribute.text();
        else if (name == "FechaTimbrado") document.RespuestaCFDIFechaCertificacion = attribute.text();
        else if (name == "selloCFD") document.RespuestaCFDISelloDigitalEmisor = attribute.text();
        else if (name == "noCertificadoSAT") document.RespuestaCFDINumSerieCertificadoSAT = attribute.text();
        else if (name == "selloSAT") document.RespuestaCFDISelloDigitalSAT = attribute.text();
    }
}

// What identifies the stamp, read before it is stored: the stamp date, the next number, the
// complement's attributes (the UUID among them) and the stamped CFDI (the complement spliced
// into the sealed one, well-formed), which is given back.
std::string takeStamp(const Answer& answer, const std::string& xml, model::Document& document) {
    try {
        document.RespuestaDateDocument = stampDate(answer.text(paths::TimeStamp));
    } catch (const std::exception& failure) {
        // A time stamp in another form leaves the date as it was; the stamp's own date is read below.
        core::logSkippedFailure("MySuiteSoloTimbrar", failure);
    }
    document.Folio = document.getNextFolio();
    std::string issued = document.FechaExpedicion;
    issued = core::replaceAll(issued, "T", " ");
    document.RespuestaCFDIFechaExpedicion = issued;
    document.RespuestaCFDINumSerieCertificadoEmisor = document.noCertificado;
    // The complement is UTF-8 text, kept as such (the system's texts are UTF-8).
    const automation::Bytes stampBytes = core::decodeBase64ToBytes(answer.text(paths::ResponseData1));
    const std::string stamp = withoutDeclaration(std::string(stampBytes.begin(), stampBytes.end()));
    readStampAttributes(stamp, document);
    // The stamp goes last into the complement, after any complement the CFDI carries already
    // (the local taxes').
    std::string spliced = core::replaceAll(xml, "<cfdi:Complemento/>", "<cfdi:Complemento></cfdi:Complemento>");
    spliced = core::replaceAll(spliced, "</cfdi:Complemento>", stamp + "</cfdi:Complemento>");
    requireWellFormed(spliced);
    document.RespuestaArchivoXML = core::encodeBytesBase64(automation::Bytes(spliced.begin(), spliced.end()));
    return spliced;
}

constexpr std::int32_t StampOnlyPac = 3;

}  // namespace

std::int16_t mySuiteSoloTimbrar(model::Document& document) {
    if (refusedBeforeStamping(document)) return 0;
    int stage = 0;
    try {
        host::setProcessMaximum(8);
        stage = 1;
        host::step(-1, "Timbrando - Formando XML...");
        const std::string xml = model::sealedXml(document);

        stage = 2;
        host::step(5, "Timbrando - Enviando solicitud...");
        document.RespuestaMySuiteXML = mySuiteRequest("TIMBRAR", "<![CDATA[" + xml + "]]>", "", "");

        stage = 4;
        host::step(6, "Timbrando - Procesando respuesta...");
        const Answer answer(document.RespuestaMySuiteXML);
        if (answer.failed()) {
            const std::string error = answer.errorText();
            document.RespuestaError = error;
            document.CFDStatusID = -1;
            host::step(7, "Timbrando - Enviando reporte...");
            document.reportErrorByMail();
            host::step(8, "Timbrando - Error en el timbrado");
            if (host::showMsg())
                ui::inform(error, "Error al momento de timbrar (DocumentCFDID " + std::to_string(document.DocumentCFDID) + ")");
            return 0;
        }

        // From here on MySuite holds a stamp for this sale: it is kept whatever fails.
        std::string spliced;
        if (!model::keepStamp(document, StampOnlyPac, document.RespuestaMySuiteXML,
                              [&] { spliced = takeStamp(answer, xml, document); }))
            return 1;

        const std::string folder = model::documentsFolder();
        fs::writeFile(folder + model::buildCfdFileName(document.DocumentID, "XML"), spliced + "\r\n");
        document.RespuestaCFDITimbreImage = "data:image/png;base64," + document.getQrCode();
        document.save();

        host::step(7, "Timbrando - Generando archivos...");
        host::printCfd(document, "JustCreate");
        const std::string base = folder + model::buildCfdFileName(document.DocumentID, "");
        host::convertHtmlToPdf(base + "HTML", base + "PDF");
        host::step(8, "Timbrando - Documento timbrado con éxito");
        return 1;
    } catch (const std::exception& failure) {
        if (model::isStamped(document)) {
            model::reportAfterStamp(document, failure, "Error al momento de timbrar");
            return 1;
        }
        const bool sealFailed = dynamic_cast<const model::SealFailure*>(&failure) != nullptr;
        const std::string message = stage == 0 || sealFailed ? automation::describeFailure(failure) : stageText(stage);
        if (stage != 0) core::logSkippedFailure("MySuiteSoloTimbrar", failure);
        document.RespuestaError = message;
        if (host::showMsg()) ui::inform(message, "Error al momento de timbrar");
        document.CFDStatusID = -1;
        return static_cast<std::int16_t>(-stage);
    }
}

}  // namespace cfdi::pac::mysuite
