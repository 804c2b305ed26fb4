// Documents asked of the MySuite PAC, against a stand-in of its web service on 127.0.0.1 over
// TLS: the request carries the account's requestor, for CFD and CFDI accounts alike.
#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "cfd/files/mysuite_request.h"
#include "core/base64.h"
#include "platform/config/config.h"
#include "platform/http/request.h"
#include "platform/xml/document.h"
#include "tests/cfd/files/files_fixture.h"
#include "tools/standins/server/loopback_server.h"

using automation::Variant;
namespace stdfs = std::filesystem;

namespace filestest {
namespace {

constexpr const char* ServicePath = "/mx.com.fact.wsfront/FactWSFront.asmx";
constexpr const char* Namespace = "https://pac.example.test/schema/ws";
constexpr const char* TestRequestor = "47744444-4444-4444-4444-444444444444";
constexpr const char* DefaultRequestor = "c41f9e07-8b2a-4f53-b6d0-1a7e3c95f842";

std::string fixture(const std::string& relative) { return std::string(ADDIN_SOURCE_DIR) + "/" + relative; }

struct Received {
    std::string path;
    std::string soapAction;
    std::string contentType;
    std::optional<std::string> contentLength;  // the extra header of the CFDI service
    std::size_t bodySize = 0;
    std::string requestor, user, entity, userName, serial, folio, fileType;
};

std::string successAnswer(const std::string& folio) {
    const std::string content = "documento " + folio;
    auto encode = [&](const std::string& kind) { return core::encodeTextBase64(kind + " " + content); };
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body><RequestTransactionResponse xmlns=\"https://pac.example.test/schema/ws\"><RequestTransactionResult>"
           "<Response><Result>true</Result></Response><ResponseData><ResponseData1>" + encode("xml") +
           "</ResponseData1><ResponseData2>" + encode("html") + "</ResponseData2><ResponseData3>" + encode("pdf") +
           "</ResponseData3></ResponseData></RequestTransactionResult></RequestTransactionResponse></soap:Body>"
           "</soap:Envelope>";
}

// The PAC's web service: records each request and answers with what the test decides.
class MySuiteStandIn {
public:
    using Answer = std::function<std::pair<int, std::string>(const Received&)>;

    explicit MySuiteStandIn(bool tls)
        : server_(tls ? fixture("tests/platform/http/fixtures/loopback_cert.pem") : std::string(),
                  tls ? fixture("tests/platform/http/fixtures/loopback_key.pem") : std::string()) {
        server_.routes().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Received received = parse(request);
            std::pair<int, std::string> reply;
            {
                std::lock_guard lock(mutex_);
                received_.push_back(received);
                reply = answer_ ? answer_(received) : std::pair<int, std::string>{200, successAnswer(received.folio)};
            }
            response.status = reply.first;
            response.set_content(reply.second, "text/xml; charset=utf-8");
        });
        server_.start();
        url_ = server_.address() + ServicePath;
    }
    // The server stops before the requests it records go.
    ~MySuiteStandIn() { server_.stop(); }

