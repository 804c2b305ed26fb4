// An invoice another desk stamped and stored while this desk waited for the PAC's answer, as the
// host calls the component (stamping_driver_fixture.h): the other desk's stamp stays, and what
// this desk is told of the UUID it was given depends on whose it is. A UUID another invoice of
// the host holds (an alike sale whose CFDI came out the same text, as a desk of the previous
// version may send it) is that invoice's stamp, never a second CFDI to cancel; only a UUID no
// invoice holds is one, and the box names the invoice it was sent for.

#include <future>
#include <memory>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

constexpr const char* OtherDesksUuid = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
constexpr const char* UnheldUuid = "12345678-9ABC-4DEF-8123-456789ABCDEF";

using namespace std::chrono_literals;

class StampedElsewhere : public StampingDriver {
protected:
    // A desk of the older layout, started after `delay`.
    std::future<driver_support::Result> desk(const Pac& pac, const std::string& ids,
                                             std::chrono::milliseconds delay = 0ms) const {
        return std::async(std::launch::async, [this, account = std::string(pac.account), ids, delay] {
            std::this_thread::sleep_for(delay);
            return olderLayoutCall(account, ids, {"Timbrar"});
        });
    }
    // The report's line of one document.
    static std::string reportLine(const driver_support::Result& run, int id) {
        const std::string lead = "Documento ";
        const std::string tag = " (ID" + std::to_string(id) + "): ";
        const std::size_t at = run.out.find(tag, run.out.find("MSGBOX Reporte"));
        if (at == std::string::npos) return {};
        const std::size_t end = run.out.find("\\n", at);
        return run.out.substr(at + tag.size(), end - at - tag.size());
    }
    // When the PAC is asked to stamp, invoice `id` is stamped and stored by another desk.
    void anotherDeskStampsWhenAsked(PacService& pac, int id) {
        pac.onStampRequest([this, id] {
            const std::string n = std::to_string(id);
            execute("UPDATE tvInvoices SET CFDStatusID=3, InvoiceNumber='900', SeriesInvoiceNumber='A' WHERE "
                    "InvoiceID=" + n + ";INSERT INTO tvInvoicesCFD (InvoiceID, CFDIFolioFiscal, PAC) VALUES (" + n +
                    ", '" + OtherDesksUuid + "', 1);");
        });
    }
    // The message boxes of a run that hold `text`.
    static std::vector<std::string> boxesWith(const std::string& out, const std::string& text) {
        std::vector<std::string> found;
        for (const auto& box : boxesShown(out))
            if (box.find(text) != std::string::npos) found.push_back(box);
        return found;
    }
};

// Invoice 2 holds the UUID the PAC gives this desk for invoice 1, which the other desk stamped
// meanwhile: the clerk hears that it is invoice 2's stamp, and nothing asks to cancel it. A UUID
// no invoice holds is a CFDI at the PAC without an invoice: that box asks to cancel it and names
// invoice 1, for which it was sent. On every PAC, the other desk's stamp stays invoice 1's.
TEST_F(StampedElsewhere, AUuidAnotherInvoiceHoldsIsNeverToldAsASecondCfdi) {
    for (const Pac& pac : everyPac()) {
        for (const bool heldByAnother : {true, false}) {
            SCOPED_TRACE(std::string(pac.account) + (heldByAnother ? ", held by invoice 2" : ", held by none"));
            SetUp();
            createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL") + invoice(2, "NULL"));
            const auto second = olderLayoutCall(pac.account, "2", {"Timbrar"});
            const std::string two = uuidOf(2);
            ASSERT_EQ(two.size(), 36u) << second.out;

            pac.service->giveUuidNext(heldByAnother ? two : UnheldUuid);
            anotherDeskStampsWhenAsked(*pac.service, 1);
            const auto run = olderLayoutCall(pac.account, "1", {"Timbrar"});
            pac.service->onStampRequest({});

            EXPECT_EQ(run.status, 0) << run.out;
            EXPECT_EQ(uuidOf(1), OtherDesksUuid) << "the other desk's stamp stays";
            EXPECT_EQ(uuidOf(2), two);
            const auto told = boxesWith(run.out, "se timbró y se guardó desde otra estación");
            ASSERT_EQ(told.size(), 1u) << run.out;
            // Critical only when the clerk has something to do.
            EXPECT_NE(told[0].find(heldByAnother ? "| information |" : "| critical |"), std::string::npos) << told[0];
            if (heldByAnother) {
                EXPECT_NE(told[0].find("UUID " + two + ", que es el timbre que ya tiene el documento 2"),
                          std::string::npos)
                    << told[0];
                for (const auto& box : boxesShown(run.out)) {
                    EXPECT_EQ(box.find("cancél"), std::string::npos) << box;
                    EXPECT_EQ(box.find("segundo CFDI"), std::string::npos) << box;
                }
            } else {
                EXPECT_NE(told[0].find("UUID " + std::string(UnheldUuid)), std::string::npos) << told[0];
                EXPECT_NE(told[0].find("enviado para el documento 1"), std::string::npos) << told[0];
                EXPECT_NE(told[0].find("cancélelo con el PAC"), std::string::npos) << told[0];
            }
        }
    }
}

