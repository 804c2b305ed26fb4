#include "tests/cfdi/pac/sf/sf_fixture.h"

#include "cfdi/model/host_services.h"
#include "cfdi/model/operations.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/sf/client.h"
#include "cfdi/printed_forms.h"
#include "cfdi/status_window.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/http/request.h"
#include "platform/xml/document.h"
#include "tests/cfdi/model/sample_document.h"

namespace sf_test {

using automation::Variant;

void SfTest::SetUp() {
    SealTest::SetUp();
    service.reset();
    http::setCaBundle(StandIn::certificateFile());
    // Clearing the thread state keeps the account, the host context and the test mode of an
    // earlier test from carrying over.
    cfdi::threadState() = {};
    // address(false) is the production base and address(true) is the test base; each ends in /prod
    // or /test.
    config::set("Sellaro", "SFProductionAddress", service.address(false));
    config::set("Sellaro", "SFTestAddress", service.address(true));
    config::set("Sellaro", "SFNamespaceDomain", "example.test");
    config::set("Sellaro", "SFProductionUser", "prod-user");
    config::set("Sellaro", "SFProductionPassword", "prod&pass");
    config::set("Sellaro", "SFTestUser", "test-user");
    config::set("Sellaro", "SFTestPassword", "test-pass");

    auto& services = cfdi::model::hostServices();
    // Every document gets the same base name regardless of its ID; only the extension varies.
    services.buildCfdFileName = [](std::int32_t id, std::string_view extension) {
        return "AAA010101AAA_Factura_CFDi-A101_BBB020202BB2." + std::string(extension);
    };
    // Each operation installed through this helper appends its name to `calls` and returns the
    // fixed result.
    auto record = [this](const char* name, Variant result) {
        cfdi::model::provideDocumentOperation(name, [this, name, result](cfdi::model::Document&, automation::Args&) {
            calls.push_back(name);
            return result;
        });
    };
    record("Save", Variant());
    // The store numbers the document when asked to, inside its transaction.
    cfdi::model::provideDocumentOperation("StoreStamp", [this](cfdi::model::Document& d, automation::Args& args) {
        calls.push_back("StoreStamp");
        if (!storeFailure.empty()) throw automation::AutomationError(automation::errors::ObjectError, storeFailure);
        if (anotherDocumentsStamps > 0) {
            --anotherDocumentsStamps;
            throw cfdi::model::StampOfAnotherDocument("El documento 7 ya tiene el UUID " + d.RespuestaCFDIFolioFiscal);
        }
        if (args.valueOr(0, Variant(false)).toBool()) d.Folio = "101";
        return Variant();
    });
    record("ReportErrorByMail", Variant());
    // mayCancel is read at call time, so a test can change it after SetUp.
    cfdi::model::provideDocumentOperation("CanCancel", [this](cfdi::model::Document&, automation::Args&) {
        calls.push_back("CanCancel");
        return Variant(mayCancel);
    });
    // The printing step records only its name. The conversion step also keeps the HTML and PDF
    // paths it was given, for tests to check.
    cfdi::setPrintedFormSteps(
        {[this](const cfdi::model::Document&) { calls.push_back("PrintCFD"); },
         [this](const std::string& html, const std::string& pdf) {
             calls.push_back("ConvertHtmlToPdf");
             htmlFile = html;
             pdfFile = pdf;
         }});
}

void SfTest::TearDown() {
    // The steps taken in SetUp are undone before the base TearDown.
    cfdi::setPrintedFormSteps({});
    cfdi::unloadStatusWindow();
    cfdi::threadState() = {};
    http::setCaBundle({});
    SealTest::TearDown();
}

std::shared_ptr<cfdi::model::Document> SfTest::sampleInvoice() {
    // The counter gives each sample invoice a distinct ID: ID1, ID2, and so on.
    auto document = newDocument("ID" + std::to_string(++documentCount));
    modeltest::fillSampleInvoice(*document);
    return document;
}

void SfTest::serviceUnreachable() {
    // Both modes point at the same closed port, so the test mode cannot bypass this.
    const std::string address = "https://127.0.0.1:" + std::to_string(refusedPort());
    config::set("Sellaro", "SFProductionAddress", address);
    config::set("Sellaro", "SFTestAddress", address);
}

std::vector<std::string> SfTest::shownTitles() const {
    std::vector<std::string> titles;
    for (const auto& m : messages()) titles.push_back(m.title);
    return titles;
}

namespace {

std::string envelope(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>" +
           body + "</soapenv:Body></soapenv:Envelope>";
}

// Example: field("ax23", "status", "200") gives <ax23:status>200</ax23:status>.
std::string field(const std::string& prefix, const std::string& name, const std::string& value) {
    return "<" + prefix + ":" + name + ">" + value + "</" + prefix + ":" + name + ">";
}

std::string returnRecord(const std::string& operation, const std::string& prefix, const std::string& content) {
    return envelope("<ns:" + operation + "Response xmlns:ns=\"http://ns.example.test\" xmlns:" + prefix +
                    "=\"http://xsd.example.test\"><ns:return>" + content + "</ns:return></ns:" + operation +
                    "Response>");
}

}  // namespace

std::string stampPrefix(bool test) { return test ? "ax216" : "ax23"; }

// With a result, the resultados record lists its fields in a fixed order, with the QR code only
// when asked for. The outer status always comes last.
std::string stampAnswer(bool test, const std::string& status, const std::string& mensaje, const StampResult* result) {
    const std::string p = stampPrefix(test);
    std::string content = field(p, "mensaje", mensaje);
    if (result) {
        content += "<" + p + ":resultados>" + field(p, "cadenaOriginal", "||1.0|" + result->uuid + "||") +
                   field(p, "certificadoSAT", "00001000000102345678") + field(p, "cfdiTimbrado", result->cfdiTimbrado) +
                   field(p, "fechaTimbrado", result->fechaTimbrado) + field(p, "mensaje", result->mensaje) +
                   (result->withQrCode ? field(p, "qrCode", "R0lGODlhAQABAAAAACw=") : std::string()) + field(p, "selloSAT", "c2VsbG9TQVQ=") +
                   field(p, "status", result->status) + field(p, "uuid", result->uuid) + "</" + p + ":resultados>";
    }
    content += field(p, "status", status);
    return returnRecord("timbrar", p, content);
}

std::string cancelAnswer(bool test, const std::string& status, const std::string& mensaje) {
    const std::string p = stampPrefix(test);
    return returnRecord("cancelar", p, field(p, "mensaje", mensaje) + field(p, "status", status));
}

std::string manifestAnswer(bool test, const std::string& status, const std::string& mensaje, const std::string& content) {
    // The manifest answer's prefix differs from the stamp answer's in both modes.
    const std::string p = test ? "ax25" : "ax218";
    return returnRecord("generarManifiesto", p,
                        field(p, "manifiestoContent", content) + field(p, "mensaje", mensaje) + field(p, "status", status));
}

std::string registrationAnswer(bool test, const std::string& status, const std::string& mensaje) {
    const std::string p = test ? "ax25" : "ax220";
    return returnRecord("registraFirmaManifiesto", p, field(p, "mensaje", mensaje) + field(p, "status", status));
}

std::string soapFault(const std::string& faultString) {
    return envelope("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>" + faultString +
                    "</faultstring></soapenv:Fault>");
}

std::string requestValue(const std::string& envelopeText, const std::string& localName) {
    xml::Document dom = xml::Document::parse(envelopeText);
    dom.setSelectionLanguage(xml::SelectionLanguage::XPath);
    // The match is by local name, so any namespace prefix is accepted and the first element in
    // document order wins.
    const xml::Node node = dom.node().selectSingleNode("//*[local-name()='" + localName + "']");
    // An absent element gives "(missing)", so an expected "" proves the element is present and
    // empty.
    return node ? node.text() : "(missing)";
}

}  // namespace sf_test
