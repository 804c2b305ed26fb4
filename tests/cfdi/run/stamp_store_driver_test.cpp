// Storing a stamp while the host database has other users, as the host calls the component
// (stamping_driver_fixture.h): two desks stamping one invoice at once, another program's write
// lock while the answer arrives, alike sales in one run, and a process ended between the store
// and the document's files.

#include <set>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

using namespace std::chrono_literals;

class StampStore : public StampingDriver {
protected:
    // The files the run wrote for documents (records and files set aside are none of them), by
    // extension.
    std::multiset<std::string> documentFiles() const {
        std::multiset<std::string> extensions;
        for (const auto& entry : stdfs::directory_iterator(documents_)) {
            const std::string name = entry.path().filename().string();
            if (name.find("_FACTURA_CFDi-") == std::string::npos) continue;
            extensions.insert(entry.path().extension().string());
        }
        return extensions;
    }
};

// Two desks stamp the same invoice at once, the first one's answer a while in coming: the other
// desk sends nothing, waits for it, finds the invoice stamped and says so, with no alarm and no
// error. The invoice has one stamp, one number and one set of files.
TEST_F(StampStore, TwoDesksStampingOneInvoiceAtOnceGiveItOneStampNumberAndFileSet) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        pac.service->onStampAnswer([](std::size_t) { std::this_thread::sleep_for(4s); });
        const auto desk = [&] {
            return std::async(std::launch::async, [&] { return olderLayoutCall(pac.account, "1", {"Timbrar"}); });
        };
        auto firstDesk = desk();
        auto secondDesk = desk();
        const driver_support::Result desks[] = {firstDesk.get(), secondDesk.get()};
        pac.service->onStampAnswer({});
        const auto requests = pac.service->stampRequests();
        ASSERT_EQ(requests.size(), 1u) << desks[0].out << desks[1].out;

        const std::string stored = uuidOf(1);
        EXPECT_EQ(stored, requests[0].argument);
        const int stamped = desks[0].out.find("Documentos timbrados: 1") != std::string::npos ? 0 : 1;
        const driver_support::Result& stamping = desks[stamped];
        const driver_support::Result& other = desks[1 - stamped];
        EXPECT_NE(stamping.out.find("Documentos timbrados: 1"), std::string::npos) << stamping.out;
        EXPECT_NE(other.out.find("Documentos timbrados anteriormente: 1"), std::string::npos) << other.out;
        // Unless its process was so slow to start that it loaded the invoice stamped, the other
        // desk came to it while the first worked on it, waited, and says so.
        if (other.out.find("desde otra estación") != std::string::npos)
            EXPECT_NE(other.out.find("MSGBOX Procesando CFDI | information | El documento 1 ya se timbró desde otra "
                                     "estación (UUID " + stored),
                      std::string::npos)
                << other.out;
        for (const auto& desk : desks) {
            EXPECT_EQ(desk.out.find("Documentos con Error"), std::string::npos) << desk.out;
            EXPECT_EQ(desk.out.find("| critical |"), std::string::npos) << desk.out;
        }

        EXPECT_EQ(cell("SELECT COUNT(*) FROM tvInvoices WHERE InvoiceNumber IS NOT NULL").toLong(), 1);
        if (pac.account != std::string(FullServiceAccount))
            EXPECT_EQ(cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").textOr(""), "1") << "no second number";
        EXPECT_EQ(documentFiles().count(".XML"), 1u) << "one file set";
        for (const std::string& xml : stampedCfdis())
            EXPECT_NE(xml.find("UUID=\"" + stored + "\""), std::string::npos) << "the stored stamp's file";
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
    }
}

// Another program holds the host database's write lock for 3 seconds while the PAC's answer
// arrives: the store waits for it (the connection waits up to 5) and the stamp is stored in that
// run, with no box.
TEST_F(StampStore, AHostWriteLockOfThreeSecondsWhileTheAnswerArrivesIsWaitedFor) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(pac.account) + invoice(1, "NULL"));
        holdTheDatabaseWhenAStampIsAsked(*pac.service, after(3s), "BEGIN IMMEDIATE;");
        const auto run = olderLayoutCall(pac.account, "1", {"Timbrar"});
        holder_.join();
        pac.service->onStampRequest({});
        EXPECT_NE(run.out.find("Documentos timbrados: 1"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Guardando timbre"), std::string::npos) << run.out;
        ASSERT_EQ(pac.service->stampRequests().size(), 1u) << run.out;
        EXPECT_EQ(uuidOf(1), pac.service->stampRequests()[0].argument);
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1)));
    }
}