    const std::string& url() const { return url_; }
    void answerWith(Answer answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    static Received parse(const httplib::Request& request) {
        Received r;
        r.path = request.path;
        r.soapAction = request.get_header_value("SOAPAction");
        r.contentType = request.get_header_value("Content-Type");
        r.bodySize = request.body.size();
        if (request.has_header("Content_Length")) r.contentLength = request.get_header_value("Content_Length");
        auto document = xml::Document::parse(request.body);
        auto text = [&](const char* name) {
            return document.node().selectSingleNode(std::string("/soap:Envelope/soap:Body/RequestTransaction/") + name).text();
        };
        r.requestor = text("Requestor");
        r.user = text("User");
        r.entity = text("Entity");
        r.userName = text("UserName");
        r.serial = text("Data1");
        r.folio = text("Data2");
        r.fileType = text("Data3");
        return r;
    }

    standins::LoopbackServer server_;
    std::string url_;
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    Answer answer_;
};

class MySuiteRequestTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        config::set("Orrick", "MySuite.Namespace", Namespace);
        config::set("Orrick", "MySuite.TestRequestor", TestRequestor);
        config::set("Orrick", "MySuite.Requestor", DefaultRequestor);
        config::set("Orrick", "MySuite.UserName", "brontilk");
        config::set("Orrick", "MySuite.CFDEndpoint", production.url());
        config::set("Orrick", "MySuite.CFDTestEndpoint", test.url() + "?prueba");
        http::setCaBundle(fixture("tests/platform/http/fixtures/loopback_cert.pem"));
    }
    void TearDown() override {
        http::setCaBundle({});
        FilesTest::TearDown();
    }
    void account(const std::string& requestor, bool onTest, int cfdi) {
        serverSql("UPDATE orgBusinessEntity SET CFDRequestor='" + requestor + "', CFDOnTest=" + std::to_string(onTest) +
                  ", CFDI=" + std::to_string(cfdi));
    }
    void fetch(const std::string& allIds, const std::string& functionName) {
        select(InvoicesModule, allIds);
        executeFunction(functionName);
    }

    MySuiteStandIn production{true};
    MySuiteStandIn test{true};
};

TEST_F(MySuiteRequestTest, ATestAccountSendsTheTestIdentifierToTheTestService) {
    account("c0ffee00-0000-4000-8000-000000000001", true, 0);
    fetch("1200", "CreateCFDPDF");
    ASSERT_EQ(test.received().size(), 1u);
    EXPECT_TRUE(production.received().empty());
    const auto r = test.received()[0];
    EXPECT_EQ(r.requestor, TestRequestor);
    EXPECT_EQ(r.user, TestRequestor);
    EXPECT_EQ(r.entity, "AAA010101AAA");
    EXPECT_EQ(r.userName, "MX.AAA010101AAA.brontilk");
    EXPECT_EQ(r.serial, "A");
    EXPECT_EQ(r.folio, "120");
    EXPECT_EQ(r.fileType, "PDF");
    EXPECT_EQ(r.soapAction, std::string(Namespace) + "/RequestTransaction");
    EXPECT_EQ(r.contentType, "text/xml; charset=utf-8");
    EXPECT_FALSE(r.contentLength);
    EXPECT_TRUE(ui->messages().empty()) << messageTexts().front();
    EXPECT_EQ(readFile(cfdFolder() + "AAA010101AAA_Factura_A120.PDF"), "pdf documento 120");
    EXPECT_EQ(opened(), std::vector<std::string>{cfdFolder() + "AAA010101AAA_Factura_A120.PDF"});
}

TEST_F(MySuiteRequestTest, TheCallersRequestorBecomesTheOneSent) {
    struct Case {
        const char* account;
        bool onTest;
        const char* sent;
    };
    const Case cases[] = {{"c0ffee00-0000-4000-8000-000000000001", true, TestRequestor},
                          {"", false, DefaultRequestor},
                          {"c0ffee00-0000-4000-8000-000000000001", false, "c0ffee00-0000-4000-8000-000000000001"}};
    for (const auto& c : cases) {
        cfd::files::MySuiteAccount account{false, c.account, c.onTest};
        cfd::files::getDocumentFromMySuite(conn.get(), {"XML", 5, 1200, "A", "120"}, account);
        EXPECT_EQ(account.requestor, c.sent);
    }
    ASSERT_EQ(production.received().size(), 2u);
    EXPECT_EQ(production.received()[0].requestor, DefaultRequestor);
    EXPECT_EQ(test.received().size(), 1u);
}

TEST_F(MySuiteRequestTest, EachFileTypeReadsItsOwnAnswerElementAndKeepsItsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"CreateCFDXML", "AAA010101AAA_Factura_A120.XML"}, {"CreateCFDHTML", "AAA010101AAA_Factura_A120.HTML"}};
    const char* contents[] = {"xml documento 120", "html documento 120"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        fetch("1200", cases[i].first);
        EXPECT_EQ(readFile(cfdFolder() + cases[i].second), contents[i]);
    }
    EXPECT_EQ(production.received().size(), 2u);
}

