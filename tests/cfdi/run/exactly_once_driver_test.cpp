// One sale gets one stamp through the faults of a real network, process and desktop, as the host
// calls the component (stamping_driver_fixture.h): a PAC that stamped and then lost the connection, a
// process that ends between the PAC's answer and the store, a host database another program
// holds, a stamping PAC's account that cannot be loaded for a cancellation, and a document that
// fails after its stamp.

#include <chrono>
#include <future>
#include <set>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

using namespace std::chrono_literals;

class ExactlyOnce : public StampingDriver {
protected:
    // The clerk corrects the price of the invoice's line and its receiver's RFC: the host's total
    // goes from 116 to 3016.
    void editTheSale(int invoice) const {
        StampingDriver::editTheSale(invoice);
        execute("UPDATE tvCFDDocumentData SET RFCReceptor='CCC030303CC3' WHERE DocumentTable='tvInvoices' AND "
                "DocumentID=" + std::to_string(invoice) + ";");
    }
};

// A PAC that records the stamp and then drops the connection: the next Timbrar gets that stamp
// (Solución Factible and the stamp-only service are sent the same CFDI again and answer that they
// stamped it before, with the stamp they gave; MySuite's full service, which would issue a new
// document for the invoice sent again, is asked for the document it issued), and the host
// stores that one UUID. Meanwhile the request's record names the account, never its password
// or requestor, and only its owner may read it.
TEST_F(ExactlyOnce, AStampWhoseAnswerWasLostIsTheOneStored) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        const stdfs::path log = folder() / (std::string("pac-") + pac.account + ".log");
        stdfs::remove(log);
        pac.service->setLogFile(log.string());
        pac.service->setStampAnswers({StampAnswer::StampThenDrop, StampAnswer::Success});

        const auto dropped = olderLayoutCall(pac.account, "1", {"Timbrar"});
        EXPECT_NE(dropped.out.find(unansweredCount(pac.account) + "1"), std::string::npos) << dropped.out;
        // The lost answer is told once, in Spanish, naming the document and what comes next.
        const auto boxes = boxesShown(dropped.out);
        ASSERT_EQ(boxes.size(), 1u) << dropped.out;
        EXPECT_NE(boxes[0].find("Documento 1: no llegó la respuesta de "), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("cortó la conexión antes de responder"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("el siguiente Timbrar de este documento le pedirá ese timbre"), std::string::npos)
            << boxes[0];
        EXPECT_EQ(uuidOf(1), "");
        ASSERT_TRUE(stdfs::exists(recordOf(pac.account, 1))) << dropped.out;
        EXPECT_EQ(stdfs::status(recordOf(pac.account, 1)).permissions(),
                  stdfs::perms::owner_read | stdfs::perms::owner_write);
        const std::string record = readText(recordOf(pac.account, 1));
        for (const char* secret : {FullServiceRequestor, StampOnlyRequestor, "sf-pass"})
            EXPECT_EQ(record.find(secret), std::string::npos) << secret << " in the record";

        const auto again = olderLayoutCall(pac.account, "1", {"Timbrar"});
        EXPECT_NE(again.out.find("Documentos timbrados: 1"), std::string::npos) << again.out;
        pac.service->setLogFile({});
        const auto uuids = stampedUuidsInLog(log);
        // The stamp-only and Solución Factible requests went again and got the first stamp back.
        EXPECT_EQ(uuids.size(), std::string(pac.account) == FullServiceAccount ? 1u : 2u) << again.out;
        ASSERT_FALSE(uuids.empty()) << again.out;
        EXPECT_EQ(std::set<std::string>(uuids.begin(), uuids.end()).size(), 1u) << "one UUID for the sale";
        EXPECT_EQ(uuidOf(1), uuids[0]) << again.out;
        EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").toLong(), 3);
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
    }
}

