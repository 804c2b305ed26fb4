// The operations of Sellaro.clsMain: input checks, stamping and cancelling runs, the error
// display, mailing, opening and the manifest requests.
#include "cfdi/account_settings.h"
#include "cfdi/entry_operations.h"
#include "cfdi/model/operations.h"
#include "cfdi/operations.h"
#include "cfdi/request_checks.h"
#include "cfdi/thread_state.h"
#include "cfdi/status_window.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/runtime/date.h"
#include "platform/ui/form.h"
#include "tests/cfdi/entry_fixture.h"
#include "tools/standins/account_service/account_service.h"

namespace cfditest {
namespace {

using automation::Variant;
using cfdi::Request;

class RequestChecksTest : public EntryTest {};

TEST_F(RequestChecksTest, FirstMissingInputOfEachRequestIsRefused) {
    struct Case {
        Request request;
        std::function<void(cfdi::HostContext&)> change;
        Shown expected;
    };
    const Shown entity{"Falta definir variable: BusinessEntityID", "Tiene que darse de alta antes de poder procesar documentos"};
    const Shown layout{"Falta definir variable: SoftwareZVK", "Tiene que especificar el tipo de estructura de datos (ZVK9, QN)"};
    const Shown kind{"Falta definir variable: DocumentTypeID", "Tiene que especificar el tipo de documento"};
    const Shown version{"Falta definir variable: SoftwareVersion",
                        "Tiene que especificar versión del programa que solicita el timbrado"};
    const Shown selection{"Falta definir variable: AllIDs", "Tiene que seleccionar los documentos que desea timbrar"};
    const Shown selectOne{"Mensaje de error", "Tiene que seleccionar un documento"};
    const Shown onlyOne{"Mensaje de error", "Solo puede seleccionar un documento a la vez"};
    const Shown rfc{"Falta definir variable: RFC", "Tiene que especificar el RFC"};
    const Shown conn{"Falta definir variable: Conn", "Falta una conexión válida a la base de datos"};

    const Case cases[] = {
        {Request::Stamping, [](auto& h) { h.conn.reset(); }, conn},
        {Request::ManifestRequest, [](auto& h) { h.conn.reset(); }, conn},
        {Request::Stamping, [](auto& h) { h.cfdiBusinessEntityId = 0; }, entity},
        {Request::Stamping, [](auto& h) { h.dataStructureVersion = 0; h.documentTypeId = 0; }, layout},
        {Request::Stamping, [](auto& h) { h.documentTypeId = 0; h.softwareVersion.clear(); }, kind},
        {Request::Stamping, [](auto& h) { h.softwareVersion.clear(); h.allIds.clear(); }, version},
        {Request::Stamping, [](auto& h) { h.allIds.clear(); }, selection},
        {Request::ErrorDisplay, [](auto& h) { h.allIds.clear(); h.dataStructureVersion = 0; }, selectOne},
        {Request::ErrorDisplay, [](auto& h) { h.allIds = "12, 15"; h.dataStructureVersion = 0; }, onlyOne},
        {Request::ErrorDisplay, [](auto& h) { h.dataStructureVersion = 0; }, layout},
        {Request::Mailing, [](auto& h) { h.allIds.clear(); h.dataStructureVersion = 0; }, selectOne},
        {Request::Opening, [](auto& h) { h.dataStructureVersion = 0; h.documentTypeId = 0; }, layout},
        {Request::Mailing, [](auto& h) { h.documentTypeId = 0; }, kind},
        // The manifest request needs only the connection and the RFC.
        {Request::ManifestRequest, [](auto& h) { h.rfc.clear(); h.cfdiBusinessEntityId = 0; h.dataStructureVersion = 0; }, rfc},
        {Request::ManifestRegistration, [](auto& h) { h.rfc.clear(); h.dataStructureVersion = 0; }, layout},
        {Request::ManifestRegistration, [](auto& h) { h.rfc.clear(); }, rfc},
    };
    int line = 0;
    for (const auto& c : cases) {
        readyOlderLayout("12");
        c.change(cfdi::hostContext());
        ui->clearRecords();
        EXPECT_FALSE(cfdi::validateRequest(c.request)) << "case " << line;
        EXPECT_EQ(shown(), std::vector<Shown>{c.expected}) << "case " << line;
        ++line;
    }
}

TEST_F(RequestChecksTest, ManifestRequestPassesWithOnlyConnectionAndRfc) {
    useLayout(Layout::QN);
    cfdi::hostContext().dataStructureVersion = 0;
    cfdi::hostContext().rfc = "AAA010101AA1";
    EXPECT_TRUE(cfdi::validateRequest(Request::ManifestRequest));
    EXPECT_FALSE(cfdi::validateRequest(Request::ManifestRegistration));
}

TEST_F(RequestChecksTest, OlderLayoutFillsTheEntityFromTheSettingAndKeepsIt) {
    readyOlderLayout("12");
    cfdi::hostContext().cfdiBusinessEntityId = 0;
    cfdi::hostContext().softwareVersion.clear();
    setParameter("BusinessEntityID", "321");
    EXPECT_FALSE(cfdi::validateRequest(Request::Stamping));
    EXPECT_EQ(cfdi::hostContext().cfdiBusinessEntityId, 321);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Tiene que especificar versión del programa que solicita el timbrado"});

    // The newer layout does not read it.
    useLayout(Layout::QN);
    cfdi::hostContext().cfdiBusinessEntityId = 0;
    setParameter("BusinessEntityID", "321");
    EXPECT_FALSE(cfdi::validateRequest(Request::Stamping));
    EXPECT_EQ(cfdi::hostContext().cfdiBusinessEntityId, 0);
}

TEST_F(RequestChecksTest, SelectionThatIsNoListOfNumbersNeverReachesAStatement) {
    readyOlderLayout("12) OR (1=1");
    cfdi::hostContext().documentTypeId = 5;
    seed("INSERT INTO tvInvoices (InvoiceID, Ticket) VALUES (12, 1)");
    EXPECT_FALSE(cfdi::validateRequest(Request::Stamping));
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].title, "Mensaje de error");
    EXPECT_EQ(ui->messages()[0].text, "La selección de registros no es válida: \"12) OR (1=1\". Debe ser una lista de "
                                      "números enteros separados por comas.");
}

