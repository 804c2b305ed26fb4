// Two desks stamping from one host database at once, each a process of the host driver
// (stamping_driver_fixture.h), with the PAC holding back or dropping one desk's answer, and a
// desk that loaded its selection before the other stamped part of it: every invoice gets one
// CFDI at the PAC, the host keeps the stamp, number and files it stored, and the desk that did
// not stamp an invoice says so without calling it an error.

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <set>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

using namespace std::chrono_literals;

class TwoDesks : public StampingDriver {
protected:
    // A desk of the older layout, started after `delay`, its process with `environment`.
    std::future<driver_support::Result> desk(const Pac& pac, const std::string& ids,
                                             std::chrono::milliseconds delay = 0ms,
                                             std::vector<std::string> environment = {}) const {
        return std::async(std::launch::async, [this, account = std::string(pac.account), ids, delay, environment] {
            std::this_thread::sleep_for(delay);
            return olderLayoutCall(account, environment, ids, {"Timbrar"});
        });
    }
    // "1, 2, ..., n" and the sales of those invoices.
    static std::pair<std::string, std::string> invoices(int n) {
        std::string ids, sales;
        for (int id = 1; id <= n; ++id) {
            ids += (id > 1 ? ", " : "") + std::to_string(id);
            sales += invoice(id, "NULL");
        }
        return {ids, sales};
    }
    // Every invoice of 1..n stamped once, with the UUID the PAC gave it and one number of its
    // own, its files written and its record gone; `runs` stamped them all between them without
    // an error, a critical box or a word of cancelling.
    void expectEachStampedOnce(const Pac& pac, int n, const std::vector<driver_support::Result>& runs) const {
        EXPECT_EQ(pac.service->stampRequests().size(), std::size_t(n)) << "nothing sent twice";
        const auto given = uuidsGiven(*pac.service);
        EXPECT_EQ(given.size(), std::size_t(n));
        std::set<std::string> stored, numbers;
        for (int id = 1; id <= n; ++id) {
            stored.insert(uuidOf(id));
            numbers.insert(cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=" + std::to_string(id)).textOr(""));
            EXPECT_FALSE(stdfs::exists(recordOf(pac.account, id))) << id;
        }
        EXPECT_EQ(stored, given);
        EXPECT_EQ(numbers.size(), std::size_t(n)) << "one number each";
        EXPECT_EQ(cell("SELECT COUNT(*) FROM tvInvoices WHERE CFDStatusID=3").toLong(), n);
        for (const std::string& uuid : given) EXPECT_EQ(xmlFiles(uuid).second, 1) << uuid;
        int stampedHere = 0;
        for (const auto& run : runs) {
            EXPECT_EQ(run.status, 0) << run.out;
            EXPECT_EQ(reported(run, "Documentos con Error: "), 0) << run.out;
            EXPECT_EQ(reported(run, "Documentos timbrados: ") + reported(run, "Documentos timbrados anteriormente: "), n)
                << run.out;
            stampedHere += reported(run, "Documentos timbrados: ");
            EXPECT_EQ(run.out.find("permiso"), std::string::npos) << run.out;
            for (const auto& box : boxesShown(run.out)) {
                EXPECT_EQ(box.find("| critical |"), std::string::npos) << box;
                EXPECT_EQ(box.find("cancél"), std::string::npos) << box;
            }
        }
        EXPECT_EQ(stampedHere, n);
    }
    // The UUIDs the PAC gave, each once.
    static std::set<std::string> uuidsGiven(const PacService& pac) {
        std::set<std::string> uuids;
        for (const auto& request : pac.stampRequests())
            if (!request.argument.empty()) uuids.insert(request.argument);
        return uuids;
    }
    // "<label><n>" of a run's report, 0 when the line is not there.
    static int reported(const driver_support::Result& run, const std::string& label) {
        const std::size_t at = run.out.find(label);
        return at == std::string::npos ? 0 : std::stoi(run.out.substr(at + label.size()));
    }
    // The XML files of the documents folder, and those of them that carry the stamp.
    std::pair<int, int> xmlFiles(const std::string& uuid) const {
        const auto cfdis = stampedCfdis();
        const auto carrying = std::count_if(cfdis.begin(), cfdis.end(), [&](const std::string& xml) {
            return xml.find("UUID=\"" + uuid + "\"") != std::string::npos;
        });
        return {static_cast<int>(cfdis.size()), static_cast<int>(carrying)};
    }
    static bool isFullService(const Pac& pac) { return std::string(pac.account) == FullServiceAccount; }
};

// Two desks over the same sixty invoices, started together and 0.6 s apart, every request
// answered, the documents folder a share whose locks stay on each machine: one desk sees no lock
// of the other's. Each invoice is sent once and gets one UUID, the one stored, with its files:
// the claim that keeps the other desk out is the host database's. Whatever one desk did not
// stamp, the other did, and neither calls it an error nor asks the clerk to cancel anything; a
// run after them finds nothing left to stamp.
TEST_F(TwoDesks, TwoDesksOverTheSameSixtyInvoicesSendEachOnceThoughOneSeesNoLocks) {
    constexpr int Invoices = 60;
    const auto [ids, sales] = invoices(Invoices);
    for (const Pac& pac : everyPac()) {
        for (const auto apart : {0ms, 600ms}) {
            SCOPED_TRACE(std::string(pac.account) + ", " + std::to_string(apart.count()) + " ms apart");
            SetUp();
            createDatabase("ZVK9", olderLayoutBase(pac.account) + sales);
            auto first = desk(pac, ids);
            auto second = desk(pac, ids, apart, onShare("locks-hidden"));
            expectEachStampedOnce(pac, Invoices, {first.get(), second.get()});

            const auto again = olderLayoutCall(pac.account, onShare("locks-hidden"), ids, {"Timbrar"});
            EXPECT_EQ(reported(again, "Documentos timbrados anteriormente: "), Invoices) << again.out;
            EXPECT_EQ(pac.service->stampRequests().size(), std::size_t{Invoices}) << again.out;
        }
    }
}

// The newer layout keeps the claims in a table of its own: two desks over the same ten sales,
// one of them seeing no lock of the other's, send each sale once and store its one UUID.
TEST_F(TwoDesks, TheNewerLayoutsClaimsKeepADeskThatSeesNoLocksOut) {
    constexpr int Sales = 10;
    const Pac pac = everyPac().front();
    std::string ids, sales;
    for (int id = 1; id <= Sales; ++id) {
        ids += (id > 1 ? ", " : "") + std::to_string(id);
        // A line of its own in each sale: no two sales make the same CFDI.
        sales += newerSale(id, "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)",
                           "INSERT INTO docDocumentItem (DocumentID, LineNumber, Quantity, Unit, Description, "
                           "UnitPrice, Amount, VATPerc, LocalTransferredPerc) VALUES (" + std::to_string(id) +
                               ", 1, 1, 'PIEZA', 'Tornillo " + std::to_string(id) + "', 100, 100, 16, 0);");
    }
    createDatabase("QN", newerLayoutBase(pac.account) + sales);
    auto first = std::async(std::launch::async, [&] { return newerLayoutCall(pac.account, ids); });
    auto second = std::async(std::launch::async,
                             [&] { return newerLayoutCall(pac.account, ids, {"Timbrar"}, onShare("locks-hidden")); });
    const driver_support::Result runs[] = {first.get(), second.get()};

    EXPECT_EQ(pac.service->stampRequests().size(), std::size_t{Sales}) << runs[0].out << runs[1].out;
    std::set<std::string> stored;
    for (int id = 1; id <= Sales; ++id)
        stored.insert(cell("SELECT CFDIFolioFiscal FROM docDocumentCFD WHERE DocumentID=" + std::to_string(id)).textOr(""));
    EXPECT_EQ(stored, uuidsGiven(*pac.service));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM docDocumentStampClaim").toLong(), 0) << "every claim let go";
    for (const auto& run : runs) EXPECT_EQ(reported(run, "Documentos con Error: "), 0) << run.out;
}

// A documents folder whose file system makes no hard links (FAT, exFAT, a share) or keeps no
// locks (a share without its lock service), both desks on it: the records are written as such a
// folder allows, the claims held in the host database, and every invoice is stamped once, with
// no word of a permission the clerk has.
TEST_F(TwoDesks, AFolderWithoutHardLinksOrLocksStampsEveryInvoiceOnce) {
    constexpr int Invoices = 8;
    const auto [ids, sales] = invoices(Invoices);
    for (const Pac& pac : everyPac()) {
        for (const std::string fault : {"links-refused", "locks-refused"}) {
            SCOPED_TRACE(std::string(pac.account) + ", " + fault);
            SetUp();
            createDatabase("ZVK9", olderLayoutBase(pac.account) + sales);
            auto first = desk(pac, ids, 0ms, onShare(fault));
            auto second = desk(pac, ids, 300ms, onShare(fault));
            expectEachStampedOnce(pac, Invoices, {first.get(), second.get()});
        }
    }
}

// A claim in the host database of a desk on another machine whose clock runs an hour behind this
// one's. Its renewal time says nothing here: while its renewal moves as this desk watches, it is
// live and the invoice is left to that desk, told with that machine's name and when to try again;
// once this desk has seen it stand still for the lease (2 s here: the machine went off
// mid-request), it is taken over and the invoice stamped.
TEST_F(TwoDesks, AnotherMachinesClaimLapsesOnlyOnceSeenStandingStillForTheLease) {
    const Pac pac = everyPac().front();
    const auto secondsNow = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    const std::vector<std::string> shortLease{"ADDIN_CLAIM_LEASE_SECONDS=2"};
    for (const bool renewing : {true, false}) {
        SCOPED_TRACE(renewing ? "renewed as this desk watches" : "standing still");
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL") +
                                   "CREATE TABLE tvCFDIStampClaims (StampRecord VARCHAR(120) NOT NULL PRIMARY KEY, "
                                   "Desk VARCHAR(32) NOT NULL, Machine VARCHAR(255), Process INTEGER, Since VARCHAR(20), "
                                   "Renewed DOUBLE PRECISION NOT NULL);"
                                   "INSERT INTO tvCFDIStampClaims VALUES (" +
                                   quoted(recordOf(pac.account, 1).filename().string()) +
                                   ", '0123456789abcdef', 'otra-caja', 4321, '2026-12-14 09:00:00', " +
                                   std::to_string(secondsNow() - 3600) + ");");
        std::atomic<bool> over{false};
        std::thread otherMachine;
        if (renewing)
            otherMachine = std::thread([&] {
                while (!over) {
                    execute("UPDATE tvCFDIStampClaims SET Renewed=" + std::to_string(secondsNow() - 3600) + ";");
                    std::this_thread::sleep_for(500ms);
                }
            });
        const auto run = olderLayoutCall(pac.account, shortLease, "1", {"Timbrar"});
        over = true;
        if (otherMachine.joinable()) otherMachine.join();
        if (renewing) {
            EXPECT_TRUE(pac.service->stampRequests().empty()) << run.out;
            EXPECT_EQ(uuidOf(1), "") << run.out;
            EXPECT_EQ(reported(run, "Documentos que timbra otra estación: "), 1) << run.out;
            EXPECT_NE(run.out.find("lo está timbrando otra estación (equipo «otra-caja»)"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("vuelva a timbrarlo desde esta después de las "), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("guarda su timbre"), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(reported(run, "Documentos timbrados: "), 1) << run.out;
            EXPECT_EQ(uuidOf(1).size(), 36u) << run.out;
            EXPECT_EQ(cell("SELECT COUNT(*) FROM tvCFDIStampClaims").toLong(), 0) << "let go once stored";
        }
    }
}

// With a lease of 3 s, desk A's answer held back 8 s: A renews its claim while its request waits,
// so desk B, which sees no lock of A's and started a second later, waits for A instead of taking
// the claim over and sending again; A stores the one UUID and B tells the invoice as stamped on
// the other desk.
TEST_F(TwoDesks, AClaimRenewedWhileItsRequestWaitsKeepsTheOtherDeskOut) {
    const Pac pac = everyPac().front();
    createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
    pac.service->onStampAnswer([](std::size_t turn) {
        if (turn == 0) std::this_thread::sleep_for(8s);
    });
    const std::string shortLease = "ADDIN_CLAIM_LEASE_SECONDS=3";
    auto deskA = desk(pac, "1", 0ms, {shortLease});
    auto withoutLocks = onShare("locks-hidden");
    withoutLocks.push_back(shortLease);
    auto deskB = desk(pac, "1", 1s, withoutLocks);
    const driver_support::Result a = deskA.get(), b = deskB.get();
    pac.service->onStampAnswer({});

    ASSERT_EQ(pac.service->stampRequests().size(), 1u) << a.out << b.out;
    EXPECT_EQ(uuidOf(1), pac.service->stampRequests()[0].argument);
    EXPECT_EQ(reported(a, "Documentos timbrados: "), 1) << a.out;
    EXPECT_EQ(reported(b, "Documentos timbrados anteriormente: "), 1) << b.out;
}

// Desk A's request is taken by the PAC and its answer held back 5 s; desk B, started a second
// later on the same invoice, waits for A instead of sending. Dropped, A's answer is A's failure,
// stored over the row as A found it, and B, finding A's request, gets the PAC's first stamp and
// stores it with its number and files. Delivered, A stores its stamp and B tells the invoice as
// stamped on the other desk. Either way one UUID at the PAC, and the next Timbrar keeps it.
TEST_F(TwoDesks, AnAnswerHeldBackOnOneDeskIsNeverUndoneOrRepeatedByTheOther) {
    for (const Pac& pac : everyPac()) {
        for (const bool dropped : {true, false}) {
            SCOPED_TRACE(std::string(pac.account) + (dropped ? ", A's answer dropped" : ", A's answer late"));
            SetUp();
            createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
            pac.service->setStampAnswers({dropped ? StampAnswer::StampThenDrop : StampAnswer::Success, StampAnswer::Success});
            pac.service->onStampAnswer([](std::size_t turn) {
                if (turn == 0) std::this_thread::sleep_for(5s);
            });
            auto deskA = desk(pac, "1");
            auto deskB = desk(pac, "1", 1s);
            const driver_support::Result a = deskA.get(), b = deskB.get();
            pac.service->onStampAnswer({});

            ASSERT_FALSE(pac.service->stampRequests().empty()) << a.out << b.out;
            const std::string first = pac.service->stampRequests()[0].argument;
            EXPECT_EQ(uuidsGiven(*pac.service), std::set<std::string>{first}) << a.out << b.out;
            EXPECT_EQ(uuidOf(1), first) << a.out << b.out;
            EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1").toLong(), 3);
            EXPECT_TRUE(cell("SELECT CFDStatusError FROM tvInvoices WHERE InvoiceID=1").isNull());
            const std::string number = cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").textOr("");
            EXPECT_FALSE(number.empty());
            EXPECT_EQ(xmlFiles(first), std::make_pair(1, 1)) << "the stored stamp's file, one set";
            for (const auto& box : boxesShown(a.out)) EXPECT_EQ(box.find("| critical |"), std::string::npos) << box;
            for (const auto& box : boxesShown(b.out)) EXPECT_EQ(box.find("| critical |"), std::string::npos) << box;
            // A started first, and its request is the one held; should B's process have been the
            // quicker to start, the two swap parts.
            const bool aFirst =
                reported(a, dropped ? unansweredCount(pac.account) : std::string("Documentos timbrados: ")) == 1;
            const driver_support::Result& held = aFirst ? a : b;
            const driver_support::Result& other = aFirst ? b : a;
            if (dropped) {
                EXPECT_EQ(reported(held, unansweredCount(pac.account)), 1) << held.out;
                EXPECT_EQ(reported(other, "Documentos timbrados: "), 1) << other.out;
            } else {
                EXPECT_EQ(reported(held, "Documentos timbrados: "), 1) << held.out;
                EXPECT_EQ(reported(other, "Documentos timbrados anteriormente: "), 1) << other.out;
                // Said unless its process was so slow to start that it loaded the invoice stamped.
                if (other.out.find("desde otra estación") != std::string::npos)
                    EXPECT_NE(other.out.find("MSGBOX Procesando CFDI | information | El documento 1 ya se timbró desde "
                                             "otra estación (UUID " + first + ", número "),
                              std::string::npos)
                        << other.out;
                EXPECT_EQ(reported(other, "Documentos con Error: "), 0) << other.out;
            }

            const auto next = olderLayoutCall(pac.account, "1", {"Timbrar"});
            EXPECT_NE(next.out.find("Documentos timbrados anteriormente: 1"), std::string::npos) << next.out;
            EXPECT_EQ(uuidsGiven(*pac.service), std::set<std::string>{first}) << "nothing new: " << next.out;
            EXPECT_EQ(uuidOf(1), first);
            EXPECT_EQ(cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").textOr(""), number);
            EXPECT_EQ(xmlFiles(first), std::make_pair(1, 1));
            EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
        }
    }
}

// The other order: desk A loads "1, 2" and its first answer is 5 s late; desk B, started a second
// later on 2, sends it and loses the answer. When A comes to 2 it takes B's request over and gets
// the PAC's first stamp for it: B's failure never stands over it, and 2 has one UUID.
TEST_F(TwoDesks, TheSecondDesksLostAnswerIsSettledByTheFirst) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL") + invoice(2, "NULL"));
        pac.service->setStampAnswers({StampAnswer::Success, StampAnswer::StampThenDrop, StampAnswer::Success});
        pac.service->onStampAnswer([](std::size_t turn) {
            if (turn == 0) std::this_thread::sleep_for(5s);
        });
        auto deskA = desk(pac, "1, 2");
        auto deskB = desk(pac, "2", 1s);
        const driver_support::Result a = deskA.get(), b = deskB.get();
        pac.service->onStampAnswer({});

        const auto requests = pac.service->stampRequests();
        ASSERT_GE(requests.size(), 2u) << a.out << b.out;
        const std::string lost = requests[1].argument;  // B's, for invoice 2
        EXPECT_EQ(uuidsGiven(*pac.service).size(), 2u) << a.out << b.out;
        EXPECT_EQ(uuidOf(2), lost) << a.out << b.out;
        EXPECT_EQ(uuidOf(1), requests[0].argument);
        EXPECT_EQ(reported(b, unansweredCount(pac.account)), 1) << b.out;
        EXPECT_EQ(reported(a, "Documentos timbrados: "), 2) << a.out;
        EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=2").toLong(), 3);
        EXPECT_TRUE(cell("SELECT CFDStatusError FROM tvInvoices WHERE InvoiceID=2").isNull());
        EXPECT_EQ(xmlFiles(lost), std::make_pair(2, 1));
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 2)));
    }
}