// The process ends abruptly after the PAC's answer and before the store (the component's fault
// point, see cfdi/pac/fault_point.h): the next Timbrar stores the stamp the answer carried, and
// asks the PAC for nothing.
TEST_F(ExactlyOnce, AProcessEndedBeforeTheStoreLeavesTheStampForTheNextRun) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        ::setenv("ADDIN_FAULT_POINT", "stamp-answered", 1);
        const auto ended = olderLayoutCall(pac.account, "1", {"Timbrar"});
        ::unsetenv("ADDIN_FAULT_POINT");
        EXPECT_NE(ended.status, 0) << ended.out;
        ASSERT_EQ(pac.service->stampRequests().size(), 1u) << ended.out;
        EXPECT_EQ(uuidOf(1), "");

        const auto next = olderLayoutCall(pac.account, "1", {"Timbrar"});
        EXPECT_EQ(next.status, 0) << next.out;
        EXPECT_NE(next.out.find("Documentos timbrados: 1"), std::string::npos) << next.out;
        EXPECT_EQ(pac.service->stampRequests().size(), 1u) << "no second stamp request";
        EXPECT_EQ(uuidOf(1), pac.service->stampRequests()[0].argument);
        EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").toLong(), 3);
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
    }
}

// A SOAP fault answers the first request, then the clerk corrects the sale: the CFDI sent then,
// with the old figures, never goes out again unseen. MySuite's full service, asked once it could no
// longer issue that request, says clearly that it issued nothing, so the sale is issued as the
// host holds it now. The other two PACs
// cannot say so: the clerk is told which document waits and what to do, nothing is sent, and once
// the clerk has done it the sale is stamped as it is now.
TEST_F(ExactlyOnce, ASaleEditedAfterAnUnansweredRequestIsNeverStampedWithTheOldFigures) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        pac.service->setStampAnswers({StampAnswer::SoapFault, StampAnswer::Success});
        const auto faulted = olderLayoutCall(pac.account, "1", {"Timbrar"});
        EXPECT_NE(faulted.out.find(unansweredCount(pac.account) + "1"), std::string::npos) << faulted.out;
        ASSERT_TRUE(stdfs::exists(recordOf(pac.account, 1))) << faulted.out;

        editTheSale(1);
        const bool fullService = std::string(pac.account) == FullServiceAccount;
        // The full service's word that it issued nothing counts once it could no longer issue the
        // request: a desk's wait for an answer (2 s here) and a margin after it left.
        const std::vector<std::string> shortWait{"ADDIN_HTTP_ANSWER_WAIT_SECONDS=2"};
        if (fullService) std::this_thread::sleep_for(std::chrono::seconds(4));
        const auto edited = olderLayoutCall(pac.account, fullService ? shortWait : std::vector<std::string>{}, "1",
                                            {"Timbrar"});
        EXPECT_EQ(edited.status, 0) << edited.out;
        if (!fullService) {
            EXPECT_EQ(pac.service->stampRequests().size(), 1u) << "nothing sent: " << edited.out;
            EXPECT_NE(edited.out.find("MSGBOX Timbre pendiente | critical | El documento 1 se envió a timbrar a "),
                      std::string::npos)
                << edited.out;
            EXPECT_NE(edited.out.find("después se modificó el documento"), std::string::npos) << edited.out;
            EXPECT_NE(edited.out.find(recordOf(pac.account, 1).string()), std::string::npos) << edited.out;
            EXPECT_EQ(uuidOf(1), "");
            EXPECT_TRUE(stampedCfdis().empty());
            // The PAC holds nothing for that CFDI (its answer was the fault): the clerk removes the
            // record as told.
            stdfs::remove(recordOf(pac.account, 1));
            const auto redone = olderLayoutCall(pac.account, "1", {"Timbrar"});
            EXPECT_NE(redone.out.find("Documentos timbrados: 1"), std::string::npos) << redone.out;
        } else {
            EXPECT_NE(edited.out.find("Documentos timbrados: 1"), std::string::npos) << edited.out;
        }
        EXPECT_EQ(uuidOf(1).size(), 36u);
        EXPECT_EQ(pac.service->stampRequests().size(), 2u);
        const auto cfdis = stampedCfdis();
        ASSERT_EQ(cfdis.size(), 1u);
        // The full service writes its amounts with two decimals, the CFDI sealed here as the host has them.
        EXPECT_TRUE(cfdis[0].find(" total=\"3016\"") != std::string::npos ||
                    cfdis[0].find(" total=\"3016.00\"") != std::string::npos)
            << cfdis[0];
        EXPECT_NE(cfdis[0].find("CCC030303CC3"), std::string::npos) << cfdis[0];
        EXPECT_NE(cfdis[0].find(uuidOf(1)), std::string::npos);
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
    }
}