// Three sales of the same customer and lines, stamped in one run: three CFDIs, three stamps, no
// refusal (a CFDI that would be the same text as one sent before goes with a later fecha).
TEST_F(StampStore, ThreeSalesOfTheSameLinesInOneRunGetThreeStamps) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        SetUp();
        std::string sameSales;
        for (int id : {1, 2, 3})
            sameSales += invoiceHeader(id, "NULL", "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)") +
                         invoiceLine(id, 1, "1", "100", "100");
        createDatabase("ZVK9", olderLayoutBase(pac.account) + sameSales);
        const auto run = olderLayoutCall(pac.account, "1, 2, 3", {"Timbrar"});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos timbrados: 3"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Guardando timbre"), std::string::npos) << run.out;
        EXPECT_EQ(pac.service->stampRequests().size(), 3u) << run.out;
        const std::set<std::string> uuids{uuidOf(1), uuidOf(2), uuidOf(3)};
        EXPECT_EQ(uuids.size(), 3u) << run.out;
        for (const auto& uuid : uuids) EXPECT_EQ(uuid.size(), 36u);
    }
}

// The process ends after the stamp is stored and before any of its files is written (the
// component's fault point, see cfdi/pac/fault_point.h), and the PAC's file service no longer
// serves them: the next Timbrar of the same selection finds the document stamped and writes its
// files as a run that was not ended writes them: the XML (the stamped CFDI, from the host's
// stored copy or, in the newer layout, which keeps none, from the answer the request's record
// still holds) and the printed forms where they are made. Then the record goes.
TEST_F(StampStore, FilesMissingAfterTheStoreAreWrittenByTheNextRun) {
    for (const std::string layout : {"ZVK9", "QN"}) {
        for (const Pac& pac : everyPac()) {
            SCOPED_TRACE(layout + ", account " + pac.account);
            SetUp();
            const bool newer = layout == "QN";
            // Two sales that differ (id pieces of 100), so no two CFDIs are alike.
            const auto sale = [&](int id) {
                const std::string n = std::to_string(id), amount = std::to_string(100 * id);
                return newer ? newerSale(id, "MXN", "1", amount, std::to_string(116 * id), "(IMPORTE CON LETRA)",
                                         newerLine(id, 1, n, "100", amount))
                             : invoice(id, "NULL");
            };
            createDatabase(layout, (newer ? newerLayoutBase(pac.account) : olderLayoutBase(pac.account)) + sale(1) +
                                       sale(2));
            const auto call = [&](const std::string& id) {
                return newer ? newerLayoutCall(pac.account, id) : olderLayoutCall(pac.account, id, {"Timbrar"});
            };
            const auto uuid = [&] {
                return newer ? cell("SELECT CFDIFolioFiscal FROM docDocumentCFD WHERE DocumentID=1").textOr("")
                             : uuidOf(1);
            };
            const auto whole = call("2");
            ASSERT_NE(whole.out.find("Documentos timbrados: 1"), std::string::npos) << whole.out;
            const auto oneSet = documentFiles();
            ASSERT_EQ(oneSet.count(".XML"), 1u) << whole.out;

            ::setenv("ADDIN_FAULT_POINT", "stamp-stored", 1);
            const auto ended = call("1");
            ::unsetenv("ADDIN_FAULT_POINT");
            EXPECT_NE(ended.status, 0) << ended.out;
            const std::string stamp = uuid();
            ASSERT_EQ(stamp.size(), 36u) << ended.out;
            EXPECT_EQ(documentFiles(), oneSet) << "none of its files yet";

            pac.service->forgetDocuments();
            const auto next = call("1");
            EXPECT_EQ(next.status, 0) << next.out;
            EXPECT_NE(next.out.find("Documentos timbrados anteriormente: 1"), std::string::npos) << next.out;
            EXPECT_EQ(next.out.find("Documento no encontrado"), std::string::npos) << "no PAC asked: " << next.out;
            EXPECT_EQ(pac.service->stampRequests().size(), 2u) << "no second stamp";
            auto twoSets = oneSet;
            twoSets.insert(oneSet.begin(), oneSet.end());
            EXPECT_EQ(documentFiles(), twoSets) << next.out;
            std::size_t holdingTheStamp = 0;
            for (const std::string& xml : stampedCfdis())
                if (xml.find("UUID=\"" + stamp + "\"") != std::string::npos) ++holdingTheStamp;
            EXPECT_EQ(holdingTheStamp, 1u);
            EXPECT_EQ(uuid(), stamp);
            EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1))) << next.out;
        }
    }
}

}  // namespace
}  // namespace stampingdriver
