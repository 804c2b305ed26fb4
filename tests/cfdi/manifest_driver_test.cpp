// The issuer's manifest as the host asks for it and registers it: the host driver on a fixture
// database of either layout, with the account service and the certification provider stood in
// for on 127.0.0.1. The account's mode comes from the host's setting in the layout's own settings
// table, else from the service's answer, of which nothing else is taken; the manifest is
// registered under the host's RFC.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/file_io.h"
#include "tests/cfdi/standin_services.h"
#include "tests/platform/crypto/test_credentials.h"
#include "tests/support/workspace.h"
#include "tools/standins/account_service/account_service.h"
#include "tools/standins/pac_services/pac_services.h"

namespace {

namespace stdfs = std::filesystem;
using standins::PacService;

constexpr const char* HostRfc = "AAA010101AAA";
constexpr const char* Unreachable = "https://127.0.0.1:1";
constexpr const char* ProductionAccount = "13";

const std::string LoopbackFixtures = std::string(ADDIN_SOURCE_DIR) + "/tests/platform/http/fixtures/";

class ManifestDriver : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        workspace_.emplace("sellaro-manifest");
        ASSERT_EQ(workspace_->registration().status, 0) << workspace_->registration().out;
        // The service knows account 12, in test mode, under an RFC of its own, and account 13 in
        // production.
        const std::string certificate = LoopbackFixtures + "loopback_cert.pem";
        accounts_ = std::make_unique<standins::AccountService>(
            std::map<std::string, std::string>{{"12", "PAC=2|TestMode=1|RFC=ZZZ990101ZZ9|User=otro|"},
                                               {ProductionAccount, "PAC=2|TestMode=0|RFC=ZZZ990101ZZ9|User=otro|"}},
            certificate, LoopbackFixtures + "loopback_key.pem");
        accounts_->start();
        sf_ = std::make_unique<PacService>(PacService::Protocol::SolucionFactible, certificate,
                                           LoopbackFixtures + "loopback_key.pem");
        sf_->start();
        // The FIEL password is kept as it is.
        std::ofstream(folder() / "Sellaro.conf") << cfditest::standInServices(accounts_->address(), sf_->address())
                                                 << "DBPasswordShift=0\nDBPasswordBlankCode=0\n";
        ::setenv("ADDIN_CONFIG_DIR", folder().c_str(), 1);
        ::setenv("ADDIN_HTTP_CA_BUNDLE", certificate.c_str(), 1);
        ::setenv("ADDIN_DATA_DIR", folder().c_str(), 1);
    }

    static void TearDownTestSuite() {
        sf_.reset();
        accounts_.reset();
        for (const char* name : {"ADDIN_CONFIG_DIR", "ADDIN_HTTP_CA_BUNDLE", "ADDIN_DATA_DIR"}) ::unsetenv(name);
        workspace_.reset();
    }

    void SetUp() override {
        sf_->clearRequests();
        accounts_->clearRequests();
        for (const char* extension : {".pdf", ".b64"}) stdfs::remove(manifest(extension));
        database_ = (folder() / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".db"))
                        .string();
        stdfs::remove(database_);
    }

    void TearDown() override {
        ::unsetenv("ADDIN_SELLARO_ACCOUNTSERVICEADDRESS");
        ::unsetenv("ADDIN_SELLARO_ACCOUNTSERVICEFALLBACKADDRESS");
    }

    // A host database of the older layout with the FIEL settings, and the given settings rows.
    void createDatabase(const std::string& moreSettings = "") {
        const auto& credentials = crypto_test::credentials();
        const stdfs::path seed = folder() / "manifest-seed.sql";
        std::ofstream(seed) << "INSERT INTO engParameters (\"Key\", \"Value\") VALUES ('FIELArchivoCER', '"
                            << credentials.certificateDer.string() << "'), ('FIELArchivoKEY', '"
                            << credentials.keyDer.string() << "'), ('FIELCertificatePassword', '"
                            << credentials.password << "')" << moreSettings << ";";
        const auto created = driver_support::run({"new-db", "--layout", "ZVK9", "--seed", seed.string(), database_});
        ASSERT_EQ(created.status, 0) << created.out;
        layout_ = "ZVK9";
    }

    // A host database of the newer layout: the FIEL files on the entity's row, and the setting
    // "CFDITestMode" in its own settings table.
    void createNewerDatabase(const std::string& testMode) {
        const auto& credentials = crypto_test::credentials();
        const stdfs::path seed = folder() / "manifest-seed-qn.sql";
        std::ofstream(seed) << "INSERT INTO orgBusinessEntity (OfficialName, CFDBusinessEntityID, FIELArchivoCER, "
                               "FIELArchivoKEY, FIELCertificatePassword) VALUES ('Empresa Demo SA de CV', 12, '"
                            << credentials.certificateDer.string() << "', '" << credentials.keyDer.string() << "', '"
                            << credentials.password << "');\nINSERT INTO engParameter (\"Key\", \"Value\") VALUES "
                               "('CFDITestMode', '"
                            << testMode << "');";
        const auto created = driver_support::run({"new-db", "--layout", "QN", "--seed", seed.string(), database_});
        ASSERT_EQ(created.status, 0) << created.out;
        layout_ = "QN";
    }

    static void accountServiceDown() {
        ::setenv("ADDIN_SELLARO_ACCOUNTSERVICEADDRESS", Unreachable, 1);
        ::setenv("ADDIN_SELLARO_ACCOUNTSERVICEFALLBACKADDRESS", Unreachable, 1);
    }

    // The request as the host makes it: the older layout names itself, the newer one need not
    // (a host that does not set SoftwareZVK works in the newer layout).
    driver_support::Result request(bool layoutNamed = true, const std::string& account = "12") const {
        std::vector<std::string> arguments{"--db", database_, "--set", std::string("RFC=") + HostRfc};
        if (layout_ == "ZVK9" && layoutNamed) arguments.insert(arguments.end(), {"--set", "SoftwareZVK=ZVK9"});
        arguments.insert(arguments.end(),
                         {"--set", "CFDIBusinessEntityID=" + account, "Sellaro.clsMain", "SFGenerarManifiesto",
                          "Empresa Demo SA de CV", HostRfc, "Av. Reforma", "100", "Centro", "06000", "Cuauhtemoc",
                          "CDMX", "Mexico", "demo@example.test"});
        return driver_support::run(arguments);
    }
    // The registration needs the layout named.
    driver_support::Result registration(const std::string& account = "12") const {
        return driver_support::run({"--db", database_, "--set", std::string("RFC=") + HostRfc, "--set",
                                    "SoftwareZVK=" + layout_, "--set", "CFDIBusinessEntityID=" + account,
                                    "Sellaro.clsMain", "SFEnviarManifiesto"});
    }

    static stdfs::path manifest(const std::string& extension) {
        return folder() / ("Manifiesto_" + std::string(HostRfc) + extension);
    }
    static const stdfs::path& folder() { return workspace_->folder(); }

    static std::optional<driver_support::Workspace> workspace_;
    static std::unique_ptr<standins::AccountService> accounts_;
    static std::unique_ptr<PacService> sf_;
    std::string database_;
    std::string layout_ = "ZVK9";
};