TEST_F(MySuiteRequestTest, OnlyTheDoneDocumentsOfTheSelectionAreFetchedInTurn) {
    fetch("1200, 1201, 1204", "CreateCFDPDF");
    ASSERT_EQ(production.received().size(), 2u);
    EXPECT_EQ(production.received()[0].folio, "120");
    EXPECT_EQ(production.received()[1].folio, "124");
    EXPECT_EQ(messageTexts(), std::vector<std::string>{
                                  "El document ID1201 no ha sido procesado con éxito y por consecuencia no se puede "
                                  "generar el archivo solicitado."});
    EXPECT_EQ(opened(), (std::vector<std::string>{cfdFolder() + "AAA010101AAA_Factura_A120.PDF",
                                                  cfdFolder() + "AAA010101AAA_Factura_A124.PDF"}));
}

TEST_F(MySuiteRequestTest, WithoutCompanySettingTheRfcOfTheProformatInfoIsSent) {
    seed("DELETE FROM engParameters WHERE Key='CompanyVAT';"
         "INSERT INTO engProformatInfo (CompanyVAT, CompanyInfo) VALUES ('SINRFC', NULL), ('BBB020202BBB', 'Empresa')");
    fetch("1200", "CreateCFDPDF");
    ASSERT_EQ(production.received().size(), 1u);
    EXPECT_EQ(production.received()[0].entity, "BBB020202BBB");
    EXPECT_EQ(production.received()[0].userName, "MX.BBB020202BBB.brontilk");
    // The file name still takes the setting.
    EXPECT_TRUE(stdfs::exists(cfdFolder() + "_Factura_A120.PDF"));
}

TEST_F(MySuiteRequestTest, FailedAnswersAreShownAndWriteNothing) {
    struct Case {
        int status;
        std::string body;
        std::string shown;
    };
    const std::string envelope = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
    const Case cases[] = {
        {200,
         envelope + "<RequestTransactionResponse><RequestTransactionResult><Response><Result>false</Result>"
                    "<Description>Documento no encontrado</Description><Hint>Revise el folio</Hint><Data/></Response>"
                    "</RequestTransactionResult></RequestTransactionResponse></soap:Body></soap:Envelope>",
         "Documento no encontrado\r\nRevise el folio\r\n"},
        {500,
         envelope + "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Requestor no autorizado</faultstring>"
                    "</soap:Fault></soap:Body></soap:Envelope>",
         "Requestor no autorizado"},
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        production.answerWith([&c](const Received&) { return std::pair{c.status, c.body}; });
        fetch("1200", "CreateCFDPDF");
        EXPECT_EQ(messageTexts(), std::vector<std::string>{c.shown});
        EXPECT_EQ(messageTitles(), std::vector<std::string>{"Orrick"});
    }
    EXPECT_FALSE(stdfs::exists(cfdFolder() + "AAA010101AAA_Factura_A120.PDF"));
}

TEST_F(MySuiteRequestTest, AFileFetchedAgainReplacesTheFirstOneEntirely) {
    fetch("1200", "CreateCFDPDF");
    production.answerWith([](const Received&) {
        return std::pair{200, successAnswer("1")};
    });
    fetch("1200", "CreateCFDPDF");
    EXPECT_EQ(readFile(cfdFolder() + "AAA010101AAA_Factura_A120.PDF"), "pdf documento 1");
}

TEST_F(MySuiteRequestTest, AServiceThatCannotBeReachedEndsOnlyThatDocument) {
    std::string closed;
    {
        MySuiteStandIn gone(true);
        closed = gone.url();
    }
    config::set("Orrick", "MySuite.CFDEndpoint", closed);
    fetch("1200, 1204", "CreateCFDPDF");
    ASSERT_EQ(ui->messages().size(), 2u);
    EXPECT_EQ(messageTitles(), (std::vector<std::string>{"Orrick", "Orrick"}));
    EXPECT_TRUE(opened().empty());
}

