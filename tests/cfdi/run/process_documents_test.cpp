// The batch run over small collections, with fake PAC clients and fake store/report steps, and
// the progress window it writes into.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "cfdi/model/operations.h"
#include "cfdi/operations.h"
#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/pac/stamping.h"
#include "cfdi/run/operations.h"
#include "cfdi/run/pac_clients.h"
#include "cfdi/run/process_documents.h"
#include "cfdi/status_window.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"
#include "platform/ui/controls.h"
#include "tests/cfdi/cfdi_fixture.h"
#include "tests/cfdi/run/fake_pac_client.h"

namespace {

using automation::Variant;
using cfdi::model::Document;
using Steps = std::vector<std::string>;

class RunTest : public cfditest::SellaroTest {
protected:
    void SetUp() override {
        SellaroTest::SetUp();
        // A host database without the documents' rows: each document is claimed as not stamped.
        useLayout(cfditest::Layout::ZVK9);
        cfdi::run::provideOperations();
        auto note = [this](const char* what) {
            return [this, what](Document& d, automation::Args&) {
                steps.push_back(std::string(what) + ":" + std::to_string(d.DocumentID));
                return Variant();
            };
        };
        cfdi::model::provideDocumentOperation("Save", note("save"));
        cfdi::model::provideDocumentOperation("SaveFailure", [this](Document& d, automation::Args&) {
            steps.push_back("save:" + std::to_string(d.DocumentID));
            return Variant(true);
        });
        cfdi::model::provideDocumentOperation("SetDocumentStatus", note("report"));
        cfdi::run::runServices().connectToCFDIServer = [this](std::int16_t& pac) {
            steps.push_back("connect");
            if (!connects) return false;
            cfdi::showStatusWindow("Contactando al servidor de CFDI...");
            pac = accountPac;
            cfdi::serviceAccount().pac = accountPac;
            return true;
        };
        cfdi::run::runServices().afterProcessOpenAndMail = [this](Document& d) {
            steps.push_back("files:" + std::to_string(d.DocumentID));
        };
        cfdi::run::runServices().completeDocumentFiles = [this](Document& d) {
            steps.push_back("complete:" + std::to_string(d.DocumentID));
        };
        auto client = [this](const char* name) {
            return [this, name](Document& d) {
                steps.push_back(std::string(name) + ":" + std::to_string(d.DocumentID));
                return answers[std::string(name) + ":" + std::to_string(d.DocumentID)];
            };
        };
        fullService->lookUpWith = client("MySuiteVerificar");
        fullService->stampWith = client("MySuiteTimbrar");
        fullService->cancelWith = client("MySuiteCancelar");
        sf->stampWith = client("SFTimbrar");
        sf->cancelWith = client("SFCancelar");
        stampOnly->stampWith = client("MySuiteSoloTimbrar");
        cfdi::run::setPacClient(1, fullService);
        cfdi::run::setPacClient(2, sf);
        cfdi::run::setPacClient(3, stampOnly);
        cfdi::run::pacAccountLoader() = [this](std::int16_t& pac) {
            steps.push_back("account:" + std::to_string(pac));
            cfdi::serviceAccount().pacUser = "cuenta-" + std::to_string(pac);
            return true;
        };
    }
    void TearDown() override {
        cfdi::run::resetPacClients();
        cfdi::run::resetRunServices();
        cfdi::unloadStatusWindow();
        SellaroTest::TearDown();
    }

    std::shared_ptr<Document> add(std::int32_t id, std::int16_t status, std::int16_t pac = 0) {
        auto d = documents.add("D" + std::to_string(id));
        d->DocumentID = id;
        d->DocumentTypeID = 5;
        d->DocumentCFDID = 9000 + id;
        d->CFDStatusID = status;
        d->PAC = pac;
        d->NombreReceptor = "Cliente " + std::to_string(id);
        return d;
    }

    bool run() { return cfdi::run::processDocuments(documents); }

