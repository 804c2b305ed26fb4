// The progress window of a stamping run on the desktop (the host driver with --gui on the tests'
// virtual display), clicked by a person from outside the program while the run works.

#include <functional>

#include "tests/cfdi/run/stamping_driver_fixture.h"
#include "tests/platform/ui/desktop/x_display.h"
#include "tests/platform/ui/desktop/x_person.h"
#include "tools/standins/maker_services/maker_services.h"

namespace stampingdriver {
namespace {

// With the maker's services there too, so that each document's status report reaches the account
// service.
class ProgressWindowDriver : public StampingDriver {
protected:
    static void SetUpTestSuite() {
        StampingDriver::SetUpTestSuite();
        maker_ = std::make_unique<standins::MakerServices>(fixture("tests/platform/http/fixtures/loopback_cert.pem"),
                                                           fixture("tests/platform/http/fixtures/loopback_key.pem"));
        maker_->start();
        std::ofstream(folder() / "Sellaro.conf", std::ios::app) << "InvoicingServiceAddress=" << maker_->address() << "\n";
    }
    static void TearDownTestSuite() {
        maker_.reset();
        StampingDriver::TearDownTestSuite();
    }
    void SetUp() override {
        ADDIN_REQUIRE_X_DISPLAY();
        StampingDriver::SetUp();
    }
    void TearDown() override { accounts_->onDocumentStatus({}); }

    // Timbrar of the older layout's invoices `ids`, its progress in a window on the display.
    driver_support::Result timbrarInItsWindow(const std::string& ids) const {
        return driver_support::run({"--gui", "--db", database_, "--set", "SoftwareZVK=ZVK9", "--set",
                                    "SoftwareVersion=TV2.5.9", "--set", "DocumentTypeID=5", "--set",
                                    std::string("CFDIBusinessEntityID=") + SfAccount, "--set", "AllIDs=" + ids,
                                    "Sellaro.clsMain", "Timbrar"});
    }

    static std::unique_ptr<standins::MakerServices> maker_;
};

std::unique_ptr<standins::MakerServices> ProgressWindowDriver::maker_;

// The click comes while the first document is reported to the account service: the document is
// stamped and stored, its last step is under way and the run has yielded for the last time in
// it. The run reads the click before the second document begins.
TEST_F(ProgressWindowDriver, CancelClickedDuringTheFirstOfThreeDocumentsLeavesTheOthersUnsent) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + invoice(2, "NULL") + invoice(3, "NULL"));
    std::string click = "the run never reported a document";
    int reports = 0;
    accounts_->onDocumentStatus([&] {
        if (++reports == 1) click = x_display::clickWord("Generación de CFDI", "Cancelar");
    });

    const auto run = timbrarInItsWindow("1, 2, 3");
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(click, "") << run.out;
    EXPECT_EQ(sf_->stampRequests().size(), 1u) << run.out;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").toLong(), 3);
    for (const char* other : {"2", "3"})
        EXPECT_NE(cell(std::string("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=") + other).textOr(""), "3")
            << other;
    // Stopped by Cancel: no report of a whole run, but what was done and what was not.
    EXPECT_EQ(run.out.find("Reporte"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("MSGBOX Procesando CFDI | information | Proceso detenido con Cancelar.\\n\\n"
                           "Documento 1 (ID1): timbrado\\n\\nSin procesar (2): ID2, ID3\\n"),
              std::string::npos)
        << run.out;
}

// The PAC holds its answer to the first of two invoices (a request may wait minutes) and the
// person clicks Cancelar meanwhile, or the window's close box, or presses Escape: within a second
// the window, still there, shows that the click was taken and that the run stops once this
// document's answer is in. The answer then comes: the first invoice is stamped and stored, the
// second is never sent.
TEST_F(ProgressWindowDriver, CancelarTheCloseBoxOrEscapeWhileThePacHoldsItsAnswerStopTheRunAndSaySoAtOnce) {
    const std::string window = "Generación de CFDI";
    const struct {
        const char* way;
        std::function<std::string()> stop;
    } ways[] = {
        {"Cancelar", [&] { return x_display::clickWord(window, "Cancelar"); }},
        {"close box", [&] { return x_display::closeBox(window); }},
        {"Escape", [&] { return x_display::typeInto(window, {x_display::key("Escape")}); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        SetUp();  // a fresh host database and PAC for each way
        createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + invoice(2, "NULL"));
        std::string stopped = "the PAC was never asked for a stamp", read;
        sf_->onStampAnswer([&](std::size_t turn) {
            if (turn != 0) return;
            stopped = w.stop();
            if (stopped.empty()) read = x_display::readWindowAfter(window, 1000);
        });

        const auto run = timbrarInItsWindow("1, 2");
        ASSERT_EQ(run.status, 0) << run.out;
        ASSERT_EQ(stopped, "") << run.out;
        for (const char* word : {"Cancelando", "respuesta"})
            EXPECT_NE(read.find(word), std::string::npos) << word << " not read in: " << read;
        EXPECT_EQ(sf_->stampRequests().size(), 1u) << run.out;
        EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").toLong(), 3);
        EXPECT_NE(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=2").textOr(""), "3");
        EXPECT_NE(run.out.find("MSGBOX Procesando CFDI | information | Proceso detenido con Cancelar.\\n\\n"
                               "Documento 1 (ID1): timbrado\\n\\nSin procesar (1): ID2\\n"),
                  std::string::npos)
            << run.out;
    }
}

}  // namespace
}  // namespace stampingdriver
