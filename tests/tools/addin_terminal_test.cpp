// The driver's --interactive mode as a person at a terminal uses it: the driver runs on a
// pseudo-terminal and reads what the person types.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/driver_fixture.h"
#include "tests/tools/command_output.h"

namespace {

class TerminalDriver : public driver_support::DriverTest {
protected:
    TerminalDriver() : DriverTest("addin-terminal") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        const auto created = driver_support::run("new-db --layout ZVK9 --seed " + std::string(ADDIN_SOURCE_DIR) +
                                                 "/tests/fixtures/seed/operations_demo.sql " + database());
        ASSERT_EQ(created.status, 0) << created.out;
    }

    std::string database() const { return (folder() / "host.db").string(); }

    // The driver on a terminal of its own, the lines typed into it, and what the terminal shows.
    std::string session(const std::string& arguments, const std::string& typed) const {
        const std::string driver = driver_support::quote(driver_support::driverPath()) + " --interactive " + arguments;
        const std::string command = "printf %s " + driver_support::quote(typed) + " | script -qec " +
                                    driver_support::quote(driver) + " /dev/null 2>&1";
        return tools_test::commandOutput(command);
    }
};

TEST_F(TerminalDriver, ThePaymentWindowAsksInItsOwnWords) {
    // The amount, the first account, the date kept, then Aceptar.
    const std::string shown = session("--db " + database() + " --set AllIDs=6001 Orrick.clsMain ExecuteFunction InvoicePayment",
                                      "135\n1\n\n1\n");
    for (const char* text : {"== Pago de factura ==", "Monto cobrado [1,195.00]", "Monto factura: 1,160.00 + Intereses: 35.00",
                             "1) Cuenta de cheques demo", "Cuenta [] (número)", "Fecha [", "(dd/mm/aaaa)",
                             "1) Aceptar 2) Cancelar  0) Cerrar la ventana", "RefreshGrid=True"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " not in:\n" << shown;
    for (const char* word : {"frmInvoicePayment", "Label1", "Label2", "Label3", "txtAmount", "lblAMountDetail",
                             "cboAccount", "dtpDateOperation", "cmdOK", "cmdCancel", "close", "window", "yyyy",
                             "not understood", "OK"})
        EXPECT_EQ(shown.find(word), std::string::npos) << word << " in:\n" << shown;
}

}  // namespace
