#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "platform/ui/terminal_ui.h"
#include "platform/ui/typed_date.h"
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
    EXPECT_TRUE(printed("[Error] (Pregunta)\nDesea reintentar?\nSí o No [s/n] > "));
    EXPECT_TRUE(printed("[T]\nContinuar?\nAceptar o Cancelar [a/c] > "));
    EXPECT_TRUE(printed("[Fin] (Información)\nListo\nEnter: Aceptar > "));
}

TEST_F(TerminalUiTest, InputBoxKeepsTheDefaultOnEnterAndCancelsOnEscape) {
    type("\nnew@example.com\n\x1b\n");
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio", "old@example.com"), "old@example.com");
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio", "old@example.com"), "new@example.com");
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio", "old@example.com"), std::nullopt);
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio", "old@example.com"), std::nullopt);  // end of input
    EXPECT_TRUE(printed("Email cliente\n[old@example.com] > "));
}

// The person reads the window's own words: each field asked for by the label that names it,
// the buttons by their captions, every hint in Spanish, the date as a date.
TEST_F(TerminalUiTest, AModalFormBecomesPromptsInTheWindowsWords) {
    // The amount, the second account, the date kept, then the first button (Aceptar).
    type("150\n2\n\n1\n");
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    dialog->show(ui::Modality::Modal);

    EXPECT_FALSE(dialog->Cancelled);
    EXPECT_EQ(dialog->textBox("txtAmount").text(), "150");
    EXPECT_EQ(dialog->comboBox("cboAccount").selectedData().toLong(), 12);
    EXPECT_EQ(out.str(),
              "\n== Pago de factura ==\n"
              "  Monto cobrado [0.00]: "
              "  Monto factura: 1,060.00 + Intereses: 35.00\n"
              "     1) Banco Norte\n"
              "     2) Banco Sur\n"
              "  Cuenta [] (número): "
              "  Fecha [14/12/2026] (dd/mm/aaaa): "
              "  1) Aceptar 2) Cancelar  0) Cerrar la ventana\n"
              "> ");
    for (const char* name : {"Label1", "txtAmount", "lblAMountDetail", "Label3", "cboAccount", "Label2",
                             "dtpDateOperation", "cmdOK", "cmdCancel", "frmInvoicePayment"})
        EXPECT_FALSE(printed(name)) << name;
}

TEST_F(TerminalUiTest, ARefusedButtonPromptsAgainAndTheEndOfInputClosesTheForm) {
    type("5\n\n\n1\n");  // an amount, no account, the date kept, OK: refused; then the input ends
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    dialog->show(ui::Modality::Modal);

    EXPECT_TRUE(dialog->Cancelled);
    EXPECT_FALSE(dialog->isLoaded());
    EXPECT_EQ(dialog->unloadModes, std::vector<ui::UnloadMode>{ui::UnloadMode::ControlMenu});
    EXPECT_TRUE(printed("Tiene que especificar una cuenta bancaria"));
}

// A refusal puts the focus on the field to correct: only that field is asked again, and any other
// is asked again by its name at the question.
TEST_F(TerminalUiTest, AfterARefusalOnlyTheRefusedFieldIsAskedAgain) {
    // An amount, no account, the date kept, Aceptar: refused (Enter on the box). Then the account
    // alone, the date by its name, and Aceptar again.
    type("5\n\n\n1\n\n2\nfecha\n01/12/2026\n1\n");
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    dialog->show(ui::Modality::Modal);

    EXPECT_FALSE(dialog->Cancelled);
    EXPECT_EQ(dialog->comboBox("cboAccount").selectedData().toLong(), 12);
    EXPECT_EQ(dialog->datePicker("dtpDateOperation").value().toDate(), runtime::fromCivil(2026, 12, 1));
    auto times = [&](const std::string& text) {
        int count = 0;
        for (auto at = out.str().find(text); at != std::string::npos; at = out.str().find(text, at + 1)) ++count;
        return count;
    };
    EXPECT_EQ(times("Monto cobrado ["), 1) << out.str();
    EXPECT_EQ(times("Cuenta ["), 2) << out.str();
    EXPECT_EQ(times("Fecha ["), 2) << out.str();
    EXPECT_TRUE(printed("Tiene que especificar una cuenta bancaria\nEnter: Aceptar > \n== Pago de factura ==\n"
                        "  Monto factura: 1,060.00 + Intereses: 35.00\n     1) Banco Norte\n     2) Banco Sur\n"
                        "  Cuenta [] (número): "))
        << out.str();
    EXPECT_TRUE(printed("  (o el nombre de un campo para cambiarlo: Monto cobrado, Cuenta, Fecha)\n"));
}

