// `Validate` as a scripted host calls it while another desk holds the host database's write
// lock, or another program keeps the file locked exclusively: the whole selection is toggled once
// the lock comes free within the wait, and nothing of it when it does not, with one box naming
// the rows.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "platform/db/connection.h"
#include "tests/support/driver_fixture.h"

namespace {

// What the host sees of a run: its boxes and RefreshGrid (the diagnostic log goes along in the
// driver's output).
std::string shown(const std::string& out) {
    std::string lines;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        if (line.starts_with("MSGBOX ") || line.starts_with("RefreshGrid=")) lines += line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

class ValidateDriver : public driver_support::DriverTest {
protected:
    ValidateDriver() : DriverTest("validate-driver") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        const auto seeds = std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/seed/";
        const auto created = driver_support::run("new-db --layout ZVK9 --seed " + seeds + "core_demo.sql --seed " +
                                                 seeds + "operations_demo.sql " + database());
        ASSERT_EQ(created.status, 0) << created.out;
    }

    std::string database() const { return (folder() / "host.db").string(); }

    // The flags of invoices 12, 15 and 6001.
    std::string flags() const {
        auto rs = db::Connection::openFile(database())->openRecordset(
            "SELECT Validated FROM tvInvoices WHERE InvoiceID IN (12, 15, 6001) ORDER BY InvoiceID");
        std::string out;
        for (; !rs->eof(); rs->moveNext()) out += rs->value(0).toBool() ? '1' : '0';
        return out;
    }
};

TEST_F(ValidateDriver, AHeldLockTogglesTheWholeSelectionOrNothing) {
    struct Case {
        const char* name;
        const char* begin;  // how the other holds the database
        int heldSeconds;    // 0: for as long as the call runs
        const char* out;
        const char* flags;
    };
    const char* const notToggled =
        "MSGBOX Orrick | information | No se cambió la marca de validado de ninguno de los registros "
        "seleccionados (12, 15, 6001); todos quedaron como estaban.\\nOtro usuario está guardando en la base de "
        "datos y no terminó a tiempo; espere un momento y vuelva a intentar.\nRefreshGrid=False\n";
    const Case cases[] = {
        // Freed within the wait: every row toggled.
        {"held 3 s", "BEGIN IMMEDIATE", 3, "RefreshGrid=True\n", "101"},
        // Held past the wait: none, and the box says why; the module's names, still to be
        // found, are not told as missing.
        {"held past the wait", "BEGIN IMMEDIATE", 0, notToggled, "010"},
        // Kept from readers too (a desk whose commit spills its cache, a backup tool): the same.
        {"locked exclusively past the wait", "BEGIN EXCLUSIVE", 0, notToggled, "010"},
    };
    const std::string before = flags();
    ASSERT_EQ(before, "010");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver_support::Result result;
        {
            auto desk = db::Connection::openFile(database());
            desk->executeScript(c.begin);
            auto running = std::async(std::launch::async, [&] {
                return driver_support::run("--db " + database() +
                                           " --set ModuleID=6 --set 'AllIDs=12, 15, 6001' Orrick.clsMain "
                                           "ExecuteFunction Validate");
            });
            if (c.heldSeconds > 0) {
                std::this_thread::sleep_for(std::chrono::seconds(c.heldSeconds));
                desk->executeScript("ROLLBACK");
            }
            result = running.get();
            if (c.heldSeconds == 0) desk->executeScript("ROLLBACK");
        }
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(shown(result.out), c.out) << result.out;
        EXPECT_EQ(flags(), c.flags);
        // Flip the rows back for the next case.
        if (std::string(c.flags) != before)
            db::Connection::openFile(database())->execute(
                "UPDATE tvInvoices SET Validated=Not Validated WHERE InvoiceID IN (12, 15, 6001)");
    }
}

// Another desk keeps a read open (a report) for as long as the call runs: the toggle's commit
// waits for it once and is refused, and the box tells a read from a write. A host file that
// cannot be written: the box names it. Nothing is toggled either way.
TEST_F(ValidateDriver, AReadKeptOpenOrAFileThatCannotBeWrittenTogglesNothingAndSaysWhy) {
    const std::string call = "--db " + database() + " --set ModuleID=6 --set 'AllIDs=12, 15, 6001' Orrick.clsMain "
                             "ExecuteFunction Validate";
    const std::string lead = "MSGBOX Orrick | information | No se cambió la marca de validado de ninguno de los "
                             "registros seleccionados (12, 15, 6001); todos quedaron como estaban.\\n";
    driver_support::Result result;
    {
        auto desk = db::Connection::openFile(database());
        auto reading = desk->readRows("SELECT * FROM tvInvoices");
        ASSERT_TRUE(reading->next());
        result = driver_support::run(call);
    }
    EXPECT_EQ(shown(result.out), lead +
                                     "Otro usuario está usando la base de datos (una consulta o un informe abierto) y "
                                     "no la dejó libre a tiempo para guardar; espere a que termine y vuelva a "
                                     "intentar.\nRefreshGrid=False\n")
        << result.out;
    EXPECT_EQ(flags(), "010");

    driver_support::makeReadOnly(database());
    result = driver_support::runAsOrdinaryUser(call);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(shown(result.out), lead + "No se puede escribir en la base de datos «" + database() +
                                     "»: el archivo, su carpeta o la unidad compartida en que está es de solo "
                                     "lectura. Pida al administrador permiso de escritura y vuelva a intentar.\n"
                                     "RefreshGrid=False\n")
        << result.out;
    EXPECT_EQ(flags(), "010");
}

// The disk or the share fails the first read of the page that holds the modules' names: Validate
// tells the file it could not read, in the clerk's words, in its one box naming the rows; no flag
// changes, and no damaged database or missing module names are told.
TEST_F(ValidateDriver, AReadOfTheHostFileThatFailsIsToldAsThatFileAndNoFlagChanges) {
    const long long page = db::Connection::openFile(database())
                               ->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'engModules'")
                               .toLong();
    const std::string before = flags();
    const auto result = driver_support::run(driver_support::oneReadOfPageFailing(database(), page),
                                            {"--db", database(), "--set", "ModuleID=6", "--set", "AllIDs=12, 15, 6001",
                                             "Orrick.clsMain", "Validate"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(shown(result.out),
              "MSGBOX Orrick | information | No se cambió la marca de validado de ninguno de los registros "
              "seleccionados (12, 15, 6001); todos quedaron como estaban.\\nNo se pudo leer ni escribir el archivo «" +
                  database() + "»; revise el disco y la carpeta y vuelva a intentar.\nRefreshGrid=False\n")
        << result.out;
    EXPECT_EQ(flags(), before);
}

}  // namespace