// MySuite's full service took the invoice and the connection dropped; the next lookup fails
// ("Servicio no disponible"): that says nothing of what it issued, so nothing is issued again, the
// record stays and the clerk is told. Once the lookup answers, the invoice it issued is stored.
TEST_F(ExactlyOnce, AFailedLookupIssuesNothingAndKeepsTheRequest) {
    createDatabase("ZVK9", olderLayoutBase(FullServiceAccount) + invoice(1, "NULL"));
    mySuite_->setStampAnswers({StampAnswer::StampThenDrop, StampAnswer::Success});
    olderLayoutCall(FullServiceAccount, "1", {"Timbrar"});
    ASSERT_EQ(mySuite_->stampRequests().size(), 1u);
    const std::string issued = mySuite_->stampRequests()[0].argument;

    mySuite_->refuseLookups(true);
    const auto refused = olderLayoutCall(FullServiceAccount, "1", {"Timbrar"});
    EXPECT_EQ(refused.status, 0) << refused.out;
    EXPECT_EQ(mySuite_->stampRequests().size(), 1u) << "no second CFDI: " << refused.out;
    EXPECT_NE(refused.out.find("MSGBOX Timbre pendiente | critical | El documento 1 se envió a timbrar a MySuite"),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("no pudo decir si lo emitió"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("Servicio no disponible"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("Documentos con Error: 1"), std::string::npos) << refused.out;
    EXPECT_TRUE(stdfs::exists(recordOf(FullServiceAccount, 1)));
    EXPECT_EQ(uuidOf(1), "");

    mySuite_->refuseLookups(false);
    const auto found = olderLayoutCall(FullServiceAccount, "1", {"Timbrar"});
    EXPECT_NE(found.out.find("Documentos timbrados: 1"), std::string::npos) << found.out;
    EXPECT_EQ(mySuite_->stampRequests().size(), 1u);
    EXPECT_EQ(uuidOf(1), issued);
    EXPECT_FALSE(stdfs::exists(recordOf(FullServiceAccount, 1)));
}

// A PAC that refuses the connection never got the request: no record is left behind to be told
// about later, and the next Timbrar stamps the sale with no word of a pending stamp.
TEST_F(ExactlyOnce, ARequestThatNeverLeftLeavesNoRecord) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        pac.service->refuseConnections(true);
        const auto refused = olderLayoutCall(pac.account, "1", {"Timbrar"});
        pac.service->refuseConnections(false);
        EXPECT_NE(refused.out.find("Documentos con Error: 1"), std::string::npos) << refused.out;
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1))) << refused.out;

        const auto next = olderLayoutCall(pac.account, "1", {"Timbrar"});
        EXPECT_NE(next.out.find("Documentos timbrados: 1"), std::string::npos) << next.out;
        EXPECT_EQ(next.out.find("Timbre pendiente"), std::string::npos) << next.out;
        EXPECT_EQ(pac.service->stampRequests().size(), 1u);
        EXPECT_EQ(uuidOf(1), pac.service->stampRequests()[0].argument);
    }
}

