// Settings and document kinds in the two host layouts.
#include "cfdi/document_kinds.h"
#include "cfdi/settings.h"
#include "cfdi/thread_state.h"
#include "tests/cfdi/cfdi_fixture.h"

namespace cfditest {
namespace {

using automation::Variant;

class SettingsTest : public SellaroTest {};

TEST_F(SettingsTest, TheSettingsTableIsTheOneTheDatabaseHas) {
    struct Case {
        Layout layout;
        std::int32_t version;  // what the host told
        const char* table;     // where the row is
        Variant expected;
    };
    const Case cases[] = {
        {Layout::ZVK9, 9, "engParameters", Variant("older")},
        {Layout::QN, 10, "engParameter", Variant("newer")},
        // The table is the one the database has, whether the layout was told or not, or told
        // wrongly.
        {Layout::QN, 0, "engParameter", Variant("newer")},
        {Layout::ZVK9, 0, "engParameters", Variant("older")},
        {Layout::ZVK9, 10, "engParameters", Variant("older")},
        {Layout::QN, 9, "engParameter", Variant("newer")},
    };
    for (const auto& c : cases) {
        useLayout(c.layout);
        cfdi::hostContext().dataStructureVersion = c.version;
        const std::string value = c.layout == Layout::ZVK9 ? "older" : "newer";
        seed(std::string("INSERT INTO ") + c.table + " (\"Key\", \"Value\") VALUES ('CFDSendMail', '" + value + "')");
        EXPECT_EQ(cfdi::getParameter("CFDSendMail"), c.expected) << c.table << " version " << c.version;
    }
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(SettingsTest, NullMissingAndQuotedKeys) {
    useLayout(Layout::QN);
    setNullParameter("CFDDocumentsPath");
    setParameter("O''Brien", "quoted");
    EXPECT_EQ(cfdi::getParameter("CFDDocumentsPath"), Variant::null());
    EXPECT_EQ(cfdi::parameterText("CFDDocumentsPath"), "");
    EXPECT_EQ(cfdi::getParameter("Missing"), Variant());
    EXPECT_EQ(cfdi::getParameter("O'Brien"), Variant("quoted"));
    // The key is compared as the database compares text.
    setParameter("XMLMySuite", "a.xml");
    EXPECT_EQ(cfdi::getParameter("xmlmysuite"), Variant("a.xml"));
}

TEST_F(SettingsTest, WithoutConnectionEverySettingIsMissing) {
    EXPECT_EQ(cfdi::getParameter("CFDSendMail"), Variant());
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(SettingsTest, KindsNameTablesAndKeysByLayout) {
    struct Case {
        std::int32_t version, kind;
        const char *name, *table, *key;
    };
    const Case cases[] = {
        {9, 5, "FACTURA", "tvInvoices", "InvoiceID"},
        {9, 6, "NOTA_DE_CREDITO", "tvCreditNotes", "CreditNoteID"},
        {9, 7, "NOTA_DE_CARGO", "tvCreditNotes", "CreditNoteID"},
        {9, 8, "RECIBO_DE_HONORARIOS", "tvHonoraryNotes", "HonoraryNoteID"},
        {9, 9, "RECIBO_DE_ARRENDAMIENTO", "tvHonoraryNotes", "HonoraryNoteID"},
        {9, 10, "RECIBO_DE_DONATIVOS", "tvInvoices", "InvoiceID"},
        {9, 4, "", "", ""},
        {10, 5, "FACTURA", "docDocument", "DocumentID"},
        {10, 9, "RECIBO_DE_ARRENDAMIENTO", "docDocument", "DocumentID"},
        {10, 11, "", "docDocument", "DocumentID"},
        // Not told yet: the newer layout's table, as for its settings.
        {0, 5, "FACTURA", "docDocument", "DocumentID"},
    };
    for (const auto& c : cases) {
        cfdi::hostContext().dataStructureVersion = c.version;
        cfdi::hostContext().documentTypeId = c.kind;
        EXPECT_EQ(cfdi::documentTypeName(), c.name) << c.version << "/" << c.kind;
        EXPECT_EQ(cfdi::getDocumentTableName(), c.table) << c.version << "/" << c.kind;
        EXPECT_EQ(cfdi::getDocumentKeyField(), c.key) << c.version << "/" << c.kind;
    }
}

}  // namespace
}  // namespace cfditest
