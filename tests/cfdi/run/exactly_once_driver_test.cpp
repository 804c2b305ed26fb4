// One sale gets one stamp through the faults of a real network, process and desktop, as the host
// calls the component (stamping_driver_fixture.h): a PAC that stamped and then lost the connection, a
// process that ends between the PAC's answer and the store, a host database another program
// holds, a stamping PAC's account that cannot be loaded for a cancellation, and a document that
// fails after its stamp.

#include <chrono>
#include <future>
#include <sstream>
#include <thread>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

using namespace std::chrono_literals;

// The UUIDs the stand-in's log shows for stamp requests ("<operation> <account...> <UUID>").
std::vector<std::string> stampedUuidsInLog(const stdfs::path& log) {
    std::vector<std::string> uuids;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::string operation = line.substr(0, line.find(' '));
        if (operation != "timbrar" && operation != "TIMBRAR") continue;
        uuids.push_back(line.substr(line.rfind(' ') + 1));
    }
    return uuids;
}

class ExactlyOnce : public StampingDriver {
protected:
    struct Pac {
        const char* account;
        PacService* service;
    };
    // The two PACs that take a CFDI sealed here.
    std::vector<Pac> sealingPacs() const { return {{SfAccount, sf_.get()}, {StampOnlyAccount, mySuite_.get()}}; }

    stdfs::path recordOf(int invoice) const {
        return documents_ / ("SolicitudTimbre_5_" + std::to_string(invoice) + ".txt");
    }

    // Another program takes the host database as the stamp request arrives (the PAC answers once
    // it holds it), and lets it go when `release` is ready.
    void holdTheDatabaseWhenAStampIsAsked(PacService& pac, std::shared_future<void> release) {
        pac.onStampRequest([this, release] {
            auto taken = std::make_shared<std::promise<void>>();
            auto held = taken->get_future();
            holder_ = std::thread([this, release, taken] {
                auto conn = db::Connection::openFile(database_);
                conn->executeScript("BEGIN EXCLUSIVE;");
                taken->set_value();
                release.wait();
                conn->executeScript("COMMIT;");
                conn->close();
            });
            held.wait();
        });
    }
    static std::shared_future<void> after(std::chrono::milliseconds wait) {
        return std::async(std::launch::async, [wait] { std::this_thread::sleep_for(wait); }).share();
    }
    void TearDown() override {
        if (holder_.joinable()) holder_.join();
    }
    std::thread holder_;
};

// A PAC that records the stamp and then drops the connection: the next Timbrar sends the same
// CFDI again, the PAC answers with the stamp it gave, and the host stores that one UUID.
TEST_F(ExactlyOnce, AStampWhoseAnswerWasLostIsTheOneStored) {
    for (const Pac& pac : sealingPacs()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        const stdfs::path log = folder() / (std::string("pac-") + pac.account + ".log");
        stdfs::remove(log);
        pac.service->setLogFile(log.string());
        pac.service->setStampAnswers({StampAnswer::StampThenDrop, StampAnswer::Success});

        const auto dropped = olderLayoutCall(pac.account, "1", {"Timbrar"});
        EXPECT_NE(dropped.out.find("Documentos con Error: 1"), std::string::npos) << dropped.out;
        EXPECT_EQ(uuidOf(1), "");
        EXPECT_TRUE(stdfs::exists(recordOf(1))) << dropped.out;

        const auto again = olderLayoutCall(pac.account, "1", {"Timbrar"});
        EXPECT_NE(again.out.find("Documentos timbrados: 1"), std::string::npos) << again.out;
        pac.service->setLogFile({});
        const auto uuids = stampedUuidsInLog(log);
        ASSERT_EQ(uuids.size(), 2u) << again.out;
        EXPECT_EQ(uuids[0], uuids[1]) << "one UUID for the sale";
        EXPECT_EQ(uuidOf(1), uuids[0]);
        EXPECT_FALSE(stdfs::exists(recordOf(1)));
    }
}