std::optional<driver_support::Workspace> ManifestDriver::workspace_;
std::unique_ptr<standins::AccountService> ManifestDriver::accounts_;
std::unique_ptr<PacService> ManifestDriver::sf_;

// With the account service down, the host's setting says test mode: the manifest is requested
// from the test service with the test account, and registered under the host's RFC.
TEST_F(ManifestDriver, TheHostsSettingGivesTheModeWhenTheAccountServiceIsDown) {
    createDatabase(", ('CFDITestMode', '1')");
    accountServiceDown();
    const auto requested = request();
    EXPECT_EQ(requested.pair(), std::make_pair(std::string("True\n"), 0));
    EXPECT_EQ(fs::readFile(manifest(".pdf")).rfind("%PDF", 0), 0u);
    const auto registered = registration();
    EXPECT_EQ(registered.pair(), std::make_pair(std::string("True\n"), 0));

    const auto sent = sf_->requests();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& r : sent) {
        EXPECT_EQ(r.path.rfind("/test/ws/services/Utilerias", 0), 0u) << r.path;
        EXPECT_EQ(r.account, "sf-test");
        EXPECT_EQ(r.argument, HostRfc);
    }
    EXPECT_EQ(sent[0].operation, "generarManifiesto");
    EXPECT_EQ(sent[1].operation, "registraFirmaManifiesto");
}

// Without the setting the service is asked for the mode alone: its RFC does not replace the
// host's, so the registration signs the manifest saved under the host's RFC.
TEST_F(ManifestDriver, TheAccountServiceGivesTheModeAndLeavesTheIssuerTheHosts) {
    createDatabase();
    EXPECT_EQ(request().pair(), std::make_pair(std::string("True\n"), 0));
    EXPECT_EQ(registration().pair(), std::make_pair(std::string("True\n"), 0));
    const auto sent = sf_->requests();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& r : sent) {
        EXPECT_EQ(r.path.rfind("/test/", 0), 0u) << r.path;
        EXPECT_EQ(r.argument, HostRfc);
    }
    EXPECT_EQ(accounts_->requests().size(), 2u);  // one per call: each is a thread of its own
}

