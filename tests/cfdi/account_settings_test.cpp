// The account settings exchange with the CFDI account service, against the stand-in service on
// 127.0.0.1.
#include <memory>

#include "cfdi/account_settings.h"
#include "cfdi/entry_operations.h"
#include "cfdi/operations.h"
#include "cfdi/pushed_message.h"
#include "cfdi/status_window.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/http/form.h"
#include "platform/http/request.h"
#include "tests/cfdi/cfdi_fixture.h"
#include "tools/standins/account_service/account_service.h"

namespace cfditest {
namespace {

using automation::Variant;

// The certificate and key fixtures live in the source tree, found through the compile-time
// ADDIN_SOURCE_DIR. The trailing slash lets file names be appended directly.
const std::string LoopbackFixtures = std::string(ADDIN_SOURCE_DIR) + "/tests/platform/http/fixtures/";

// The service over HTTPS, as the component reaches it.
std::unique_ptr<standins::AccountService> secureService(std::map<std::string, std::string> answers = {}) {
    // Passing the certificate and key makes the server answer over HTTPS. The answers map is keyed
    // by business entity id as text, the same key that setAnswer("12", ...) fills later. SetUp
    // points the client's CA bundle at this same certificate so the loopback server is accepted.
    return std::make_unique<standins::AccountService>(std::move(answers), LoopbackFixtures + "loopback_cert.pem",
                                                      LoopbackFixtures + "loopback_key.pem");
}

// An address where nothing listens: a port the stand-in bound and let go again.
std::string unreachableAddress() {
    standins::AccountService closed({}, LoopbackFixtures + "loopback_cert.pem", LoopbackFixtures + "loopback_key.pem");
    closed.start();
    // The address is copied out before stop() and before the local server is destroyed on return,
    // so only its text survives the call.
    const std::string address = closed.address();
    closed.stop();
    return address;
}

// Every test of the suite shares one HTTPS account service. SetUp clears its request log and
// rewrites the host context and configuration, so each test starts from entity 12, RFC
// AAA010101AAA, and a primary address that answers with an unreachable fallback.
class AccountSettingsTest : public SellaroTest {
protected:
    // This runs once before the suite's tests, so the service is started once and every test gets
    // the same unreachable address.
    static void SetUpTestSuite() {
        service = secureService();
        service->start();
        nowhere = unreachableAddress();
    }
    // This only resets the pointer; unlike unreachableAddress, it makes no explicit stop() call.
    static void TearDownTestSuite() { service.reset(); }

    void SetUp() override {
        // The base fixture's set-up runs before the suite's own settings are written.
        SellaroTest::SetUp();
        // This trusts the certificate the service presents, so the client accepts the loopback
        // HTTPS server.
        http::setCaBundle(LoopbackFixtures + "loopback_cert.pem");
        // The service outlives each test, so without this its log would carry earlier tests'
        // requests into counts such as requests().size().
        service->clearRequests();
        useLayout(Layout::ZVK9);
        auto& host = cfdi::hostContext();
        // Entity 12 matches the answer key "12" that fetch sets. An id the service has no answer
        // for, such as 99 in NoAnswerAnywhere, gets nothing back.
        host.cfdiBusinessEntityId = 12;
        // The letter prefix of this version picks which minimum-version key gates the account, as
        // the VersionGate cases show.
        host.softwareVersion = "TV2.5.9";
        host.rfc = "AAA010101AAA";
        // The primary address answers and the fallback goes nowhere. Tests that exercise the
        // fallback swap these two settings.
        config::set("Sellaro", "AccountServiceAddress", service->address());
        config::set("Sellaro", "AccountServiceFallbackAddress", nowhere);
        // Which requestor is used depends on mode and PAC. The production one applies when an
        // answer outside test mode gives none, the test one when test mode picks PAC 1, and the
        // stamp-only one for PAC 3.
        config::set("Sellaro", "MySuiteTestRequestor", "11111111-1111-1111-1111-111111111111");
        config::set("Sellaro", "MySuiteProductionRequestor", "22222222-2222-2222-2222-222222222222");
        config::set("Sellaro", "MySuiteStampOnlyRequestor", "33333333-3333-3333-3333-333333333333");
        // This RFC is used for PAC 3 accounts in place of the answer's or the host's RFC.
        config::set("Sellaro", "MySuiteStampOnlyRFC", "TIM010101AA1");
        // PAC 2 credentials come from these four settings, the production or test pair by mode,
        // rather than from the answer's User field.
        config::set("Sellaro", "SFProductionUser", "sf-user");
        config::set("Sellaro", "SFProductionPassword", "sf-secret");
        config::set("Sellaro", "SFTestUser", "sf-test-user");
        config::set("Sellaro", "SFTestPassword", "sf-test-secret");
    }

