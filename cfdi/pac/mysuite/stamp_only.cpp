// The stamp-only service: the CFDI is built and sealed here, MySuite answers with the tax
// authority's stamp complement, which is spliced into the sealed CFDI.

#include <algorithm>
#include <cctype>

#include "cfdi/model/host_services.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/mysuite/answer.h"
#include "cfdi/pac/mysuite/client.h"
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
    const xml::Document dom = xml::Document::parse(stamp, {.fromNetwork = true});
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

// What identifies the stamp, read before it is stored: the stamp date, the complement's
// attributes (the UUID among them) and the stamped CFDI (the complement spliced into the sealed
// one, well-formed), kept as Base64.
void takeStampOf(const Answer& answer, const std::string& xml, model::Document& document) {
    try {
        document.RespuestaDateDocument = stampDate(answer.text(paths::TimeStamp));
    } catch (const std::exception& failure) {
        // A time stamp in another form leaves the date as it was; the stamp's own date is read below.
        core::logSkippedFailure("MySuiteSoloTimbrar", failure);
    }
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
}

constexpr std::int32_t StampOnlyPac = 3;

}  // namespace

MySuiteStampOnly::MySuiteStampOnly() : MySuiteService(StampOnlyPac, "MySuiteSoloTimbrar", {8, 5, 6, 7, 8}) {}

std::int16_t MySuiteStampOnly::lookUp(model::Document&) { return NotDone; }

std::int16_t MySuiteStampOnly::cancel(model::Document& document) {
    ui::messageBox("El documento " + std::to_string(document.DocumentID) +
                       " fue timbrado con el servicio de solo timbrado de MySuite y debe cancelarse a través de ese "
                       "PAC; no se envió a Solución Factible.",
                   ui::Buttons::OK, ui::Icon::Information, "Error al momento de cancelar");
    return NotDone;
}

std::string MySuiteStampOnly::stampRequestText(model::Document& document) { return model::sealedXml(document); }

std::string MySuiteStampOnly::requestStamp(const std::string& cfdi) {
    return mySuiteExchange("TIMBRAR", "<![CDATA[" + cfdi + "]]>", "", "");
}

void MySuiteStampOnly::takeStamp(model::Document& document, const std::string& cfdi, const std::string& answer) {
    takeStampOf(Answer(answer), cfdi, document);
}

void MySuiteStampOnly::writeStampedFiles(model::Document& document, const std::string&, bool) {
    const automation::Bytes stamped = core::decodeBase64ToBytes(document.RespuestaArchivoXML);
    fs::writeFile(model::documentsFolder() + model::buildCfdFileName(document.DocumentID, "XML"),
                  std::string(stamped.begin(), stamped.end()) + "\r\n");
    document.RespuestaCFDITimbreImage = "data:image/png;base64," + document.getQrCode();
    document.save();
    writePrintedForms(document);
}

}  // namespace cfdi::pac::mysuite