    cfdi::model::Documents documents;
    std::shared_ptr<runtest::FakePacClient> fullService = std::make_shared<runtest::FakePacClient>();
    std::shared_ptr<runtest::FakePacClient> sf = std::make_shared<runtest::FakePacClient>();
    std::shared_ptr<runtest::FakePacClient> stampOnly = std::make_shared<runtest::FakePacClient>();
    Steps steps;
    std::map<std::string, std::int16_t> answers;
    std::int16_t accountPac = 2;
    bool connects = true;
};

TEST_F(RunTest, EachOutcomeIsStoredReportedAndCounted) {
    add(1, 0);                                     // PAC 0, account PAC 2: no lookup, stamped by SF
    auto before = add(2, 3);                       // cancelled earlier (by another desk, say): done before, files stay shut
    before->CancelledOn = Variant(runtime::fromCivil(2026, 12, 1));
    before->CFDStatusCancelledID = 3;
    add(3, 0, 1);                                  // looked up at PAC 1, not found, stamped by SF, refused
    add(4, -1, 1);                                 // the lookup fails
    answers = {{"SFTimbrar:1", 1}, {"MySuiteVerificar:3", 0}, {"SFTimbrar:3", 0}, {"MySuiteVerificar:4", -2}};

    EXPECT_TRUE(run());
    EXPECT_EQ(steps, (Steps{"connect", "SFTimbrar:1", "save:1", "files:1", "report:1", "complete:2",
                            "MySuiteVerificar:3", "SFTimbrar:3", "save:3", "report:3", "MySuiteVerificar:4", "save:4", "report:4"}));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], (cfditest::Shown{"Reporte", "Reporte de proceso:\r\n\r\nDocumentos timbrados: 1\r\n"
                                                      "Documentos timbrados anteriormente: 1\r\n"
                                                      "Documentos con Error: 2\r\n\r\n"
                                                      "Documento 1 (ID1): timbrado\r\n"
                                                      "Documento 2 (ID2): cancelado anteriormente\r\n"
                                                      "Documento 3 (ID3): con error, no timbrado\r\n"
                                                      "Documento 4 (ID4): con error, no timbrado\r\n"}));
    EXPECT_FALSE(cfdi::statusWindowLoaded());
}

TEST_F(RunTest, CancellationsGoToTheDocumentsPac) {
    accountPac = 1;
    auto cancelNow = add(1, 3, 2);
    cancelNow->CancelledOn = Variant(runtime::fromCivil(2026, 12, 1));
    answers["SFCancelar:1"] = 1;
    add(2, 3, 0)->CFDStatusCancelledID = -1;  // failed before: tried again without a date
    answers["MySuiteCancelar:2"] = 1;
    auto nobody = add(3, 3, 7);                 // no client for its PAC: an error
    nobody->CancelledOn = Variant(runtime::fromCivil(2026, 12, 1));

    EXPECT_TRUE(run());
    // Solución Factible's own account for its document; the retried cancellation is not mailed
    // to the customer as a new document.
    EXPECT_EQ(steps, (Steps{"connect", "account:2", "SFCancelar:1", "save:1", "report:1", "MySuiteCancelar:2",
                            "save:2", "report:2", "save:3", "report:3"}));
    // Cancellations are reported apart from stamps.
    EXPECT_EQ(shown()[0].text, "Reporte de proceso:\r\n\r\nDocumentos cancelados: 2\r\nDocumentos con Error: 1\r\n\r\n"
                               "Documento 1 (ID1): cancelado\r\nDocumento 2 (ID2): cancelado\r\n"
                               "Documento 3 (ID3): con error, no cancelado\r\n");
}