TEST_F(RequestChecksTest, OlderLayoutInvoiceRule) {
    readyOlderLayout("");
    seed("INSERT INTO tvInvoices (InvoiceID, Ticket, Donation) VALUES (1, 0, 0), (2, 0, 1), (3, 1, 0), (4, 0, 1)");
    struct Case {
        const char* ids;
        bool accepted;
        std::int32_t kindAfter;
        const char* message;
    };
    const Case cases[] = {
        {"1", true, 5, nullptr},
        {"2, 4", true, 10, nullptr},
        {"1, 3", false, 5, "No se pueden procesar notas de venta. Verifique los documentos seleccionados y vuelva a intentar."},
        {"1, 2", false, 5,
         "No se pueden procesar facturas y recibos de donación al mismo tiempo. Verifique los documentos seleccionados y "
         "vuelva a intentar."},
    };
    for (const auto& c : cases) {
        cfdi::hostContext().documentTypeId = 5;
        cfdi::hostContext().allIds = c.ids;
        ui->clearRecords();
        EXPECT_EQ(cfdi::validateRequest(Request::Stamping), c.accepted) << c.ids;
        EXPECT_EQ(cfdi::hostContext().documentTypeId, c.kindAfter) << c.ids;
        if (c.message) {
            EXPECT_EQ(shown(), (std::vector<Shown>{{"Sellaro", c.message}})) << c.ids;
        } else {
            EXPECT_TRUE(ui->messages().empty()) << c.ids;
        }
    }
    // Only stamping checks the rule, and only for invoices of the older layout.
    cfdi::hostContext().documentTypeId = 5;
    cfdi::hostContext().allIds = "3";
    EXPECT_TRUE(cfdi::validateRequest(Request::Mailing));
    cfdi::hostContext().dataStructureVersion = 10;
    EXPECT_TRUE(cfdi::validateRequest(Request::Stamping));
}

TEST_F(RequestChecksTest, StampingASelectionOfWhichNoInvoiceExistsRaises) {
    readyOlderLayout("77");
    cfdi::hostContext().documentTypeId = 5;
    EXPECT_THROW(cfdi::validateRequest(Request::Stamping), automation::AutomationError);
}

class StampingTest : public EntryTest {};