// The date is read as the desktop's field reads it: typed with separators or as digits alone; a
// year the host cannot hold, or text that is no date, is told in Spanish and the date asked again.
TEST_F(TerminalUiTest, ADateIsTypedAsAClerkTypesItAndAYearTheHostCannotHoldIsAskedAgain) {
    const struct {
        const char* typed;
        int year, month, day;
        bool refusedFirst;
    } cases[] = {
        {"5/11/2026\n", 2026, 11, 5, false},
        {"10122026\n", 2026, 12, 10, false},
        {"10/12/0026\n10/12/2026\n", 2026, 12, 10, true},
        {"mañana\n05-11-2026\n", 2026, 11, 5, true},
    };
    for (const auto& c : cases) {
        out.str({});
        type(std::string("150\n2\n") + c.typed + "1\n");
        auto dialog = std::make_shared<ui_test::PaymentDialog>();
        dialog->show(ui::Modality::Modal);
        EXPECT_FALSE(dialog->Cancelled) << c.typed;
        EXPECT_EQ(dialog->datePicker("dtpDateOperation").value().toDate(), runtime::fromCivil(c.year, c.month, c.day))
            << c.typed;
        const std::string typedFirst = std::string(c.typed).substr(0, std::string(c.typed).find('\n'));
        const std::string refusal = ui::readTypedDate(typedFirst, "Fecha").refusal;
        EXPECT_EQ(!refusal.empty(), c.refusedFirst) << c.typed;
        if (c.refusedFirst) EXPECT_TRUE(printed("  (" + refusal + ")\n  Fecha [")) << out.str();

    }
}

TEST_F(TerminalUiTest, AGridIsPrintedAndEditedFromTheActionPrompt) {
    // Columns by their number or by their caption as the table shows it; entries by their text,
    // letter case aside. A cell that refuses a text is asked again at once: Enter leaves it.
    type("editar 1 StockID 105\neditar 1 3 Nadie\n\nborrar 9\nbogus\neditar 1 proveedor acme\neditar 3 Cantidad 4\n"
         "borrar 2\n1\n");
    std::vector<ui_test::OrderLine> orders;
    ui_test::openReorder(orders);
    EXPECT_TRUE(printed("(la ventana sigue abierta)"));
    auto window = ui::findOpenForm("frmSupplierReorder");
    ASSERT_NE(window, nullptr);
    terminal->interact(*window);

    EXPECT_EQ(orders, (std::vector<ui_test::OrderLine>{{101, 5, 7}, {103, 4, 3}}));
    EXPECT_FALSE(window->isLoaded());
    EXPECT_TRUE(printed("    # | StockID | Cantidad | Proveedor\n    1 | 101 | 5 | \n    2 | 102 | 2 | Bolt\n"));
    EXPECT_TRUE(printed("(editar <fila> <columna> <valor>, borrar <fila>, elegir <fila>)"));
    // Refusals are told in Spanish and change nothing.
    EXPECT_TRUE(printed("(la columna StockID no se puede cambiar)"));
    EXPECT_TRUE(printed("(Fila 1: \"Nadie\" no está en la lista \"Proveedor\": escriba el nombre de una de sus "
                        "entradas o elíjala en la lista.)"));
    EXPECT_TRUE(printed("(no hay esa fila)"));
    EXPECT_TRUE(printed("(no se entendió; escriba el número de una acción)"));
}

// "agregar" asks the new row's product first: without one, or with one the form refuses, no row
// is added; a row the form keeps takes its other columns next.
TEST_F(TerminalUiTest, ARowAddedFromTheActionPromptTakesItsProductFirst) {
    type("agregar\n\nagregar\n999\n\nagregar\n104\n4\nNadie\n\neditar 1 3 Acme\neditar 4 3 Bolt\n1\n");
    std::vector<ui_test::OrderLine> orders;
    ui_test::openReorder(orders, true);
    auto window = ui::findOpenForm("frmSupplierReorder");
    ASSERT_NE(window, nullptr);
    terminal->interact(*window);

    EXPECT_EQ(orders, (std::vector<ui_test::OrderLine>{{101, 5, 7}, {102, 2, 3}, {103, 1, 3}, {104, 4, 3}}))
        << out.str();
    EXPECT_TRUE(printed("(agregar, editar <fila> <columna> <valor>, borrar <fila>, elegir <fila>)"));
    EXPECT_TRUE(printed("  Fila nueva, StockID: "));
    EXPECT_TRUE(printed("  (sin StockID no se agrega la fila)\n"));
    EXPECT_TRUE(printed("No hay ese producto"));
    EXPECT_TRUE(printed("  Fila 4, Cantidad []: "));
    EXPECT_TRUE(printed("  (Fila 4: \"Nadie\" no está en la lista \"Proveedor\": escriba el nombre de una de sus "
                        "entradas o elíjala en la lista.)\n"));
}