// Desk A is ended abruptly once its answer is in the record, while desk B, started later on the
// same invoice, waits for it: the system lets go of A's claim, and B stores the stamp the record
// holds, asking the PAC for nothing.
TEST_F(TwoDesks, AClaimOfADeskThatDiedIsSettledByTheOther) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        const std::shared_future<void> asked = firstStampRequest(*pac.service);
        pac.service->onStampAnswer([](std::size_t) { std::this_thread::sleep_for(3s); });
        ::setenv("ADDIN_FAULT_POINT", "stamp-answered", 1);
        auto deskA = desk(pac, "1");
        asked.wait_for(30s);  // A is under way with the setting; B goes without it
        ::unsetenv("ADDIN_FAULT_POINT");
        auto deskB = desk(pac, "1");
        const driver_support::Result a = deskA.get(), b = deskB.get();
        pac.service->onStampRequest({});
        pac.service->onStampAnswer({});

        EXPECT_NE(a.status, 0) << a.out;
        ASSERT_EQ(pac.service->stampRequests().size(), 1u) << a.out << b.out;
        const std::string issued = pac.service->stampRequests()[0].argument;
        EXPECT_EQ(reported(b, "Documentos timbrados: "), 1) << b.out;
        EXPECT_EQ(uuidOf(1), issued);
        EXPECT_EQ(xmlFiles(issued), std::make_pair(1, 1));
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
    }
}

