// MySuite's full service issues a request some seconds after it receives it, and the link drops
// before the answer (the stand-in's "late" mode), as the host calls the component
// (stamping_driver_fixture.h). A lookup that finds nothing while the PAC may still issue the
// request settles nothing: the run sends nothing for the invoice, tells when to try again and
// lists it as to be confirmed with the PAC; a lookup that finds it stores it. Each invoice gets
// one UUID at the PAC, stored with its XML once the PAC has issued it, and nothing asks to
// cancel anything. The desks' wait for an answer is shortened (ADDIN_HTTP_ANSWER_WAIT_SECONDS),
// and with it the time after which the PAC can no longer issue a request.
//
// Also here: a waiting stamp of an unedited sale with discounts or local taxes is stored without
// a word about an edited sale, while an edited one is still told.

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

using namespace std::chrono_literals;

// The PAC issues 8 s after receipt, the link drops 1 s after it; a desk waits 20 s for an answer.
constexpr auto IssuedAfter = 8s;
constexpr auto DroppedAfter = 1s;
const std::string LongWait = "ADDIN_HTTP_ANSWER_WAIT_SECONDS=20";

class LateIssue : public StampingDriver {
protected:
    void SetUp() override {
        StampingDriver::SetUp();
        createDatabase("ZVK9", olderLayoutBase(FullServiceAccount) + invoice(1, "NULL"));
        pac().setLateIssue(IssuedAfter, DroppedAfter);
        pac().setStampAnswers({StampAnswer::IssueLateThenDrop, StampAnswer::Success});
    }
    static PacService& pac() { return *mySuite_; }

    driver_support::Result timbrar(const std::vector<std::string>& environment = {LongWait}) const {
        return olderLayoutCall(FullServiceAccount, environment, "1", {"Timbrar"});
    }
    std::future<driver_support::Result> desk(std::chrono::milliseconds delay) const {
        return std::async(std::launch::async, [this, delay] {
            std::this_thread::sleep_for(delay);
            return timbrar();
        });
    }
    // The UUIDs the PAC gave, each once.
    static std::set<std::string> uuidsGiven() {
        std::set<std::string> uuids;
        for (const auto& request : pac().stampRequests())
            if (!request.argument.empty()) uuids.insert(request.argument);
        return uuids;
    }
    // A run that sent nothing for the invoice and stored nothing: it waits for the PAC's word,
    // says when to try again in one box, and lists it as to be confirmed.
    void expectLeftForThePacsWord(const driver_support::Result& run) const {
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos por confirmar con el PAC: 1"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("(ID1): por confirmar con el PAC"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Documentos con Error"), std::string::npos) << run.out;
        std::vector<std::string> told;
        for (const auto& box : boxesShown(run.out))
            if (box.find("Vuelva a timbrarlo después de las ") != std::string::npos) told.push_back(box);
        ASSERT_EQ(told.size(), 1u) << run.out;
        EXPECT_NE(told[0].find("El documento 1 se envió a MySuite"), std::string::npos) << told[0];
        EXPECT_EQ(uuidOf(1), "") << run.out;
        EXPECT_TRUE(stdfs::exists(recordOf(FullServiceAccount, 1))) << run.out;
    }
    // Nothing in a run tells a document as stamped that is not, or asks to cancel anything.
    static void expectNoFalseWord(const driver_support::Result& run) {
        EXPECT_EQ(run.out.find("Documentos timbrados:"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("(ID1): timbrado"), std::string::npos) << run.out;
        expectNothingToCancel(run);
    }
    static void expectNothingToCancel(const driver_support::Result& run) {
        for (const auto& box : boxesShown(run.out)) {
            EXPECT_EQ(box.find("cancél"), std::string::npos) << box;
            EXPECT_EQ(box.find("cancele"), std::string::npos) << box;
        }
    }
    // Once the PAC has issued it: the next run finds it and stores it with its XML; one UUID.
    void expectStoredOnceIssued() const {
        ASSERT_TRUE(pac().awaitLateIssues(1, 60s)) << "the PAC never issued the request";
        const auto run = timbrar();
        EXPECT_NE(run.out.find("Documentos timbrados: 1"), std::string::npos) << run.out;
        expectNothingToCancel(run);
        EXPECT_EQ(pac().stampRequests().size(), 1u) << "nothing sent again: " << run.out;
        const auto given = uuidsGiven();
        ASSERT_EQ(given.size(), 1u) << run.out;
        EXPECT_EQ(uuidOf(1), *given.begin()) << run.out;
        const auto files = stampedCfdis();
        EXPECT_EQ(std::count_if(files.begin(), files.end(),
                                [&](const std::string& xml) {
                                    return xml.find("UUID=\"" + *given.begin() + "\"") != std::string::npos;
                                }),
                  1)
            << "its XML, once";
        EXPECT_FALSE(stdfs::exists(recordOf(FullServiceAccount, 1)));
    }
};