TEST_F(TerminalUiTest, AWindowWithOnlyATimerRunsOnTheRealClockAndShowsItsLabel) {
    type("");
    auto waiting = std::make_shared<ui_test::WaitingWindow>(1);
    int reads = 0;
    waiting->status = [&] { return ++reads == 2 ? 3 : 1; };
    waiting->show(ui::Modality::Modal);

    EXPECT_EQ(waiting->polls, 2);
    EXPECT_TRUE(waiting->printed);
    EXPECT_TRUE(printed("== Solicitud de factura ==\n  Conectando al servidor de CFD...\n"));
    EXPECT_TRUE(printed("\n  Solicitud de respuesta 1 de 10...\n"));
    EXPECT_FALSE(printed("lblMsg"));
}

// While the waiting window waits, a line typed on the terminal is read: 0 closes the window, at
// once, anything else says how to.
TEST_F(TerminalUiTest, AWaitingWindowIsLeftWithZero) {
    in.str("espera\n0\n");
    int waits = 0;
    terminal = std::make_shared<ui::TerminalUi>(in, out, [&](ui::Millis time) {
        // Nothing typed during the first wait: the timer ticks once.
        if (++waits > 1) return true;
        std::this_thread::sleep_for(time);
        return false;
    });
    ui::installForThread(terminal);
    auto waiting = std::make_shared<ui_test::WaitingWindow>(1);
    waiting->show(ui::Modality::Modal);

    EXPECT_FALSE(waiting->isLoaded());
    EXPECT_EQ(waiting->polls, 1);
    EXPECT_FALSE(waiting->printed);
    EXPECT_TRUE(printed("  Conectando al servidor de CFD...\n  0) Cerrar la ventana sin esperar más\n"));
    EXPECT_TRUE(printed("  (escriba 0 y Enter para cerrar la ventana)\n"));
}

// A formula on one line: the signs around a field name nothing, nor does a sentence above it.
class PriceFormula : public ui::Form {
public:
    PriceFormula() : Form("frmProductPriceChange") {}

protected:
    void createControls() override {
        setCaption("Cambio masivo de precios");
        add<ui::Label>("Label4").setCaption("Esta formula se aplicara a los productos seleccionados");
        auto& types = add<ui::ComboBox>("cboPriceType");
        types.addItem("Costo");
        types.addItem("P. Lista");
        types.setListIndex(0);
        types.setAccessibleName("Precio");
        add<ui::Label>("Label3").setCaption("X");
        add<ui::TextBox>("txtPricePerc").setText("100");
        add<ui::Label>("Label1").setCaption("%");
        add<ui::Label>("Label2").setCaption("Redondeo");
        auto& rounding = add<ui::ComboBox>("cboRoundPrice");
        rounding.addItem("(Ningun)");
        rounding.setListIndex(0);
        add<ui::CheckBox>("chkAll").setCaption("&Todos los productos");
        auto& ok = add<ui::Button>("cmdOK");
        ok.setCaption("&Aceptar");
        ok.onClick = [this] { hide(); };
    }
};

TEST_F(TerminalUiTest, AFieldIsAskedByTheCaptionBesideItElseByItsNameNeverBySignsOrASentence) {
    type("2\n110\n\ns\n1\n");
    auto form = std::make_shared<PriceFormula>();
    form->show(ui::Modality::Modal);

    EXPECT_EQ(form->comboBox("cboPriceType").text(), "P. Lista");
    EXPECT_EQ(form->textBox("txtPricePerc").text(), "110");
    EXPECT_TRUE(form->checkBox("chkAll").checked());
    // The sentence is read as a text of its own; a field without a name says what it is.
    EXPECT_TRUE(printed("\n  Esta formula se aplicara a los productos seleccionados\n    *1) Costo\n"));
    EXPECT_TRUE(printed("  Precio [Costo] (número): "));
    EXPECT_TRUE(printed("  Texto [100] %: "));
    EXPECT_TRUE(printed("  Redondeo [(Ningun)] (número): "));
    EXPECT_TRUE(printed("  Todos los productos [s/n] (n): "));
    EXPECT_FALSE(printed("seleccionados [")) << out.str();
    EXPECT_FALSE(printed("X [")) << out.str();
}

}  // namespace