// The process ends abruptly after the PAC's answer and before the store (the component's fault
// point, see cfdi/pac/fault_point.h): the next Timbrar stores the stamp the answer carried, and
// asks the PAC for nothing.
TEST_F(ExactlyOnce, AProcessEndedBeforeTheStoreLeavesTheStampForTheNextRun) {
    for (const Pac& pac : sealingPacs()) {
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
        EXPECT_FALSE(stdfs::exists(recordOf(1)));
    }
}

// The host database held by another program while the answer arrives: for 2 seconds, the run
// waits and stores the stamp; for longer than the connection waits, the stamp waits in its
// record, shown with its UUID and path and not counted, and the next run stores it without a
// stamp request.
TEST_F(ExactlyOnce, ABusyHostDatabaseDelaysTheStoreOrLeavesItToTheNextRun) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + invoice(2, "NULL"));
    holdTheDatabaseWhenAStampIsAsked(*sf_, after(2s));
    const auto waited = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    holder_.join();
    EXPECT_NE(waited.out.find("Documentos timbrados: 1"), std::string::npos) << waited.out;
    EXPECT_EQ(uuidOf(1).size(), 36u) << waited.out;

    // Held until the run is over, whatever it waits.
    std::promise<void> runOver;
    holdTheDatabaseWhenAStampIsAsked(*sf_, runOver.get_future().share());
    const auto busy = olderLayoutCall(SfAccount, "2", {"Timbrar"});
    runOver.set_value();
    holder_.join();
    sf_->onStampRequest({});
    ASSERT_EQ(sf_->stampRequests().size(), 2u) << busy.out;
    const std::string uuid = sf_->stampRequests()[1].argument;
    EXPECT_NE(busy.out.find("MSGBOX Guardando timbre | critical |"), std::string::npos) << busy.out;
    EXPECT_NE(busy.out.find(uuid), std::string::npos) << busy.out;
    EXPECT_NE(busy.out.find(recordOf(2).string()), std::string::npos) << busy.out;
    EXPECT_EQ(busy.out.find("Documentos timbrados"), std::string::npos) << busy.out;
    EXPECT_NE(busy.out.find("Documentos con Error: 1"), std::string::npos) << busy.out;
    EXPECT_EQ(uuidOf(2), "");

    const auto next = olderLayoutCall(SfAccount, "2", {"Timbrar"});
    EXPECT_NE(next.out.find("Documentos timbrados: 1"), std::string::npos) << next.out;
    EXPECT_EQ(sf_->stampRequests().size(), 2u) << "no stamp request for the waiting stamp";
    EXPECT_EQ(uuidOf(2), uuid);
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
    std::ifstream in(recordOf(1));
    const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(record.find("timbrarResponse"), std::string::npos);
    EXPECT_NE(record.find(sf_->stampRequests()[0].argument), std::string::npos);

    execute("DROP TRIGGER refuse");
    const auto stored = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    EXPECT_NE(stored.out.find("Documentos timbrados: 1"), std::string::npos) << stored.out;
    EXPECT_EQ(sf_->stampRequests().size(), 1u);
    EXPECT_EQ(uuidOf(1), sf_->stampRequests()[0].argument);
}

// The account of the PAC that stamped a document cannot be loaded (the account service fails
// after the run's own account came): the cancellation goes out under no other account, the user
// is told, and the document's cancel status stays as it was.
TEST_F(ExactlyOnce, AMySuiteCancellationWhoseAccountCannotBeLoadedSendsNothing) {
    createDatabase("ZVK9", olderLayoutBase(StampOnlyAccount) +
                               invoice(1, "'5'",
                                       "UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0, DocumentCFDID=5001, "
                                       "DateCancel='2026-12-14 09:00:00' WHERE InvoiceID=1;"
                                       "INSERT INTO tvInvoicesCFD (InvoiceID, CFDIFolioFiscal, PAC) VALUES "
                                       "(1, '6F7E2C1A-0B3D-4E5F-8A9B-1C2D3E4F5A6B', 1);"));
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
    EXPECT_NE(run.out.find("El documento quedó timbrado (UUID " + uuidOf(21) + ")"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("MSGBOX Reporte | information | Reporte de proceso:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Documentos timbrados: 3"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace stampingdriver
