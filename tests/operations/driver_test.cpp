// The operations as a scripted host runs them: the host driver on a database file holding the
// operations' data set, one call per run; the public classes are created through the registry.

#include <gtest/gtest.h>

#include "tests/support/driver.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

#include <httplib.h>

namespace {

namespace stdfs = std::filesystem;

class OperationsDriver : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = stdfs::temp_directory_path() / ("operations-driver-" + std::to_string(::getpid()));
        stdfs::remove_all(folder_);
        stdfs::create_directories(folder_);
        ::setenv("ADDIN_REGISTRY", (folder_ / "components.reg").c_str(), 1);
        ASSERT_EQ(run("register").status, 0);
        const auto seed = std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/seed/operations_demo.sql";
        const auto created = run("new-db --layout ZVK9 --seed " + seed + " " + database());
        ASSERT_EQ(created.status, 0) << created.out;
    }
    void TearDown() override {
        ::unsetenv("ADDIN_REGISTRY");
        if (!folder_.empty()) stdfs::remove_all(folder_);
    }

    driver_support::Result run(const std::string& arguments) const { return driver_support::run(arguments); }

    std::string onDatabase(const std::string& arguments) const {
        const auto r = run("--db " + database() + " " + arguments);
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }

    std::string database() const { return (folder_ / "host.db").string(); }

    stdfs::path folder_;
};

TEST_F(OperationsDriver, OperationsAndPublicClassesAreReachedByName) {
    EXPECT_EQ(onDatabase("Orrick.clsMain GetRate MXN USD"), "17.25\nRefreshGrid=False\n");
    EXPECT_EQ(onDatabase("--set ModuleID=6002 --set 'AllIDs=6001, 6003' Orrick.clsMain ExecuteFunction SupplierReorder"),
              "FORM frmSupplierReorder | Productos por ordenar | modeless\nRefreshGrid=True\n");
    // Unanswered, the payment dialog is closed and nothing is booked.
    EXPECT_EQ(onDatabase("--set AllIDs=6001 Orrick.clsMain ExecuteFunction InvoicePayment"),
              "FORM frmInvoicePayment | Pago de factura | modal\nRefreshGrid=False\n");

    for (const char* creatable : {"Orrick.clsProducts", "Orrick.clsDocuments", "Orrick.clsDocumentItems"}) {
        const auto created = run(std::string(creatable) + " Count");
        EXPECT_EQ(created.status, 0) << created.out;
        EXPECT_EQ(created.out, "0\n") << creatable;
    }
    // The records only come from their collections.
    for (const char* record : {"Orrick.clsProduct", "Orrick.clsDocument", "Orrick.clsDocumentItem"})
        EXPECT_NE(run(std::string(record) + " Key").status, 0) << record;
}

// A service description built of nested entities (a few hundred bytes that expand into
// gigabytes) is refused by the parser's own guard, not expanded.
TEST_F(OperationsDriver, NestedEntityServiceDescriptionIsRefused) {
    std::ifstream in(std::string(ADDIN_SOURCE_DIR) + "/fuzz/corpus/xml_document/nested_entities.xml", std::ios::binary);
    const std::string description((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(description.empty());
    httplib::Server server;
    const auto answer = [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(description, "text/xml");
    };
    server.Get(".*", answer);
    server.Post(".*", answer);
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });

    ::setenv("ADDIN_ORRICK_CENTRALBANKHOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    const auto r = run("--db " + database() + " Orrick.clsMain GetRateDiarioOficial USD");
    ::unsetenv("ADDIN_ORRICK_CENTRALBANKHOST");
    server.stop();
    serving.join();
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("entity reference loop"), std::string::npos) << r.out;
}

}  // namespace