    // This sets the answer for entity 12 and runs one real request through getBusinessEntityInfo,
    // which writes the chosen PAC into pac and returns whether the account can be used. pac is
    // also an input: a value from 1 to 3 completes that PAC's credentials, so callers pass pac = 0
    // to get plain behaviour.
    bool fetch(const std::string& answer, std::int16_t& pac) {
        service->setAnswer("12", answer);
        return cfdi::getBusinessEntityInfo(pac);
    }

    // C++17 static inline members are defined inside the class and live for the whole suite, with
    // no out-of-class definition.
    static inline std::unique_ptr<standins::AccountService> service;
    static inline std::string nowhere;
};

// Both calls must send everything in the query string with an empty form-encoded body. The second
// shows that the CFDDocumentIDRange parameter appends RangeID after Cloud.
TEST_F(AccountSettingsTest, RequestIsAFormPostOfTheQueryOnly) {
    std::int16_t pac = 0;
    ASSERT_TRUE(fetch("PAC=1|", pac));
    setParameter("CFDDocumentIDRange", "3");
    ASSERT_TRUE(fetch("PAC=1|", pac));
    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        // The primary page is /GetBusinessEntityInfo.aspx, while the fallback uses
        // /cfd/GetBusinessEntityInfo.asp; that difference is how the fallback test tells the
        // attempts apart.
        EXPECT_EQ(r.path, "/GetBusinessEntityInfo.aspx");
        EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(r.body, "");
    }
    EXPECT_EQ(requests[0].query, "BusinessEntityID=12&Cloud=0");
    EXPECT_EQ(requests[1].query, "BusinessEntityID=12&Cloud=0&RangeID=3");
    // The primary answered, so the flag stays off.
    EXPECT_FALSE(cfdi::serviceAccount().useFallbackServer);
}

// Answers are key=value pairs, each closed by a bar. With PAC 2 and TestMode=False, the production
// user and password come from configuration and User=from-answer is dropped. The error mail list
// keeps its semicolons as one value.
TEST_F(AccountSettingsTest, SolucionFactibleTakesTheConfiguredAccount) {
    std::int16_t pac = 0;
    ASSERT_TRUE(fetch("PAC=2|TestMode=False|User=from-answer|CFDI=True|CFDMailProcessError=a@x.mx;b@x.mx|", pac));
    const auto& account = cfdi::serviceAccount();
    EXPECT_EQ(pac, 2);
    EXPECT_EQ(account.pac, 2);
    EXPECT_EQ(account.pacUser, "sf-user");
    EXPECT_EQ(account.pacPassword, "sf-secret");
    EXPECT_TRUE(account.cfdi);
    EXPECT_EQ(account.cfdMailProcessError, "a@x.mx;b@x.mx");
    // A complete answer outside test mode raises no prompt or message.
    EXPECT_TRUE(ui->messages().empty());
}

// The cases run in order on the same thread state, so the third case keeps the requestor the
// second one set. An empty User gives USER followed by the RFC, while a non-empty one gives
// MX.<RFC>.<user>. An empty Requestor falls back to the production requestor setting.
TEST_F(AccountSettingsTest, MySuiteUserAndRequestor) {
    struct Case {
        const char* answer;
        const char* user;
        const char* requestor;
    };
    const Case cases[] = {
        {"PAC=1|User=|Requestor=|", "USERAAA010101AAA", "22222222-2222-2222-2222-222222222222"},
        {"PAC=1|User=abc|Requestor=44444444-4444-4444-4444-444444444444|", "MX.AAA010101AAA.abc",
         "44444444-4444-4444-4444-444444444444"},
        // The RFC of the answer, trimmed, is the one the user name carries.
        {"PAC=1|User=abc|RFC=  BBB010101BBB |", "MX.BBB010101BBB.abc", "44444444-4444-4444-4444-444444444444"},
    };
    for (const auto& c : cases) {
        std::int16_t pac = 0;
        ASSERT_TRUE(fetch(c.answer, pac)) << c.answer;
        EXPECT_EQ(pac, 1);
        EXPECT_EQ(cfdi::serviceAccount().pacUser, c.user) << c.answer;
        EXPECT_EQ(cfdi::serviceAccount().requestor, c.requestor) << c.answer;
    }
    // After the loop the account keeps the answer's RFC with its surrounding spaces trimmed, while
    // the host's RFC is left alone.
    EXPECT_EQ(cfdi::serviceAccount().rfc, "BBB010101BBB");
    EXPECT_EQ(cfdi::hostContext().rfc, "AAA010101AAA") << "the issuer's stays the host's";
}

// PAC 3 replaces the answer's Requestor with the stamp-only setting and builds the user name on
// the stamp-only RFC, giving MX.TIM010101AA1.abc.
TEST_F(AccountSettingsTest, StampOnlyAccountGoesUnderItsOwnRfc) {
    std::int16_t pac = 0;
    ASSERT_TRUE(fetch("PAC=3|User=abc|Requestor=44444444-4444-4444-4444-444444444444|", pac));
    EXPECT_EQ(pac, 3);
    EXPECT_EQ(cfdi::accountRfc(), "TIM010101AA1");
    EXPECT_EQ(cfdi::hostContext().rfc, "AAA010101AAA") << "the issuer's stays the host's";
    EXPECT_EQ(cfdi::serviceAccount().requestor, "33333333-3333-3333-3333-333333333333");
    EXPECT_EQ(cfdi::serviceAccount().pacUser, "MX.TIM010101AA1.abc");
    // The next account without an RFC of its own goes under the host's, not the stamp-only one.
    ASSERT_TRUE(fetch("PAC=1|User=abc|", pac = 0));
    EXPECT_EQ(cfdi::accountRfc(), "AAA010101AAA");
    EXPECT_EQ(cfdi::serviceAccount().pacUser, "MX.AAA010101AAA.abc");
}

TEST_F(AccountSettingsTest, LeftOutFieldsKeepTheirValues) {
    std::int16_t pac = 0;
    ASSERT_TRUE(fetch("User=abc|", pac));
    EXPECT_EQ(cfdi::serviceAccount().pac, 1);  // the thread's first answer without PAC
    ASSERT_TRUE(fetch("PAC=2|", pac = 0));
    // An answer carrying only CFDI leaves PAC 2 in place, and the out argument reports the
    // account's PAC, 2.
    ASSERT_TRUE(fetch("CFDI=True|", pac = 0));
    EXPECT_EQ(cfdi::serviceAccount().pac, 2);
    EXPECT_EQ(pac, 2);
    // A PAC argument of 1 to 3 completes the credentials of that PAC, whatever the account's.
    cfdi::serviceAccount().pacUser = "abc";
    ASSERT_TRUE(fetch("Ignored=1|", pac = 1));
    EXPECT_EQ(pac, 1);
    EXPECT_EQ(cfdi::serviceAccount().pac, 2);
    EXPECT_EQ(cfdi::serviceAccount().pacUser, "MX.AAA010101AAA.abc");
}

// TestMode=True prompts for the PAC with "1" as the default, and the typed number replaces the
// answer's PAC, so the queued "3" turns PAC=1 into 3.
TEST_F(AccountSettingsTest, TestModeLetsTheUserChooseThePac) {
    ui->queue("3");
    std::int16_t pac = 0;
    ASSERT_TRUE(fetch("PAC=1|TestMode=True|User=u|", pac));
    ASSERT_EQ(ui->inputs().size(), 1u);
    EXPECT_EQ(ui->inputs()[0].prompt, "Seleccione el PAC (1=MySuite Factura, 2=Solución Factible, 3=MySuite Timbrado)");
    EXPECT_EQ(ui->inputs()[0].title, "PAC");
    EXPECT_EQ(ui->inputs()[0].defaultText, "1");
    EXPECT_EQ(pac, 3);
    EXPECT_EQ(cfdi::serviceAccount().pac, 3);

    // Choosing 1 in test mode takes the test requestor setting, not the production one.
    ui->queue("1");
    ASSERT_TRUE(fetch("PAC=1|TestMode=True|User=u|", pac = 0));
    EXPECT_EQ(cfdi::serviceAccount().requestor, "11111111-1111-1111-1111-111111111111");

    // Choosing 2 in test mode takes the test user and password pair.
    ui->queue("2");
    ASSERT_TRUE(fetch("TestMode=True|", pac = 0));
    EXPECT_EQ(cfdi::serviceAccount().pacUser, "sf-test-user");
    EXPECT_EQ(cfdi::serviceAccount().pacPassword, "sf-test-secret");

    // Cancelled, emptied or not a number: the clerk reads what happened and what to type.
    const struct {
        const char* answer;
        std::string text;
    } refusals[] = {
        {"Cancel", "No se eligió el PAC del modo de prueba"},
        {"", "No se eligió el PAC del modo de prueba"},
        {"dos", "\"dos\" no es el número de un PAC"},
    };
    for (const auto& refusal : refusals) {
        ui->queue(refusal.answer);
        // Records are cleared each time so that the expected single message belongs to this call
        // alone.
        ui->clearRecords();
        EXPECT_FALSE(fetch("TestMode=True|", pac = 0)) << refusal.answer;
        ASSERT_EQ(ui->messages().size(), 1u) << refusal.answer;
        EXPECT_EQ(ui->messages()[0].title, "Recuperando información de cliente");
        EXPECT_EQ(ui->messages()[0].text,
                  refusal.text + ", así que no se continúa. Vuelva a intentarlo y escriba 1 (MySuite Factura), "
                                 "2 (Solución Factible) o 3 (MySuite Timbrado).");
    }
}

// The version's prefix picks the minimum: TV uses MinTVVersion, PM uses MinPMVersion, and QN uses
// MinQNVersion, although QN's refusal names the same product as TV's. Any other prefix passes, and
// so does an empty minimum. Parts compare as numbers: 3.10.0 is 3010000 and 3.9.99 is 3009099, so
// it passes, while 2.5.9 against 2.5.10 is 2005009 below 2005010 and is refused. An equal version
// passes.
TEST_F(AccountSettingsTest, VersionGate) {
    struct Case {
        const char* version;
        const char* answer;
        bool allowed;
        const char* product;  // of the refusal
    };
    const Case cases[] = {
        {"TV2.5.9", "MinTVVersion=2.5.10|", false, "Tallvane"},
        {"TV2.5.9", "MinTVVersion=2.5.9|", true, nullptr},
        {"TV2.5.9", "MinPMVersion=9.9.9|", true, nullptr},
        {"PM1.0.0", "MinPMVersion=1.0.1|", false, "Penmark"},
        {"QN3.10.0", "MinQNVersion=3.9.99|", true, nullptr},
        {"QN3.1.0", "MinQNVersion=3.9.0|", false, "Tallvane"},
        {"XY0.0.1", "MinTVVersion=9.9.9|MinPMVersion=9.9.9|MinQNVersion=9.9.9|", true, nullptr},
        {"TV2.5.9", "MinTVVersion=|", true, nullptr},
    };
    for (const auto& c : cases) {
        cfdi::hostContext().softwareVersion = c.version;
        ui->clearRecords();
        std::int16_t pac = 0;
        // Every answer starts with PAC=1 so that only the minimum decides the outcome.
        EXPECT_EQ(fetch(std::string("PAC=1|") + c.answer, pac), c.allowed) << c.version << " " << c.answer;
        if (c.product) {
            // The refusal appears under the title Advertencia, with the case's product joined into
            // the text and a CRLF before the second sentence.
            EXPECT_EQ(shown(), (std::vector<Shown>{
                                   {"Advertencia",
                                    std::string("Estimado usuario, se realizaron cambios en el procesamiento de "
                                                "facturación electrónica que requiere actualización de su versión de ") +
                                        c.product + ".\r\nNo podra realizar esta operación hasta haber actualizado."}}))
                << c.version;
        } else {
            EXPECT_TRUE(ui->messages().empty()) << c.version;
        }
    }
    // A minimum without two dots cannot be read.
    cfdi::hostContext().softwareVersion = "TV2.5.9";
    ui->clearRecords();
    std::int16_t pac = 0;
    EXPECT_FALSE(fetch("MinTVVersion=2.5|", pac));
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].title, "Recuperando información de cliente");
}

