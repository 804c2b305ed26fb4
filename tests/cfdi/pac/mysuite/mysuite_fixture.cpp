#include "tests/cfdi/pac/mysuite/mysuite_fixture.h"

#include "cfdi/model/host_services.h"
#include "cfdi/model/operations.h"
#include "cfdi/pac/mysuite/transport.h"
#include "cfdi/printed_forms.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/fs/file_io.h"
#include "platform/http/request.h"
#include "platform/xml/document.h"
#include "tests/cfdi/model/sample_document.h"
#include "tools/standins/pac_services/pac_services.h"

namespace mysuitetest {

namespace {

std::string fixture(const std::string& relative) { return std::string(ADDIN_SOURCE_DIR) + "/" + relative; }

Received parse(const httplib::Request& request) {
    Received r;
    r.path = request.path;
    r.soapAction = request.get_header_value("SOAPAction");
    r.contentType = request.get_header_value("Content-Type");
    r.contentLength = request.has_header("Content_Length") ? request.get_header_value("Content_Length") : "(none)";
    r.body = request.body;
    const auto document = xml::Document::parse(request.body);
    const auto text = [&](const char* name) {
        const auto node = document.node().selectSingleNode(std::string("/soap:Envelope/soap:Body/RequestTransaction/") + name);
        return node ? node.text() : std::string("(missing)");
    };
    r.requestor = text("Requestor");
    r.transaction = text("Transaction");
    r.country = text("Country");
    r.entity = text("Entity");
    r.user = text("User");
    r.userName = text("UserName");
    r.data1 = text("Data1");
    r.data2 = text("Data2");
    r.data3 = text("Data3");
    return r;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

}  // namespace

std::string base64(const std::string& text) { return core::encodeBytesBase64(automation::Bytes(text.begin(), text.end())); }

std::string answerText(const Reply& reply) {
    return standins::mySuiteEnvelope("http://mysuite.example.test/schema/ws",
                                     {{reply.response.begin(), reply.response.end()}, reply.data1, reply.data2, reply.data3});
}

std::string faultText(const std::string& message) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + escaped(message) +
           "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
}

MySuiteStandIn::MySuiteStandIn()
    : server_(fixture("tests/platform/http/fixtures/loopback_cert.pem"), fixture("tests/platform/http/fixtures/loopback_key.pem")) {
    server_.routes().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        const Received received = parse(request);
        std::pair<int, std::string> reply{200, answerText({{{"Result", "true"}}})};
        Answerer answerer;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(received);
            answerer = answerer_;
        }
        if (answerer) reply = answerer(received);
        response.status = reply.first;
        response.set_content(reply.second, "text/xml; charset=utf-8");
    });
    server_.start();
}

// The server stops before the requests it records go.
MySuiteStandIn::~MySuiteStandIn() { server_.stop(); }

void MySuiteStandIn::answerWith(Answerer answerer) {
    std::lock_guard lock(mutex_);
    answerer_ = std::move(answerer);
}

void MySuiteStandIn::answerInTurn(std::vector<std::string> bodies) {
    auto turn = std::make_shared<std::size_t>(0);
    answerWith([bodies = std::move(bodies), turn](const Received&) {
        const std::string& body = bodies[std::min(*turn, bodies.size() - 1)];
        ++*turn;
        return std::pair<int, std::string>{200, body};
    });
}

