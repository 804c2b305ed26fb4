#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/automation/error.h"
#include "platform/ui/form.h"
#include "tests/platform/ui/test_forms.h"

namespace {

using ui_test::OrderLine;
using ui_test::PaymentDialog;
using ui_test::ReorderWindow;

class FormTest : public ui_test::ScriptedUiTest {};

TEST_F(FormTest, ScriptFillsAModalFormAndTheHandlerReadsTheControls) {
    screen->onForm("frmInvoicePayment", [](ui::Form& form) {
        form.textBox("txtAmount").type("150.5");
        form.comboBox("cboAccount").choose("Banco Sur");
        form.press("cmdOK");
    });
    auto dialog = std::make_shared<PaymentDialog>();
    dialog->show(ui::Modality::Modal);

    EXPECT_FALSE(dialog->Cancelled);
    EXPECT_TRUE(dialog->isLoaded());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->textBox("txtAmount").text(), "150.5");
    EXPECT_EQ(dialog->comboBox("cboAccount").selectedData().toLong(), 12);
    EXPECT_TRUE(screen->messages().empty());
    ASSERT_EQ(screen->formsShown().size(), 1u);
    EXPECT_EQ(screen->formsShown()[0].name, "frmInvoicePayment");
    EXPECT_EQ(screen->formsShown()[0].caption, "Pago de factura");
    EXPECT_TRUE(screen->formsShown()[0].modal);
}

TEST_F(FormTest, ARefusedOkKeepsTheModalFormOpenForTheRestOfTheScript) {
    screen->onForm("frmInvoicePayment", [](ui::Form& form) {
        form.press("cmdOK");
        form.textBox("txtAmount").type("10");
        form.press("cmdOK");
        EXPECT_TRUE(form.isVisible());
        form.press("cmdCancel");
    });
    auto dialog = std::make_shared<PaymentDialog>();
    dialog->show(ui::Modality::Modal);

    EXPECT_TRUE(dialog->Cancelled);
    auto shown = screen->messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Tiene que especificar un monto");
    EXPECT_EQ(shown[1].text, "Tiene que especificar una cuenta bancaria");
}

TEST_F(FormTest, AModalFormNobodyAnswersIsClosedThroughItsCloseBox) {
    auto dialog = std::make_shared<PaymentDialog>();
    dialog->show(ui::Modality::Modal);
    EXPECT_TRUE(dialog->Cancelled);
    EXPECT_FALSE(dialog->isLoaded());
    EXPECT_EQ(dialog->unloadModes, std::vector<ui::UnloadMode>{ui::UnloadMode::ControlMenu});

    // One that refuses to close cannot end: a fault of the script, not a hang.
    dialog->refuseToClose = true;
    EXPECT_THROW(dialog->show(ui::Modality::Modal), std::logic_error);
    dialog->refuseToClose = false;
}

TEST_F(FormTest, ReachingAControlLoadsTheFormAndUnloadBringsBackTheDesign) {
    auto dialog = std::make_shared<PaymentDialog>();
    EXPECT_FALSE(dialog->isLoaded());
    EXPECT_EQ(dialog->comboBox("cboAccount").listCount(), 2);
    EXPECT_TRUE(dialog->isLoaded());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->Cancelled);
    EXPECT_EQ(ui::findOpenForm("FRMINVOICEPAYMENT"), dialog);

    dialog->textBox("txtAmount").setText("99");
    dialog->hide();
    EXPECT_EQ(dialog->textBox("txtAmount").text(), "99");  // hidden keeps its contents

    EXPECT_TRUE(dialog->unload());
    EXPECT_EQ(ui::findOpenForm("frmInvoicePayment"), nullptr);
    EXPECT_EQ(dialog->unloadModes, std::vector<ui::UnloadMode>{ui::UnloadMode::Code});
    EXPECT_EQ(dialog->textBox("txtAmount").text(), "0.00");
    EXPECT_EQ(dialog->comboBox("cboAccount").listCount(), 2);  // not four: the list was rebuilt
}

