// Sellaro as a scripted host runs it through the host driver, on the demonstration database.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/driver_fixture.h"

namespace {

namespace stdfs = std::filesystem;

class SellaroDriver : public driver_support::DriverTest {
protected:
    SellaroDriver() : DriverTest("sellaro-driver") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        std::string seeds;
        for (const auto& entry : stdfs::directory_iterator(std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/seed"))
            if (entry.path().filename().string().find("demo") != std::string::npos)
                seeds += " --seed " + driver_support::quote(entry.path().string());
        const auto created = driver_support::run("new-db --layout ZVK9" + seeds + " " + database());
        ASSERT_EQ(created.status, 0) << created.out;
    }
    std::string database() const { return (folder() / "host.db").string(); }
};

// A selection of fifteen thousand documents goes through the checks to the load, which finds
// the two documents among them and asks the account service, which no one answers for, for
// their identifiers.
TEST_F(SellaroDriver, ProcessCFDOverFifteenThousandDocuments) {
    std::string ids = "1200, 1201";
    for (int id = 20000; id < 20000 + 14998; ++id) ids += ", " + std::to_string(id);
    ::setenv("ADDIN_SELLARO_ACCOUNTSERVICEADDRESS", "https://127.0.0.1:1", 1);
    ::setenv("ADDIN_SELLARO_ACCOUNTSERVICEFALLBACKADDRESS", "https://127.0.0.1:1", 1);
    const auto r = driver_support::run("--db " + database() +
                                       " --set DocumentTypeID=5 --set SoftwareZVK=ZVK9 --set SoftwareVersion=TV2.5.9"
                                       " --set " + driver_support::quote("AllIDs=" + ids) +
                                       " Sellaro.clsMain ExecuteFunction ProcessCFD");
    ::unsetenv("ADDIN_SELLARO_ACCOUNTSERVICEADDRESS");
    ::unsetenv("ADDIN_SELLARO_ACCOUNTSERVICEFALLBACKADDRESS");
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("Solicitando ID de documento"), std::string::npos) << r.out.substr(0, 2000);
}

// A selection that is not a list of whole numbers gets the one selection message of every
// component, and nothing is asked of any service.
TEST_F(SellaroDriver, ASelectionThatIsNoListOfNumbersIsRefusedWithTheSelectionMessage) {
    ::setenv("ADDIN_SELLARO_ACCOUNTSERVICEADDRESS", "https://127.0.0.1:1", 1);
    for (const char* ids : {"9.6", "1200, abc"}) {
        const auto r = driver_support::run("--db " + database() +
                                           " --set DocumentTypeID=5 --set SoftwareZVK=ZVK9 --set SoftwareVersion=TV2.5.9"
                                           " --set " + driver_support::quote(std::string("AllIDs=") + ids) +
                                           " Sellaro.clsMain ExecuteFunction ProcessCFD");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "MSGBOX Mensaje de error | information | La selección de registros no es válida: \"" +
                             std::string(ids) + "\". Debe ser una lista de números enteros separados por comas.\n")
            << r.out;
    }
    ::unsetenv("ADDIN_SELLARO_ACCOUNTSERVICEADDRESS");
}

}  // namespace
