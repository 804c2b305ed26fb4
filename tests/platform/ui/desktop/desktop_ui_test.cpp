// The desktop presenter on the tests' virtual display: forms as real windows, driven through
// their widgets as a person drives them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QCalendarWidget>
#include <QComboBox>
#include <QMenu>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "platform/automation/error.h"
#include "platform/ui/desktop/boxes.h"
#include "platform/ui/desktop/list_field.h"
#include "platform/ui/desktop/widget_driver.h"
#include "tests/platform/ui/desktop/desktop_fixture.h"
#include "tests/platform/ui/desktop/x_person.h"
#include "tests/platform/ui/test_forms.h"

namespace {

using desktop_test::DesktopTest;
using ui::desktop::FormWindow;
namespace desktop = ui::desktop;

bool shows(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A key by its X name, pressed on the display's keyboard into the widget's window.
void key(QWidget& target, const char* name) { desktop::pressKey(target, name); }

// Where a widget stands in its window.
QRect placeOf(const QWidget& widget) { return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size()); }

TEST_F(DesktopTest, AModalFormIsAWindowOfItsCaptionAndControlsAndReturnsOnceHidden) {
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    bool looked = false;
    whenShown([&](ui::Form& form, FormWindow& window) {
        looked = true;
        EXPECT_EQ(window.windowTitle().toStdString(), "Pago de factura");
        EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
        const auto texts = textsOf(window);
        for (const char* text : {"Monto cobrado", "Monto factura: 1,060.00 + Intereses: 35.00", "Cuenta", "Fecha",
                                 "&Aceptar", "&Cancelar", "Banco Norte", "Banco Sur", "0.00"})
            EXPECT_TRUE(shows(texts, text)) << text;
        for (const auto& control : form.controls()) EXPECT_FALSE(shows(texts, control->name())) << control->name();
        EXPECT_EQ(widget<QLineEdit>(window, "dtpDateOperation")->text().toStdString(), "14/12/2026");

        // Each label beside the field it names, the buttons in a row at the foot.
        for (auto [label, field] : {std::pair{"Label1", "txtAmount"}, {"Label3", "cboAccount"}, {"Label2", "dtpDateOperation"}}) {
            const QRect caption = placeOf(*window.widget(label)), input = placeOf(*window.widget(field));
            EXPECT_LT(caption.right(), input.left()) << label;
            EXPECT_TRUE(caption.top() < input.bottom() && input.top() < caption.bottom()) << label;
        }
        const QRect ok = placeOf(*window.widget("cmdOK")), cancel = placeOf(*window.widget("cmdCancel"));
        EXPECT_EQ(ok.top(), cancel.top());
        EXPECT_LT(ok.right(), cancel.left());
        EXPECT_GT(ok.top(), placeOf(*window.widget("dtpDateOperation")).bottom());

        desktop::fill(window, "txtAmount", "150");
        desktop::fill(window, "cboAccount", "Banco Sur");
        desktop::fill(window, "dtpDateOperation", "2026-12-10");
        desktop::press(window, "cmdOK");
    });
    dialog->show(ui::Modality::Modal);

    EXPECT_TRUE(looked);
    EXPECT_FALSE(dialog->Cancelled);
    EXPECT_EQ(dialog->textBox("txtAmount").text(), "150");
    EXPECT_EQ(dialog->comboBox("cboAccount").selectedData().toLong(), 12);
    EXPECT_EQ(dialog->datePicker("dtpDateOperation").value(), automation::Variant(runtime::fromCivil(2026, 12, 10)));
    EXPECT_TRUE(dialog->isLoaded());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(desktop->windowOf(*dialog), nullptr);
}

TEST_F(DesktopTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    whenShown([&](ui::Form&, FormWindow& window) {
        desktop::fill(window, "txtAmount", "150");
        desktop::fill(window, "cboAccount", "Banco Norte");
        key(*window.widget("txtAmount"), "Return");
    });
    dialog->show(ui::Modality::Modal);
    EXPECT_FALSE(dialog->Cancelled);

    dialog->unload();
    whenShown([&](ui::Form&, FormWindow& window) {
        desktop::fill(window, "txtAmount", "150");
        key(*window.widget("txtAmount"), "Escape");
    });
    dialog->show(ui::Modality::Modal);
    EXPECT_TRUE(dialog->Cancelled);
    EXPECT_TRUE(dialog->isLoaded());  // Cancel hides
}

// A form whose code puts the focus on its second field when it is shown.
class SecondFieldFirstForm : public ui::Form {
public:
    SecondFieldFirstForm() : ui::Form("frmSecondFieldFirst") { setCaption("Campos"); }

private:
    void createControls() override {
        add<ui::TextBox>("txtFirst");
        add<ui::TextBox>("txtSecond");
    }
    void onActivate() override { textBox("txtSecond").setFocus(); }
};

TEST_F(DesktopTest, TheFieldTheFormsCodeFocusesWhenShownKeepsTheFocus) {
    auto form = std::make_shared<SecondFieldFirstForm>();
    bool focused = false;
    whenShown([&](ui::Form&, FormWindow& window) {
        focused = until([&] { return QApplication::focusWidget() == window.widget("txtSecond"); });
        desktop::closeBox(window);
    });
    form->show(ui::Modality::Modal);
    EXPECT_TRUE(focused);
}

TEST_F(DesktopTest, TheCloseBoxClosesTheFormUnlessItRefuses) {
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    dialog->refuseToClose = true;
    whenShown([&](ui::Form&, FormWindow& window) {
        desktop::closeBox(window);
        EXPECT_TRUE(window.isVisible());
        dialog->refuseToClose = false;
        desktop::closeBox(window);
    });
    dialog->show(ui::Modality::Modal);
    EXPECT_FALSE(dialog->isLoaded());
    EXPECT_EQ(dialog->unloadModes, (std::vector<ui::UnloadMode>(2, ui::UnloadMode::ControlMenu)));
}

class FailingForm : public ui::Form {
public:
    FailingForm() : Form("frmFailing") {}

protected:
    void createControls() override {
        setCaption("Falla");
        auto& go = add<ui::Button>("cmdGo");
        go.setCaption("Seguir");
        go.onClick = [] { automation::raise(5, "Invalid procedure call or argument"); };
    }
};

TEST_F(DesktopTest, AnErrorOfAHandlerReachesTheCallerOfAModalFormAndIsShownForAnyOther) {
    auto modal = std::make_shared<FailingForm>();
    whenShown([](ui::Form&, FormWindow& window) { desktop::press(window, "cmdGo"); });
    try {
        modal->show(ui::Modality::Modal);
        ADD_FAILURE() << "no error";
    } catch (const automation::AutomationError& error) {
        EXPECT_EQ(error.description(), "Invalid procedure call or argument");
    }
    modal->unload();
    whenShown({});

    // Nobody called the handler of a window without a modal loop: the person is told.
    std::vector<std::string> told;
    desktop->onMessageShown([&](QMessageBox& box, const ui::Message& message) {
        told.push_back(message.title + ": " + message.text);
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        box.button(QMessageBox::Ok)->click();
    });
    auto modeless = std::make_shared<FailingForm>();
    modeless->show();
    desktop->settle();
    desktop::press(*desktop->windowOf(*modeless), "cmdGo");
    EXPECT_EQ(told, std::vector<std::string>{"Falla: Invalid procedure call or argument"});
}

TEST_F(DesktopTest, AWindowShownWithoutAModalLoopKeepsWorkingAfterTheCall) {
    std::vector<ui_test::OrderLine> orders;
    ui_test::openReorder(orders);  // returns at once
    auto form = ui::findOpenForm("frmSupplierReorder");
    ASSERT_NE(form, nullptr);
    FormWindow* window = desktop->windowOf(*form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->windowModality(), Qt::ApplicationModal);

    auto* table = widget<QTableWidget>(*window, "jgdItems");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text().toStdString(), "Proveedor");
    EXPECT_EQ(table->item(1, 2)->text().toStdString(), "Bolt");  // the supplier's name, not its number
    // The person picks a supplier in the drop-down column.
    table->item(0, 2)->setText("Acme");
    // Delete on a cell empties it for the person to type anew; the row stays.
    table->setCurrentCell(1, 1);
    table->setFocus();
    key(*table, "Delete");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "");
    desktop::typeKeys(*editor, "4");
    key(*editor, "Return");
    EXPECT_EQ(form->grid("jgdItems").rowCount(), 3);
    EXPECT_EQ(form->grid("jgdItems").cellText(1, 1), "4");
    // A row chosen whole by its header goes once the person says so.
    std::vector<std::string> asked;
    desktop->onMessageShown([&](QMessageBox& box, const ui::Message& message) {
        asked.push_back(message.title + ": " + message.text);
        box.button(asked.size() == 1 ? QMessageBox::No : QMessageBox::Yes)->click();
    });
    for (int time = 0; time < 2; ++time) {
        table->selectRow(1);
        table->setFocus();
        key(*table, "Delete");
    }
    EXPECT_EQ(asked, std::vector<std::string>(2, "Productos por ordenar: ¿Eliminar la fila 2?"));
    EXPECT_EQ(form->grid("jgdItems").rowCount(), 2);
    EXPECT_EQ(table->rowCount(), 2);
    // A read-only column cannot be edited.
    EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);

    desktop::press(*window, "cmdGenerate");
    EXPECT_EQ(orders, (std::vector<ui_test::OrderLine>{{101, 5, 7}, {103, 1, 3}}));
    EXPECT_FALSE(form->isLoaded());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesktopTest, TheTimersOfAWindowShownModallyTickFromItsLoopOnTheClock) {
    auto waiting = std::make_shared<ui_test::WaitingWindow>();
    int reads = 0;
    waiting->status = [&] { return ++reads == 2 ? 3 : 1; };
    std::vector<std::string> messages;
    whenShown([&](ui::Form&, FormWindow& window) {
        auto* message = widget<QLabel>(window, "lblMsg");
        messages.push_back(message->text().toStdString());
        // Nothing ticks before the interval has passed on the clock.
        runFor(200);
        EXPECT_EQ(waiting->polls, 0);
        clock->advance(ui::Millis(5000));
        EXPECT_TRUE(until([&] { return message->text().startsWith("Solicitud"); }));
        messages.push_back(message->text().toStdString());
        clock->advance(ui::Millis(5000));
    });
    waiting->show(ui::Modality::Modal);
    EXPECT_EQ(waiting->polls, 2);
    EXPECT_TRUE(waiting->printed);
    EXPECT_EQ(messages, (std::vector<std::string>{"Conectando al servidor de CFD...", "Solicitud de respuesta 1 de 10..."}));
}

