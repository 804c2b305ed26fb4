// The printed form of a stamped document, written through the report component.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "cfdi/model/collections.h"
#include "cfdi/print_cfd.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"
#include "platform/automation/registry.h"
#include "platform/ui/form.h"
#include "tests/cfdi/cfdi_fixture.h"

namespace cfditest {
namespace {

class PrintTest : public SellaroTest {
protected:
    void SetUp() override {
        SellaroTest::SetUp();
        // The report component is reached by program identifier, through a registry of its own.
        ::setenv("ADDIN_REGISTRY", (scratch / "components.reg").c_str(), 1);
        void* library = ::dlopen(BRANTLY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        auto registerServer = reinterpret_cast<AddinRegisterFn>(::dlsym(library, "addin_register_server"));
        ASSERT_NE(registerServer, nullptr);
        char error[512] = {};
        ASSERT_EQ(registerServer(error, sizeof error), 0) << error;

        useLayout(Layout::ZVK9);
        seed("INSERT INTO tvClients (ClientID, Name, VAT) VALUES (7, 'Cliente Uno', 'BBB010101BB2');"
             "INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber, ClientID, Total) "
             "VALUES (45, '120', 'A', 7, 116);"
             "INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, Description, Total) VALUES (45, 1, 'Tornillo', 100);");
        auto& host = cfdi::hostContext();
        host.documentTypeId = 5;
        host.rfc = "AAA010101AA1";
        document = documents->add("ID45");
        document->DocumentID = 45;
        document->CFDStatusID = 3;
        writeFile(componentDir / "factura.htm", "<html>[Name]<DETAIL>[Folio]:[Description];</DETAIL></html>");
        output = componentDir / "CFD" / "AAA010101AA1_FACTURA_CFDi-A120_BBB010101BB2.HTML";
    }
    void TearDown() override {
        ::unsetenv("ADDIN_REGISTRY");
        SellaroTest::TearDown();
    }

    void templateRows(const std::string& values) {
        seed("INSERT INTO engProformatTemplates (TemplateName, FileName, DefaultTemplate, DocumentFormat, DocumentType) "
             "VALUES " +
             values);
    }

    std::shared_ptr<cfdi::model::Documents> documents = std::make_shared<cfdi::model::Documents>();
    std::shared_ptr<cfdi::model::Document> document;
    std::filesystem::path output;
};

TEST_F(PrintTest, OneTemplateRowWritesTheFormWhereTheCallersLookForIt) {
    templateRows("('Factura', 'factura.htm', 0, 1, 3), ('Nota', 'nota.htm', 0, 1, 4)");
    cfdi::printCFD(*document, "JustCreate");
    ASSERT_TRUE(std::filesystem::exists(output));
    EXPECT_EQ(readFile(output), "<html>Cliente Uno120:Tornillo;</html>\r\n");
    EXPECT_TRUE(shell->opened().empty());
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_TRUE(diagnostics.empty());
}

TEST_F(PrintTest, PreviewWritesAndOpens) {
    templateRows("('Factura', 'factura.htm', 0, 1, 3)");
    cfdi::printCFD(*document, "Preview");
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_EQ(shell->opened(), std::vector<std::string>{output.string()});
}

TEST_F(PrintTest, DocumentsFolderSettingReceivesTheForm) {
    templateRows("('Factura', 'factura.htm', 0, 1, 3)");
    const auto folder = scratch / "docs";
    std::filesystem::create_directories(folder);
    setParameter("CFDDocumentsPath", folder.string() + "/");
    cfdi::printCFD(*document, "JustCreate");
    EXPECT_TRUE(std::filesystem::exists(folder / output.filename()));
}

TEST_F(PrintTest, IdRangeOffsetIsTakenOffForTheQuery) {
    templateRows("('Factura', 'factura.htm', 0, 1, 3)");
    setParameter("CFDDocumentIDRange", "3");
    document->DocumentID = 3000045;
    cfdi::printCFD(*document, "JustCreate");
    EXPECT_EQ(readFile(output), "<html>Cliente Uno120:Tornillo;</html>\r\n");
}

TEST_F(PrintTest, NotStampedGetsAMessageAndNoFile) {
    templateRows("('Factura', 'factura.htm', 0, 1, 3)");
    document->CFDStatusID = -1;
    cfdi::printCFD(*document, "JustCreate");
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(shown(), (std::vector<Shown>{{"Generación de impresión",
                                            "El documento seleccionado no ha sido procesado exitosamente y por "
                                            "consecuencia no puede ser impreso"}}));
}

TEST_F(PrintTest, NewerLayoutDoesNothing) {
    useLayout(Layout::QN);
    for (const char* action : {"JustCreate", "Preview"}) cfdi::printCFD(*document, action);
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_FALSE(std::filesystem::exists(componentDir / "CFD"));
}

TEST_F(PrintTest, KindWithoutTemplateRowsLooksForItsWord) {
    cfdi::hostContext().documentTypeId = 10;
    templateRows("('Factura', 'factura.htm', 0, 1, 3)");
    cfdi::printCFD(*document, "JustCreate");
    EXPECT_EQ(shown(), (std::vector<Shown>{{"Generación de CFDI",
                                            "Archivo " + (componentDir / "CFDNotaDonativo").string() + " no encontrado!"}}));

    // With a file of that name beside the component it is the template.
    writeFile(componentDir / "CFDNotaDonativo", "<DETAIL>[Description]</DETAIL>");
    cfdi::printCFD(*document, "JustCreate");
    EXPECT_EQ(readFile(componentDir / "CFD" / "AAA010101AA1_RECIBO_DE_DONATIVOS_CFDi-A120_BBB010101BB2.HTML"),
              "Tornillo\r\n");
}

TEST_F(PrintTest, FullTemplatePathIsUsedAsGiven) {
    const auto elsewhere = scratch / "plantillas" / "f.htm";
    writeFile(elsewhere, "<DETAIL>[Folio]</DETAIL>");
    templateRows("('Factura', '" + elsewhere.string() + "', 0, 1, 3)");
    cfdi::printCFD(*document, "JustCreate");
    EXPECT_EQ(readFile(output), "120\r\n");
}

TEST_F(PrintTest, ChooserOpensOnTheDefaultTemplate) {
    writeFile(componentDir / "b.htm", "B<DETAIL>[Folio]</DETAIL>");
    writeFile(componentDir / "c.htm", "C<DETAIL>[Folio]</DETAIL>");
    struct Case {
        const char* rows;
        int firstSelected;
        bool cancel;
        const char* written;  // nullptr: no file
    };
    const Case cases[] = {
        {"('A', 'factura.htm', 0, 1, 3), ('B', 'b.htm', -1, 1, 3), ('C', 'c.htm', 0, 1, 3)", 1, false, "B120\r\n"},
        {"('A', 'factura.htm', 0, 1, 3), ('B', 'b.htm', 0, 1, 3), ('C', 'c.htm', NULL, 1, 3)", 0, false,
         "<html>Cliente Uno120:Tornillo;</html>\r\n"},
        // The last marked row wins.
        {"('A', 'factura.htm', 1, 1, 3), ('B', 'b.htm', 0, 1, 3), ('C', 'c.htm', 1, 1, 3)", 2, false, "C120\r\n"},
        {"('A', 'factura.htm', 0, 1, 3), ('B', 'b.htm', 1, 1, 3)", 1, true, nullptr},
    };
    for (const auto& c : cases) {
        seed("DELETE FROM engProformatTemplates");
        templateRows(c.rows);
        std::filesystem::remove(output);
        int selected = -2;
        int entries = 0;
        ui->onForm("frmCFDDocumentType", [&](ui::Form& form) {
            auto& list = form.comboBox("cboDocumentType");
            selected = list.listIndex();
            entries = list.listCount();
            form.press(c.cancel ? "cmdCancel" : "cmdOK");
        });
        ui->clearRecords();
        cfdi::printCFD(*document, "JustCreate");
        EXPECT_EQ(selected, c.firstSelected) << c.rows;
        EXPECT_EQ(entries, c.cancel ? 2 : 3) << c.rows;
        if (c.written) {
            EXPECT_EQ(readFile(output), c.written) << c.rows;
        } else {
            EXPECT_FALSE(std::filesystem::exists(output)) << c.rows;
        }
        EXPECT_TRUE(ui->messages().empty()) << c.rows;
    }
}

TEST_F(PrintTest, AFormThatCannotBeWrittenIsRaisedWithItsReasonAndNothingOpens) {
    templateRows("('Factura', 'factura.htm', 0, 1, 3)");
    ::setenv("ADDIN_REGISTRY", (scratch / "empty.reg").c_str(), 1);
    try {
        cfdi::printCFD(*document, "Preview");
        ADD_FAILURE() << "a form that could not be written was not raised";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.description().rfind("No se pudo imprimir el documento: ", 0), 0u) << e.description();
        EXPECT_GT(e.description().size(), std::string("No se pudo imprimir el documento: ").size());
    }
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_FALSE(diagnostics.empty());
    EXPECT_TRUE(shell->opened().empty());
}

}  // namespace
}  // namespace cfditest