// The newer layout, the request made without SoftwareZVK: the host's setting in its own settings
// table decides for both the request and the registration, over the service, which marks the
// account as in test mode.
TEST_F(ManifestDriver, TheNewerLayoutsSettingSendsRequestAndRegistrationToOneService) {
    struct Case {
        const char* testMode;
        const char* path;
        const char* account;
    };
    for (const Case c : {Case{"1", "/test/ws/services/Utilerias", "sf-test"},
                         Case{"0", "/prod/ws/services/Utilerias", "sf-user"}}) {
        SCOPED_TRACE(std::string("CFDITestMode=") + c.testMode);
        sf_->clearRequests();
        stdfs::remove(database_);
        ASSERT_NO_FATAL_FAILURE(createNewerDatabase(c.testMode));
        const auto requested = request();
        EXPECT_EQ(requested.pair(), std::make_pair(std::string("True\n"), 0));
        const auto registered = registration();
        EXPECT_EQ(registered.pair(), std::make_pair(std::string("True\n"), 0));
        const auto sent = sf_->requests();
        ASSERT_EQ(sent.size(), 2u);
        for (const auto& r : sent) {
            EXPECT_EQ(r.path.rfind(c.path, 0), 0u) << r.path;
            EXPECT_EQ(r.account, c.account);
            EXPECT_EQ(r.argument, HostRfc);
        }
        EXPECT_EQ(sent[0].operation, "generarManifiesto");
        EXPECT_EQ(sent[1].operation, "registraFirmaManifiesto");
    }
    EXPECT_TRUE(accounts_->requests().empty());
}

// An older-layout host whose request names no layout: its settings table is still found, so the
// host's setting decides for both the request and the registration, whatever mode the service
// keeps for the account.
TEST_F(ManifestDriver, AnOlderHostThatNamesNoLayoutIsHeldToItsOwnSetting) {
    struct Case {
        const char* testMode;
        const char* account;  // the service's mode is the other one
        const char* path;
        const char* pacAccount;
    };
    for (const Case c : {Case{"1", ProductionAccount, "/test/ws/services/Utilerias", "sf-test"},
                         Case{"0", "12", "/prod/ws/services/Utilerias", "sf-user"}}) {
        SCOPED_TRACE(std::string("CFDITestMode=") + c.testMode);
        sf_->clearRequests();
        stdfs::remove(database_);
        ASSERT_NO_FATAL_FAILURE(createDatabase(std::string(", ('CFDITestMode', '") + c.testMode + "')"));
        EXPECT_EQ(request(false, c.account).pair(), std::make_pair(std::string("True\n"), 0));
        // The registration is refused unless the host names its layout.
        EXPECT_EQ(registration(c.account).pair(), std::make_pair(std::string("True\n"), 0));
        const auto sent = sf_->requests();
        ASSERT_EQ(sent.size(), 2u);
        for (const auto& r : sent) {
            EXPECT_EQ(r.path.rfind(c.path, 0), 0u) << r.path;
            EXPECT_EQ(r.account, c.pacAccount);
        }
    }
}

// A mode the setting cannot mean is told, naming the setting; nothing goes to either service.
TEST_F(ManifestDriver, ASettingThatIsNeitherModeIsToldAndSendsNothing) {
    for (const char* value : {"True", "2"}) {
        SCOPED_TRACE(value);
        stdfs::remove(database_);
        ASSERT_NO_FATAL_FAILURE(createDatabase(std::string(", ('CFDITestMode', '") + value + "')"));
        const auto refused = request(false);
        EXPECT_NE(refused.out.find(std::string("El parámetro 'CFDITestMode' tiene «") + value +
                                   "», que no es 1 (pruebas) ni 0 (producción)"),
                  std::string::npos)
            << refused.out;
        EXPECT_NE(refused.out.find("False\n"), std::string::npos) << refused.out;
    }
    EXPECT_TRUE(sf_->requests().empty());
}

// Neither known nor askable: the user is told why, and where the mode can be given.
TEST_F(ManifestDriver, WithoutServiceOrSettingTheUserIsToldWhy) {
    createDatabase();
    accountServiceDown();
    const auto refused = request();
    EXPECT_EQ(refused.status, 0) << refused.out;
    EXPECT_NE(refused.out.find("MSGBOX Recuperando información de cliente | information | No se pudo consultar el "
                               "servicio de cuentas de CFDI: "),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("indíquelo en el parámetro \"CFDITestMode\" (1 = pruebas, 0 = producción).\nFalse\n"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(refused.out.find("Hubo un problema al conectarse"), std::string::npos) << refused.out;
    EXPECT_TRUE(sf_->requests().empty());
}

// The registration whose exchange gets no answer (the service refuses the connection) is told in
// one box, the exchange's own, never a second one for the same failure.
TEST_F(ManifestDriver, ARegistrationWithoutAnswerIsToldOnce) {
    createDatabase();
    EXPECT_EQ(request().pair(), std::make_pair(std::string("True\n"), 0));
    sf_->refuseConnections(true);
    const auto refused = registration();
    sf_->refuseConnections(false);
    EXPECT_EQ(refused.status, 0) << refused.out;
    EXPECT_NE(refused.out.find("False\n"), std::string::npos) << refused.out;
    std::size_t boxes = 0;
    for (std::size_t at = refused.out.find("MSGBOX "); at != std::string::npos; at = refused.out.find("MSGBOX ", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 1u) << refused.out;
    EXPECT_NE(refused.out.find("MSGBOX Error del Webservice"), std::string::npos) << refused.out;
}

}  // namespace