// When the account of the PAC that stamped a document cannot be loaded, its cancellation does
// not go out under the run's account: the user is told, and the document stays as it was. The
// same rule for every PAC.
TEST_F(RunTest, ACancellationWhoseAccountCannotBeLoadedSendsNothing) {
    accountPac = 3;
    cfdi::run::pacAccountLoader() = [this](std::int16_t& pac) {
        steps.push_back("account:" + std::to_string(pac));
        return false;
    };
    for (std::int16_t pac : {1, 2}) {
        auto d = add(pac, 3, pac);
        d->CancelledOn = Variant(runtime::fromCivil(2026, 12, 1));
        d->CFDStatusCancelledID = 0;
    }
    EXPECT_TRUE(run());
    EXPECT_EQ(steps, (Steps{"connect", "account:1", "save:1", "report:1", "account:2", "save:2", "report:2"}));
    for (const auto& d : documents.records()) {
        EXPECT_EQ(d->CFDStatusCancelledID, 0);
        EXPECT_NE(d->RespuestaError.find("la cancelación no se envió"), std::string::npos) << d->RespuestaError;
    }
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown()[0].title, "Error al momento de cancelar");
    EXPECT_NE(shown()[0].text.find("No se pudo obtener la cuenta de MySuite"), std::string::npos) << shown()[0].text;
    EXPECT_NE(shown()[1].text.find("No se pudo obtener la cuenta de Solución Factible"), std::string::npos);
    EXPECT_EQ(shown()[2].text, "Reporte de proceso:\r\n\r\nDocumentos con Error: 2\r\n\r\n"
                               "Documento 1 (ID1): con error, no cancelado\r\n"
                               "Documento 2 (ID2): con error, no cancelado\r\n");
}

// A document with a record of an earlier request goes back to the PAC that request went to,
// with that PAC's account, and no lookup comes first; the run's own PAC stamps the others.
TEST_F(RunTest, AnEarlierRequestGoesBackToItsPac) {
    auto pending = add(1, 0);
    pending->DocumentTypeID = 5;
    cfdi::pac::recordStampRequest(*pending, 1, "<cfdi:Comprobante/>");
    add(2, 0)->DocumentTypeID = 5;
    answers = {{"MySuiteTimbrar:1", 1}, {"SFTimbrar:2", 1}};
    EXPECT_TRUE(run());
    EXPECT_EQ(steps, (Steps{"connect", "account:1", "MySuiteTimbrar:1", "save:1", "files:1", "report:1", "SFTimbrar:2",
                            "save:2", "files:2", "report:2"}));
    std::filesystem::remove(cfdi::pac::stampRecordFile(*pending));
}

