// The conversions as a scripted host runs them: the host driver on a database file holding the
// conversion data set, one call per run, reading the documents it is asked to open.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/support/driver.h"

namespace {

namespace stdfs = std::filesystem;

class ConversionDriver : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = stdfs::temp_directory_path() / ("conversion-driver-" + std::to_string(::getpid()));
        stdfs::remove_all(folder_);
        stdfs::create_directories(folder_);
        ::setenv("ADDIN_REGISTRY", (folder_ / "components.reg").c_str(), 1);
        ASSERT_EQ(run("register").status, 0);
        const auto seed = std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/seed/conversion_demo.sql";
        const auto created = run("new-db --layout ZVK9 --seed " + seed + " " + database());
        ASSERT_EQ(created.status, 0) << created.out;
    }
    void TearDown() override {
        ::unsetenv("ADDIN_REGISTRY");
        if (!folder_.empty()) stdfs::remove_all(folder_);
    }

    driver_support::Result run(const std::string& arguments) const { return driver_support::run(arguments); }

    std::string convert(int moduleId, const std::string& allIds, const std::string& function) const {
        const auto r = run("--db " + database() + " --set ModuleID=" + std::to_string(moduleId) + " --set 'AllIDs=" +
                           allIds + "' Orrick.clsMain ExecuteFunction " + function);
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }

    std::string database() const { return (folder_ / "host.db").string(); }

    stdfs::path folder_;
};

TEST_F(ConversionDriver, EachConversionOpensItsInvoicesAndRefreshesTheList) {
    EXPECT_EQ(convert(201, "5003, 5001, 5002", "ConvertClOrdersToInvoice"),
              "OpenDocument Invoice 1\nOpenDocument Invoice 2\nRefreshGrid=True\n");
    EXPECT_EQ(convert(202, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice"),
              "OpenDocument Invoice 3\nOpenDocument Invoice 4\nRefreshGrid=True\n");
    EXPECT_EQ(convert(202, "7003", "ConvertClDeliveriesToInvoice"),
              "MSGBOX Orrick | information | Estas remisiones ya están facturadas y no se facturan de nuevo: 7003\n"
              "RefreshGrid=True\n");
    EXPECT_EQ(convert(203, "9001, 9002", "ConvertSupDeliveriesToInvoice"),
              "OpenDocument SupplierInvoice 1\nRefreshGrid=True\n");
    EXPECT_EQ(convert(204, "9101, 9102", "ConvertClPaymentsToInvoice"),
              "OpenDocument Invoice 5\nOpenDocument Invoice 6\nRefreshGrid=True\n");
}

}  // namespace