// On the full service, desk A is killed as the PAC receives its request, which the PAC issues 3 s
// later; desk B, right after, takes A's claim over and finds nothing issued yet. Sent again, the
// invoice would get a second UUID: B sends nothing, keeps the record and tells the clerk in its one
// box. A run after the settling delay finds the PAC's one UUID and stores it.
TEST_F(TwoDesks, ARequestOfADeskKilledMomentsAgoIsLeftForTheNextRunOnTheFullService) {
    const auto all = everyPac();
    const Pac pac = *std::find_if(all.begin(), all.end(), isFullService);
    createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
    auto killed = std::make_shared<std::promise<void>>();
    auto received = std::make_shared<std::atomic<int>>(0);  // the stand-in lists a request once answered
    pac.service->onStampRequest([this, killed, received] {
        ++*received;
        // The claim row names the process of the desk that sent the request.
        const auto process = cell("SELECT Process FROM tvCFDIStampClaims").toLong();
        if (process > 0) ::kill(static_cast<pid_t>(process), SIGKILL);
        try {
            killed->set_value();
        } catch (const std::future_error&) {
        }
        std::this_thread::sleep_for(3s);  // the PAC issues it only now
    });
    const std::vector<std::string> settling{"ADDIN_HTTP_ANSWER_WAIT_SECONDS=5"};  // settled 6 s on
    auto deskA = desk(pac, "1");
    killed->get_future().wait_for(30s);
    const auto killedAt = std::chrono::steady_clock::now();
    const driver_support::Result a = deskA.get();
    const driver_support::Result b = olderLayoutCall(pac.account, settling, "1", {"Timbrar"});

    EXPECT_NE(a.status, 0) << a.out;
    ASSERT_EQ(received->load(), 1) << "nothing sent again: " << b.out;
    EXPECT_EQ(uuidOf(1), "") << b.out;
    EXPECT_TRUE(stdfs::exists(recordOf(pac.account, 1))) << b.out;
    EXPECT_EQ(reported(b, "Documentos por confirmar con el PAC: "), 1) << b.out;
    EXPECT_EQ(reported(b, "Documentos con Error: "), 0) << b.out;
    std::vector<std::string> told;
    for (const auto& box : boxesShown(b.out))
        if (box.find("Vuelva a timbrarlo después de las ") != std::string::npos) told.push_back(box);
    ASSERT_EQ(told.size(), 1u) << b.out;
    EXPECT_NE(told[0].find("El documento 1 se envió a MySuite"), std::string::npos) << told[0];

    std::this_thread::sleep_until(killedAt + 7s);
    const driver_support::Result c = olderLayoutCall(pac.account, settling, "1", {"Timbrar"});
    pac.service->onStampRequest({});
    EXPECT_EQ(received->load(), 1) << c.out;
    ASSERT_EQ(pac.service->stampRequests().size(), 1u) << c.out;
    const std::string issued = pac.service->stampRequests()[0].argument;
    EXPECT_EQ(issued.size(), 36u);
    EXPECT_EQ(uuidOf(1), issued) << c.out;
    EXPECT_EQ(reported(c, "Documentos timbrados: "), 1) << c.out;
    EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1))) << c.out;
}