// Before any request, the run stores every stamp that waits in its record, of a document of its
// selection or not (loaded from the host for the purpose), and stores and reports the document
// at once: one of the selection is then done with for the run; the files of another do not go
// out. A record holding the stamp a document has stored already (its process ended before the
// files) has the document's files written from it by the client of its PAC, then goes; one
// holding another stamp is shown, but for the stamp another document holds, which is that
// document's and goes with no word.
TEST_F(RunTest, WaitingStampsAreStoredFirstWhateverTheSelection) {
    cfdi::model::Documents others;
    const auto waiting = [&](std::shared_ptr<Document> d, std::int32_t pac, const std::string& uuid) {
        d->DocumentTypeID = 5;
        auto record = cfdi::pac::recordStampRequest(*d, pac, "<cfdi:Comprobante/>");
        cfdi::pac::recordStampAnswer(record, "<respuesta/>", uuid);
        return record.file;
    };
    const auto other = [&](std::int32_t id, std::int16_t status, const std::string& uuid) {
        auto d = others.add("O" + std::to_string(id));
        d->DocumentID = id;
        d->CFDStatusID = status;
        d->RespuestaCFDIFolioFiscal = uuid;
        return d;
    };
    const auto record1 = waiting(add(1, 0), 2, "U-1");
    add(2, 0)->DocumentTypeID = 5;
    auto stamped = add(3, 3);
    stamped->RespuestaCFDIFolioFiscal = "U-3";
    const auto record3 = waiting(stamped, 2, "U-3");
    const auto record7 = waiting(other(7, 0, ""), 3, "U-7");
    const auto record8 = waiting(other(8, 3, "U-8"), 2, "U-OTRO");
    // The PAC answered document 9's CFDI with document 10's stamp (an alike sale): nothing to cancel.
    const auto record9 = waiting(other(9, 3, "U-9"), 2, "U-10");
    seed("INSERT INTO tvInvoicesCFD (InvoiceID, CFDIFolioFiscal) VALUES (10, 'U-10');");
    // The host's documents 7 and 8 as they are now.
    cfdi::model::provideLoad([&](cfdi::model::Documents& self, std::int16_t type, const Variant& ids, const Variant&, bool) {
        steps.push_back("load:" + std::to_string(type) + ":" + ids.toText());
        const auto& held = others.records();
        for (const auto& d : held)
            if (std::to_string(d->DocumentID) == ids.toText()) {
                auto loaded = self.add("L" + ids.toText());
                loaded->DocumentID = d->DocumentID;
                loaded->DocumentTypeID = type;
                loaded->CFDStatusID = d->CFDStatusID;
                loaded->RespuestaCFDIFolioFiscal = d->RespuestaCFDIFolioFiscal;
            }
    });
    answers = {{"SFTimbrar:1", 1}, {"SFTimbrar:2", 1}, {"MySuiteSoloTimbrar:7", 1}};
    sf->storedFilesWith = [&](Document& d) { steps.push_back("stored-files:" + std::to_string(d.DocumentID)); };

    EXPECT_TRUE(run());
    EXPECT_EQ(steps, (Steps{"SFTimbrar:1", "save:1", "files:1", "report:1", "stored-files:3", "load:5:7",
                            "MySuiteSoloTimbrar:7", "save:7", "report:7", "load:5:8", "load:5:9", "connect", "SFTimbrar:2",
                            "save:2", "files:2", "report:2", "complete:3", "files:3"}));
    EXPECT_FALSE(std::filesystem::exists(record3));
    EXPECT_TRUE(std::filesystem::exists(record8));
    EXPECT_FALSE(std::filesystem::exists(record9));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].title, "Guardando timbre");
    EXPECT_NE(shown()[0].text.find("documento 8 (UUID U-OTRO)"), std::string::npos) << shown()[0].text;
    EXPECT_NE(shown()[0].text.find(record8.string()), std::string::npos) << shown()[0].text;
    EXPECT_NE(shown()[0].text.find("ya está timbrado con el UUID U-8"), std::string::npos) << shown()[0].text;
    EXPECT_EQ(shown()[1].text, "Reporte de proceso:\r\n\r\nDocumentos timbrados: 3\r\n"
                               "Documentos timbrados anteriormente: 1\r\n\r\n"
                               "Documento 1 (ID1): timbrado con el timbre que esperaba\r\n"
                               "Documento 2 (ID2): timbrado\r\nDocumento 3 (ID3): timbrado anteriormente\r\n");
    for (const auto& file : {record1, record7, record8}) std::filesystem::remove(file);
}

// A waiting stamp of a document the host no longer has is shown with its UUID and its record.
TEST_F(RunTest, AWaitingStampOfAMissingDocumentIsShown) {
    cfdi::model::Documents gone;
    auto d = gone.add("G");
    d->DocumentID = 9;
    d->DocumentTypeID = 5;
    auto record = cfdi::pac::recordStampRequest(*d, 2, "<cfdi:Comprobante/>");
    cfdi::pac::recordStampAnswer(record, "<respuesta/>", "U-9");
    cfdi::model::provideLoad([](cfdi::model::Documents&, std::int16_t, const Variant&, const Variant&, bool) {});
    EXPECT_FALSE(run());
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].title, "Guardando timbre");
    EXPECT_NE(shown()[0].text.find("documento 9 (UUID U-9)"), std::string::npos) << shown()[0].text;
    EXPECT_NE(shown()[0].text.find(record.file.string()), std::string::npos) << shown()[0].text;
    EXPECT_NE(shown()[0].text.find("no se encontró"), std::string::npos) << shown()[0].text;
    EXPECT_TRUE(std::filesystem::exists(record.file));
    std::filesystem::remove(record.file);
}