// The time a box tells to try again after, "hh:mm:ss"; empty when it tells none.
std::string retryTimeIn(const std::string& box) {
    const std::string after = "Vuelva a timbrarlo después de las ";
    const auto at = box.find(after);
    return at == std::string::npos ? std::string() : box.substr(at + after.size(), 8);
}

// The link drops 1 s in while MySuite issues the request at 8 s: the box at the cut tells when
// MySuite's word can be had, and the report lists the invoice as to be confirmed with the PAC,
// not as an error, its row left as it was. The clerk runs Timbrar again at once: the lookup finds
// nothing yet, nothing is sent, and the box tells the same time. Once MySuite has issued it, the
// next Timbrar stores it.
TEST_F(LateIssue, ALinkThatDropsWhileThePacIssuesLeavesTheInvoiceToThePacsWord) {
    const auto cut = timbrar();
    EXPECT_EQ(cut.status, 0) << cut.out;
    expectNoFalseWord(cut);
    EXPECT_NE(cut.out.find("Documentos por confirmar con el PAC: 1"), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("(ID1): por confirmar con el PAC\\n"), std::string::npos) << cut.out;
    EXPECT_EQ(cut.out.find("Documentos con Error"), std::string::npos) << cut.out;
    EXPECT_EQ(cell("SELECT Count(*) FROM tvInvoices WHERE CFDStatusID = -1 OR CFDStatusError Is Not Null").toLong(), 0)
        << cut.out;
    ASSERT_EQ(pac().stampRequests().size(), 1u) << cut.out;
    std::vector<std::string> cutBoxes;
    for (const auto& box : boxesShown(cut.out))
        if (box.find("El PAC pudo haberlo timbrado") != std::string::npos) cutBoxes.push_back(box);
    ASSERT_EQ(cutBoxes.size(), 1u) << cut.out;
    const std::string retryTime = retryTimeIn(cutBoxes[0]);
    EXPECT_EQ(retryTime.size(), 8u) << cutBoxes[0];

    const auto again = timbrar();
    EXPECT_EQ(pac().stampRequests().size(), 1u) << "nothing sent again: " << again.out;
    expectLeftForThePacsWord(again);
    expectNoFalseWord(again);
    for (const auto& box : boxesShown(again.out))
        if (!retryTimeIn(box).empty()) EXPECT_EQ(retryTimeIn(box), retryTime) << box;

    expectStoredOnceIssued();
}

// Desk B waits on the invoice desk A sends; A's link drops and A lets its claim go, B takes it
// over at once and looks up too early: B sends nothing either.
TEST_F(LateIssue, TheDeskWaitingOnTheInvoiceSendsNothingWhenTheOthersLinkDrops) {
    auto a = desk(0ms);
    auto b = desk(300ms);
    const driver_support::Result deskA = a.get(), deskB = b.get();
    EXPECT_EQ(pac().stampRequests().size(), 1u) << deskA.out << deskB.out;
    expectNoFalseWord(deskA);
    expectNoFalseWord(deskB);
    // Should B's process have been the quicker to start, the two swap parts.
    const bool aSent = deskB.out.find("Documentos por confirmar con el PAC: 1") != std::string::npos;
    expectLeftForThePacsWord(aSent ? deskB : deskA);

    expectStoredOnceIssued();
}

// A desk killed as MySuite receives its request, which MySuite issues 8 s after receipt; a run
// right after takes the claim of the desk that died over: it sends nothing, though the desk that
// sent the request ended, and so does every run until the PAC has issued it.
TEST_F(LateIssue, ARequestOfADeskKilledWhileThePacIssuesIsNeverSentAgain) {
    auto killed = std::make_shared<std::promise<void>>();
    pac().onStampRequest([this, killed] {
        // The claim row names the process of the desk that sent the request.
        const auto process = cell("SELECT Process FROM tvCFDIStampClaims").toLong();
        if (process > 0) ::kill(static_cast<pid_t>(process), SIGKILL);
        try {
            killed->set_value();
        } catch (const std::future_error&) {
        }
    });
    auto a = desk(0ms);
    ASSERT_EQ(killed->get_future().wait_for(60s), std::future_status::ready);
    const driver_support::Result deskA = a.get();
    pac().onStampRequest({});
    EXPECT_NE(deskA.status, 0) << deskA.out;

    const auto next = timbrar();
    EXPECT_EQ(pac().stampRequests().size(), 1u) << "nothing sent again: " << next.out;
    expectLeftForThePacsWord(next);
    expectNoFalseWord(next);

    expectStoredOnceIssued();
}