std::vector<Received> MySuiteStandIn::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void MySuiteTest::SetUp() {
    SealTest::SetUp();
    pac = 1;
    http::setCaBundle(fixture("tests/platform/http/fixtures/loopback_cert.pem"));
    config::set("Sellaro", "MySuiteProductionAddress", production.address());
    config::set("Sellaro", "MySuiteTestAddress", testService.address());
    config::set("Sellaro", "MySuiteNamespaceDomain", "mysuite.example.test");

    auto& services = cfdi::model::hostServices();
    services.buildCfdFileName = [](std::int32_t id, std::string_view extension) {
        if (extension == "XML.A20") return "A20-" + std::to_string(id) + ".XML";
        return "AAA010101AAA_FACTURA_CFDi-" + std::to_string(id) + "_BBB020202BB2." + std::string(extension);
    };

    cfdi::threadState() = {};
    progress.attach(*ui);
    cfdi::ServiceAccount& account = cfdi::serviceAccount();
    account.requestor = "0c320b03-d4f1-47bc-9fb4-77995f9bf33e";
    account.pacUser = "MX.AB&C010101AAA.usuario";
    cfdi::hostContext().rfc = "AB&C010101AAA";
    cfdi::setPrintedFormSteps({[this](const cfdi::model::Document& d) {
                                   printed.push_back("JustCreate");
                                   fs::writeFile(documentFile(d, "HTML"), "<html>impreso</html>");
                               },
                               [this](const std::string& html, const std::string& pdf) { converted.emplace_back(html, pdf); }});

    using cfdi::model::provideDocumentOperation;
    provideDocumentOperation("Save", [this](cfdi::model::Document&, automation::Args&) {
        ++saves;
        return automation::Variant();
    });
    // The store numbers the document when asked to, inside its transaction.
    provideDocumentOperation("StoreStamp", [this](cfdi::model::Document& d, automation::Args& args) {
        ++stores;
        storedXml = d.RespuestaArchivoXML;
        if (!storeFailure.empty()) throw automation::AutomationError(automation::errors::ObjectError, storeFailure);
        if (args.valueOr(0, automation::Variant(false)).toBool()) d.Folio = "101";
        return automation::Variant();
    });
    provideDocumentOperation("ReportErrorByMail", [this](cfdi::model::Document&, automation::Args&) {
        ++errorMails;
        return automation::Variant();
    });
    provideDocumentOperation("CanCancel",
                             [this](cfdi::model::Document&, automation::Args&) { return automation::Variant(canCancel); });
}

void MySuiteTest::TearDown() {
    cfdi::setPrintedFormSteps({});
    cfdi::unloadStatusWindow();
    cfdi::threadState() = {};
    database.reset();
    cfdi::pac::mysuite::setRequestTimeouts({});
    http::setCaBundle({});
    SealTest::TearDown();
}

std::shared_ptr<cfdi::model::Document> MySuiteTest::sampleDocument() {
    auto d = newDocument("ID" + std::to_string(++made_));
    modeltest::fillSampleInvoice(*d);
    return d;
}

void MySuiteTest::hostDocumentDated(std::int32_t hostId, const std::string& date, int documentIdRange) {
    database = std::make_unique<db::fixtures::TestDatabase>(db::fixtures::Layout::ZVK9);
    database->conn().executeScript(
        "INSERT INTO engParameters (\"Key\", \"Value\") VALUES ('CFDDocumentIDRange', '" + std::to_string(documentIdRange) +
        "'); INSERT INTO tvInvoices (InvoiceID, \"Date Invoice\") VALUES (" + std::to_string(hostId) + ", '" + date + "')");
    cfdi::HostContext& host = cfdi::hostContext();
    host.conn = database->connection();
    host.dataStructureVersion = cfdi::OlderLayout;
    host.documentTypeId = 5;
}

std::filesystem::path MySuiteTest::documentFile(const cfdi::model::Document& d, const std::string& extension) const {
    return workFolder / "CFD" / cfdi::model::buildCfdFileName(d.DocumentID, extension);
}

std::vector<std::string> MySuiteTest::titles() const {
    std::vector<std::string> out;
    for (const auto& m : messages()) out.push_back(m.title);
    return out;
}

}  // namespace mysuitetest

#include "tests/cfdi/pac/mysuite/stamped_files.h"

namespace mysuitetest {

void answerByTransaction(MySuiteStandIn& service, ByTransaction answers) {
    auto turns = std::make_shared<std::map<std::string, std::size_t>>();
    service.answerWith([answers = std::move(answers), turns](const Received& r) {
        auto it = answers.find(r.transaction);
        if (it == answers.end() || it->second.empty())
            return std::pair<int, std::string>{200, answerText({{{"Result", "true"}}})};
        std::size_t& turn = (*turns)[r.transaction];
        const std::string& body = it->second[std::min(turn, it->second.size() - 1)];
        ++turn;
        return std::pair<int, std::string>{200, body};
    });
}

std::string filesAnswer(const std::map<std::string, std::string>& response) {
    return answerText({response, base64(stampedXml(false)), base64(stampedPage()), base64(PdfBytes)});
}

std::string foundList(const std::vector<std::array<std::string, 4>>& docs) {
    std::string list = "<DocsFoundBy>\r\n";
    for (const auto& [batch, serial, uuid, issued] : docs)
        list += "<doc><batch>" + batch + "</batch><serial>" + serial + "</serial><uuid>" + uuid +
                "</uuid><rfc>BBB020202BB2</rfc><total>1160</total><status>1</status><issued>" + issued +
                "</issued></doc>\r\n";
    return base64(list + "</DocsFoundBy>");
}

}  // namespace mysuitetest