class TickingForm : public ui::Form {
public:
    TickingForm() : Form("frmTicking") {}
    int ticks = 0;

protected:
    void createControls() override {
        setCaption("Reloj");
        add<ui::Label>("lblTicks").setCaption("0");
        auto& timer = add<ui::Timer>("tmrTick");
        timer.setInterval(1000);
        timer.onTick = [this] { label("lblTicks").setCaption(std::to_string(++ticks)); };
    }
};

TEST_F(DesktopTest, DoEventsRunsWhatIsPendingAndTheDueTimersAndTheBusyPointerIsTheWaitCursor) {
    auto form = std::make_shared<TickingForm>();
    form->show();
    bool posted = false;
    QTimer::singleShot(0, [&] { posted = true; });
    clock->advance(ui::Millis(1000));
    ui::doEvents();
    EXPECT_TRUE(posted);
    EXPECT_EQ(form->ticks, 1);
    EXPECT_EQ(widget<QLabel>(*desktop->windowOf(*form), "lblTicks")->text().toStdString(), "1");

    ui::setBusyPointer(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(ui::busyPointer());
    ui::setBusyPointer(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DesktopTest, MessageBoxesAndInputBoxesSpeakSpanish) {
    struct Case {
        ui::Buttons buttons;
        ui::Icon icon;
        QMessageBox::Icon shown;
        std::vector<std::string> captions;
        QMessageBox::StandardButton press;  // NoButton: Escape
        ui::Answer answer;
    };
    const std::vector<Case> cases = {
        {ui::Buttons::OK, ui::Icon::Information, QMessageBox::Information, {"Aceptar"}, QMessageBox::Ok, ui::Answer::OK},
        {ui::Buttons::OKCancel, ui::Icon::Exclamation, QMessageBox::Warning, {"Aceptar", "Cancelar"}, QMessageBox::Ok, ui::Answer::OK},
        {ui::Buttons::OKCancel, ui::Icon::None, QMessageBox::NoIcon, {"Aceptar", "Cancelar"}, QMessageBox::NoButton, ui::Answer::Cancel},
        {ui::Buttons::YesNo, ui::Icon::Question, QMessageBox::Question, {"&No", "&Sí"}, QMessageBox::Yes, ui::Answer::Yes},
        {ui::Buttons::YesNo, ui::Icon::Critical, QMessageBox::Critical, {"&No", "&Sí"}, QMessageBox::NoButton, ui::Answer::No},
    };
    for (const auto& c : cases) {
        desktop->onMessageShown([&](QMessageBox& box, const ui::Message&) {
            EXPECT_EQ(box.windowTitle().toStdString(), "Envío");
            EXPECT_EQ(box.text().toStdString(), "¿Enviar la factura?");
            EXPECT_EQ(box.icon(), c.shown);
            std::vector<std::string> captions;  // in alphabetical order
            for (auto* button : box.buttons()) captions.push_back(button->text().toStdString());
            std::sort(captions.begin(), captions.end());
            EXPECT_EQ(captions, c.captions);
            if (c.press == QMessageBox::NoButton) key(box, "Escape");
            else box.button(c.press)->click();
        });
        EXPECT_EQ(ui::messageBox("¿Enviar la factura?", c.buttons, c.icon, "Envío"), c.answer);
    }
    for (auto [button, word] : {std::pair{QMessageBox::Retry, "Reintentar"}, {QMessageBox::Ignore, "Omitir"},
                                {QMessageBox::Abort, "Anular"}, {QMessageBox::Cancel, "Cancelar"}})
        EXPECT_EQ(desktop::spanishCaption(button).toStdString(), word);
    // Qt's own dialogs say the same words.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancelar");

    desktop->onInputShown([](QInputDialog& box, const ui::InputRequest&) {
        EXPECT_EQ(box.windowTitle().toStdString(), "Envío");
        EXPECT_EQ(box.labelText().toStdString(), "Email cliente");
        EXPECT_EQ(box.okButtonText().toStdString(), "Aceptar");
        EXPECT_EQ(box.cancelButtonText().toStdString(), "Cancelar");
        box.setTextValue("nuevo@example.com");
        box.accept();
    });
    EXPECT_EQ(ui::inputBox("Email cliente", "Envío", "viejo@example.com"), "nuevo@example.com");
    desktop->onInputShown([](QInputDialog& box, const ui::InputRequest&) { box.reject(); });
    EXPECT_EQ(ui::inputBox("Email cliente", "Envío", "viejo@example.com"), std::nullopt);
}

class ChoicesForm : public ui::Form {
public:
    ChoicesForm() : Form("frmChoices") {}
    int clicks = 0;

protected:
    void createControls() override {
        setCaption("Opciones");
        auto& all = add<ui::CheckBox>("chkAll");
        all.setCaption("&Todos los clientes");
        all.onClick = [this] { ++clicks; };
        add<ui::Label>("Label1").setCaption("Moneda");
        auto& currency = add<ui::ComboBox>("cboCurrency");
        currency.addItem("Pesos", std::int32_t{1});
        currency.addItem("Dólares", std::int32_t{2});
        auto& ok = add<ui::Button>("cmdOK");
        ok.setCaption("&Aceptar");
        ok.onClick = [this] { hide(); };
    }
};

TEST_F(DesktopTest, ACheckBoxAndAListTakeWhatThePersonChoosesAndShowWhatTheCodeSets) {
    auto form = std::make_shared<ChoicesForm>();
    whenShown([&](ui::Form&, FormWindow& window) {
        auto* all = widget<QCheckBox>(window, "chkAll");
        EXPECT_EQ(all->text().toStdString(), "&Todos los clientes");
        desktop::fill(window, "chkAll", "1");
        desktop::fill(window, "cboCurrency", "Dólares");
        EXPECT_TRUE(form->checkBox("chkAll").checked());
        EXPECT_EQ(form->clicks, 1);
        EXPECT_EQ(form->comboBox("cboCurrency").selectedData().toLong(), 2);
        // The form's code clears it: the window shows that.
        form->checkBox("chkAll").setChecked(false);
        ui::doEvents();
        EXPECT_FALSE(all->isChecked());
        // A text that names no entry is typed all the same: the list is left without one and
        // keeps the text for the form to refuse, and says so in place of an entry.
        desktop::fill(window, "cboCurrency", "Euros");
        EXPECT_EQ(form->comboBox("cboCurrency").listIndex(), -1);
        EXPECT_EQ(form->comboBox("cboCurrency").untaken(), "Euros");
        EXPECT_EQ(dynamic_cast<desktop::ListField*>(widget<QComboBox>(window, "cboCurrency"))->notInList().toStdString(),
                  "\"Euros\" no está en la lista");
        desktop::fill(window, "cboCurrency", "dol");
        EXPECT_EQ(form->comboBox("cboCurrency").selectedData().toLong(), 2);
        EXPECT_EQ(dynamic_cast<desktop::ListField*>(widget<QComboBox>(window, "cboCurrency"))->notInList().toStdString(), "");
        EXPECT_THROW(desktop::fill(window, "lblNobody", "1"), std::invalid_argument);
        desktop::press(window, "cmdOK");
    });
    form->show(ui::Modality::Modal);
    EXPECT_EQ(form->clicks, 2);
    EXPECT_FALSE(form->isVisible());
}

class DesignedForm : public ui::Form {
public:
    DesignedForm() : Form("frmDesigned") {}

protected:
    void createControls() override {
        setCaption("Diseño");
        resize(4875, 1875);
        auto& close = add<ui::Button>("cmdClose");
        close.setCaption("&Cerrar");
        close.setLeft(120);
        close.setTop(1380);
        close.setWidth(1365);
        close.setHeight(345);
        close.onClick = [this] { unload(); };
        add<ui::Label>("lblNote").setCaption("Sin lugar en el diseño");
    }
};

TEST_F(DesktopTest, ADesignsTwipsAreFifteenToAPixelAndTheRestStandsAboveWhatItPlaces) {
    auto form = std::make_shared<DesignedForm>();
    whenShown([&](ui::Form&, FormWindow& window) {
        EXPECT_EQ(window.size(), QSize(325, 125));
        EXPECT_EQ(window.minimumSize(), window.maximumSize());  // a design's size is kept
        EXPECT_EQ(placeOf(*window.widget("cmdClose")), QRect(8, 92, 91, 23));
        EXPECT_LT(placeOf(*window.widget("lblNote")).bottom(), 92);
        desktop::press(window, "cmdClose");
    });
    form->show(ui::Modality::Modal);
    EXPECT_FALSE(form->isLoaded());
}

TEST_F(DesktopTest, EachAppearanceLeavesAPictureNamedByItsForm) {
    const auto folder = std::filesystem::temp_directory_path() / ("desktop_ui_pictures_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    desktop->saveScreenshotsIn(folder);
    QSize windowSize;
    whenShown([&](ui::Form&, FormWindow& window) {
        windowSize = window.size();
        desktop::press(window, "cmdCancel");
    });
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    dialog->show(ui::Modality::Modal);
    dialog->show(ui::Modality::Modal);
    desktop->onMessageShown([](QMessageBox& box, const ui::Message&) { box.button(QMessageBox::Ok)->click(); });
    ui::inform("Listo", "Fin");

    for (const char* name : {"frmInvoicePayment-01.png", "frmInvoicePayment-02.png", "MessageBox-01.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(folder / "frmInvoicePayment-03.png"));
    const QImage picture(QString::fromStdString((folder / "frmInvoicePayment-01.png").string()));
    EXPECT_EQ(picture.width(), windowSize.width());
    EXPECT_GT(picture.height(), windowSize.height());  // the caption bar above the window
    std::filesystem::remove_all(folder);
}

// Keys pressed on the widget that has the focus now, as a person types them.
void typeHere(const QString& text) {
    if (QWidget* focused = QApplication::focusWidget()) desktop::typeKeys(*focused, text);
    else ADD_FAILURE() << "no widget has the focus to type " << text.toStdString();
}
void keyHere(const char* code) {
    if (QWidget* focused = QApplication::focusWidget()) key(*focused, code);
    else ADD_FAILURE() << "no widget has the focus for the key " << code;
}
// The window is the active one, as it is for the person who types into it.
bool active(const QWidget& window) {
    return DesktopTest::until([&] { return window.isActiveWindow(); });
}

TEST_F(DesktopTest, ADateFieldTakesTheDateAsTheClerkTypesItAndShowsItBack) {
    const struct {
        const char* typed;
        runtime::Date saved;
        const char* shownBack;
    } cases[] = {
        {"10/12/2026", runtime::fromCivil(2026, 12, 10), "10/12/2026"},
        {"5/11/2026", runtime::fromCivil(2026, 11, 5), "05/11/2026"},
        {"10122026", runtime::fromCivil(2026, 12, 10), "10/12/2026"},
        {"1-3-27", runtime::fromCivil(2027, 3, 1), "01/03/2027"},
    };
    for (const auto& c : cases) {
        auto dialog = std::make_shared<ui_test::PaymentDialog>();
        std::string shown;
        whenShown([&](ui::Form&, FormWindow& window) {
            ASSERT_TRUE(active(window));
            desktop::fill(window, "txtAmount", "150");
            desktop::fill(window, "cboAccount", "Banco Sur");
            desktop::fill(window, "dtpDateOperation", c.typed);
            // What the clerk typed stays while the clerk is in the field...
            EXPECT_EQ(widget<QLineEdit>(window, "dtpDateOperation")->text().toStdString(), c.typed);
            // ... and comes back in the regional form once the clerk leaves it.
            keyHere("Tab");
            until([&] { return widget<QLineEdit>(window, "dtpDateOperation")->text().toStdString() == c.shownBack; });
            shown = widget<QLineEdit>(window, "dtpDateOperation")->text().toStdString();
            desktop::press(window, "cmdOK");
        });
        dialog->show(ui::Modality::Modal);
        EXPECT_FALSE(dialog->Cancelled) << c.typed;
        EXPECT_EQ(dialog->datePicker("dtpDateOperation").value(), automation::Variant(c.saved)) << c.typed;
        EXPECT_EQ(shown, c.shownBack) << c.typed;
    }
}

TEST_F(DesktopTest, ADateTheFieldCannotKeepIsRefusedInSpanishBeforeTheWindowGoesOn) {
    answerBoxes();
    const std::string how = " Escríbala como dd/mm/aaaa (día, mes y año con sus cuatro cifras).";
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    whenShown([&](ui::Form& form, FormWindow& window) {
        ASSERT_TRUE(active(window));
        auto* field = widget<QLineEdit>(window, "dtpDateOperation");
        desktop::fill(window, "txtAmount", "150");
        desktop::fill(window, "cboAccount", "Banco Sur");

        // Aceptar (clicked, or Enter in the field) does not go on with a year the database
        // cannot hold: the box says why and the clerk is back in the field.
        desktop::fill(window, "dtpDateOperation", "10/12/0026");
        desktop::press(window, "cmdOK");
        keyHere("Return");
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(boxes, std::vector<std::string>(2, "El año 26 de \"10/12/0026\" en \"Fecha\" está fuera de los que guarda "
                                                      "la base de datos (1753 a 9999)." + how));
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->text().toStdString(), "10/12/0026");

        // Leaving it, with Tab or for another field, is refused the same way.
        boxes.clear();
        desktop::fill(window, "dtpDateOperation", "31/02/2026");
        keyHere("Tab");
        EXPECT_EQ(QApplication::focusWidget(), field);
        window.widget("txtAmount")->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(boxes, std::vector<std::string>(2, "\"31/02/2026\" no es una fecha que se pueda leer en \"Fecha\"." + how));

        // Cancel is always there.
        desktop::press(window, "cmdCancel");
    });
    dialog->show(ui::Modality::Modal);
    EXPECT_TRUE(dialog->Cancelled);
    EXPECT_EQ(dialog->datePicker("dtpDateOperation").value(),
              automation::Variant(runtime::fromCivil(2026, 12, 14, 20, 8, 48)));
}

TEST_F(DesktopTest, TheCalendarBesideADateFieldPicksTheDay) {
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    whenShown([&](ui::Form&, FormWindow& window) {
        ASSERT_TRUE(active(window));
        auto* field = widget<QLineEdit>(window, "dtpDateOperation");
        field->setFocus();
        keyHere("F4");
        auto* calendar = field->findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        EXPECT_TRUE(until([&] { return calendar->isVisible(); }));
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 14));  // on the field's day
        emit calendar->activated(QDate(2027, 1, 6));
        EXPECT_FALSE(calendar->isVisible());
        EXPECT_EQ(field->text().toStdString(), "06/01/2027");
        desktop::press(window, "cmdCancel");
    });
    dialog->show(ui::Modality::Modal);
    EXPECT_EQ(dialog->datePicker("dtpDateOperation").value(), automation::Variant(runtime::fromCivil(2027, 1, 6)));
}

class AccountsForm : public ui::Form {
public:
    AccountsForm() : Form("frmAccounts") {}

protected:
    void createControls() override {
        setCaption("Cuentas");
        add<ui::Label>("Label1").setCaption("Cuenta");
        auto& accounts = add<ui::ComboBox>("cboAccount");
        accounts.addItem("Cuenta de cheques", std::int32_t{501});
        accounts.addItem("Cuenta de cheques demo", std::int32_t{6001});
        accounts.addItem("Caja chica", std::int32_t{7});
        accounts.addItem("Cuenta en dólares", std::int32_t{6002});
        auto& ok = add<ui::Button>("cmdOK");
        ok.setCaption("&Aceptar");
        ok.onClick = [this] { hide(); };
    }
};

// What is typed on the display's keyboard arrives as typed: capitals (Shift), accented letters
// (AltGr, AltGr and Shift), signs, and a character the layout lacks (lent a free key).
TEST_F(DesktopTest, TextTypedOnTheKeyboardArrivesAsTyped) {
    const std::string typed = "Añadir Puntos: Ñandú, P. Promo / 10.5 % Ş";
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    whenShown([&](ui::Form&, FormWindow& window) {
        ASSERT_TRUE(active(window));
        desktop::fill(window, "txtAmount", typed);
        desktop::press(window, "cmdCancel");
    });
    dialog->show(ui::Modality::Modal);
    EXPECT_EQ(dialog->textBox("txtAmount").text(), typed);
}

// Typed on the display's keyboard: capitals with Shift, accents with AltGr, and pauses.
TEST_F(DesktopTest, AListChosenByTypingPicksTheEntryWhoseTextWasTyped) {
    const struct {
        std::vector<const char*> typed;  // typed one after the other, with a pause of 1.2 s between
        int entry;                       // -1: none
        const char* notInList;           // what the list says of the text typed, if anything
    } cases[] = {
        {{"Cuenta de cheques demo"}, 1, ""},  // not its shorter neighbour; the space opens nothing
        {{"Cuenta de cheques"}, 0, ""},
        {{"cuenta de cheques DEMO"}, 1, ""},  // letter case aside, Shift held for the capitals
        {{"Caja Chica"}, 2, ""},
        {{"Cuenta en dolares"}, 3, ""},  // accents aside
        {{"cuenta en DÓLARES"}, 3, ""},  // AltGr and Shift held for the Ó
        {{"chica"}, 2, ""},              // the beginning of a word of the entry
        {{"Dólares"}, 3, ""},
        // A text that names several entries, or none, leaves the list without entry, and says so.
        {{"Cuenta de ch"}, -1, "\"Cuenta de ch\" es más de una entrada"},
        {{"Cuenta de ahorro"}, -1, "\"Cuenta de ahorro\" no está en la lista"},
        {{"Banco"}, -1, "\"Banco\" no está en la lista"},
        // A pause, before a space or not, goes on with the text typed: it never starts it over.
        {{"Cuenta de cheques", " demo"}, 1, ""},
        {{"Cuenta", " en", " d"}, 3, ""},
        {{"Cuenta de", "Caja"}, -1, "\"Cuenta deCaja\" no está en la lista"},
    };
    for (const auto& c : cases) {
        auto form = std::make_shared<AccountsForm>();
        const std::string whole = [&] {
            std::string text;
            for (const char* part : c.typed) text += part;
            return text;
        }();
        whenShown([&](ui::Form&, FormWindow& window) {
            ASSERT_TRUE(active(window));
            auto* list = dynamic_cast<desktop::ListField*>(widget<QComboBox>(window, "cboAccount"));
            ASSERT_NE(list, nullptr);
            list->setFocus();
            for (std::size_t i = 0; i < c.typed.size(); ++i) {
                if (i > 0) runFor(1200);
                typeHere(QString::fromUtf8(c.typed[i]));
            }
            EXPECT_FALSE(list->view()->isVisible()) << whole;
            EXPECT_EQ(list->notInList().toStdString(), c.notInList) << whole;
            desktop::press(window, "cmdOK");
        });
        form->show(ui::Modality::Modal);
        EXPECT_EQ(form->comboBox("cboAccount").listIndex(), c.entry) << whole;
    }

    // A key undone takes the search back; before anything is typed, the space opens the list.
    auto form = std::make_shared<AccountsForm>();
    whenShown([&](ui::Form&, FormWindow& window) {
        ASSERT_TRUE(active(window));
        auto* list = dynamic_cast<desktop::ListField*>(widget<QComboBox>(window, "cboAccount"));
        ASSERT_NE(list, nullptr);
        list->setFocus();
        typeHere("Caja chica");
        typeHere("s");
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_EQ(list->notInList().toStdString(), "\"Caja chicas\" no está en la lista");
        keyHere("BackSpace");
        EXPECT_EQ(list->currentIndex(), 2);
        EXPECT_EQ(list->notInList().toStdString(), "");
        typeHere(" demo");  // "Caja chica demo": no entry
        EXPECT_EQ(list->currentIndex(), -1);
        for (int i = 0; i < 15; ++i) keyHere("BackSpace");
        // A blank at the end is no part of the name; the text goes on after it.
        typeHere("Cuenta de cheques ");
        EXPECT_EQ(list->currentIndex(), 0);
        typeHere("demo");
        EXPECT_EQ(list->currentIndex(), 1);
        EXPECT_EQ(list->notInList().toStdString(), "");
        list->clearFocus();
        list->setFocus();
        typeHere(" ");
        EXPECT_TRUE(until([&] { return list->view()->isVisible(); }));
        list->hidePopup();
        desktop::press(window, "cmdOK");
    });
    form->show(ui::Modality::Modal);
    EXPECT_EQ(form->comboBox("cboAccount").listIndex(), 1);
}

// The list opened (Alt+Down, F4) takes the keys typed into
// it as the closed field does: the first closes it and begins a text of its own, read by the
// same rule; no search of the list's own ever picks an entry the text does not name.
TEST_F(DesktopTest, ATextTypedIntoTheOpenedListIsReadAsTheClosedFieldReadsIt) {
    const struct {
        const char* opens;
        std::vector<const char*> typed;  // with a pause of more than a second between parts
        int entry;
        const char* notInList;
    } cases[] = {
        {"Alt+Down", {"dólares"}, 3, ""},
        {"Alt+Down", {"Caja chica "}, 2, ""},
        {"Alt+Down", {"Cuenta de ch"}, -1, "\"Cuenta de ch\" es más de una entrada"},
        {"Alt+Down", {"Banco"}, -1, "\"Banco\" no está en la lista"},
        {"Alt+Down", {"Cuenta de cheques", " demo"}, 1, ""},
        {"F4", {"Cuenta en"}, 3, ""},
    };
    for (const auto& c : cases) {
        auto form = std::make_shared<AccountsForm>();
        whenShown([&](ui::Form&, FormWindow& window) {
            ASSERT_TRUE(active(window));
            auto* list = dynamic_cast<desktop::ListField*>(widget<QComboBox>(window, "cboAccount"));
            ASSERT_NE(list, nullptr);
            list->setFocus();
            // Something typed before the list is opened is not part of what is typed into it.
            typeHere("Caja");
            keyHere(c.opens);
            ASSERT_TRUE(until([&] { return list->view()->isVisible(); })) << c.opens;
            for (std::size_t i = 0; i < c.typed.size(); ++i) {
                if (i > 0) runFor(1200);
                const QString part = QString::fromUtf8(c.typed[i]);
                if (list->view()->isVisible()) desktop::typeKeys(*list->view(), part);
                else typeHere(part);
            }
            EXPECT_TRUE(until([&] { return !list->view()->isVisible(); })) << c.typed[0];
            EXPECT_EQ(list->currentIndex(), c.entry) << c.typed[0];
            EXPECT_EQ(list->notInList().toStdString(), c.notInList) << c.typed[0];
            desktop::press(window, "cmdOK");
        });
        form->show(ui::Modality::Modal);
        EXPECT_EQ(form->comboBox("cboAccount").listIndex(), c.entry) << c.typed[0];
        EXPECT_EQ(form->comboBox("cboAccount").untaken().empty(), c.entry >= 0) << c.typed[0];
    }
}

// A dialog whose Aceptar is Enter and whose Cancelar is Escape, its list on its first entry.
class PickForm : public ui::Form {
public:
    PickForm() : Form("frmPick") {}
    int accepted = 0, cancelled = 0;

protected:
    void createControls() override {
        setCaption("Elegir cuenta");
        add<ui::Label>("Label1").setCaption("Cuenta");
        auto& accounts = add<ui::ComboBox>("cboAccount");
        accounts.setListOnly(true);
        for (const char* name : {"Cuenta de cheques", "Cuenta de cheques demo", "Caja chica", "Cuenta en dólares"})
            accounts.addItem(name);
        accounts.setListIndex(0);
        add<ui::Label>("Label2").setCaption("Referencia");
        add<ui::TextBox>("txtReference");
        addOkCancel([this] {
            ++accepted;
            hide();
        });
        button("cmdCancel").onClick = [this] {
            ++cancelled;
            hide();
        };
    }
};

// The middle of the arrow of a list, on the display.
QPoint arrowOf(const QComboBox& list) {
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.subControls = QStyle::SC_All;
    const QRect arrow = list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &list);
    return list.mapToGlobal(arrow.center());
}

// An opened list keeps the keys a list has: the arrows move in it, Enter takes the entry it
// highlights, F4, Alt+Up and Alt+Down take it and close it, Escape closes it keeping the entry
// the field had. None of them goes on to the window's buttons, which a second Enter presses.
TEST_F(DesktopTest, TheKeysOfAnOpenedListPickOrCloseItAndNeverReachTheWindowsButtons) {
    const struct {
        const char* opens;  // a key, or "click" on its arrow
        std::vector<const char*> keys;
        int entry;
    } cases[] = {
        {"Alt+Down", {"Down", "Return"}, 1},
        {"F4", {"Down", "Down", "KP_Enter"}, 2},
        {"click", {"End", "Up", "Return"}, 2},
        {"Alt+Down", {"Down", "Escape"}, 0},
        {"click", {"Down", "Escape"}, 0},
        {"Alt+Down", {"Down", "F4"}, 1},
        {"F4", {"Down", "Alt+Up"}, 1},
        {"Alt+Down", {"Down", "Down", "Alt+Down"}, 2},
    };
    for (const auto& c : cases) {
        std::string trace = c.opens;
        for (const char* k : c.keys) trace += std::string(" ") + k;
        SCOPED_TRACE(trace);
        auto form = std::make_shared<PickForm>();
        whenShown([&](ui::Form&, FormWindow& window) {
            ASSERT_TRUE(active(window));
            auto* list = dynamic_cast<desktop::ListField*>(widget<QComboBox>(window, "cboAccount"));
            ASSERT_NE(list, nullptr);
            list->setFocus();
            if (std::string(c.opens) == "click") {
                // Where the list has settled: a list as wide as its entries takes its width once shown.
                runFor(300);
                const QPoint arrow = arrowOf(*list);
                ASSERT_EQ(x_display::clickAt(arrow.x(), arrow.y()), "");
            } else {
                keyHere(c.opens);
            }
            ASSERT_TRUE(until([&] { return list->view()->isVisible(); }));
            for (const char* k : c.keys) desktop::pressKey(*list->view(), k);
            EXPECT_TRUE(until([&] { return !list->view()->isVisible(); }));
            runFor(300);
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(list->currentIndex(), c.entry);
            EXPECT_EQ(QApplication::focusWidget(), list);
            // The list closed, the keys are the field's and the window's again.
            keyHere("Return");
        });
        form->show(ui::Modality::Modal);
        EXPECT_EQ(form->accepted, 1);
        EXPECT_EQ(form->cancelled, 0);
        EXPECT_EQ(form->comboBox("cboAccount").listIndex(), c.entry);
    }
}

// A list picked with the mouse alone, its arrow clicked and then an entry, shows no focus frame,
// as the desktop's lists do, though the window showed the focus before; a key moving the focus
// shows it again.
TEST_F(DesktopTest, AListPickedWithTheMouseAloneShowsNoFocusFrame) {
    auto form = std::make_shared<PickForm>();
    whenShown([&](ui::Form&, FormWindow& window) {
        ASSERT_TRUE(active(window));
        auto* list = widget<QComboBox>(window, "cboAccount");
        QWidget* reference = window.widget("txtReference");
        reference->setFocus();
        ASSERT_TRUE(until([&] { return reference->hasFocus(); }));
        EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
        // Where the list has settled: a list as wide as its entries takes its width once shown.
        runFor(300);
        const QPoint arrow = arrowOf(*list);
        ASSERT_EQ(x_display::clickAt(arrow.x(), arrow.y()), "");
        ASSERT_TRUE(until([&] { return list->view()->isVisible(); }));
        runFor(300);
        const QPoint entry =
            list->view()->viewport()->mapToGlobal(list->view()->visualRect(list->model()->index(2, 0)).center());
        ASSERT_EQ(x_display::clickAt(entry.x(), entry.y()), "");
        ASSERT_TRUE(until([&] { return !list->view()->isVisible(); }));
        runFor(300);
        EXPECT_EQ(list->currentIndex(), 2);
        ASSERT_EQ(QApplication::focusWidget(), list);
        const QImage seen = list->grab().toImage();
        // The same list, its focus shown.
        window.setAttribute(Qt::WA_KeyboardFocusChange);
        EXPECT_NE(seen, list->grab().toImage()) << "the list picked with the mouse shows its focus";
        window.setAttribute(Qt::WA_KeyboardFocusChange, false);
        keyHere("Tab");
        ASSERT_TRUE(until([&] { return reference->hasFocus(); }));
        EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
        desktop::press(window, "cmdOK");
    });
    form->show(ui::Modality::Modal);
    EXPECT_EQ(form->comboBox("cboAccount").listIndex(), 2);
}

// The wheel over a list the clerk is not in scrolls past it and leaves its entry; in the list, it
// turns it as the arrows do.
TEST_F(DesktopTest, TheWheelTurnsAListOnlyWhileItHasTheFocus) {
    for (const bool inTheList : {false, true}) {
        auto form = std::make_shared<PickForm>();
        whenShown([&](ui::Form&, FormWindow& window) {
            ASSERT_TRUE(active(window));
            auto* list = widget<QComboBox>(window, "cboAccount");
            QWidget* other = window.widget("txtReference");
            (inTheList ? static_cast<QWidget*>(list) : other)->setFocus();
            ASSERT_TRUE(until([&] { return (inTheList ? static_cast<QWidget*>(list) : other)->hasFocus(); }));
            const QPoint middle = list->mapToGlobal(list->rect().center());
            ASSERT_EQ(x_display::wheelAt(middle.x(), middle.y(), 2), "");
            runFor(500);
            EXPECT_EQ(list->currentIndex(), inTheList ? 2 : 0) << inTheList;
            EXPECT_EQ(other->hasFocus(), !inTheList);
            desktop::press(window, "cmdOK");
        });
        form->show(ui::Modality::Modal);
        EXPECT_EQ(form->comboBox("cboAccount").listIndex(), inTheList ? 2 : 0) << inTheList;
    }
}

TEST_F(DesktopTest, TheToolkitsOwnMenusSpeakSpanish) {
    auto dialog = std::make_shared<ui_test::PaymentDialog>();
    std::vector<std::string> words;
    whenShown([&](ui::Form&, FormWindow& window) {
        for (const char* field : {"txtAmount", "dtpDateOperation"}) {
            std::unique_ptr<QMenu> menu(widget<QLineEdit>(window, field)->createStandardContextMenu());
            for (const QAction* action : menu->actions())
                if (!action->isSeparator()) words.push_back(action->text().split(QLatin1Char('\t')).front().remove(QLatin1Char('&')).toStdString());
        }
        desktop::press(window, "cmdCancel");
    });
    dialog->show(ui::Modality::Modal);
    EXPECT_FALSE(words.empty());
    for (const char* english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All", "Step up", "Step down"})
        EXPECT_EQ(std::find(words.begin(), words.end(), english), words.end()) << english;
    EXPECT_NE(std::find(words.begin(), words.end(), "Copiar"), words.end());
    // The year field of the calendar beside a date field.
    for (const char* english : {"&Step up", "Step &down", "&Select All"})
        EXPECT_STRNE(QCoreApplication::translate("QAbstractSpinBox", english).toUtf8().constData(), english);
}

// A window laid out here with a grid in it.
class GridForm : public ui::Form {
public:
    GridForm() : Form("frmGrid") {}

protected:
    void createControls() override {
        setCaption("Productos");
        add<ui::Grid>("grdProducts").addColumn({"StockID", "StockID"});
        add<ui::Button>("cmdOK").setCaption("&Aceptar");
    }
};

TEST_F(DesktopTest, BoxesAreAsWideAsTheirTitlesAndLaidOutWindowsKeepTheSizeTheirContentsNeed) {
    const std::string title = "Recuperando información de cliente";
    int boxWidth = 0, inputWidth = 0;
    desktop->onMessageShown([&](QMessageBox& box, const ui::Message&) {
        boxWidth = box.width();
        box.button(QMessageBox::Ok)->click();
    });
    desktop->onInputShown([&](QInputDialog& box, const ui::InputRequest&) {
        inputWidth = box.width();
        box.reject();
    });
    ui::inform("Sin PAC.", title);
    ui::inputBox("PAC", title, "1");
    const int needed = desktop::titleBarWidth(QString::fromStdString(title), desktop->font());
    EXPECT_GE(boxWidth, needed);
    EXPECT_GE(inputWidth, needed);

    // A dialog laid out here does not stretch; one with a grid gives it the room it is given.
    for (auto [form, stretches] : {std::pair<std::shared_ptr<ui::Form>, bool>{std::make_shared<ui_test::PaymentDialog>(), false},
                                   {std::make_shared<GridForm>(), true}}) {
        bool stretched = false;
        whenShown([&](ui::Form&, FormWindow& window) {
            stretched = window.minimumSize() != window.maximumSize();
            desktop::closeBox(window);
        });
        form->show(ui::Modality::Modal);
        EXPECT_EQ(stretched, stretches) << form->name();
    }
}

}  // namespace
