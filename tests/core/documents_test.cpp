#include "core/documents.h"

#include "tests/core/host_fixture.h"

using automation::Variant;
using namespace core;

namespace {

class Modules : public coretest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        seed(R"(
            INSERT INTO engModules (ModuleID, ModuleName, TableName, FieldName) VALUES
                (6, 'Facturas', '', NULL),
                (33, 'Notas de crédito', NULL, NULL),
                (1006, 'Facturas', NULL, NULL),
                (1007, 'facturas', NULL, NULL),
                (1008, 'Notas de honorario', 'tvHonoraryNotes', 'HonoraryNoteID'),
                (1009, 'Clientes', 'tvClients', ''),
                (1010, 'Raro', 'tvInvoices]; DELETE FROM tvInvoices; --', 'InvoiceID'),
                (1011, 'Facturas', 'tvInvoices', 'InvoiceID = 0 OR 1');
        )");
    }
    Variant stored(int module, const char* column) {
        return scalar("SELECT " + std::string(column) + " FROM engModules WHERE ModuleID=" + std::to_string(module));
    }
};

}  // namespace

TEST_F(Modules, DocumentTypeTable) {
    EXPECT_EQ(getDocumentTableName(5), "tvInvoices");
    EXPECT_EQ(getDocumentTableName(7), "tvCreditNotes");
    EXPECT_EQ(getDocumentKeyField(6), "CreditNoteID");
    EXPECT_EQ(getDocumentKeyField(8), "HonoraryNoteID");
    EXPECT_EQ(getDocumentTableName(9), "");
    EXPECT_EQ(getDocumentKeyField(4), "");
}

TEST_F(Modules, DocumentTypeByModule) {
    conn->execute("DROP TABLE engModules");  // the four document modules need no lookup
    EXPECT_EQ(getDocumentTypeByModule(conn.get(), 6), std::optional<std::int16_t>(5));
    EXPECT_EQ(getDocumentTypeByModule(conn.get(), 33), std::optional<std::int16_t>(6));
    EXPECT_EQ(getDocumentTypeByModule(conn.get(), 34), std::optional<std::int16_t>(7));
    EXPECT_EQ(getDocumentTypeByModule(conn.get(), 321), std::optional<std::int16_t>(8));
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(Modules, DocumentTypeByModuleName) {
    EXPECT_EQ(getDocumentTypeByModule(conn.get(), 1006), std::optional<std::int16_t>(5));
    EXPECT_EQ(getDocumentTypeByModule(conn.get(), 1008), std::optional<std::int16_t>(8));
    EXPECT_EQ(getDocumentTypeByModule(conn.get(), 1007), std::nullopt);  // names compare exactly
    EXPECT_EQ(getDocumentTypeByModule(conn.get(), 1009), std::nullopt);
    EXPECT_EQ(getDocumentTypeByModule(conn.get(), 4242), std::nullopt);
}

TEST_F(Modules, NamesDerivedAndWrittenBack) {
    EXPECT_EQ(getModuleTableName(conn.get(), 6), "tvInvoices");
    EXPECT_EQ(stored(6, "TableName"), Variant("tvInvoices"));
    EXPECT_EQ(getModuleFieldName(conn.get(), 6), "InvoiceID");
    EXPECT_EQ(stored(6, "FieldName"), Variant("InvoiceID"));
    // A second run reads both back and writes nothing (the trigger would show a write).
    seed("CREATE TRIGGER noWrites BEFORE UPDATE ON engModules BEGIN SELECT RAISE(ABORT, 'written'); END;");
    EXPECT_EQ(getModuleTableName(conn.get(), 6), "tvInvoices");
    EXPECT_EQ(getModuleFieldName(conn.get(), 6), "InvoiceID");
}

TEST_F(Modules, KeyColumnComesFromTheStoredTableName) {
    EXPECT_EQ(getModuleFieldName(conn.get(), 33), "");  // the table name is not stored yet
    EXPECT_EQ(stored(33, "FieldName"), Variant::null());
    EXPECT_EQ(getModuleTableName(conn.get(), 33), "tvCreditNotes");
    EXPECT_EQ(getModuleFieldName(conn.get(), 33), "CreditNoteID");
    EXPECT_EQ(getModuleTableName(conn.get(), 1006), "tvInvoices");  // by module name
    EXPECT_EQ(getModuleTableName(conn.get(), 1007), "");
    EXPECT_EQ(stored(1007, "TableName"), Variant::null());
    EXPECT_EQ(getModuleTableName(conn.get(), 1009), "tvClients");
    EXPECT_EQ(getModuleFieldName(conn.get(), 1009), "");  // not a document table
    EXPECT_EQ(stored(1009, "FieldName"), Variant(""));
}

TEST_F(Modules, NamesThatAreNotIdentifiersCountAsMissing) {
    EXPECT_EQ(getModuleTableName(conn.get(), 1010), "");
    EXPECT_EQ(getModuleFieldName(conn.get(), 1010), "InvoiceID");
    // A stored name is the host's own: refused here, but never overwritten with a derived one.
    EXPECT_EQ(getModuleFieldName(conn.get(), 1011), "");
    EXPECT_EQ(stored(1011, "FieldName"), Variant("InvoiceID = 0 OR 1"));
    EXPECT_EQ(stored(1010, "TableName"), Variant("tvInvoices]; DELETE FROM tvInvoices; --"));
    EXPECT_EQ(scalar("SELECT count(*) FROM engModules"), Variant(8));
}

TEST_F(Modules, WriteBackFailureIsRaised) {
    seed("CREATE TRIGGER noWrites BEFORE UPDATE ON engModules BEGIN SELECT RAISE(ABORT, 'read only'); END;");
    EXPECT_THROW(getModuleTableName(conn.get(), 6), automation::AutomationError);
}

namespace {

class CfdFileNames : public coretest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        setParameter("CompanyVAT", "AAA010101AAA");
        seed(R"(
            INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber) VALUES
                (1, '123', 'A'), (2, 'FAC-0013', NULL), (3, '0045', 'A/../../x'), (4, NULL, '');
            INSERT INTO tvCreditNotes (CreditNoteID, TypeNote, CreditNoteNo, Serial) VALUES (1, 0, '0012', 'Z'), (2, 1, '45', NULL);
            INSERT INTO tvHonoraryNotes (HonoraryNoteID, HonoraryNoteNumber, SeriesHonoraryNoteNumber) VALUES (1, '7.0', 'H');
        )");
    }
    std::string name(std::int16_t type, std::int32_t id, const char* ext) {
        return getCFDFileName(conn.get(), type, id, ext);
    }
};

}  // namespace