TEST_F(AccountSettingsTest, UnreadableAnswersFailAfterThePairsBeforeThem) {
    struct Case {
        const char* answer;
        const char* rfcAfter;
    };
    const Case cases[] = {
        {"RFC=XYZ010101XY1|PAC=2", "XYZ010101XY1"},
        {"RFC=XYZ010101XY2|TestMode=quizá|", "XYZ010101XY2"},
        {"RFC=XYZ010101XY3|PAC=dos|", "XYZ010101XY3"},
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        cfdi::serviceAccount().pac = 1;
        std::int16_t pac = 0;
        EXPECT_FALSE(fetch(c.answer, pac)) << c.answer;
        EXPECT_EQ(cfdi::serviceAccount().rfc, c.rfcAfter);
        EXPECT_EQ(cfdi::serviceAccount().pac, 1) << c.answer;
        ASSERT_EQ(ui->messages().size(), 1u) << c.answer;
        EXPECT_EQ(ui->messages()[0].title, "Recuperando información de cliente");
        EXPECT_EQ(ui->messages()[0].text.find("Type mismatch"), std::string::npos) << ui->messages()[0].text;
    }
    // A yes-or-no value that is neither names the key and the value.
    std::int16_t pac = 0;
    ui->clearRecords();
    EXPECT_FALSE(fetch("TestMode=quizas|", pac));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"La respuesta del servidor de CFDI no es válida: el valor de "
                                                       "'TestMode' es «quizas», que no es sí ni no. Vuelva a intentar "
                                                       "más tarde y, si se repite, avise al administrador."});
}

