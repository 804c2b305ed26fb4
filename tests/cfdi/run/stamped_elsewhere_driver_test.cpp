// An invoice another desk stamped and stored while this desk waited for the PAC's answer, as the
// host calls the component (stamping_driver_fixture.h): the other desk's stamp stays, and what
// this desk is told of the UUID it was given depends on whose it is. A UUID another invoice of
// the host holds (an alike sale whose CFDI came out the same text, as a desk of the previous
// version may send it) is that invoice's stamp, never a second CFDI to cancel; only a UUID no
// invoice holds is one, and the box names the invoice it was sent for.

#include <sstream>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

constexpr const char* OtherDesksUuid = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
constexpr const char* UnheldUuid = "12345678-9ABC-4DEF-8123-456789ABCDEF";

class StampedElsewhere : public StampingDriver {
protected:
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

}  // namespace
}  // namespace stampingdriver