// The report counts a stamp only once it is in the database: a stamp that waits in its record
// is no stamped document, and nothing is written over the host's row meanwhile.
TEST_F(RunTest, AStampThatWaitsToBeStoredIsNotCounted) {
    add(1, 0);
    add(2, 0);
    answers = {{"SFTimbrar:1", cfdi::pac::NotStored}, {"SFTimbrar:2", 1}};
    EXPECT_TRUE(run());
    EXPECT_EQ(steps, (Steps{"connect", "SFTimbrar:1", "SFTimbrar:2", "save:2", "files:2", "report:2"}));
    EXPECT_EQ(shown().back().text, "Reporte de proceso:\r\n\r\nDocumentos timbrados: 1\r\nDocumentos con Error: 1\r\n\r\n"
                                   "Documento 1 (ID1): con error, no timbrado\r\nDocumento 2 (ID2): timbrado\r\n");
}

// A failure of one document at any step is that document's message; the next documents are
// tried and the report is shown. A stamp stored before the failure stays counted.
TEST_F(RunTest, OneDocumentsFailureDoesNotEndTheRun) {
    for (int id = 1; id <= 4; ++id) add(id, 0);
    answers = {{"SFTimbrar:1", 1}, {"SFTimbrar:3", 1}, {"SFTimbrar:4", 1}};
    sf->stampWith = [this](Document& d) -> std::int16_t {
        steps.push_back("SFTimbrar:" + std::to_string(d.DocumentID));
        if (d.DocumentID == 2) throw automation::AutomationError(automation::errors::ObjectError, "sin conexión");
        return answers["SFTimbrar:" + std::to_string(d.DocumentID)];
    };
    cfdi::run::runServices().afterProcessOpenAndMail = [this](Document& d) {
        steps.push_back("files:" + std::to_string(d.DocumentID));
        if (d.DocumentID == 3) throw automation::AutomationError(automation::errors::ObjectError, "nombre no válido");
    };
    EXPECT_TRUE(run());
    EXPECT_EQ(steps, (Steps{"connect", "SFTimbrar:1", "save:1", "files:1", "report:1", "SFTimbrar:2", "SFTimbrar:3",
                            "save:3", "files:3", "report:3", "SFTimbrar:4", "save:4", "files:4", "report:4"}));
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown()[0], (cfditest::Shown{"Procesando CFDI", "Documento 2: sin conexión"}));
    EXPECT_EQ(shown()[1].title, "Procesando CFDI");
    EXPECT_NE(shown()[1].text.find("nombre no válido"), std::string::npos) << shown()[1].text;
    EXPECT_EQ(shown()[2].text, "Reporte de proceso:\r\n\r\nDocumentos timbrados: 3\r\nDocumentos con Error: 1\r\n\r\n"
                               "Documento 1 (ID1): timbrado\r\nDocumento 2 (ID2): con error, no timbrado\r\n"
                               "Documento 3 (ID3): timbrado\r\nDocumento 4 (ID4): timbrado\r\n");
}

TEST_F(RunTest, ACancellationLeavesTheRunsAccountAsItWas) {
    accountPac = 3;
    cfdi::serviceAccount().requestor = "solo-timbrado";
    cfdi::serviceAccount().rfc = "SOL010101AA1";
    auto mySuite = add(1, 3, 1);
    mySuite->CancelledOn = Variant(runtime::fromCivil(2026, 12, 1));
    add(2, 0);
    // What the cancellation leaves of another account, as a MySuite one could.
    fullService->cancelWith = [this](Document& d) {
        steps.push_back("MySuiteCancelar:" + std::to_string(d.DocumentID));
        cfdi::serviceAccount() = {};
        cfdi::serviceAccount().pac = 1;
        cfdi::serviceAccount().requestor = "servicio-completo";
        cfdi::serviceAccount().rfc = "COM010101AA1";
        return std::int16_t{1};
    };
    std::string stampedWith;
    stampOnly->stampWith = [&](Document&) {
        stampedWith = cfdi::serviceAccount().requestor + " " + cfdi::accountRfc();
        return std::int16_t{1};
    };
    EXPECT_TRUE(run());
    // The MySuite document's cancellation goes out with its PAC's account.
    EXPECT_EQ(Steps(steps.begin(), steps.begin() + 3), (Steps{"connect", "account:1", "MySuiteCancelar:1"}));
    EXPECT_EQ(stampedWith, "solo-timbrado SOL010101AA1");
}