// The host database held by another program while the answer arrives, for every PAC client: for
// 2 seconds, the run waits and stores the stamp; for longer than the connection waits, the stamp
// waits in its record, and the run stops with its one box, which names it with its UUID and path
// and no alarm; the next run stores it without a stamp request.
TEST_F(ExactlyOnce, ABusyHostDatabaseDelaysTheStoreOrLeavesItToTheNextRun) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL") + invoice(2, "NULL"));
        holdTheDatabaseWhenAStampIsAsked(*pac.service, after(2s));
        const auto waited = olderLayoutCall(pac.account, "1", {"Timbrar"});
        holder_.join();
        EXPECT_NE(waited.out.find("Documentos timbrados: 1"), std::string::npos) << waited.out;
        EXPECT_EQ(uuidOf(1).size(), 36u) << waited.out;

        // Held until the run is over, whatever it waits.
        std::promise<void> runOver;
        holdTheDatabaseWhenAStampIsAsked(*pac.service, runOver.get_future().share());
        const auto busy = olderLayoutCall(pac.account, "2", {"Timbrar"});
        runOver.set_value();
        holder_.join();
        pac.service->onStampRequest({});
        ASSERT_EQ(pac.service->stampRequests().size(), 2u) << busy.out;
        const std::string uuid = pac.service->stampRequests()[1].argument;
        EXPECT_EQ(boxesShown(busy.out),
                  std::vector<std::string>{"MSGBOX Procesando CFDI | information | Proceso detenido. Otro usuario está "
                                           "guardando en la base de datos y no terminó a tiempo; espere un momento y "
                                           "vuelva a intentar.\\n\\nDocumento 1 (ID2): timbrado por el PAC (UUID " +
                                           uuid + "), sin guardar. La respuesta del PAC quedó en el registro '" +
                                           recordOf(pac.account, 2).string() +
                                           "'; la próxima ejecución de timbrado o cancelación, de este documento o de "
                                           "otro, guardará ese timbre sin pedirlo de nuevo.\\n"})
            << busy.out;
        EXPECT_EQ(uuidOf(2), "");

        const auto next = olderLayoutCall(pac.account, "2", {"Timbrar"});
        EXPECT_NE(next.out.find("Documentos timbrados: 1"), std::string::npos) << next.out;
        EXPECT_EQ(pac.service->stampRequests().size(), 2u) << "no stamp request for the waiting stamp";
        EXPECT_EQ(uuidOf(2), uuid);
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 2)));
    }
}

// A stamp the host database refuses waits in the document's record, with the PAC's answer.
TEST_F(ExactlyOnce, AStampTheDatabaseRefusesWaitsInItsRecord) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") +
                               "CREATE TRIGGER refuse BEFORE INSERT ON tvInvoicesCFD BEGIN "
                               "SELECT RAISE(ABORT, 'disco lleno'); END;");
    const auto refused = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    EXPECT_EQ(refused.status, 0) << refused.out;
    ASSERT_EQ(sf_->stampRequests().size(), 1u);
    EXPECT_NE(refused.out.find("MSGBOX Guardando timbre | critical |"), std::string::npos) << refused.out;
    const std::string record = readText(recordOf(SfAccount, 1));
    EXPECT_NE(record.find("timbrarResponse"), std::string::npos);
    EXPECT_NE(record.find(sf_->stampRequests()[0].argument), std::string::npos);

    execute("DROP TRIGGER refuse");
    const auto stored = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    EXPECT_NE(stored.out.find("Documentos timbrados: 1"), std::string::npos) << stored.out;
    EXPECT_EQ(sf_->stampRequests().size(), 1u);
    EXPECT_EQ(uuidOf(1), sf_->stampRequests()[0].argument);
}

