#include "cfdi/pac/mysuite/stamp_readers.h"

#include <functional>
#include <utility>
#include <vector>

#include "cfdi/pac/mysuite/answer.h"
#include "core/text_edit.h"
#include "core/text_helpers.h"
#include "platform/automation/error.h"
#include "platform/xml/document.h"

namespace cfdi::pac::mysuite {

namespace {

constexpr int ElementMissing = automation::errors::ObjectError + 0x2502;

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    text = core::replaceAll(std::move(text), from, to);
}

xml::Node required(const xml::Document& dom, const std::string& path) {
    xml::Node node;
    if (dom.documentElement()) node = dom.node().selectSingleNode(path);
    if (!node) automation::raise(ElementMissing, "El XML no trae el elemento «" + path.substr(path.rfind('/') + 1) + "»");
    return node;
}

struct Caption {
    const char* text;
    const char* start;
    bool dropFive = false;
};

struct PageField {
    std::string model::Document::*field;
    std::vector<Caption> captions;
    bool wrapped = false;  // the seals and the original string: printed in lines of 90
};

const std::vector<PageField>& pageFields() {
    using D = model::Document;
    static const std::vector<PageField> fields = {
        {&D::RespuestaCFDIFolioFiscal, {{"FOLIOFISCAL:</b>", ">"}}},
        {&D::RespuestaCFDIFechaCertificacion,
         {{"FECHATIMBRADO:</b>", ">"}, {"FECHADECERTIFICACIÓN:</b>", ">"}, {"FECHAYHORADECERTIFICACIÓN:</b>", ">"}}},
        {&D::RespuestaCFDINumSerieCertificadoSAT,
         {{"N°CERT.SAT:</b>", ">"}, {"NÚMERODESERIEDELCERTIFICADODELSAT:</b>", ">"}}},
        {&D::RespuestaCFDINumSerieCertificadoEmisor,
         {{"N°CERT.EMISOR:</b>", ">"},
          {"NÚMERODESERIEDELCERTIFICADODELEMISOR:</b>", ">"},
          {"NÚMERODESERIEDELCSDDELEMISOR:</b>", ">"}}},
        {&D::RespuestaCFDISelloDigitalSAT,
         {{"SELLOSAT:</b><br><pre>", "e"}, {"SELLODIGITALDELSAT:</b><pre>", ">", true}},
         true},
        {&D::RespuestaCFDISelloDigitalEmisor,
         {{"SELLO EMISOR:</b><pre>", "e"}, {"SELLODIGITALDELEMISOR:</b><pre>", "e"},
          {"SELLODIGITALDELCFDI:</b><pre>", ">", true}},
         true},
        {&D::RespuestaCFDICadenaOriginal,
         {{"CADENA ORIGINAL:</b><pre>", "e"},
          {"CADENAORIGINALDELCOMPLEMENTODECERTIFICACIÓNDIGITALDELSAT:</b><pre>", ">", true}},
         true},
    };
    return fields;
}

// Runs a statement of the issue-date and QR steps, passing over its failure.
void passingOver(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const std::exception&) {
        // These values are best effort: the page's layout varies between MySuite's versions.
    }
}

// The last 19 characters of a caption's value with every "T" a blank, when they read as a
// date and time.
std::optional<std::string> issueDateFrom(const std::string& page, const char* caption) {
    std::string value = captionValue(page, caption, ">");
    if (value.size() > 19) value = value.substr(value.size() - 19);
    replaceAll(value, "T", " ");
    readDateTime(value);  // raises when it is no date
    return value;
}

}  // namespace

void mySuiteLeerTimbreXML(const std::string& xmlText, model::Document& document) {
    const xml::Document dom = xml::Document::parse(xmlText, {.fromNetwork = true});
    for (const auto& attribute :
         required(dom, "/cfdi:Comprobante/cfdi:Complemento/tfd:TimbreFiscalDigital").attributes()) {
        const std::string name = attribute.nodeName();
        if (name == "UUID") document.RespuestaCFDIFolioFiscal = attribute.text();
        else if (name == "selloCFD") document.RespuestaCFDISelloDigitalEmisor = attribute.text();
        else if (name == "noCertificadoSAT") document.RespuestaCFDINumSerieCertificadoSAT = attribute.text();
        else if (name == "selloSAT") document.RespuestaCFDISelloDigitalSAT = attribute.text();
        else if (name == "FechaTimbrado") document.RespuestaCFDIFechaCertificacion = timeStampText(attribute.text());
    }
    for (const auto& attribute : required(dom, "/cfdi:Comprobante").attributes()) {
        const std::string name = attribute.nodeName();
        if (name == "noCertificado") document.RespuestaCFDINumSerieCertificadoEmisor = attribute.text();
        else if (name == "fecha") document.RespuestaCFDIFechaExpedicion = timeStampText(attribute.text());
    }
    document.RespuestaCFDICadenaOriginal =
        required(dom, "/cfdi:Comprobante/cfdi:Addenda/fx:FactDocMX/fx:Identificacion/fx:CadenaOriginal").text();
}

std::string normalizePage(std::string text) {
    replaceAll(text, "Ã“", "Ó");
    replaceAll(text, "Âº", "°");
    replaceAll(text, "Ãš", "Ú");
    // Pages write "Nº" (the ordinal sign) where the captions have the degree sign.
    replaceAll(text, "º", "°");
    replaceAll(text, "<br>", "");
    replaceAll(text, " ", "");
    return text;
}

std::string captionValue(const std::string& page, std::string caption, const std::string& start,
                         const std::string& end) {
    replaceAll(caption, "<br>", "");
    replaceAll(caption, " ", "");
    return core::getTagValue(page, caption, start, end, "");
}

void mySuiteLeerTimbreHTML(const std::string& pageText, model::Document& document) {
    const std::string page = normalizePage(pageText);

    for (const auto& field : pageFields()) {
        std::string& target = document.*(field.field);
        if (!target.empty()) continue;
        for (const auto& caption : field.captions) {
            std::string value = captionValue(page, caption.text, caption.start);
            if (value.empty()) continue;
            if (caption.dropFive) value.erase(0, std::min<std::size_t>(5, value.size()));
            target = value;
            break;
        }
        if (field.wrapped && !target.empty()) {
            // The value still starts with the ">" that closes "<pre>" when its caption's start
            // character stopped inside that tag; a value cut after "<pre>" is kept whole.
            if (target.front() == '>') target.erase(0, 1);
            target = core::wrapText(target, 90);
        }
    }

    bool dateStepRan = false;
    if (document.RespuestaCFDIFechaExpedicion.empty()) {
        dateStepRan = true;
        std::string issued = captionValue(page, "FECHATIMBRADO:</b>", ">");
        if (issued.empty()) issued = captionValue(page, "FECHADECERTIFICACIÓN:</b>", ">");
        passingOver([&] {
            if (auto branch = issueDateFrom(page, "SUCURSAL:</b>")) issued = *branch;
        });
        if (issued.empty()) passingOver([&] {
            if (auto office = issueDateFrom(page, "Domicilio Fiscal<br>")) issued = *office;
        });
        document.RespuestaCFDIFechaExpedicion = issued;
    }

    const auto image = [&] {
        document.RespuestaCFDITimbreImage =
            "data:image/gif;base64," + captionValue(page, "<imgsrc=\"data:image/gif;base64,", ",", "\"");
    };
    if (dateStepRan) passingOver(image);
    else image();
}

}  // namespace cfdi::pac::mysuite