TEST_F(RunTest, AStampOnlyDocumentIsNotCancelledThroughAnotherPac) {
    cfdi::run::setPacClient(3, std::make_shared<cfdi::pac::mysuite::MySuiteStampOnly>());
    auto d = add(1, 3, 3);
    d->CancelledOn = Variant(runtime::fromCivil(2026, 12, 1));
    d->CFDStatusCancelledID = 0;
    EXPECT_TRUE(run());
    EXPECT_EQ(steps, (Steps{"connect", "save:1", "report:1"}));
    EXPECT_EQ(d->CFDStatusCancelledID, 0);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].title, "Error al momento de cancelar");
    EXPECT_NE(shown()[0].text.find("debe cancelarse a través de ese PAC"), std::string::npos) << shown()[0].text;
}

TEST_F(RunTest, NothingToDoNeedsNoAccountService) {
    cfdi::hostContext().showMsg = false;
    EXPECT_FALSE(run());
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(shown().empty());

    cfdi::hostContext().showMsg = true;
    add(1, 3);
    add(2, 3);
    EXPECT_TRUE(run());
    // Their files are completed first, where an earlier run left them short.
    EXPECT_EQ(steps, (Steps{"complete:1", "files:1", "complete:2", "files:2"}));
    EXPECT_EQ(shown()[0].text, "Reporte de proceso:\r\n\r\nDocumentos timbrados anteriormente: 2\r\n\r\n"
                               "Documento 1 (ID1): timbrado anteriormente\r\n"
                               "Documento 2 (ID2): timbrado anteriormente\r\n");
    EXPECT_FALSE(cfdi::statusWindowLoaded());
}

TEST_F(RunTest, EmptyCollectionReportsNothingProcessed) {
    EXPECT_FALSE(run());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "Ningun documento procesado");
}

TEST_F(RunTest, NoAccountSettingsTouchesNoDocument) {
    connects = false;
    add(1, 0);
    EXPECT_FALSE(run());
    EXPECT_EQ(steps, (Steps{"connect"}));
    EXPECT_TRUE(shown().empty());
}

TEST_F(RunTest, DocumentWithoutIdentifierStopsTheRun) {
    answers = {{"SFTimbrar:1", 1}, {"SFTimbrar:2", 1}};
    add(1, 0);
    add(2, 0);
    add(3, 0)->DocumentCFDID = 0;
    add(4, 0);
    EXPECT_FALSE(run());
    EXPECT_EQ(steps, (Steps{"connect", "SFTimbrar:1", "save:1", "files:1", "report:1", "SFTimbrar:2", "save:2",
                            "files:2", "report:2"}));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], (cfditest::Shown{"Procesando CFDI",
                                           "Hubo un problema al asignar un ID al documento. El proceso no puede seguir."}));
    EXPECT_FALSE(cfdi::statusWindowLoaded());
}