// A request the PAC never issued (the link dropped before it took it): once a desk's wait for
// the answer and the margin have passed since it left, the lookup's word that nothing was issued
// settles it, and the invoice is sent once more and stored: one UUID.
TEST_F(LateIssue, ARequestThePacNeverIssuedIsSentAgainOnceItCouldNoLongerBe) {
    pac().setStampAnswers({StampAnswer::DropConnection, StampAnswer::Success});
    const std::vector<std::string> shortWait{"ADDIN_HTTP_ANSWER_WAIT_SECONDS=3"};  // it settles 4 s on
    const auto cut = timbrar(shortWait);
    const auto cutAt = std::chrono::steady_clock::now();
    expectNoFalseWord(cut);
    const auto again = timbrar(shortWait);
    EXPECT_EQ(pac().stampRequests().size(), 1u) << again.out;
    expectLeftForThePacsWord(again);

    std::this_thread::sleep_until(cutAt + 5s);
    const auto settled = timbrar(shortWait);
    EXPECT_NE(settled.out.find("Documentos timbrados: 1"), std::string::npos) << settled.out;
    ASSERT_EQ(pac().stampRequests().size(), 2u) << settled.out;
    EXPECT_EQ(uuidsGiven(), std::set<std::string>{pac().stampRequests()[1].argument});
    EXPECT_EQ(uuidOf(1), pac().stampRequests()[1].argument);
    EXPECT_FALSE(stdfs::exists(recordOf(FullServiceAccount, 1)));
}

// The record as a desk on another machine, whose clock runs an hour behind this one's, would
// have left it: its machine named, its times an hour early.
void fromAMachineAnHourBehind(const stdfs::path& file) {
    const std::string text = readText(file);
    std::string rewritten;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t equals = text.find('=', at), newline = text.find('\n', at);
        const std::string name = text.substr(at, equals - at);
        const std::size_t length = std::stoul(text.substr(equals + 1, newline - equals - 1));
        std::string value = text.substr(newline + 1, length);
        at = newline + 1 + length + 1;
        if (name == "Equipo") value = "otra-caja";
        if (name == "Enviado" || name == "SinRespuesta")
            value = std::to_string(static_cast<long long>(std::stod(value)) - 3600);
        rewritten += name + "=" + std::to_string(value.size()) + "\n" + value + "\n";
    }
    ASSERT_NE(rewritten.find("Equipo=9\notra-caja\n"), std::string::npos) << text;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << rewritten;
}

// A request sent from another machine whose clock runs an hour behind, which let its claim go
// as a desk does once its link dropped: by that machine's times the PAC could no longer issue
// it, yet it does 8 s after receipt. The run right after counts from when this machine first saw
// the request: it sends nothing, and the PAC's one UUID is stored once issued.
TEST_F(LateIssue, ARequestOfAMachineWhoseClockRunsBehindIsNotSentAgainWhileThePacMayIssueIt) {
    const auto cut = timbrar();
    ASSERT_EQ(pac().stampRequests().size(), 1u) << cut.out;
    fromAMachineAnHourBehind(recordOf(FullServiceAccount, 1));

    const auto again = timbrar();
    EXPECT_EQ(pac().stampRequests().size(), 1u) << "nothing sent again: " << again.out;
    expectLeftForThePacsWord(again);
    expectNoFalseWord(again);

    expectStoredOnceIssued();
}

// The same request, never issued by the PAC: the runs count from when this machine first saw it
// (not from each run's own look), so once a desk's wait and the margin have passed since, the
// lookup's word settles it and the invoice is sent once more: one UUID.
TEST_F(LateIssue, ARequestOfAMachineWhoseClockRunsBehindIsSettledOnceSeenForTheWholeDelay) {
    pac().setStampAnswers({StampAnswer::DropConnection, StampAnswer::Success});
    const std::vector<std::string> shortWait{"ADDIN_HTTP_ANSWER_WAIT_SECONDS=3"};  // it settles 4 s on
    const auto cut = timbrar(shortWait);
    ASSERT_EQ(pac().stampRequests().size(), 1u) << cut.out;
    fromAMachineAnHourBehind(recordOf(FullServiceAccount, 1));

    const auto firstSeenAt = std::chrono::steady_clock::now();
    const auto seen = timbrar(shortWait);
    expectLeftForThePacsWord(seen);
    std::this_thread::sleep_until(firstSeenAt + 2s);
    expectLeftForThePacsWord(timbrar(shortWait));
    EXPECT_EQ(pac().stampRequests().size(), 1u);

    std::this_thread::sleep_until(firstSeenAt + 6s);
    const auto settled = timbrar(shortWait);
    EXPECT_NE(settled.out.find("Documentos timbrados: 1"), std::string::npos) << settled.out;
    ASSERT_EQ(pac().stampRequests().size(), 2u) << settled.out;
    EXPECT_EQ(uuidsGiven(), std::set<std::string>{pac().stampRequests()[1].argument});
    EXPECT_EQ(uuidOf(1), pac().stampRequests()[1].argument);
}

