// Sellaro's windows on the desktop, on the tests' virtual display: each opens with its caption and
// its controls' captions, and the progress window's Cancel stops a run after the document under
// way.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <unistd.h>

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

    // A stamping run through Solución Factible played by a fake client, each document saved as
    // `saved` says; the account service is reached at once.
    std::shared_ptr<runtest::FakePacClient> stampingRun(std::function<void(cfdi::model::Document&)> saved) {
        using cfdi::model::Document;
        // A host database without the documents' rows: each document is claimed as not stamped.
        useLayout(cfditest::Layout::ZVK9);
        cfdi::run::provideOperations();
        cfdi::model::provideDocumentOperation("Save", [saved](Document& d, automation::Args&) {
            saved(d);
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
        return sf;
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
    std::string shownAfterClick;
    bool cancelStillOffered = true;
    auto sf = stampingRun([&](Document& d) { steps.push_back("save:" + std::to_string(d.DocumentID)); });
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
        if (d.DocumentID == 2) {
            // The click is taken at once, before the document under way ends, and says so.
            auto* window = desktop->windowOf(*cfdi::statusWindow());
            const auto process = [window] {
                QWidget* shown = window->widget("lblStatusProcess");
                auto* label = qobject_cast<QLabel*>(shown);
                return (label ? label : shown->findChild<QLabel*>())->text().toStdString();
            };
            shownAfterClick = process();
            cancelStillOffered = window->widget("cmdCancel")->isEnabled();
            cfdi::setProcessText("Timbrando - Generando archivos...");
            ui::doEvents();
            shownAfterClick += "|" + process();
        }
        return std::int16_t{1};
    };
    cfdi::model::Documents documents;
    for (std::int32_t id : {1, 2, 3}) {
        auto d = documents.add("D" + std::to_string(id));
        d->DocumentID = id;
        d->DocumentTypeID = 5;
        d->DocumentCFDID = 9000 + id;
        d->NombreReceptor = "Cliente " + std::to_string(id);
    }

    EXPECT_FALSE(cfdi::run::processDocuments(documents));
    EXPECT_EQ(steps, (std::vector<std::string>{"stamp:1", "save:1", "stamp:2", "save:2"}));
    EXPECT_EQ(shownAfterClick, "Cancelando al terminar este documento|Cancelando al terminar este documento");
    EXPECT_FALSE(cancelStillOffered);
    EXPECT_FALSE(cfdi::statusWindowLoaded());
    // The clerk reads what was done and what was not.
    EXPECT_EQ(boxes, std::vector<std::string>{"Proceso detenido con Cancelar.\r\n\r\nDocumento 1 (ID1): timbrado\r\n"
                                              "Documento 2 (ID2): timbrado\r\n\r\nSin procesar (1): ID3\r\n"});
    cfdi::run::resetPacClients();
    cfdi::run::resetRunServices();
}

TEST_F(SellaroWindows, TheProgressWindowShowsEveryTextOfARunWholeWithItsBarsStandingStill) {
    using cfdi::model::Document;
    const auto folder = std::filesystem::temp_directory_path() / ("sellaro_windows_pictures_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    desktop->saveScreenshotsIn(folder);
    auto sf = stampingRun([](Document&) {});

    // Where the window's rows stand, at each step of each document.
    struct Rows {
        QRect documentsText, documentsBar, processText, processBar;
        bool operator==(const Rows&) const = default;
    };
    std::vector<Rows> rows;
    std::vector<std::filesystem::path> pictures;
    sf->stampWith = [&](Document&) {
        for (const char* step : {"Timbrando - Enviando solicitud...", "Timbrando - Generando archivos..."}) {
            cfdi::setProcessText(step);
            ui::doEvents();
            auto* window = desktop->windowOf(*cfdi::statusWindow());
            rows.push_back({window->widget("lblStatusDocuments")->geometry(), window->widget("pgbStatusDocuments")->geometry(),
                            window->widget("lblStatusProcess")->geometry(), window->widget("pgbStatusProcess")->geometry()});
            desktop->screenshot(*window, "frmStatus");
            pictures.push_back(folder / ("frmStatus-0" + std::to_string(pictures.size() + 2) + ".png"));
        }
        return std::int16_t{1};
    };
    const char* clients[] = {"Ferreteria La Esperanza", "Comercializadora de Herramientas y Materiales del Norte SA de CV",
                             "Abarrotes Don Pepe"};
    cfdi::model::Documents documents;
    for (std::int32_t id : {1, 2, 3}) {
        auto d = documents.add("D" + std::to_string(id));
        d->DocumentID = id;
        d->DocumentTypeID = 5;
        d->DocumentCFDID = 9000 + id;
        d->NombreReceptor = clients[id - 1];
    }
    EXPECT_TRUE(cfdi::run::processDocuments(documents));

    ASSERT_EQ(rows.size(), 6u);
    for (const auto& at : rows) {
        EXPECT_EQ(at, rows.front());  // nothing moves as the texts change
        // Each text above its bar, the bars in one column.
        EXPECT_LE(at.documentsText.bottom(), at.documentsBar.top());
        EXPECT_LE(at.processText.bottom(), at.processBar.top());
        EXPECT_EQ(at.documentsBar.left(), at.processBar.left());
        EXPECT_EQ(at.documentsBar.width(), at.processBar.width());
    }
    // Every picture reads the whole of both texts: the long client name to its last word.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string read = DesktopPresenter::read(pictures[i]);
        const int document = static_cast<int>(i / 2) + 1;
        for (const std::string& words :
             {std::string("Generacion de CFDI"), "Documento " + std::to_string(document) + " de 3",
              std::string(clients[document - 1]).substr(std::string(clients[document - 1]).rfind(' ') + 1),
              std::string(i % 2 ? "Generando archivos..." : "Enviando solicitud..."), std::string("Cancelar")})
            EXPECT_NE(read.find(words), std::string::npos) << words << " not read in " << pictures[i] << ":\n" << read;
    }
    std::filesystem::remove_all(folder);
    cfdi::run::resetPacClients();
    cfdi::run::resetRunServices();
}

}  // namespace