// A stamp that waits in its record is stored by the next stamping or cancelling run, whichever
// documents that run was asked for: first, and with no request for it.
TEST_F(ExactlyOnce, AWaitingStampIsStoredByTheNextRunWhateverItsSelection) {
    struct Case {
        const char* name;
        const char* ids;
        const char* call;
        std::size_t stampRequests;
    };
    const Case cases[] = {
        {"stamping another invoice", "2", "Timbrar", 3},
        {"cancelling another invoice", "3", "CancelarYTimbrar", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + invoice(2, "NULL") + invoice(3, "NULL"));
        ASSERT_EQ(olderLayoutCall(SfAccount, "3", {"Timbrar"}).status, 0);
        execute("CREATE TRIGGER refuse BEFORE INSERT ON tvInvoicesCFD BEGIN SELECT RAISE(ABORT, 'disco lleno'); END;");
        const auto refused = olderLayoutCall(SfAccount, "1", {"Timbrar"});
        ASSERT_EQ(sf_->stampRequests().size(), 2u) << refused.out;
        const std::string uuid = sf_->stampRequests()[1].argument;
        ASSERT_TRUE(stdfs::exists(recordOf(SfAccount, 1))) << refused.out;
        execute("DROP TRIGGER refuse");

        const auto next = olderLayoutCall(SfAccount, c.ids, {c.call});
        EXPECT_EQ(next.status, 0) << next.out;
        EXPECT_EQ(uuidOf(1), uuid) << next.out;
        EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").toLong(), 3);
        EXPECT_FALSE(cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").isNull());
        EXPECT_FALSE(stdfs::exists(recordOf(SfAccount, 1)));
        EXPECT_EQ(sf_->stampRequests().size(), c.stampRequests) << next.out;
        EXPECT_EQ(sf_->stampRequests().back().argument == uuid, c.stampRequests == 2) << "no request for invoice 1";
    }
}

// The account of the PAC that stamped a document cannot be loaded (the account service fails
// after the run's own account came): the cancellation goes out under no other account, the user
// is told, and the document's cancel status stays as it was.
TEST_F(ExactlyOnce, AMySuiteCancellationWhoseAccountCannotBeLoadedSendsNothing) {
    createDatabase("ZVK9", olderLayoutBase(StampOnlyAccount) +
                               mySuiteInvoiceToCancel());
    accounts_->failSettingsFrom(2, 500);
    const auto run = olderLayoutCall(StampOnlyAccount, "1", {"Timbrar"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(mySuite_->requests().empty()) << run.out;
    EXPECT_NE(run.out.find("MSGBOX Error al momento de cancelar | information | No se pudo obtener la cuenta de "
                           "MySuite, el PAC del documento 1; la cancelación no se envió"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(cell("SELECT CFDStatusCancelledID FROM tvInvoices WHERE InvoiceID=1").toLong(), 0);
    EXPECT_NE(run.out.find("Documentos con Error: 1"), std::string::npos) << run.out;
}

// Two sales whose CFDIs could come out the same text (the same customer, lines and second) each
// get a stamp of their own: the run never sends one text twice, and a sale the PAC answers with
// the other's stamp sends a CFDI of its own. Nobody is told anything.
TEST_F(ExactlyOnce, TwoSalesNeverShareOneStamp) {
    for (const Pac& pac : {everyPac()[0], everyPac()[1]}) {
        SCOPED_TRACE(pac.account);
        SetUp();
        std::string sameSales;
        for (int id : {1, 2})
            sameSales += invoiceHeader(id, "NULL", "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)") +
                         invoiceLine(id, 1, "1", "100", "100");
        createDatabase("ZVK9", olderLayoutBase(pac.account) + sameSales);
        const auto run = olderLayoutCall(pac.account, "1, 2", {"Timbrar"});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos timbrados: 2"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Guardando timbre"), std::string::npos) << run.out;
        EXPECT_EQ(uuidOf(1).size(), 36u) << run.out;
        EXPECT_EQ(uuidOf(2).size(), 36u) << run.out;
        EXPECT_NE(uuidOf(1), uuidOf(2));
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 2)));
    }
}

// A document whose series makes a refused file name fails after its stamp: that is its message,
// the documents after it are stamped, and the report is shown.
TEST_F(ExactlyOnce, ADocumentThatFailsAfterItsStampDoesNotEndTheRun) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(20, "NULL") +
                               invoice(21, "NULL", "UPDATE tvInvoices SET SeriesInvoiceNumber='A/../../evil' "
                                                   "WHERE InvoiceID=21;") +
                               invoice(22, "NULL"));
    const auto run = olderLayoutCall(SfAccount, "20, 21, 22", {"Timbrar"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(sf_->stampRequests().size(), 3u) << run.out;
    for (int id : {20, 21, 22}) EXPECT_EQ(uuidOf(id).size(), 36u) << id << run.out;
    EXPECT_EQ(std::set<std::string>({uuidOf(20), uuidOf(21), uuidOf(22)}).size(), 3u);
    EXPECT_NE(run.out.find("El documento quedó timbrado (UUID " + uuidOf(21) + ")"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("MSGBOX Reporte | information | Reporte de proceso:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Documentos timbrados: 3"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace stampingdriver