TEST_F(MySuiteRequestTest, AFileTypeThatIsNotAFileNameWritesNothing) {
    production.answerWith([](const Received&) {
        return std::pair{200, std::string("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                          "<soap:Body><RequestTransactionResponse><RequestTransactionResult><Response>"
                                          "<Result>true</Result></Response><ResponseData><ResponseData>ZXZpbA==</ResponseData>"
                                          "</ResponseData></RequestTransactionResult></RequestTransactionResponse>"
                                          "</soap:Body></soap:Envelope>")};
    });
    select(InvoicesModule, "1200");
    call("CreateDocumentBasedOnSelectedID", {Variant("/../../evil")});
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"No se obtuvo el archivo /../../evil del documento A120.\n"
                                                      "Tipo de archivo no válido: /../../evil"});
    EXPECT_TRUE(opened().empty());
}

// The requestor never travels in clear: a plain http:// address, for any kind of account, is
// refused before a connection is made, and the user is told why.
TEST_F(MySuiteRequestTest, AnAddressThatIsNotHttpsIsRefusedBeforeAnyRequest) {
    MySuiteStandIn plain(false);
    struct Case {
        const char* endpoint;
        bool onTest;
        int cfdi;
    };
    const Case cases[] = {{"MySuite.CFDEndpoint", false, 0},
                          {"MySuite.CFDTestEndpoint", true, 0},
                          {"MySuite.CFDIEndpoint", false, 1},
                          {"MySuite.CFDITestEndpoint", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        ui->clearRecords();
        config::set("Orrick", c.endpoint, plain.url());
        account("", c.onTest, c.cfdi);
        fetch("1200", "CreateCFDPDF");
        ASSERT_EQ(messageTexts().size(), 1u);
        EXPECT_NE(messageTexts()[0].find("solo se envía por HTTPS; no se envió a " + plain.url()), std::string::npos)
            << messageTexts()[0];
        EXPECT_EQ(messageTitles(), std::vector<std::string>{"Orrick"});
    }
    EXPECT_TRUE(plain.received().empty());
    EXPECT_TRUE(production.received().empty());
    EXPECT_TRUE(test.received().empty());
    EXPECT_FALSE(stdfs::exists(cfdFolder() + "AAA010101AAA_Factura_A120.PDF"));
    EXPECT_TRUE(opened().empty());
}

TEST_F(MySuiteRequestTest, ACfdiAccountUsesTheSecureServiceWithItsExtraHeader) {
    MySuiteStandIn secure(true);
    config::set("Orrick", "MySuite.CFDIEndpoint", secure.url());
    account("", false, 1);
    fetch("1200", "CreateCFDPDF");
    ASSERT_EQ(secure.received().size(), 1u) << (messageTexts().empty() ? "" : messageTexts().front());
    const auto r = secure.received()[0];
    // The request is plain ASCII: its length in characters is its length in bytes. (The blank
    // before the number does not survive the stand-in's reading of the header.)
    ASSERT_TRUE(r.contentLength);
    EXPECT_EQ(*r.contentLength, std::to_string(r.bodySize));
    EXPECT_EQ(readFile(cfdFolder() + "AAA010101AAA_Factura_A120.PDF"), "pdf documento 120");

    // In test mode it goes to the CFDI test service only when the installation names one.
    ui->clearRecords();
    account("", true, 1);
    fetch("1200", "CreateCFDPDF");
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"No se obtuvo el archivo PDF del documento A120.\n"
                                       "La cuenta de CFDI está en modo de prueba y no hay servicio de prueba de CFDI configurado"});
    config::set("Orrick", "MySuite.CFDITestEndpoint", secure.url());
    fetch("1200", "CreateCFDPDF");
    ASSERT_EQ(secure.received().size(), 2u);
    EXPECT_EQ(secure.received()[1].requestor, TestRequestor);
}

}  // namespace
}  // namespace filestest