TEST_F(StampingTest, TimbrarLoadsRunsAndEmptiesTheCollection) {
    readyOlderLayout("45, 46");
    stored = {{45}, {46, 3}};
    setParameter("CFDOpenFilesAfterProcess", "2");
    setParameter("CFDOpenPDF", "1");
    cfdi::timbrar();

    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].documentTypeId, 6);
    EXPECT_EQ(loads[0].ids, "45, 46");
    EXPECT_EQ(loads[0].version, Variant(std::int32_t{9}));
    EXPECT_TRUE(loads[0].getDocumentId);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].size(), 2u);
    EXPECT_EQ(lastCollection->count(), 0);
    EXPECT_TRUE(cfdi::threadState().afterRun.openPdfAfterRun);
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(StampingTest, TimbrarStopsAtRefusalsAndAtAnExpiredCertificate) {
    readyOlderLayout("");
    cfdi::timbrar();
    readyOlderLayout("45");
    setParameter("CFDIVigenciaCertificado", "2026-12-12");
    cfdi::timbrar();
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(ui->messages().size(), 2u);
}

TEST_F(StampingTest, WithoutTheBatchRunTheOperationIsNotAvailable) {
    readyOlderLayout("45");
    cfdi::clearOperations();
    try {
        cfdi::timbrar();
        FAIL() << "no error";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), cfdi::OperationNotAvailable);
        EXPECT_EQ(e.description(), "La operación ProcessDocuments no está disponible");
    }
}

TEST_F(StampingTest, CertificateExpiry) {
    useLayout(Layout::ZVK9);
    struct Case {
        const char* expiry;
        bool goesOn;
        std::vector<Shown> messages;
    };
    const Case cases[] = {
        {"2026-12-13", true, {{"Recordatorio", "Su certificado esta por vencer en 0 días"}}},
        {"2027-01-12", true, {{"Recordatorio", "Su certificado esta por vencer en 30 días"}}},
        {"2027-01-13", true, {}},
        {"2026-12-12", false,
         {{"Alerta certificado",
           "Su certificado ya vencio. Tiene que hacer los tramites correspondiente con hacienda."}}},
        {"", true, {}},
    };
    for (const auto& c : cases) {
        setParameter("CFDIVigenciaCertificado", c.expiry);
        ui->clearRecords();
        EXPECT_EQ(cfdi::checkCertificateExpiry(), c.goesOn) << c.expiry;
        EXPECT_EQ(shown(), c.messages) << c.expiry;
    }
    setParameter("CFDIVigenciaCertificado", "pronto");
    EXPECT_THROW(cfdi::checkCertificateExpiry(), automation::AutomationError);

    useLayout(Layout::QN);
    setParameter("CFDIVigenciaCertificado", "2000-01-01");
    EXPECT_TRUE(cfdi::checkCertificateExpiry());
}

TEST_F(StampingTest, CancelarYTimbrarDatesTheStampedDocumentsWithoutBox) {
    readyOlderLayout("45, 46");
    stored = {{45, 3}, {46, 3}};
    cfdi::cancelarYTimbrar();
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_EQ(saved, (std::vector<std::int32_t>{45, 46}));
    ASSERT_EQ(runs.size(), 1u);
    for (const auto& d : runs[0]) {
        EXPECT_EQ(d->CancelledOn, Variant(runtime::now())) << d->DocumentID;
        EXPECT_EQ(d->RespuestaDateCancelled, runtime::now()) << d->DocumentID;
    }
    EXPECT_EQ(cfdi::hostContext().allIds, "45, 46");
    EXPECT_EQ(lastCollection->count(), 0);
}

TEST_F(StampingTest, CancelarYTimbrarSummaries) {
    const Variant earlier = Variant(runtime::fromCivil(2026, 1, 2));
    struct Case {
        std::vector<Stored> documents;
        const char* allIdsInRun;
        const char* message;  // nullptr: no box
    };
    const Case cases[] = {
        {{{45, 3}, {46, 0}},
         "45",
         "Hay documentos que no fueron timbrando. Solo se cancelaran 1 documento que fue timbrado y que no fue ya "
         "cancelado todavia."},
        {{{45, 3, 3}, {46, 3}, {47, 3}},
         "46, 47",
         "Hay documentos que ya fueron cancelados y timbrados. Solo se cancelaran 2 documentos que fueron timbrados y "
         "que no fueron ya cancelados todavia."},
        {{{45, 3, 3}, {46, -1}}, "",
         "Hay documentos que no fueron timbrando y otros que ya fueron cancelados. No hay documentos por cancelar."},
        {{{45, 3, 0, earlier}}, "45", nullptr},
    };
    for (const auto& c : cases) {
        readyOlderLayout("45, 46, 47");
        stored = c.documents;
        saved.clear();
        ui->clearRecords();
        cfdi::cancelarYTimbrar();
        EXPECT_EQ(runSelections.back(), c.allIdsInRun);
        EXPECT_EQ(cfdi::hostContext().allIds, "45, 46, 47") << "the host's selection is back after the call";
        if (c.message) {
            EXPECT_EQ(shown(), (std::vector<Shown>{{"Cancelación de CFDI", c.message}}));
        } else {
            EXPECT_TRUE(ui->messages().empty());
        }
    }
    // A document that already carries its cancellation date keeps it and is not stored again.
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(runs.back()[0]->CancelledOn, earlier);
}

