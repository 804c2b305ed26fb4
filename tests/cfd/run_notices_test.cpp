// What a call of the CFD road tells of the documents it did not handle as asked: once per kind,
// in the number of the documents it names, and never against what the call did in the end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cfd/run_notices.h"
#include "tests/core/host_fixture.h"

namespace {

using cfd::Notice;

class RunNoticesTest : public coretest::HostTest {};

TEST_F(RunNoticesTest, OneDocumentIsToldInTheSingularSeveralInThePlural) {
    const struct {
        Notice kind;
        std::vector<std::int32_t> documents;
        const char* told;
    } cases[] = {
        {Notice::HeldByAnotherRun, {8001},
         "Otro envío a facturación electrónica, de esta o de otra empresa, estaba en curso al mismo tiempo: el "
         "documento ID 8001, que no se procesó en esta ocasión. "
         "Vuelva a intentarlo cuando termine."},
        {Notice::HeldByAnotherRun, {8002, 8001},
         "Otro envío a facturación electrónica, de esta o de otra empresa, estaba en curso al mismo tiempo: los "
         "documentos ID 8001, 8002, que no se procesaron en esta "
         "ocasión. Vuelva a intentarlo cuando termine."},
        {Notice::StatusNotRecorded, {8001},
         "El servidor de facturación electrónica ya tiene el documento ID 8001, pero otro proceso tenía ocupada esta "
         "base de datos y su estado no se pudo anotar aquí. La siguiente actualización lo tomará del servidor."},
        {Notice::StatusNotRecorded, {8001, 8002},
         "El servidor de facturación electrónica ya tiene los documentos ID 8001, 8002, pero otro proceso tenía "
         "ocupada esta base de datos y sus estados no se pudieron anotar aquí. La siguiente actualización los tomará "
         "del servidor."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        ui->clearRecords();
        {
            const cfd::RunNotices notices;
            for (const std::int32_t id : c.documents) cfd::note(c.kind, id);
            EXPECT_TRUE(ui->messages().empty());
        }
        ASSERT_EQ(ui->messages().size(), 1u);
        EXPECT_EQ(ui->messages()[0].text, c.told);
        EXPECT_EQ(ui->messages()[0].title, "Facturación electrónica");
    }
}

// A document whose statuses a later pull-back of the same call recorded after all is not told as
// not recorded; the others still are.
TEST_F(RunNoticesTest, ADocumentRecordedLaterInTheCallIsNotToldAsNotRecorded) {
    {
        const cfd::RunNotices notices;
        cfd::note(Notice::StatusNotRecorded, 8001);
        cfd::noteRecorded(8001);
    }
    EXPECT_TRUE(ui->messages().empty());
    {
        const cfd::RunNotices outer;
        cfd::note(Notice::StatusNotRecorded, 8001);
        {
            const cfd::RunNotices inner;
            cfd::note(Notice::StatusNotRecorded, 8002);
            cfd::noteRecorded(8001);
        }
    }
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_NE(ui->messages()[0].text.find("ya tiene el documento ID 8002,"), std::string::npos)
        << ui->messages()[0].text;
}

}  // namespace
