// Names of a document's files, the documents folder and a document's date text.
#include <filesystem>

#include "cfdi/document_files.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"
#include "tests/cfdi/cfdi_fixture.h"

namespace cfditest {
namespace {

using automation::Variant;

class FileNamesTest : public SellaroTest {
protected:
    void olderLayoutInvoice() {
        useLayout(Layout::ZVK9);
        seed("INSERT INTO tvClients (ClientID, Name, VAT) VALUES (7, 'Cliente', 'BBB 010101 BB2');"
             "INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber, ClientID, \"Date Invoice\") "
             "VALUES (45, '00123', 'A', 7, '2013-03-05 00:00:00');");
        cfdi::hostContext().documentTypeId = 5;
        cfdi::hostContext().rfc = "AAA-010101-AA1";
    }
};

TEST_F(FileNamesTest, OlderLayoutNamesCarrySeriesNumberAndBothRfcs) {
    olderLayoutInvoice();
    EXPECT_EQ(cfdi::buildCFDFileName(45, "PDF"), "AAA010101AA1_FACTURA_CFDi-A123_BBB010101BB2.PDF");
    EXPECT_EQ(cfdi::buildCFDFileName(45, ""), "AAA010101AA1_FACTURA_CFDi-A123_BBB010101BB2.");
    EXPECT_EQ(cfdi::buildCFDFileName(45, "xml"), "AAA010101AA1_FACTURA_CFDi-A123_BBB010101BB2.xml");
    EXPECT_EQ(cfdi::buildCFDFileName(45, "XML.A20"), "AAA010101AA1_FACTURAID-45_BBB010101BB2.XML");
    // The context keeps the RFC as the host wrote it.
    EXPECT_EQ(cfdi::hostContext().rfc, "AAA-010101-AA1");
}

TEST_F(FileNamesTest, DonationReceiptsLiveInTheInvoiceTableUnderTheirOwnWord) {
    olderLayoutInvoice();
    cfdi::hostContext().documentTypeId = 10;
    EXPECT_EQ(cfdi::buildCFDFileName(45, "HTML"), "AAA010101AA1_RECIBO_DE_DONATIVOS_CFDi-A123_BBB010101BB2.HTML");
}

TEST_F(FileNamesTest, NoClientGivesAnEmptyReceiverPart) {
    olderLayoutInvoice();
    seed("UPDATE tvInvoices SET ClientID = 0");
    EXPECT_EQ(cfdi::buildCFDFileName(45, "PDF"), "AAA010101AA1_FACTURA_CFDi-A123_.PDF");
}

TEST_F(FileNamesTest, NewerLayoutHasNoReceiverPart) {
    useLayout(Layout::QN);
    seed("INSERT INTO docDocument (DocumentID, FolioPrefix, Folio) VALUES (45, 'A', '00123')");
    cfdi::hostContext().documentTypeId = 5;
    cfdi::hostContext().rfc = "AAA-010101-AA1";
    EXPECT_EQ(cfdi::buildCFDFileName(45, "PDF"), "AAA010101AA1_FACTURA_CFDi-A123_.PDF");
}

TEST_F(FileNamesTest, IdRangeOffsetIsTakenOffForTheHostRowOnly) {
    olderLayoutInvoice();
    setParameter("CFDDocumentIDRange", "3");
    EXPECT_EQ(cfdi::buildCFDFileName(3000045, "XML.A20"), "AAA010101AA1_FACTURAID-3000045_BBB010101BB2.XML");
    EXPECT_EQ(cfdi::buildCFDFileName(3000045, "PDF"), "AAA010101AA1_FACTURA_CFDi-A123_BBB010101BB2.PDF");
    // 45 less three million is negative: row 45 itself.
    EXPECT_EQ(cfdi::buildCFDFileName(45, "PDF"), "AAA010101AA1_FACTURA_CFDi-A123_BBB010101BB2.PDF");
}

TEST_F(FileNamesTest, HostIdByRangeSetting) {
    useLayout(Layout::ZVK9);
    struct Case {
        const char* range;  // nullptr: no setting
        std::int32_t documentId, hostId;
    };
    const Case cases[] = {
        {nullptr, 3000045, 3000045}, {"0", 3000045, 3000045}, {"-1", 45, 45},         {"abc", 45, 45},
        {"3", 3000045, 45},          {"3", 45, 45},           {"2.5", 2500045, 45},
    };
    for (const auto& c : cases) {
        seed("DELETE FROM engParameters");
        if (c.range) setParameter("CFDDocumentIDRange", c.range);
        EXPECT_EQ(cfdi::hostDocumentId(c.documentId), c.hostId) << (c.range ? c.range : "none") << " " << c.documentId;
    }
}

TEST_F(FileNamesTest, EmptyIssuerRfcIsFilledFromTheIssuerView) {
    olderLayoutInvoice();
    cfdi::hostContext().rfc.clear();
    cfdi::hostContext().cfdiBusinessEntityId = 12;
    seed("INSERT INTO vwCFDDatosEmisor (BusinessEntityID, RFCEmisor) VALUES (11, 'ZZZ010101ZZ1'), (12, 'CCC-010101 CC3')");
    EXPECT_EQ(cfdi::buildCFDFileName(45, "PDF"), "CCC010101CC3_FACTURA_CFDi-A123_BBB010101BB2.PDF");
    EXPECT_EQ(cfdi::hostContext().rfc, "CCC-010101 CC3");
}

// The newer layout's issuer is the organisation whose row names the host's CFD entity, as the
// loader and the seal find it: its row of the issuer view, not one keyed by the entity number.
TEST_F(FileNamesTest, TheNewerLayoutsIssuerIsTheOrganisationOfTheCfdEntity) {
    useLayout(Layout::QN);
    seed("INSERT INTO docDocument (DocumentID, FolioPrefix, Folio) VALUES (45, 'A', '00123');"
         "INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CFDBusinessEntityID) VALUES "
         "(7, 'Otra', NULL), (70, 'Empresa Demo', 7);"
         "INSERT INTO vwCFDDatosEmisor (BusinessEntityID, RFCEmisor) VALUES (7, 'ZZZ010101ZZ1'), "
         "(70, 'CCC-010101 CC3')");
    cfdi::hostContext().documentTypeId = 5;
    cfdi::hostContext().cfdiBusinessEntityId = 7;
    cfdi::hostContext().rfc.clear();
    EXPECT_EQ(cfdi::buildCFDFileName(45, "XML"), "CCC010101CC3_FACTURA_CFDi-A123_.XML");
}

TEST_F(FileNamesTest, IssuerNotFoundLeavesTheNameBeginningWithTheSeparator) {
    olderLayoutInvoice();
    cfdi::hostContext().rfc.clear();
    EXPECT_EQ(cfdi::buildCFDFileName(45, "PDF"), "_FACTURA_CFDi-A123_BBB010101BB2.PDF");
}

TEST_F(FileNamesTest, MissingRowGivesEmptySeriesAndNumberZero) {
    olderLayoutInvoice();
    EXPECT_EQ(cfdi::buildCFDFileName(99, "PDF"), "AAA010101AA1_FACTURA_CFDi-0_.PDF");
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(FileNamesTest, HostTextThatCouldLeaveTheFolderIsRefused) {
    olderLayoutInvoice();
    for (const char* series : {"../../etc", "A/B", "A\\\\B"}) {
        seed(std::string("UPDATE tvInvoices SET SeriesInvoiceNumber = '") + series + "'");
        EXPECT_THROW(cfdi::buildCFDFileName(45, "PDF"), automation::AutomationError) << series;
    }
    seed("UPDATE tvInvoices SET SeriesInvoiceNumber = 'A'; UPDATE tvClients SET VAT = 'BBB/010101'");
    EXPECT_THROW(cfdi::buildCFDFileName(45, "PDF"), automation::AutomationError);
}

TEST_F(FileNamesTest, DocumentsFolderIsTheSettingOnlyWhenItExists) {
    useLayout(Layout::ZVK9);
    const auto subfolder = (componentDir / "CFD").string() + "/";

    EXPECT_EQ(cfdi::getCFDDocumentsFolder(), subfolder);
    EXPECT_TRUE(std::filesystem::is_directory(componentDir / "CFD"));

    const auto missing = scratch / "nowhere";
    setParameter("CFDDocumentsPath", missing.string() + "/");
    EXPECT_EQ(cfdi::getCFDDocumentsFolder(), subfolder);
    EXPECT_FALSE(std::filesystem::exists(missing));

    const auto existing = scratch / "docs";
    std::filesystem::create_directories(existing);
    setParameter("CFDDocumentsPath", existing.string() + "/");
    EXPECT_EQ(cfdi::getCFDDocumentsFolder(), existing.string() + "/");
}

TEST_F(FileNamesTest, DocumentsFolderThatCannotBeCreatedRaises) {
    useLayout(Layout::ZVK9);
    ::setenv("SELLARO_DATA_DIR", (scratch / "no" / "such" / "component").c_str(), 1);
    EXPECT_THROW(cfdi::getCFDDocumentsFolder(), automation::AutomationError);
}

TEST_F(FileNamesTest, DocumentDateText) {
    olderLayoutInvoice();
    EXPECT_EQ(cfdi::documentDateText(45), Variant("2013-03-05"));
    EXPECT_EQ(cfdi::documentDateText(99), Variant::null());
    seed("UPDATE tvInvoices SET \"Date Invoice\" = NULL");
    EXPECT_EQ(cfdi::documentDateText(45), Variant::null());
    cfdi::hostContext().documentTypeId = 4;
    EXPECT_EQ(cfdi::documentDateText(45), Variant());

    useLayout(Layout::QN);
    seed("INSERT INTO docDocument (DocumentID, DateDocument) VALUES (8, '2014-11-30 15:20:00')");
    EXPECT_EQ(cfdi::documentDateText(8), Variant("2014-11-30"));
}

}  // namespace
}  // namespace cfditest