TEST_F(StampingTest, CancelarYTimbrarLeavesHostIdsInTheSelection) {
    readyOlderLayout("45");
    setParameter("CFDDocumentIDRange", "3");
    stored = {{45, 3}};
    cfdi::model::provideLoad([](cfdi::model::Documents& self, std::int16_t, const Variant&, const Variant&, bool) {
        auto d = self.add("ID45");
        d->DocumentID = 3000045;
        d->CFDStatusID = 3;
        d->CancelledOn = Variant::null();
    });
    cfdi::cancelarYTimbrar();
    EXPECT_EQ(runSelections.back(), "45");
}

// What one call changes for its run is back as the host set it when the call ends, so that a
// later call on the thread does not take donation receipts for invoices or stop at once.
TEST_F(StampingTest, ValuesChangedForOneRunAreRestoredWhenTheCallEnds) {
    readyOlderLayout("2");
    seed("INSERT INTO tvInvoices (InvoiceID, Ticket, Donation) VALUES (2, 0, 1)");
    std::int32_t kindInRun = 0;
    cfdi::provideOperation(cfdi::hooks::ProcessDocuments, [&](automation::Args&) {
        kindInRun = cfdi::hostContext().documentTypeId;
        cfdi::threadState().runCancelled = true;  // the Cancel button
        return Variant(false);
    });
    for (const auto& call : {std::function<void()>(cfdi::timbrar), std::function<void()>([] {
                                 cfdi::executeFunction("ProcessCFD");
                             })}) {
        cfdi::hostContext().documentTypeId = 5;
        call();
        EXPECT_EQ(kindInRun, 10);
        EXPECT_EQ(cfdi::hostContext().documentTypeId, 5);
        EXPECT_EQ(cfdi::hostContext().allIds, "2");
        EXPECT_FALSE(cfdi::threadState().runCancelled);
    }
}

// An account of the service puts an RFC of its own in the host's place for a stamping run (the
// answer's RFC, or the stamp-only account's); once the run ends the host's RFC is back, so that a
// manifest registered afterwards on the thread goes out under it.
TEST_F(StampingTest, TheRunsAccountRfcIsTheHostsAgainForALaterManifest) {
    standins::AccountService service;
    service.start();
    config::set("Sellaro", "AccountServiceAddress", service.address());
    config::set("Sellaro", "AccountServiceFallbackAddress", service.address());
    config::set("Sellaro", "MySuiteStampOnlyRequestor", "33333333-3333-3333-3333-333333333333");
    config::set("Sellaro", "MySuiteStampOnlyRFC", "TIM010101AA1");
    config::set("Sellaro", "SFProductionUser", "sf-user");
    config::set("Sellaro", "SFProductionPassword", "sf-secret");
    readyOlderLayout("2");
    setParameter("CFDITestMode", "0");
    std::string rfcInRun, registeredUnder;
    cfdi::provideOperation(cfdi::hooks::ProcessDocuments, [&](automation::Args&) {
        std::int16_t pac = 0;
        EXPECT_TRUE(cfdi::connectToCFDIServer(pac));  // as the batch run begins
        cfdi::unloadStatusWindow();
        rfcInRun = cfdi::hostContext().rfc;
        return Variant(true);
    });
    cfdi::provideOperation(cfdi::hooks::SFRegistrarManifiesto, [&](automation::Args&) {
        registeredUnder = cfdi::hostContext().rfc;
        return Variant(true);
    });
    for (const auto& [answer, accountRfc] : {std::pair{"PAC=3|", "TIM010101AA1"},
                                             std::pair{"PAC=2|RFC=ZZZ990101ZZ9|", "ZZZ990101ZZ9"}}) {
        SCOPED_TRACE(answer);
        service.setAnswer("1", answer);
        cfdi::timbrar();
        EXPECT_EQ(rfcInRun, accountRfc);
        EXPECT_EQ(cfdi::hostContext().rfc, "AAA010101AA1");
        EXPECT_TRUE(cfdi::sfEnviarManifiesto());
        EXPECT_EQ(registeredUnder, "AAA010101AA1");
    }
    EXPECT_TRUE(messageTexts().empty());
}

class ErrorDisplayTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        ui->onForm("frmCFDError", [this](ui::Form& form) {
            errorTexts.push_back(form.label("txtmsg").caption());
            form.press("cmdClose");
        });
    }
    std::vector<std::string> errorTexts;
};

TEST_F(ErrorDisplayTest, StampingErrorWinsThenCancellationThenNone) {
    readyOlderLayout("");
    seed("INSERT INTO tvCreditNotes (CreditNoteID, CFDStatusID, CFDStatusError, CFDStatusCancelledID, "
         "CFDStatusCancelledError) VALUES (1, -1, 'sello inválido', -1, 'no cancelable'), (2, 3, NULL, -1, "
         "'no cancelable'), (3, 3, 'x', 3, 'y'), (4, -1, NULL, NULL, NULL), (5, NULL, NULL, NULL, NULL)");
    for (const char* id : {"1", "2", "3", "4", "5"}) {
        cfdi::hostContext().allIds = id;
        cfdi::mostrarError();
    }
    EXPECT_EQ(errorTexts, (std::vector<std::string>{"sello inválido", "no cancelable", ""}));
    EXPECT_EQ(shown(), (std::vector<Shown>{{"Mensaje de error", "Este documento no tiene mensaje de error asociado"},
                                           {"Mensaje de error", "Este documento no tiene mensaje de error asociado"}}));
}

TEST_F(ErrorDisplayTest, NewerLayoutShowsItsCancellationError) {
    useLayout(Layout::QN);
    auto& host = cfdi::hostContext();
    host.cfdiBusinessEntityId = 1;
    host.documentTypeId = 5;
    host.allIds = "8";
    seed("INSERT INTO docDocument (DocumentID, CFDStatusID, CFDStatusCancelledID, CFDStatusCancelError) "
         "VALUES (8, 3, -1, 'plazo vencido')");
    cfdi::mostrarError();
    EXPECT_EQ(errorTexts, (std::vector<std::string>{"plazo vencido"}));
}

TEST_F(ErrorDisplayTest, RefusesSeveralAndRaisesForAMissingDocument) {
    readyOlderLayout("12, 15");
    cfdi::mostrarError();
    EXPECT_EQ(shown(), (std::vector<Shown>{{"Mensaje de error", "Solo puede seleccionar un documento a la vez"}}));
    cfdi::hostContext().allIds = "99";
    EXPECT_THROW(cfdi::mostrarError(), automation::AutomationError);
    EXPECT_TRUE(errorTexts.empty());
}

class MailAndOpenTest : public EntryTest {};

TEST_F(MailAndOpenTest, MailsStampedDocumentsForcedAndListsTheOthers) {
    readyOlderLayout("45, 46, 47, 48");
    stored = {{45, 3}, {46, 0}, {47, 3}, {48, -1}};
    refusedMail = {47};
    cfdi::enviarCFDPorMail();
    ASSERT_EQ(mailed.size(), 2u);
    EXPECT_EQ(mailed[0].documentId, 45);
    EXPECT_TRUE(mailed[0].forced);
    EXPECT_EQ(mailed[1].documentId, 47);
    EXPECT_EQ(shown(),
              (std::vector<Shown>{
                  {"Error al preparar mails",
                   "Algunos documentos no se mandaron por mail porque no estaban procesados con éxito:\r\n46,48"},
                  {"Error al preparar mails", "Algunos documentos no se pudieron mandar por mail:\r\n47"}}));
}

TEST_F(MailAndOpenTest, EmptySelectionIsRefused) {
    readyOlderLayout("");
    cfdi::enviarCFDPorMail();
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Tiene que seleccionar un documento"});
    EXPECT_TRUE(loads.empty());
}

TEST_F(MailAndOpenTest, OpensTheFileOfEachStampedDocument) {
    readyOlderLayout("45, 46");
    stored = {{45, 3}, {46, 0}};
    cfdi::abrirDocumento("PDF");
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::int32_t>>{{"PDF", 45}}));
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text, "Algunos documentos no se abrieron porque no estaban procesados con éxito:\r\n46");
}

TEST_F(MailAndOpenTest, OpeningShowsItsFailures) {
    readyOlderLayout("45");
    stored = {{45, 3}};
    cfdi::clearOperations();
    cfdi::abrirDocumento("XML");
    EXPECT_EQ(shown(), (std::vector<Shown>{{"Generación de archivo ", "La operación OpenDocumentFile no está disponible"}}));
}

}  // namespace
}  // namespace cfditest