// Desk A is frozen as the PAC receives its request, past its 2 s lease; desk B, which sees no
// lock of A's, takes A's claim over, sends the recorded text again, gets the PAC's one stamp and
// stores it. When A wakes and its answer comes, the same stamp is stored already: A tells the
// invoice as stamped before, never as an error, and nothing asks to cancel anything.
TEST_F(TwoDesks, ADeskFrozenPastItsLeaseCountsTheOnePacStampTheOtherStoredAsDone) {
    const Pac pac = everyPac().front();  // Solución Factible answers a text sent again with its one stamp
    createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
    const std::string shortLease = "ADDIN_CLAIM_LEASE_SECONDS=2";
    auto blind = onShare("locks-hidden");
    blind.push_back(shortLease);
    auto requests = std::make_shared<std::atomic<int>>(0);
    auto deskB = std::make_shared<driver_support::Result>();
    pac.service->onStampRequest([this, requests, deskB, blind, account = std::string(pac.account)] {
        if (++*requests != 1) return;
        const auto process = static_cast<pid_t>(cell("SELECT Process FROM tvCFDIStampClaims").toLong());
        ::kill(process, SIGSTOP);
        *deskB = olderLayoutCall(account, blind, "1", {"Timbrar"});
        ::kill(process, SIGCONT);
    });
    const driver_support::Result a = olderLayoutCall(pac.account, {shortLease}, "1", {"Timbrar"});
    pac.service->onStampRequest({});
    const driver_support::Result& b = *deskB;

    ASSERT_EQ(requests->load(), 2) << a.out << b.out;
    EXPECT_EQ(uuidsGiven(*pac.service).size(), 1u) << "one stamp for both requests";
    EXPECT_EQ(uuidOf(1), *uuidsGiven(*pac.service).begin());
    EXPECT_EQ(reported(b, "Documentos timbrados: "), 1) << b.out;
    EXPECT_EQ(reported(a, "Documentos timbrados anteriormente: "), 1) << a.out;
    EXPECT_EQ(reported(a, "Documentos con Error: "), 0) << a.out;
    for (const auto& run : {a, b})
        for (const auto& box : boxesShown(run.out)) {
            EXPECT_EQ(box.find("| critical |"), std::string::npos) << box;
            EXPECT_EQ(box.find("cancél"), std::string::npos) << box;
        }
    EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
}