// With the primary unreachable, only the fallback request reaches this service, hence one request.
// With HTTP errors both addresses point at this service, hence two. The 500's body, PAC=3, must be
// ignored, which is why pac ends at 2. Each failed primary leaves exactly one diagnostic.
TEST_F(AccountSettingsTest, FallbackServerAnswersWhenThePrimaryFails) {
    struct Case {
        const char* name;
        int status;        // the primary's HTTP error; 0: the primary is unreachable
        const char* body;  // what comes with it, read as pairs it would set another PAC
    };
    const Case cases[] = {{"unreachable", 0, ""}, {"HTTP 500", 500, "PAC=3|"}, {"HTTP 404", 404, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->clearRequests();
        diagnostics.clear();
        config::set("Sellaro", "AccountServiceAddress", c.status == 0 ? nowhere : service->address());
        config::set("Sellaro", "AccountServiceFallbackAddress", service->address());
        service->failPrimary(c.status, c.body);
        std::int16_t pac = 0;
        EXPECT_TRUE(fetch("PAC=2|", pac));
        // The failure is switched off before any ASSERT can end the loop early, so a failed check
        // cannot leave the primary failing for later cases.
        service->failPrimary(0);
        EXPECT_EQ(pac, 2);
        EXPECT_TRUE(cfdi::serviceAccount().useFallbackServer);
        const auto requests = service->requests();
        ASSERT_EQ(requests.size(), c.status == 0 ? 1u : 2u);
        EXPECT_EQ(requests.back().path, "/cfd/GetBusinessEntityInfo.asp");
        EXPECT_EQ(requests.back().query, "BusinessEntityID=12&Cloud=0");
        EXPECT_EQ(diagnostics.size(), 1u);
    }

    // The next call starts at the primary address again.
    config::set("Sellaro", "AccountServiceAddress", service->address());
    std::int16_t pac = 0;
    ASSERT_TRUE(fetch("PAC=2|", pac));
    EXPECT_FALSE(cfdi::serviceAccount().useFallbackServer);
}

// Both addresses are unreachable, the fallback from SetUp. Each attempt logs a diagnostic, and the
// flag records that the fallback was tried.
TEST_F(AccountSettingsTest, NoAnswerAnywhere) {
    config::set("Sellaro", "AccountServiceAddress", nowhere);
    std::int16_t pac = 0;
    EXPECT_FALSE(fetch("PAC=2|", pac));
    EXPECT_EQ(shown(), (std::vector<Shown>{{"Recuperando información de cliente",
                                            "Hubo un problema al conectarse con el servidor de CFDI"}}));
    EXPECT_EQ(diagnostics.size(), 2u);  // one attempt at each address
    EXPECT_TRUE(cfdi::serviceAccount().useFallbackServer);

    // An unknown account answers nothing, which reads the same.
    config::set("Sellaro", "AccountServiceAddress", service->address());
    ui->clearRecords();
    // The service has no answer for 99, and that empty reply is reported exactly like a failed
    // connection.
    cfdi::hostContext().cfdiBusinessEntityId = 99;
    EXPECT_FALSE(cfdi::getBusinessEntityInfo(pac));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Hubo un problema al conectarse con el servidor de CFDI"});
}

// The service's answers carry the account's credentials: an address written http:// is refused
// before anything is sent to it, and the box says so, in Spanish.
TEST_F(AccountSettingsTest, AnAddressThatIsNotHttpsIsRefusedBeforeAnyRequest) {
    standins::AccountService plain(std::map<std::string, std::string>{{"12", "PAC=1|"}});
    plain.start();
    config::set("Sellaro", "AccountServiceAddress", plain.address());
    config::set("Sellaro", "AccountServiceFallbackAddress", plain.address());
    std::int16_t pac = 0;
    EXPECT_FALSE(cfdi::getBusinessEntityInfo(pac));
    EXPECT_TRUE(plain.requests().empty());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].title, "Recuperando información de cliente");
    EXPECT_EQ(shown()[0].text,
              "El servidor de CFDI solo se consulta por HTTPS, porque sus respuestas llevan las credenciales de la "
              "cuenta; la dirección '" + plain.address() + "/cfd/GetBusinessEntityInfo.asp' no empieza con https:// y "
              "no se le envió nada. Corrija las direcciones AccountServiceAddress y AccountServiceFallbackAddress de la "
              "configuración del componente.");
}

