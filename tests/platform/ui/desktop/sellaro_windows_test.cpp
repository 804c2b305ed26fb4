// Sellaro's windows on the desktop, on the tests' virtual display: each opens with its caption and
// its controls' captions, and the progress window's Cancel stops a run after the document under
// way.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "cfdi/model/operations.h"
#include "cfdi/run/operations.h"
#include "cfdi/pushed_message.h"
#include "cfdi/run/pac_clients.h"
#include "cfdi/run/process_documents.h"
#include "cfdi/status_window.h"
#include "cfdi/thread_state.h"
#include "tests/cfdi/cfdi_fixture.h"
#include "tests/cfdi/run/fake_pac_client.h"
#include "tests/platform/ui/desktop/desktop_fixture.h"

namespace {

using automation::Variant;
using desktop_test::DesktopPresenter;

class SellaroWindows : public cfditest::SellaroTest, public DesktopPresenter {
protected:
    void SetUp() override {
        ADDIN_REQUIRE_X_DISPLAY();
        SellaroTest::SetUp();
        install();
        answerBoxes();
    }
    void TearDown() override {
        if (desktop) {
            cfdi::unloadStatusWindow();
            uninstall();
        }
        SellaroTest::TearDown();
    }
};

TEST_F(SellaroWindows, EachWindowOpensWithItsCaptionAndItsControlsCaptions) {
    checkWindow({[] {
                            auto window = cfdi::statusWindow();
                            window->label("lblStatusDocuments").setCaption("Contactando al servidor de CFDI...");
                            return window;
                        },
                        false, "Generación de CFDI", {"Contactando al servidor de CFDI...", "Cancelar"}});
    checkWindow({[] {
                            auto window = std::make_shared<cfdi::FrmCFDMessage>();
                            window->title = "Aviso";
                            window->body = "Su certificado vence el 31 de diciembre";
                            window->responseOptions = "Renovar,R;Más tarde";
                            return window;
                        },
                        true, "Aviso", {"Su certificado vence el 31 de diciembre", "Renovar", "Más tarde"}});
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(SellaroWindows, TheProgressWindowsCancelStopsTheRunAfterTheDocumentUnderWay) {
    using cfdi::model::Document;
    std::vector<std::string> steps;
    cfdi::run::provideOperations();
    cfdi::model::provideDocumentOperation("Save", [&](Document& d, automation::Args&) {
        steps.push_back("save:" + std::to_string(d.DocumentID));
        return Variant();
    });
    cfdi::model::provideDocumentOperation("SetDocumentStatus", [](Document&, automation::Args&) { return Variant(); });
    cfdi::run::runServices().connectToCFDIServer = [](std::int16_t& pac) {
        cfdi::showStatusWindow("Contactando al servidor de CFDI...");
        pac = 2;
        cfdi::serviceAccount().pac = 2;
        return true;
    };
    cfdi::run::runServices().afterProcessOpenAndMail = [](Document&) {};
    auto sf = std::make_shared<runtest::FakePacClient>();
    cfdi::run::setPacClient(2, sf);
    sf->stampWith = [&](Document& d) {
        steps.push_back("stamp:" + std::to_string(d.DocumentID));
        if (d.DocumentID == 2) {
            // The person clicks Cancelar while the second document is being stamped.
            auto* cancel = static_cast<QPushButton*>(desktop->windowOf(*cfdi::statusWindow())->widget("cmdCancel"));
            QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
        }
        // As a PAC client does, it shows its step and yields, which lets the click through.
        cfdi::setProcessText("Timbrando el documento");
        ui::doEvents();
        return std::int16_t{1};
    };
    cfdi::model::Documents documents;
    for (std::int32_t id : {1, 2, 3}) {
        auto d = documents.add("D" + std::to_string(id));
        d->DocumentID = id;
        d->DocumentCFDID = 9000 + id;
        d->NombreReceptor = "Cliente " + std::to_string(id);
    }

    EXPECT_FALSE(cfdi::run::processDocuments(documents));
    EXPECT_EQ(steps, (std::vector<std::string>{"stamp:1", "save:1", "stamp:2", "save:2"}));
    EXPECT_FALSE(cfdi::statusWindowLoaded());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    cfdi::run::resetPacClients();
    cfdi::run::resetRunServices();
}

}  // namespace