class WaitingStampOfASale : public StampingDriver {};

// Sales with a header kept to four decimals (40.6354 + VAT 6.5017 = 47.1371), with a 10 % line
// discount, with a document discount and with a local tax, each ended between the PAC's answer
// and the store: the next Timbrar stores the waiting stamp without a word of an edited sale. The
// same sale edited meanwhile is still told.
TEST_F(WaitingStampOfASale, AnUneditedSaleWithDiscountsOrLocalTaxesIsStoredWithoutAWordOfAnEdit) {
    struct Case {
        const char* why;
        const char* layout;
        std::string sale;
        bool edited;
    };
    const std::string lineDiscount =
        invoiceHeader(1, "NULL", "MXN", "1", "90", "104.40", "(CIENTO CUATRO PESOS 40/100 M.N.)") +
        "INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, Quantity, Unit, \"Price Unit\", Total, VATPerc, DiscountPerc, "
        "Description) VALUES (1, 1, 1, 'PIEZA', 100, 90, 16, 10, 'Tornillo');";
    const std::string documentDiscount =
        invoiceHeader(1, "NULL", "MXN", "1", "95", "111", "(CIENTO ONCE PESOS 00/100 M.N.)") +
        invoiceLine(1, 1, "1", "100", "100") +
        "INSERT INTO tvCFDDocumentDiscounts (DocumentTable, DocumentID, Service, Base, Rate, Amount) VALUES "
        "('tvInvoices', 1, 'Pronto pago', 100, 5, 5);"
        "INSERT INTO engParameters (\"Key\", \"Value\") VALUES ('CascadingDiscountSumItem', '1');";
    const std::string localTax = newerSale(1, "MXN", "1", "100", "119", "(CIENTO DIECINUEVE PESOS 00/100 M.N.)",
                                           newerLine(1, 1, "1", "100", "100", "3"));
    const std::string fourDecimals =
        invoiceHeader(1, "NULL", "MXN", "1", "40.6354", "47.1371", "(CUARENTA Y SIETE PESOS 14/100 M.N.)") +
        invoiceLine(1, 1, "1", "40.6354", "40.6354");
    const Case cases[] = {
        {"a header kept to four decimals", "ZVK9", fourDecimals, false},
        {"a 10 % line discount", "ZVK9", lineDiscount, false},
        {"a document discount", "ZVK9", documentDiscount, false},
        {"a local tax", "QN", localTax, false},
        {"a 10 % line discount, the sale edited since", "ZVK9", lineDiscount, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        const bool older = std::string(c.layout) == "ZVK9";
        createDatabase(c.layout,
                       (older ? olderLayoutBase(FullServiceAccount) : newerLayoutBase(FullServiceAccount)) + c.sale);
        const auto call = [&](const std::vector<std::string>& environment) {
            return older ? olderLayoutCall(FullServiceAccount, environment, "1", {"Timbrar"})
                         : newerLayoutCall(FullServiceAccount, "1", {"Timbrar"}, environment);
        };
        const auto ended = call({"ADDIN_FAULT_POINT=stamp-answered"});
        ASSERT_EQ(mySuite_->stampRequests().size(), 1u) << ended.out;
        if (c.edited)
            execute(older ? "UPDATE tvInvoicesItems SET DiscountPerc=20, Total=80 WHERE InvoiceID=1;"
                            "UPDATE tvInvoices SET \"Sub Total\"=80, Total=92.80 WHERE InvoiceID=1;"
                          : "");

        const auto stored = call({});
        EXPECT_EQ(mySuite_->stampRequests().size(), 1u) << "no second request: " << stored.out;
        const std::string uuid = mySuite_->stampRequests()[0].argument;
        const std::string kept =
            older ? uuidOf(1)
                  : cell("SELECT CFDIFolioFiscal FROM docDocumentCFD WHERE DocumentID=1").textOr("");
        EXPECT_EQ(kept, uuid) << stored.out;
        int toldEdited = 0;
        for (const auto& box : boxesShown(stored.out))
            if (box.find("modific") != std::string::npos) ++toldEdited;
        EXPECT_EQ(toldEdited, c.edited ? 1 : 0) << stored.out;
    }
}

}  // namespace
}  // namespace stampingdriver