// The manifest operations take the account's mode from the host's setting, else from what the
// thread already knows, else from the account service, of whose answer they take the mode alone:
// the issuer stays the host's. They hand their texts on, and say plainly why they cannot go on.
TEST_F(AccountSettingsTest, ManifestOperationsTakeTheModeTheyCanAndKeepTheHostsRfc) {
    // The hook records the texts it receives, the account's mode and the host's RFC at the moment
    // it runs, so each call shows which mode and issuer the manifest used.
    std::vector<std::string> received;
    std::vector<bool> modes;
    std::vector<std::string> issuers;
    cfdi::provideOperation(cfdi::hooks::SFSolicitarManifiesto, [&](automation::Args& a) {
        received.clear();
        for (std::size_t i = 0; i < a.count(); ++i) received.push_back(a.text(i));
        modes.push_back(cfdi::serviceAccount().testMode);
        issuers.push_back(cfdi::hostContext().rfc);
        return Variant(true);
    });
    // These are ten issuer fields. received must hold all ten unchanged, and the seventh is
    // checked for its accent.
    std::vector<Variant> issuer;
    for (const char* t : {"Razón", "AAA010101AAA", "Calle", "1", "Centro", "01000", "Cuauhtémoc", "CDMX", "México",
                          "a@example.com"})
        issuer.emplace_back(t);
    automation::Args args(issuer);

    // Asked once: the answer's mode, and nothing else of it.
    service->setAnswer("12", "TestMode=1|PAC=2|RFC=ZZZ990101ZZ9|User=otro|");
    // The first call asks the service and takes only TestMode=1 from the answer; PAC, RFC and User
    // are not applied.
    EXPECT_TRUE(cfdi::sfGenerarManifiesto(args));
    service->setAnswer("12", "TestMode=0|PAC=2|");
    // The changed answer is never fetched: only one request is made in total, and the mode stays
    // true.
    EXPECT_TRUE(cfdi::sfGenerarManifiesto(args));
    EXPECT_EQ(service->requests().size(), 1u) << "the mode is known from then on";
    EXPECT_EQ(modes, (std::vector<bool>{true, true}));
    EXPECT_EQ(issuers, (std::vector<std::string>{"AAA010101AAA", "AAA010101AAA"}));
    EXPECT_EQ(cfdi::serviceAccount().pacUser, "");
    EXPECT_EQ(received.size(), 10u);
    EXPECT_EQ(received[6], "Cuauhtémoc");
    // No PAC prompt runs, so no message appears.
    EXPECT_TRUE(messageTexts().empty());  // no PAC to choose, even in test mode
    // The host's setting comes first, whatever the thread learned from the service.
    setParameter("CFDITestMode", "0");
    // The CFDITestMode setting of 0 wins over the true mode the thread learned earlier.
    EXPECT_TRUE(cfdi::sfGenerarManifiesto(args));
    EXPECT_EQ(modes.back(), false);

    // A thread that knows nothing yet, with the service out of reach: the host's setting decides.
    cfdi::serviceAccount() = cfdi::ServiceAccount{};
    // With a default account and the service unreachable, each setting in turn decides the mode
    // and the call succeeds.
    config::set("Sellaro", "AccountServiceAddress", nowhere);
    for (const auto& [setting, test] : {std::pair{"1", true}, std::pair{"0", false}, std::pair{"1", true}}) {
        setParameter("CFDITestMode", setting);
        EXPECT_TRUE(cfdi::sfGenerarManifiesto(args)) << setting;
        EXPECT_EQ(modes.back(), test) << setting;
    }
    EXPECT_EQ(service->requests().size(), 1u);
    EXPECT_TRUE(messageTexts().empty());

    // Without it, the service's failure is named and where the mode can be given; nothing is
    // requested.
    seed("DELETE FROM engParameters WHERE [Key] = 'CFDITestMode';");
    // With no setting, no known mode and no service, the operation fails before reaching the hook,
    // so modes stays at six: two, plus one, plus three.
    EXPECT_FALSE(cfdi::sfGenerarManifiesto(args));
    EXPECT_EQ(modes.size(), 6u);
    ASSERT_EQ(messageTexts().size(), 1u);
    // The message must begin with the service failure and include where the mode can be given.
    const std::string down = messageTexts()[0];
    EXPECT_EQ(down.rfind("No se pudo consultar el servicio de cuentas de CFDI: ", 0), 0u) << down;
    EXPECT_NE(down.find("\nNo se sabe si la cuenta trabaja en modo de pruebas o de producción; indíquelo en el "
                        "parámetro \"CFDITestMode\" (1 = pruebas, 0 = producción)."),
              std::string::npos)
        << down;
    // A service that does not know the account says so.
    config::set("Sellaro", "AccountServiceAddress", service->address());
    // With no answer for 99, the message names the account and goes on with the same instruction.
    cfdi::hostContext().cfdiBusinessEntityId = 99;
    ui->clearRecords();
    EXPECT_FALSE(cfdi::sfGenerarManifiesto(args));
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0].rfind("El servicio de cuentas de CFDI no tiene la cuenta 99.\nNo se sabe", 0), 0u)
        << messageTexts()[0];

    // Registration needs the layout too; without the routine the failure is shown.
    setParameter("CFDITestMode", "0");
    // Version 0 means no layout, so registration fails asking for one. At 9 it reaches the
    // SFRegistrarManifiesto operation, which this test never provides.
    cfdi::hostContext().dataStructureVersion = 0;
    ui->clearRecords();
    EXPECT_FALSE(cfdi::sfEnviarManifiesto());
    EXPECT_EQ(messageTexts().back(), "Tiene que especificar el tipo de estructura de datos (ZVK9, QN)");
    cfdi::hostContext().dataStructureVersion = 9;
    ui->clearRecords();
    EXPECT_FALSE(cfdi::sfEnviarManifiesto());
    EXPECT_EQ(shown(), (std::vector<Shown>{{"Envío de manifiesto", "La operación SFRegistrarManifiesto no está disponible"}}));
}