TEST_F(FormTest, MisuseRaisesTheOriginalRuntimeErrors) {
    auto dialog = std::make_shared<PaymentDialog>();
    auto number = [](auto&& action) {
        try {
            action();
        } catch (const automation::AutomationError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(number([&] { dialog->textBox("txtMissing"); }), 730);
    EXPECT_EQ(number([&] { dialog->button("txtAmount"); }), automation::errors::TypeMismatch);
    dialog->show();
    EXPECT_EQ(number([&] { dialog->show(ui::Modality::Modal); }), 400);
    EXPECT_EQ(number([&] { dialog->textBox("txtAmount").setWidth(-1); }), 380);
    EXPECT_EQ(number([&] { dialog->comboBox("cboAccount").setListIndex(2); }), 380);
    EXPECT_EQ(number([&] { dialog->comboBox("cboAccount").itemData(5); }), 381);

    dialog->refuseToClose = true;
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible());
    dialog->refuseToClose = false;
}

TEST_F(FormTest, UserActionsRefuseWhatAPersonCouldNotReach) {
    auto dialog = std::make_shared<PaymentDialog>();
    dialog->show();
    dialog->button("cmdOK").setEnabled(false);
    EXPECT_THROW(dialog->press("cmdOK"), std::logic_error);
    dialog->button("cmdOK").click();  // code may still raise the event
    EXPECT_EQ(screen->messages().size(), 1u);

    dialog->textBox("txtAmount").setVisible(false);
    EXPECT_THROW(dialog->textBox("txtAmount").type("5"), std::logic_error);
    try {
        dialog->comboBox("cboAccount").choose("Banco Oeste");
        FAIL() << "an entry that is not in the list was chosen";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"Banco Sur\""), std::string::npos) << e.what();
    }
}

TEST_F(FormTest, ChangesFromCodeRaiseTheEventsTheOriginalRaised) {
    auto dialog = std::make_shared<PaymentDialog>();
    int changes = 0, clicks = 0;
    auto& amount = dialog->textBox("txtAmount");
    auto& accounts = dialog->comboBox("cboAccount");
    amount.onChange = [&] { ++changes; };
    accounts.onClick = [&] { ++clicks; };

    amount.setText("1");
    amount.setText("1");  // unchanged text: no Change
    accounts.setListIndex(0);
    accounts.setText("Banco Sur");  // a list selects the entry with that text
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(accounts.listIndex(), 1);
    EXPECT_THROW(accounts.setText("Banco Oeste"), automation::AutomationError);

    accounts.removeItem(0);
    EXPECT_EQ(accounts.listIndex(), 0);
    EXPECT_EQ(accounts.text(), "Banco Sur");
}

TEST_F(FormTest, ANonModalWindowOutlivesTheCallThatShowedItAndIsClickedLater) {
    std::vector<OrderLine> orders;
    ui_test::openReorder(orders);  // returns with the window open

    std::weak_ptr<ui::Form> watch;
    {
        auto window = ui::findOpenForm("frmSupplierReorder");
        ASSERT_NE(window, nullptr);
        watch = window;
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(screen->formsShown().size(), 1u);
        EXPECT_FALSE(screen->formsShown()[0].modal);

        window->press("cmdGenerate");  // a row without supplier
        ASSERT_EQ(screen->messages().size(), 1u);
        EXPECT_EQ(screen->messages()[0].text, "Falta asignar proveedores");
        EXPECT_TRUE(window->isVisible());

        auto& grid = window->grid("jgdItems");
        EXPECT_EQ(grid.cellText(0, 2), "");  // no entry holds the value: nothing chosen yet
        grid.setCell(2, 2, 0);
        EXPECT_EQ(grid.cellText(2, 2), "");
        grid.setCell(2, 2, 3);
        EXPECT_THROW(grid.edit(0, 0, 999), std::logic_error);            // read-only column
        EXPECT_THROW(grid.edit(0, 2, 8), std::logic_error);              // not in the value list
        int changedRow = -1, deletedRow = -1;
        grid.onCellChanged = [&](int row, int) { changedRow = row; };
        grid.onRowDeleted = [&](int row) { deletedRow = row; };
        grid.edit(0, 2, 7);
        grid.deleteRow(1);
        EXPECT_EQ(changedRow, 0);
        EXPECT_EQ(deletedRow, 1);
        EXPECT_EQ(grid.cellText(0, 2), "Acme");
        EXPECT_EQ(grid.cellText(1, 2), "Bolt");
        window->press("cmdGenerate");
    }

    EXPECT_EQ(orders, (std::vector<OrderLine>{{101, 5, 7}, {103, 1, 3}}));
    EXPECT_EQ(ui::findOpenForm("frmSupplierReorder"), nullptr);
    EXPECT_TRUE(watch.expired());  // only the open-forms list kept it
}