// Desk B loads "1, 2, 3, 4" and waits for its first answer; desk A, started a second later,
// stamps 2 and 3 meanwhile and ends. B sends nothing for them, tells them in one box that lists
// both (A, ended, no longer writes anything), and its report lists every document.
TEST_F(StampedElsewhere, DocumentsAnotherDeskStampedAreToldInOneBox) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        std::string sales;
        for (int id = 1; id <= 4; ++id) sales += invoice(id, "NULL");
        createDatabase("ZVK9", olderLayoutBase(pac.account) + sales);
        pac.service->onStampAnswer([](std::size_t turn) {
            if (turn == 0) std::this_thread::sleep_for(6s);
        });
        auto deskB = desk(pac, "1, 2, 3, 4");
        auto deskA = desk(pac, "2, 3", 1s);
        const driver_support::Result b = deskB.get(), a = deskA.get();
        pac.service->onStampAnswer({});

        EXPECT_EQ(pac.service->stampRequests().size(), 4u) << a.out << b.out;
        const auto told = boxesWith(b.out, "desde otra estación");
        ASSERT_EQ(told.size(), 1u) << b.out;
        EXPECT_NE(told[0].find("Estos documentos ya se timbraron desde otra estación"), std::string::npos) << told[0];
        for (int id : {2, 3})
            EXPECT_NE(told[0].find("- Documento " + std::to_string(id) + " (UUID " + uuidOf(id)), std::string::npos)
                << told[0];
        EXPECT_EQ(told[0].find("los escribe esa estación"), std::string::npos) << "desk A has ended: " << told[0];
        EXPECT_EQ(reportLine(b, 1), "timbrado") << b.out;
        EXPECT_EQ(reportLine(b, 2), "timbrado anteriormente") << b.out;
        EXPECT_EQ(reportLine(b, 3), "timbrado anteriormente") << b.out;
        EXPECT_EQ(reportLine(b, 4), "timbrado") << b.out;
    }
}

// Desk A ends abruptly once the stamp of invoice 1 is stored, before its files; desk B, which
// waited for A's claim, finds the invoice stamped: nothing goes to the PAC, the clerk is not told
// that A writes the files, and B writes them from the record A left.
TEST_F(StampedElsewhere, TheFilesOfADeskThatEndedAfterTheStoreAreWrittenByTheOther) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        const std::shared_future<void> asked = firstStampRequest(*pac.service);
        pac.service->onStampAnswer([](std::size_t) { std::this_thread::sleep_for(3s); });
        ::setenv("ADDIN_FAULT_POINT", "stamp-stored", 1);
        auto deskA = desk(pac, "1");
        asked.wait_for(30s);  // A holds the invoice; B goes without the setting
        ::unsetenv("ADDIN_FAULT_POINT");
        auto deskB = desk(pac, "1");
        const driver_support::Result a = deskA.get(), b = deskB.get();
        pac.service->onStampRequest({});
        pac.service->onStampAnswer({});

        EXPECT_NE(a.status, 0) << a.out;
        ASSERT_EQ(pac.service->stampRequests().size(), 1u) << a.out << b.out;
        const std::string issued = pac.service->stampRequests()[0].argument;
        EXPECT_EQ(uuidOf(1), issued);
        const auto told = boxesWith(b.out, "ya se timbró desde otra estación");
        ASSERT_EQ(told.size(), 1u) << b.out;
        EXPECT_EQ(told[0].find("los escribe esa estación"), std::string::npos) << told[0];
        EXPECT_EQ(reportLine(b, 1), "timbrado anteriormente") << b.out;
        const auto cfdis = stampedCfdis();
        ASSERT_EQ(cfdis.size(), 1u) << b.out;
        EXPECT_NE(cfdis[0].find("UUID=\"" + issued + "\""), std::string::npos);
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1))) << b.out;
    }
}

// Desk A's answer for invoice 1 is held past the time desk B waits for it: B leaves the invoice to
// A, sends nothing for it, tells it in its one box, and its report still lists it with what
// became of it, beside the invoice it stamped.
TEST_F(StampedElsewhere, ADocumentLeftToADeskStillAtItIsInTheReport) {
    const Pac pac = everyPac()[0];
    createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL") + invoice(2, "NULL"));
    const std::shared_future<void> asked = firstStampRequest(*pac.service);
    pac.service->onStampAnswer([](std::size_t turn) {
        if (turn == 0) std::this_thread::sleep_for(40s);
    });
    auto deskA = desk(pac, "1");
    asked.wait_for(30s);
    const auto b = olderLayoutCall(pac.account, "1, 2", {"Timbrar"});
    const driver_support::Result a = deskA.get();
    pac.service->onStampRequest({});
    pac.service->onStampAnswer({});

    EXPECT_EQ(pac.service->stampRequests().size(), 2u) << a.out << b.out;
    const auto told = boxesWith(b.out, "otra estación");
    ASSERT_EQ(told.size(), 1u) << b.out;
    // What is known: which machine's desk holds it, and when this desk would take it over.
    EXPECT_NE(told[0].find("El documento 1 lo está timbrando otra estación (equipo «"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("vuelva a timbrarlo desde esta después de las "), std::string::npos) << told[0];
    EXPECT_NE(b.out.find("Documentos que timbra otra estación: 1"), std::string::npos) << b.out;
    EXPECT_EQ(reportLine(b, 1), "lo timbra otra estación, no se envió desde esta") << b.out;
    EXPECT_EQ(reportLine(b, 2), "timbrado") << b.out;
    EXPECT_EQ(uuidOf(1), pac.service->stampRequests()[0].argument) << a.out;
}

}  // namespace
}  // namespace stampingdriver
