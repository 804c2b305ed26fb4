// The three CFD dialogs as their callers use them: shown modally, read back afterwards.
#include <gtest/gtest.h>

#include "cfd/files/dialogs/document_type_dialog.h"
#include "cfd/files/dialogs/error_dialog.h"
#include "cfd/files/dialogs/invoice_dialog.h"
#include "core/diagnostics.h"
#include "platform/ui/scripted_ui.h"

using cfd::dialogs::FrmCFDDocumentType;
using cfd::dialogs::FrmCFDError;
using cfd::dialogs::FrmCFDInvoice;

namespace {

class DialogsTest : public testing::Test {
protected:
    void SetUp() override {
        ui::installForThread(ui);
        core::setDiagnosticSink([this](const std::string& line) { diagnostics.push_back(line); });
    }
    void TearDown() override {
        for (const auto& form : ui::openForms()) form->unload();
        core::setDiagnosticSink({});
        ui::installForThread(nullptr);
    }
    std::shared_ptr<ui::ScriptedUi> ui = std::make_shared<ui::ScriptedUi>();
    std::vector<std::string> diagnostics;
};

}  // namespace

TEST_F(DialogsTest, DocumentTypeOkWithoutEntryKeepsTheWindowOpenUntilCancelled) {
    auto dialog = ui::defaultInstance<FrmCFDDocumentType>();
    ui->onForm("frmCFDDocumentType", [](ui::Form& form) {
        form.press("cmdOK");
        EXPECT_TRUE(form.isVisible());
        form.press("cmdCancel");
    });
    dialog->show(ui::Modality::Modal);
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text, "Tiene que escoger un documento en la lista");
    EXPECT_EQ(ui->messages()[0].title, "Documento");
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Information);
    EXPECT_TRUE(dialog->Cancelled);
    EXPECT_TRUE(dialog->isLoaded());  // Cancel only hides it
    EXPECT_EQ(dialog->caption(), "Documento");
}

TEST_F(DialogsTest, DocumentTypeChoiceIsReadAfterTheModalDisplay) {
    auto dialog = ui::defaultInstance<FrmCFDDocumentType>();
    auto& list = dialog->comboBox("cboDocumentType");
    list.addItem("Factura", automation::Variant(std::int32_t{31}));
    list.addItem("Factura con logotipo", automation::Variant(std::int32_t{32}));
    list.setListIndex(0);
    ui->onForm("frmCFDDocumentType", [](ui::Form& form) {
        form.comboBox("cboDocumentType").choose("Factura con logotipo");
        form.press("cmdOK");
    });
    dialog->show(ui::Modality::Modal);
    EXPECT_FALSE(dialog->Cancelled);
    EXPECT_EQ(dialog->comboBox("cboDocumentType").selectedData(), automation::Variant(std::int32_t{32}));
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(DialogsTest, DocumentTypeCancelledStaysCancelledWhenShownAgainAndTheCloseBoxCancelsToo) {
    auto dialog = ui::defaultInstance<FrmCFDDocumentType>();
    dialog->comboBox("cboDocumentType").addItem("Factura", automation::Variant(std::int32_t{31}));
    dialog->comboBox("cboDocumentType").setListIndex(0);
    ui->onForm("frmCFDDocumentType", [](ui::Form& form) { form.press("cmdCancel"); });
    dialog->show(ui::Modality::Modal);
    // Shown again without being unloaded: the list keeps its entry, and nothing resets the flag.
    ui->onForm("frmCFDDocumentType", [](ui::Form&) {});  // left open: the close box ends it
    dialog->show(ui::Modality::Modal);
    EXPECT_TRUE(dialog->Cancelled);
    EXPECT_FALSE(dialog->isLoaded());
    // Loaded again, the window starts cancelled with an empty list.
    EXPECT_EQ(ui::defaultInstance<FrmCFDDocumentType>()->comboBox("cboDocumentType").listCount(), 0);
}

TEST_F(DialogsTest, InvoiceActionOfEachButtonAndEmptyOnEveryNewDisplay) {
    const std::pair<const char*, const char*> cases[] = {
        {"cmdPreview", "Preview"}, {"cmdPrint", "Print"}, {"cmdSendMail", "SendMail"}, {"cmdCancel", ""}};
    auto dialog = ui::defaultInstance<FrmCFDInvoice>();
    for (const auto& [button, action] : cases) {
        ui->onForm("frmCFDInvoice", [button = std::string(button)](ui::Form& form) { form.press(button); });
        dialog->show(ui::Modality::Modal);
        EXPECT_EQ(dialog->Action, action) << button;
    }
    // Used with "Imprimir", then left through the close box: no action the second time.
    ui->onForm("frmCFDInvoice", [](ui::Form& form) { form.press("cmdPrint"); });
    dialog->show(ui::Modality::Modal);
    ui->onForm("frmCFDInvoice", [](ui::Form&) {});
    dialog->show(ui::Modality::Modal);
    EXPECT_EQ(dialog->Action, "");
    EXPECT_FALSE(dialog->isLoaded());
}

TEST_F(DialogsTest, InvoiceButtonsCaptionsSitBesideTheirIcons) {
    auto dialog = ui::defaultInstance<FrmCFDInvoice>();
    EXPECT_EQ(dialog->caption(), "Herramienta");
    for (const char* name : {"cmdPreview", "cmdPrint", "cmdSendMail", "cmdCancel"}) {
        const std::string caption = dialog->button(name).caption();
        EXPECT_TRUE(caption.starts_with("  ")) << name;
        EXPECT_EQ(caption.size(), dialog->button("cmdPreview").caption().size()) << name;
    }
    EXPECT_EQ(dialog->label("lblTitle").caption(), "Emisión de comprobante fiscal");
}

TEST_F(DialogsTest, ErrorWindowLaysOutItsControlsAndSkipsStepsThatWouldGoNegative) {
    auto window = ui::defaultInstance<FrmCFDError>();
    window->label("txtmsg").setCaption("Sello no válido");
    ui->onForm("frmCFDError", [this](ui::Form& form) {
        auto& close = form.button("cmdClose");
        auto& text = form.label("txtmsg");
        // The size is the window's inside: Cerrar in its lower right corner, the text above it,
        // each 120 twips from the edges and from each other.
        EXPECT_EQ(close.left(), 7200 - 1365 - 120);
        EXPECT_EQ(close.top(), 5505 - 345 - 120);
        EXPECT_EQ(text.width(), 7200 - 240);
        EXPECT_EQ(text.height(), close.top() - 240);

        const int heightBefore = text.height();
        form.resize(200, 6000);  // narrower than the text's two margins
        EXPECT_EQ(close.left(), 200 - 1365 - 120);  // a position may be negative
        EXPECT_EQ(text.width(), 7200 - 240);        // a width may not: that step is left out
        EXPECT_EQ(close.top(), 6000 - 345 - 120);   // the steps after it still apply
        EXPECT_EQ(text.height(), close.top() - 240);
        EXPECT_NE(text.height(), heightBefore);
        EXPECT_EQ(diagnostics.size(), 1u);
        form.press("cmdClose");
    });
    window->show(ui::Modality::Modal);
    EXPECT_FALSE(window->isLoaded());
    EXPECT_EQ(window->caption(), "Mensaje de error");
}