TEST_F(FormTest, DefaultInstanceIsOnePerThreadAndFreshAfterUnload) {
    auto first = ui::defaultInstance<PaymentDialog>();
    EXPECT_EQ(ui::defaultInstance<PaymentDialog>(), first);

    first->textBox("txtAmount").setText("7");
    first->hide();
    EXPECT_EQ(ui::defaultInstance<PaymentDialog>(), first);  // hidden, not unloaded

    std::shared_ptr<PaymentDialog> elsewhere;
    bool openThere = false, mineVisibleThere = true;
    std::thread([&] {
        elsewhere = ui::defaultInstance<PaymentDialog>();
        elsewhere->load();
        openThere = ui::findOpenForm("frmInvoicePayment") == elsewhere;
        mineVisibleThere = ui::findOpenForm("frmInvoicePayment") == first;
        elsewhere->unload();
    }).join();
    EXPECT_NE(elsewhere, first);
    EXPECT_TRUE(openThere);
    EXPECT_FALSE(mineVisibleThere);

    first->unload();
    auto second = ui::defaultInstance<PaymentDialog>();
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->isLoaded());
    EXPECT_EQ(second->textBox("txtAmount").text(), "0.00");
}

TEST_F(FormTest, AThreadThatEndsWithWindowsOpenReleasesThem) {
    std::weak_ptr<ui::Form> shownThere, defaultThere;
    std::thread([&] {
        std::vector<OrderLine> orders;
        ui_test::openReorder(orders);
        shownThere = ui::findOpenForm("frmSupplierReorder");
        auto dialog = ui::defaultInstance<PaymentDialog>();
        dialog->show();
        defaultThere = dialog;
    }).join();
    EXPECT_TRUE(shownThere.expired());
    EXPECT_TRUE(defaultThere.expired());
    EXPECT_TRUE(ui::openForms().empty());
}

TEST_F(FormTest, ResizeRunsTheLayoutFromTheFirstAppearanceAndRefusesNegativeSizes) {
    class ErrorWindow : public ui::Form {
    public:
        ErrorWindow() : Form("frmCFDError") {}
        int layouts = 0;

    protected:
        void createControls() override {
            resize(7200, 5505);  // the design's size: no layout yet
            add<ui::Label>("txtmsg");
            auto& close = add<ui::Button>("cmdClose");
            close.setWidth(1365);
            close.setHeight(345);
        }
        void onResize() override {
            ++layouts;
            auto& close = button("cmdClose");
            auto& text = label("txtmsg");
            // Each step that fails is skipped and the next one runs.
            auto step = [](auto&& apply) {
                try {
                    apply();
                } catch (const automation::AutomationError&) {
                }
            };
            step([&] { close.setLeft(width() - close.width() - 375); });
            step([&] { close.setTop(height() - close.height() - 660); });
            step([&] { text.setWidth(width() - 375); });
            step([&] { text.setHeight(close.top() - 160); });
        }
    };
    auto window = std::make_shared<ErrorWindow>();
    window->load();
    EXPECT_EQ(window->layouts, 0);
    window->show();
    EXPECT_EQ(window->layouts, 1);
    EXPECT_EQ(window->label("txtmsg").width(), 6825);
    EXPECT_EQ(window->label("txtmsg").height(), 5505 - 345 - 660 - 160);

    window->resize(300, 5505);
    EXPECT_EQ(window->layouts, 2);
    EXPECT_EQ(window->button("cmdClose").left(), 300 - 1365 - 375);  // a position may be negative
    EXPECT_EQ(window->label("txtmsg").width(), 6825);                // a width may not: kept
}

TEST_F(FormTest, AControlArrayIsNamedByIndex) {
    class Pushed : public ui::Form {
    public:
        Pushed() : Form("frmCFDMessage") {}
        std::string answer;

    protected:
        void createControls() override {
            for (int i = 0; i < 4; ++i) {
                auto& button = add<ui::Button>(ui::indexedName("PushButton", i));
                button.setVisible(false);
                button.onClick = [this, i] {
                    answer = std::to_string(i);
                    hide();
                };
            }
        }
    };
    screen->onForm("frmCFDMessage", [](ui::Form& form) {
        EXPECT_THROW(form.press("PushButton(2)"), std::logic_error);  // hidden
        form.button("pushbutton(1)").setVisible(true);
        form.press("PushButton(1)");
    });
    auto form = std::make_shared<Pushed>();
    form->show(ui::Modality::Modal);
    EXPECT_EQ(form->answer, "1");
}

}  // namespace