// Desk B loads "1, 2" and waits 6 s for its first answer; desk A, started a second later, stamps
// 2 meanwhile. When B comes to 2 it reads it again, finds it stamped, and sends nothing: one UUID
// for 2 at the PAC, and B tells 2 as stamped on the other desk, not as an error.
TEST_F(TwoDesks, ADeskThatLoadedBeforeTheOtherStampedSendsNothingForIt) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL") + invoice(2, "NULL"));
        pac.service->onStampAnswer([](std::size_t turn) {
            if (turn == 0) std::this_thread::sleep_for(6s);
        });
        auto deskB = desk(pac, "1, 2");
        auto deskA = desk(pac, "2", 1s);
        const driver_support::Result b = deskB.get(), a = deskA.get();
        pac.service->onStampAnswer({});

        EXPECT_EQ(pac.service->stampRequests().size(), 2u) << a.out << b.out;
        EXPECT_EQ(uuidsGiven(*pac.service).size(), 2u);
        const std::string two = uuidOf(2);
        EXPECT_EQ(two.size(), 36u) << a.out;
        EXPECT_EQ(uuidOf(1).size(), 36u) << b.out;
        EXPECT_EQ(reported(a, "Documentos timbrados: "), 1) << a.out;
        EXPECT_EQ(reported(b, "Documentos timbrados: "), 1) << b.out;
        EXPECT_EQ(reported(b, "Documentos timbrados anteriormente: "), 1) << b.out;
        EXPECT_EQ(reported(b, "Documentos con Error: "), 0) << b.out;
        EXPECT_NE(b.out.find("MSGBOX Procesando CFDI | information | El documento 2 ya se timbró desde otra estación "
                             "(UUID " + two),
                  std::string::npos)
            << b.out;
        for (const auto& box : boxesShown(b.out)) EXPECT_EQ(box.find("cancél"), std::string::npos) << box;
    }
}

}  // namespace
}  // namespace stampingdriver