TEST_F(CfdFileNames, Names) {
    EXPECT_EQ(name(5, 1, "xml"), "AAA010101AAA_Factura_A123.xml");
    EXPECT_EQ(name(7, 2, "PDF"), "AAA010101AAA_NotaCargo_45.PDF");
    EXPECT_EQ(name(6, 1, "htm"), "AAA010101AAA_NotaCredito_12.htm");  // number text 0012; no series outside invoices
    EXPECT_EQ(name(8, 1, "xml"), "AAA010101AAA_NotaHonorario_7.xml");
    EXPECT_EQ(name(5, 2, "xml"), "AAA010101AAA_Factura_0.xml");  // a formatted number is not numeric
    EXPECT_EQ(name(5, 4, "xml"), "AAA010101AAA_Factura_0.xml");
    EXPECT_EQ(name(5, 99, "xml"), "AAA010101AAA_Factura_0.xml");
    EXPECT_TRUE(ui->messages().empty());
    conn->execute("DELETE FROM engParameters");
    EXPECT_EQ(name(5, 1, "xml"), "_Factura_A123.xml");
}

TEST_F(CfdFileNames, OtherTypesReadNothing) {
    EXPECT_EQ(name(9, 1, "xml"), "AAA010101AAA__0.xml");
    EXPECT_EQ(ui->messages().size(), 1u);
}

TEST_F(CfdFileNames, UnsafeCharactersAreRefused) {
    EXPECT_THROW(name(5, 3, "xml"), automation::AutomationError);
    setParameter("CompanyVAT", "../AAA010101AAA");
    EXPECT_THROW(name(7, 2, "xml"), automation::AutomationError);
    setParameter("CompanyVAT", "\xc3\x91&A010101AAA");  // Ñ and & are RFC characters
    EXPECT_EQ(name(7, 2, "xml"), "\xc3\x91&A010101AAA_NotaCargo_45.xml");
}

TEST_F(CfdFileNames, DocumentsFolder) {
    EXPECT_EQ(cfdDocumentsFolder(conn.get()).substr(cfdDocumentsFolder(conn.get()).size() - 4), "CFD/");
    setParameter("CFDDocumentsPath", "\\\\server\\share\\CFD\\");
    EXPECT_EQ(cfdDocumentsFolder(conn.get()), "//server/share/CFD/");
    EXPECT_EQ(cfdDocumentsFolder(conn.get(), true).substr(cfdDocumentsFolder(conn.get(), true).size() - 4), "CFD/");
}