TEST_F(AccountSettingsTest, PushedMessageGoesToItsWindow) {
    std::vector<Variant> shownWith;
    // This runs when frmCFDMessage is shown: it copies what the window was given, then hides it.
    ui->onForm("frmCFDMessage", [&](ui::Form& form) {
        auto& window = dynamic_cast<cfdi::FrmCFDMessage&>(form);
        shownWith = {Variant(window.messageId), Variant(window.title), Variant(window.body),
                     Variant(window.responseOptions)};
        window.hide();
    });
    std::int16_t pac = 0;
    ASSERT_TRUE(fetch("PAC=1|MessageID=17|MessageTitle=Aviso|MessageBody=Hola|MessageResponseOptions=Sí,1;No,0|", pac));
    // The id arrives as a 32-bit integer, and the other fields as text, with the response options
    // left unsplit.
    EXPECT_EQ(shownWith, (std::vector<Variant>{Variant(std::int32_t{17}), Variant("Aviso"), Variant("Hola"),
                                               Variant("Sí,1;No,0")}));
    shownWith.clear();
    // An empty MessageTitle suppresses the window even though a body is given.
    ASSERT_TRUE(fetch("PAC=1|MessageID=18|MessageTitle=|MessageBody=Hola|", pac = 0));
    EXPECT_TRUE(shownWith.empty());
}

