#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/terminal_ui.h"
#include "tests/platform/ui/test_forms.h"

namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

// A terminal fed from a string, installed on the test's thread.
class TerminalUiTest : public ::testing::Test {
protected:
    std::istringstream in;
    std::ostringstream out;
    std::shared_ptr<ui::TerminalUi> terminal;

    void type(const std::string& lines) {
        in.str(lines);
        terminal = std::make_shared<ui::TerminalUi>(in, out);
        ui::installForThread(terminal);
    }
    void TearDown() override {
        for (auto& form : ui::openForms()) form->unload();
        ui::installForThread(nullptr);
    }
    bool printed(const std::string& text) const { return out.str().find(text) != std::string::npos; }
};

TEST_F(TerminalUiTest, MessageBoxesWaitForAValidAnswer) {
    type("maybe\ns\n\nc\n");
    EXPECT_EQ(ui::messageBox("Desea reintentar?", Buttons::YesNo, Icon::Question, "Error"), Answer::Yes);
    EXPECT_EQ(ui::messageBox("Continuar?", Buttons::OKCancel, Icon::None, "T"), Answer::OK);  // Enter: OK
    EXPECT_EQ(ui::messageBox("Continuar?", Buttons::OKCancel, Icon::None, "T"), Answer::Cancel);
    // With the input at its end nobody can answer: the unattended answers.
    EXPECT_EQ(ui::messageBox("Otra vez?", Buttons::YesNo, Icon::Question, "Error"), Answer::No);
    EXPECT_EQ(ui::messageBox("Listo", Buttons::OK, Icon::Information, "Fin"), Answer::OK);
    EXPECT_TRUE(printed("[Error] (question)\nDesea reintentar?\n"));
    EXPECT_TRUE(printed("[Fin] (information)\nListo\n"));
}

TEST_F(TerminalUiTest, InputBoxKeepsTheDefaultOnEnterAndCancelsOnEscape) {
    type("\nnew@example.com\n\x1b\n");
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio", "old@example.com"), "old@example.com");
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio", "old@example.com"), "new@example.com");
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio", "old@example.com"), std::nullopt);
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio", "old@example.com"), std::nullopt);  // end of input
    EXPECT_TRUE(printed("Email cliente\n[old@example.com] > "));
}

TEST_F(TerminalUiTest, AModalFormBecomesPromptsThenAButtonChoice) {
    // txtAmount, cboAccount (entry 2), then the first button (cmdOK).
    type("150\n2\n1\n");
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    dialog->show(ui::Modality::Modal);

    EXPECT_FALSE(dialog->Cancelled);
    EXPECT_EQ(dialog->textBox("txtAmount").text(), "150");
    EXPECT_EQ(dialog->comboBox("cboAccount").selectedData().toLong(), 12);
    EXPECT_TRUE(printed("== Pago de factura (frmInvoicePayment) =="));
    EXPECT_TRUE(printed("Label1: Monto cobrado"));
    EXPECT_TRUE(printed("txtAmount [0.00]: "));
    EXPECT_TRUE(printed("     2) Banco Sur"));
    EXPECT_TRUE(printed("1) Aceptar 2) Cancelar  0) close the window"));
}

TEST_F(TerminalUiTest, ARefusedButtonPromptsAgainAndTheEndOfInputClosesTheForm) {
    type("5\n\n1\n");  // an amount, no account, OK: refused; then the input ends
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    dialog->show(ui::Modality::Modal);

    EXPECT_TRUE(dialog->Cancelled);
    EXPECT_FALSE(dialog->isLoaded());
    EXPECT_EQ(dialog->unloadModes, std::vector<ui::UnloadMode>{ui::UnloadMode::ControlMenu});
    EXPECT_TRUE(printed("Tiene que especificar una cuenta bancaria"));
}

TEST_F(TerminalUiTest, AGridIsPrintedAndEditedFromTheActionPrompt) {
    type("edit 1 3 Acme\ndelete 2\n1\n");
    std::vector<ui_test::OrderLine> orders;
    ui_test::openReorder(orders);
    EXPECT_TRUE(printed("(the window stays open)"));
    auto window = ui::findOpenForm("frmSupplierReorder");
    ASSERT_NE(window, nullptr);
    terminal->interact(*window);

    EXPECT_EQ(orders, (std::vector<ui_test::OrderLine>{{101, 5, 7}, {103, 1, 3}}));
    EXPECT_FALSE(window->isLoaded());
    EXPECT_TRUE(printed("    # | StockID | Cantidad | Proveedor\n    1 | 101 | 5 | \n    2 | 102 | 2 | Bolt\n"));
}

TEST_F(TerminalUiTest, AWindowWithOnlyATimerRunsOnTheRealClockAndShowsItsLabel) {
    type("");
    auto waiting = std::make_shared<ui_test::WaitingWindow>(1);
    int reads = 0;
    waiting->status = [&] { return ++reads == 2 ? 3 : 1; };
    waiting->show(ui::Modality::Modal);

    EXPECT_EQ(waiting->polls, 2);
    EXPECT_TRUE(waiting->printed);
    EXPECT_TRUE(printed("lblMsg: Conectando al servidor de CFD..."));
    EXPECT_TRUE(printed("lblMsg: Solicitud de respuesta 1 de 10..."));
}

}  // namespace