// A click on Cancel reaches the run when it next yields: the document under way is finished, and
// the next one never begins, whichever step the click came during. The window's close box does
// the same and leaves the window saying so. The clerk then reads which documents were done and
// which were not.
TEST_F(RunTest, CancelStopsTheRunBeforeTheNextDocumentBegins) {
    const Steps firstDocument{"connect", "SFTimbrar:1", "save:1", "files:1", "report:1"};
    Steps twoDocuments = firstDocument;
    for (const char* step : {"SFTimbrar:2", "save:2", "files:2", "report:2"}) twoDocuments.push_back(step);
    struct Case {
        const char* clickedDuring;  // a step, or the caption the documents row shows
        Steps done;
        const char* told;
    };
    const char* oneTold = "Proceso detenido con Cancelar.\r\n\r\nDocumento 1 (ID1): timbrado\r\n\r\n"
                          "Sin procesar (2): ID2, ID3\r\n";
    const Case cases[] = {
        {"SFTimbrar:1", firstDocument, oneTold},  // while the PAC stamps the first
        {"report:1", firstDocument, oneTold},     // as the first is reported, after its last yield
        {"Documento 2 de 3 (ID2) - Cliente 2", firstDocument, oneTold},
        {"SFTimbrar:2", twoDocuments,
         "Proceso detenido con Cancelar.\r\n\r\nDocumento 1 (ID1): timbrado\r\nDocumento 2 (ID2): timbrado\r\n"
         "\r\nSin procesar (1): ID3\r\n"},
    };
    for (const bool closeBox : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.clickedDuring) + (closeBox ? " (close box)" : ""));
            TearDown();
            SetUp();
            steps.clear();
            documents.clear();
            answers = {{"SFTimbrar:1", 1}, {"SFTimbrar:2", 1}, {"SFTimbrar:3", 1}};
            for (int id : {1, 2, 3}) add(id, 0);
            bool clicked = false;
            ui->onYield([&] {
                if (clicked || !cfdi::statusWindowLoaded()) return;
                auto window = cfdi::statusWindow();
                const bool during = std::find(steps.begin(), steps.end(), c.clickedDuring) != steps.end() ||
                                    window->label("lblStatusDocuments").caption() == c.clickedDuring;
                if (!during) return;
                clicked = true;
                if (!closeBox) return window->press("cmdCancel");
                EXPECT_FALSE(window->close());
                EXPECT_TRUE(window->isLoaded());
                EXPECT_EQ(window->label("lblStatusProcess").caption(), "Cancelando al terminar este documento");
                EXPECT_FALSE(window->button("cmdCancel").enabled());
            });
            EXPECT_FALSE(run());
            EXPECT_TRUE(clicked);
            EXPECT_EQ(steps, c.done);
            EXPECT_EQ(shown(), (std::vector<cfditest::Shown>{{"Procesando CFDI", c.told}}));  // and no report
            EXPECT_FALSE(cfdi::statusWindowLoaded());
        }
    }
}

// A document the load left out was never sent: a run stopped with Cancel names it with why, as
// the report of a run that ends does.
TEST_F(RunTest, ARunStoppedWithCancelNamesTheDocumentsTheLoadLeftOut) {
    answers = {{"SFTimbrar:1", 1}, {"SFTimbrar:3", 1}};
    add(1, 0);
    add(3, 0);
    documents.leaveOut("2", "El campo ConceptoExImpuestoTasa de la partida 1 vale 'dieciseis', que no es un número");
    bool clicked = false;
    ui->onYield([&] {
        if (clicked || std::find(steps.begin(), steps.end(), "SFTimbrar:1") == steps.end()) return;
        clicked = true;
        cfdi::statusWindow()->press("cmdCancel");
    });
    EXPECT_FALSE(run());
    EXPECT_TRUE(clicked);
    EXPECT_EQ(shown(), (std::vector<cfditest::Shown>{
                           {"Procesando CFDI",
                            "Proceso detenido con Cancelar.\r\n\r\nDocumento 1 (ID1): timbrado\r\nDocumento (ID2): no se "
                            "pudo cargar: El campo ConceptoExImpuestoTasa de la partida 1 vale 'dieciseis', que no es "
                            "un número\r\n\r\nSin procesar (1): ID3\r\n"}}));
}

TEST_F(RunTest, ProgressWindowStartsBlankAndItsCancelOnlySetsTheFlag) {
    auto window = cfdi::statusWindow();
    EXPECT_EQ(window->caption(), "Generación de CFDI");
    EXPECT_EQ(window->label("lblStatusDocuments").caption(), "");
    EXPECT_EQ(window->label("lblStatusProcess").caption(), "");
    cfdi::showStatusWindow("Contactando al servidor de CFDI...");
    window->press("cmdCancel");
    EXPECT_TRUE(cfdi::threadState().runCancelled);
    EXPECT_TRUE(window->isVisible());
    cfdi::unloadStatusWindow();
    EXPECT_FALSE(cfdi::statusWindowLoaded());
}

TEST_F(RunTest, RunIsPluggedIntoTheEntryClass) {
    auto collection = std::make_shared<cfdi::model::Documents>();
    EXPECT_FALSE(cfdi::runOperation(cfdi::hooks::ProcessDocuments, {Variant(collection)}).toBool());
    EXPECT_EQ(shown()[0].text, "Ningun documento procesado");
}

}  // namespace