TEST_F(AccountSettingsTest, ConnectShowsTheWindowAndClosesItOnFailure) {
    // What the window showed while the account service was asked (a slow answer yields to the
    // window more than once, showing the same).
    std::vector<std::string> shownWhileAsking;
    // This is called whenever the code yields. It notes the status caption only while the window
    // is loaded and visible, and drops consecutive repeats so a slow answer counts once.
    ui->onYield([&] {
        if (!cfdi::statusWindowLoaded() || !cfdi::statusWindow()->isVisible()) return;
        const std::string shown = cfdi::statusWindow()->label("lblStatusDocuments").caption();
        if (shownWhileAsking.empty() || shownWhileAsking.back() != shown) shownWhileAsking.push_back(shown);
    });
    service->setAnswer("12", "PAC=2|");
    std::int16_t pac = 0;
    EXPECT_TRUE(cfdi::connectToCFDIServer(pac));
    EXPECT_EQ(pac, 2);
    EXPECT_EQ(shownWhileAsking, std::vector<std::string>{"Contactando al servidor de CFDI..."});
    // The window stays loaded after a successful connection.
    EXPECT_TRUE(cfdi::statusWindowLoaded());

    shownWhileAsking.clear();
    // A cancelled run makes the connection fail after the same caption, and the window is
    // unloaded.
    cfdi::threadState().runCancelled = true;
    EXPECT_FALSE(cfdi::connectToCFDIServer(pac = 0));
    EXPECT_EQ(shownWhileAsking, std::vector<std::string>{"Contactando al servidor de CFDI..."});
    EXPECT_FALSE(cfdi::statusWindowLoaded());

    // The flag lives in the thread state and would otherwise cancel the next call as well.
    cfdi::threadState().runCancelled = false;
    // An empty answer fails the same way and also unloads the window.
    service->setAnswer("12", "");
    EXPECT_FALSE(cfdi::connectToCFDIServer(pac = 0));
    EXPECT_FALSE(cfdi::statusWindowLoaded());
}

// The stand-in's other pages, which the run's document calls and the demo rely on.
TEST(AccountServiceStandIn, DocumentIdentifiersAndStatusReports) {
    // This is a separate plain HTTP server, with only entity 12 answered, independent of the
    // suite's service.
    standins::AccountService service(std::map<std::string, std::string>{{"12", "PAC=1|"}});
    service.start();
    // Each page is posted with its query in the address and an empty form.
    auto post = [&](const std::string& page) { return http::postFormQuery(service.address() + page, {}).body; };
    const std::string first = post("/GetDocumentCFDID.aspx?Cloud=0&BusinessEntityID=12&DocumentTypeID=5&DocumentID=45");
    EXPECT_EQ(first, "DocumentCFDID=5001");
    // The same document gets the same id, 5001, on both the .aspx and the /cfd/ .asp page. Another
    // document type gets 5002, and an unknown entity gets nothing.
    EXPECT_EQ(post("/cfd/GetDocumentCFDID.asp?Cloud=0&BusinessEntityID=12&DocumentTypeID=5&DocumentID=45"), first);
    EXPECT_EQ(post("/GetDocumentCFDID.aspx?Cloud=0&BusinessEntityID=12&DocumentTypeID=6&DocumentID=45"),
              "DocumentCFDID=5002");
    EXPECT_EQ(post("/GetDocumentCFDID.aspx?Cloud=0&BusinessEntityID=99&DocumentTypeID=5&DocumentID=45"), "");
    EXPECT_EQ(post("/SetDocumentStatus.aspx?Cloud=0&DocumentCFDID=5001"), "1");
    EXPECT_EQ(post("/cfd/SetDocumentStatus.asp?Cloud=0&DocumentCFDID=5001"), "1");
    EXPECT_EQ(post("/CFDResponseMessage.aspx?MessageID=1&BusinessEntityID=12&Response=1"), "");
    // Unknown pages return 404. The count of eight includes this request and the unknown-entity
    // one.
    EXPECT_EQ(http::postFormQuery(service.address() + "/Other.aspx", {}).status, 404);
    EXPECT_EQ(service.requests().size(), 8u);
}

// Each part is padded to three digits and the pieces are joined, so 2.5.13 gives 2|005|013 =
// 2005013. A part longer than three digits shifts the ones before it, so 1.1234.0 gives 1|1234|000
// = 11234000. The first part and its dot are removed from text.
TEST(VersionNumber, ThreeDigitsAPart) {
    struct Case {
        const char* text;
        std::int32_t number;
        const char* rest;
    };
    const Case cases[] = {
        {"2.5.13", 2005013, "5.13"}, {"10.0.1", 10000001, "0.1"}, {"1.1234.0", 11234000, "1234.0"}, {"0.0.0", 0, "0.0"}};
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(cfdi::versionNumber(text), c.number) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
    // A version without two dots, an empty one, or one whose parts are not numbers throws
    // AutomationError.
    for (const char* bad : {"2.5", "25", "", "a.b.c"}) {
        std::string text = bad;
        EXPECT_THROW(cfdi::versionNumber(text), automation::AutomationError) << bad;
    }
}

}  // namespace
}  // namespace cfditest
