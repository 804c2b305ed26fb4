// Orrick's windows on the desktop, on the tests' virtual display: each opens with its caption and
// its controls' captions (never a control's name), the CFD dialogs measure their design in twips,
// the error window lays itself out when the person resizes it, and the waiting window polls on
// its timer while it is shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <filesystem>
#include <unistd.h>

#include "cfd/files/dialogs/document_type_dialog.h"
#include "cfd/files/dialogs/error_dialog.h"
#include "cfd/files/dialogs/invoice_dialog.h"
#include "cfd/files/waiting_window.h"
#include "operations/ewallet_form.h"
#include "operations/invoice_payment_form.h"
#include "operations/price_change_form.h"
#include "operations/supplier_reorder_form.h"
#include "platform/ui/desktop/list_field.h"
#include "platform/ui/desktop/widget_driver.h"
#include "tests/cfd/files/files_fixture.h"
#include "tests/core/host_fixture.h"
#include "tests/platform/ui/desktop/desktop_fixture.h"

namespace {

using automation::Variant;
using desktop_test::DesktopPresenter;
using ui::desktop::FormWindow;
namespace desktop = ui::desktop;

class OrrickWindows : public filestest::FilesTest, public DesktopPresenter {
protected:
    // Needs an X display before anything else runs; the files fixture is set up before install()
    // puts the desktop presenter in place, and answerBoxes() follows so that message boxes raised
    // by the windows under test are answered and recorded in boxes rather than left waiting.
    void SetUp() override {
        ADDIN_REQUIRE_X_DISPLAY();
        FilesTest::SetUp();
        install();
        answerBoxes();
    }
    void TearDown() override {
        // Checked because desktop may be unset when SetUp ended before install(); the files
        // fixture is torn down either way.
        if (desktop) uninstall();
        FilesTest::TearDown();
    }

    // The reorder window shown for a host that records what it is asked to open, and its grid.
    struct Reorder {
        // The recording host is handed to the form as HostForm, and the tests read its opened list
        // to count what Generate asked it to open.
        std::shared_ptr<coretest::RecordingForm> host = std::make_shared<coretest::RecordingForm>();
        std::shared_ptr<operations::SupplierReorderForm> form = std::make_shared<operations::SupplierReorderForm>();
        // Both pointers stay null until showReorder finds them, and they point into the shown
        // window, not into the form.
        FormWindow* window = nullptr;
        QTableWidget* table = nullptr;
    };
    // Holds ASSERTs inside a void helper, which only leave the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void showReorder(Reorder& shown) {
        // Set before show() so the form has its host from the first moment it is on screen.
        shown.form->HostForm = shown.host;
        shown.form->show();
        // Lets the presenter finish showing the window before its widgets are looked up.
        desktop->settle();
        shown.window = desktop->windowOf(*shown.form);
        ASSERT_NE(shown.window, nullptr);
        // Looked up by the grid's control name; the test cannot go on without the table, hence the
        // second ASSERT.
        shown.table = widget<QTableWidget>(*shown.window, "jgdItems");
        ASSERT_NE(shown.table, nullptr);
    }
};

TEST_F(OrrickWindows, EachWindowOpensWithItsCaptionAndItsControlsCaptions) {
    // Each case builds its form and fills any text it needs, then gives a flag, the expected
    // window caption and the texts that must appear; for example, the payment case sets txtAmount
    // to "1,095.00" and expects that value among the visible texts.
    const std::vector<WindowCase> cases = {
        {[] {
             auto form = std::make_shared<operations::InvoicePaymentForm>();
             form->textBox("txtAmount").setText("1,095.00");
             form->label("lblAMountDetail").setCaption("Monto factura: 1,060.00 + Intereses: 35.00");
             return form;
         },
         true, "Pago de factura",
         {"Monto cobrado", "Monto factura: 1,060.00 + Intereses: 35.00", "Cuenta", "Fecha", "&Aceptar", "&Cancelar",
          "1,095.00"}},
        {[] { return std::make_shared<operations::EWalletForm>(); }, true,
         "Añadir/Quitar puntos Monedero electrónico",
         {"Acción", "Añadir puntos", "Quitar puntos", "Puntos", "Descripción", "&Aceptar", "&Cancelar"}},
        {[] { return std::make_shared<operations::PriceChangeForm>(); }, true, "Cambio masivo de precios",
         {"Esta formula se aplicara a los productos seleccionados", "Costo", "X", "100", "%", "Redondeo", "(Ningun)",
          "&Aceptar", "&Cancelar"}},
        {[] { return std::make_shared<operations::SupplierReorderForm>(); }, false, "Productos por ordenar",
         {"StockID", "Familia", "Grupo", "Producto", "Cantidad", "Proveedor", "Generar Compras"}},
        {[] {
             auto form = std::make_shared<cfd::dialogs::FrmCFDDocumentType>();
             auto& list = form->comboBox("cboDocumentType");
             list.addItem("Factura", std::int32_t{1});
             list.addItem("Factura con logotipo", std::int32_t{2});
             list.setListIndex(0);
             return form;
         },
         true, "Documento",
         {"Escoga un documento en la lista:", "Cuenta", "Factura", "Factura con logotipo", "&Aceptar", "&Cancelar"}},
        {[] { return std::make_shared<cfd::dialogs::FrmCFDInvoice>(); }, true, "Herramienta",
         {"Emisión de comprobante fiscal", "Previsualizar", "Imprimir", "Enviar por mail", "Salir"}},
        {[] {
             auto form = std::make_shared<cfd::dialogs::FrmCFDError>();
             form->label("txtmsg").setCaption("El RFC del receptor no es válido");
             return form;
         },
         true, "Mensaje de error", {"El RFC del receptor no es válido", "&Cerrar"}},
        {[] { return std::make_shared<cfd::files::FrmeInvoiceRequest>(); }, true, "Solicitud de factura",
         {"Conectando al servidor de CFD..."}},
    };
    // checkWindow shows and checks one case at a time, in the order listed.
    for (const auto& c : cases) checkWindow(c);
    // No window may raise a message box. gtest streams the message only on failure, so
    // boxes.front() is read only when boxes is not empty.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(OrrickWindows, TheCFDDialogsFollowTheirDesignInTwipsAtFifteenToAPixelWithTheirFrameAndBackground) {
    // The client size is in pixels at fifteen twips to one: 325 by 125 for the document type
    // dialog is 4875 by 1875 twips.
    struct Case {
        std::shared_ptr<ui::Form> form;
        QSize client;
        bool resizable;
        bool white;
    };
    const std::vector<Case> cases = {
        {std::make_shared<cfd::dialogs::FrmCFDDocumentType>(), QSize(325, 125), false, true},
        {std::make_shared<cfd::dialogs::FrmCFDInvoice>(), QSize(340, 287), false, false},
        {std::make_shared<cfd::dialogs::FrmCFDError>(), QSize(480, 367), true, true},
    };
    for (const auto& c : cases) {
        whenShown([&](ui::Form& form, FormWindow& window) {
            // The window's own size is compared, so the frame and title bar are not counted.
            EXPECT_EQ(window.size(), c.client) << form.name();
            // A window counts as resizable when its minimum and maximum sizes differ; a fixed one
            // has both equal to its size.
            EXPECT_EQ(window.minimumSize() != window.maximumSize(), c.resizable) << form.name();
            // The background where no control stands, and behind the texts.
            const QImage picture = window.grab().toImage();
            // One point near the bottom-left corner and one near the top centre, both places where
            // no control is drawn.
            for (const QPoint at : {QPoint(2, window.height() - 2), QPoint(window.width() / 2, 4)})
                EXPECT_EQ(picture.pixelColor(at) == Qt::white, c.white) << form.name() << " at " << at.x() << "," << at.y();
            // 72, 64, 240, 40 pixels is 1080, 960, 3600, 600 twips at fifteen twips to a pixel.
            if (form.name() == "frmCFDInvoice") {
                EXPECT_EQ(window.widget("cmdPreview")->geometry(), QRect(72, 64, 240, 40));
                EXPECT_EQ(window.widget("cmdCancel")->geometry(), QRect(72, 220, 240, 40));
            }
            // Closes each window from its callback, so it is gone before the next case is shown.
            desktop::closeBox(window);
        });
        c.form->show(ui::Modality::Modal);
    }
}

TEST_F(OrrickWindows, TabMovesThroughTheFieldsAndButtonsInTheDesignsOrder) {
    struct Case {
        std::shared_ptr<ui::Form> form;
        // The list ends on the control it starts with, so the last Tab checks that the order wraps
        // around: six names mean five Tab presses.
        std::vector<std::string> order;  // from the control focused when the window opens
    };
    const std::vector<Case> cases = {
        {std::make_shared<operations::PriceChangeForm>(),
         {"txtPricePerc", "cboPriceType", "cmdOK", "cmdCancel", "cboRoundPrice", "txtPricePerc"}},
        {std::make_shared<operations::EWalletForm>(), {"cboDebitCredit", "txtAmount", "Text2", "cmdOK", "cmdCancel", "cboDebitCredit"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> visited;
        whenShown([&](ui::Form& form, FormWindow& window) {
            // Maps the focused widget back to its control's name, so a failure names the control
            // and not a Qt widget.
            auto focusedControl = [&]() -> std::string {
                for (const auto& control : form.controls())
                    if (window.widget(control->name()) == QApplication::focusWidget()) return control->name();
                return "(none)";
            };
            // Focus arrives after the window is shown, so it is polled for. If it never lands on
            // the first control, the window is closed so the modal show can return.
            if (!until([&] { return focusedControl() == c.order.front(); })) {
                ADD_FAILURE() << form.name() << " opens with the focus on " << focusedControl();
                return desktop::closeBox(window);
            }
            visited.push_back(focusedControl());
            for (std::size_t step = 1; step < c.order.size(); ++step) {
                // Keys go to whichever widget holds the focus now, as they do at a real keyboard.
                desktop::pressKey(*QApplication::focusWidget(), "Tab");
                visited.push_back(focusedControl());
            }
            desktop::closeBox(window);
        });
        c.form->show(ui::Modality::Modal);
        // Compared after show() returns, because the callback fills visited while the window is
        // open.
        EXPECT_EQ(visited, c.order) << c.form->name();
    }
}

// Where a window opens with the focus in a list or on a button, the clerk sees it there: the
// control is drawn with its focus frame, as after a Tab.
TEST_F(OrrickWindows, TheControlWithTheFocusShowsItWhenTheWindowOpens) {
    // The document type dialog needs an item selected in its list before it is shown, so its form
    // is built by a lambda that is called on the spot.
    const std::vector<std::pair<std::shared_ptr<ui::Form>, const char*>> cases = {
        {std::make_shared<operations::EWalletForm>(), "cboDebitCredit"},
        {[] {
             auto form = std::make_shared<cfd::dialogs::FrmCFDDocumentType>();
             form->comboBox("cboDocumentType").addItem("Factura", std::int32_t{1});
             form->comboBox("cboDocumentType").setListIndex(0);
             return form;
         }(),
         "cboDocumentType"},
        {std::make_shared<cfd::dialogs::FrmCFDInvoice>(), "cmdPreview"},
    };
    for (const auto& [form, focused] : cases) {
        // focused is captured by copy because a structured binding cannot be captured directly
        // before C++20.
        whenShown([&, focused = focused](ui::Form& shown, FormWindow& window) {
            // Qt draws a focus only in the active window, so activation is awaited before the
            // focus itself.
            ASSERT_TRUE(until([&] { return window.isActiveWindow(); })) << shown.name();
            QWidget* control = window.widget(focused);
            ASSERT_TRUE(until([&] { return control->hasFocus(); })) << shown.name();
            // Taken while the window still has WA_KeyboardFocusChange set, which Qt styles use to
            // decide whether to draw the focus frame.
            const QImage seen = control->grab().toImage();
            // The same control, its focus not shown.
            window.setAttribute(Qt::WA_KeyboardFocusChange, false);
            const QImage unseen = control->grab().toImage();
            EXPECT_NE(seen, unseen) << shown.name() << " shows no focus on " << focused;
            desktop::closeBox(window);
        });
        form->show(ui::Modality::Modal);
    }
}

TEST_F(OrrickWindows, TheErrorWindowLaysItselfOutWhenThePersonResizesIt) {
    auto window = std::make_shared<cfd::dialogs::FrmCFDError>();
    window->label("txtmsg").setCaption("Hubo un error al generar la factura electrónica");
    // Design numbers: 7200 by 5505 twips is 480 by 367 pixels. The 120 twip margin is 8 pixels, so
    // Cerrar sits at 480 - 8 - 91 = 381 and 367 - 8 - 23 = 336.
    whenShown([&](ui::Form& form, FormWindow& shown) {
        // At first: Cerrar in the lower right corner of 7200 by 5505 twips, 120 from both edges,
        // the text above it with the same margins.
        EXPECT_EQ(shown.widget("cmdClose")->geometry(), QRect(381, 336, 91, 23));
        // The text keeps the same 8 pixel margins: width 480 - 16 = 464, and its height ends 8
        // pixels above the button's top (336 - 8 - 8 = 320).
        EXPECT_EQ(shown.widget("txtmsg")->geometry(), QRect(8, 8, 464, 320));
        // 600 by 400 pixels is 9000 by 6000 twips, which the form's width and height report.
        shown.resize(600, 400);
        EXPECT_TRUE(until([&] { return form.width() == 9000; }));
        EXPECT_EQ(form.height(), 6000);
        // The layout runs after the resize is handled: 600 - 8 - 91 = 501 and 400 - 8 - 23 = 369.
        EXPECT_TRUE(until([&] { return shown.widget("cmdClose")->geometry() == QRect(501, 369, 91, 23); }));
        // 600 less the 8 pixel margin on each side.
        EXPECT_EQ(shown.widget("txtmsg")->width(), 584);
        desktop::press(shown, "cmdClose");
    });
    window->show(ui::Modality::Modal);
    // Pressing Cerrar unloads the form, not only hides its window.
    EXPECT_FALSE(window->isLoaded());

    // Esc on the keyboard closes it as Cerrar does.
    auto again = std::make_shared<cfd::dialogs::FrmCFDError>();
    whenShown([&](ui::Form&, FormWindow& shown) {
        ASSERT_TRUE(until([&] { return shown.isActiveWindow(); }));
        // The key goes to the Cerrar button itself, so Esc is not taken up by a text control.
        desktop::pressKey(*shown.widget("cmdClose"), "Escape");
        // If Esc does nothing, the window is closed by its close box so the modal show still
        // returns, and the test is failed.
        if (!until([&] { return !shown.isVisible(); })) {
            ADD_FAILURE() << "Esc left the error window open";
            desktop::closeBox(shown);
        }
    });
    again->show(ui::Modality::Modal);
    EXPECT_FALSE(again->isLoaded());
}

TEST_F(OrrickWindows, TheWaitingWindowPollsOnItsTimerWhileItIsShown) {
    installTemplate("Factura.htm", "Factura.htm");
    std::vector<std::string> messages;
    whenShown([&](ui::Form&, FormWindow& window) {
        auto* message = widget<QLabel>(window, "lblMsg");
        // The wait cursor is set while the waiting window is on screen; the last checks in this
        // test find it cleared once the window is gone.
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Stops early if the window closes. Each poll moves the test clock five seconds, so the
        // window's timer fires without real waiting.
        for (int poll = 1; poll <= 2 && window.isVisible(); ++poll) {
            clock->advance(ui::Millis(5000));
            const auto expected = QString("Solicitud de respuesta %1 de 10...").arg(poll);
            // Accepts either the numbered message or the window having closed, since the second
            // poll ends with printing and closing.
            if (until([&] { return message->text() == expected || !window.isVisible(); }))
                messages.push_back(message->text().toStdString());
        }
    });
    // Handed over: the first poll pulls the server's answer, the second finds it done and prints.
    call("OpenCFD", {Variant(filestest::Invoice), Variant(std::int32_t{1202})});
    // Exactly two messages: the window closed after the second poll, before a third.
    EXPECT_EQ(messages, (std::vector<std::string>{"Solicitud de respuesta 1 de 10...", "Solicitud de respuesta 2 de 10..."}));
    // The printed file is the HTML built in the CFD folder from the Factura.htm template installed
    // above.
    EXPECT_EQ(printed(), std::vector<std::string>{cfdFolder() + "AAA010101AAA_Factura_A122.htm"});
    EXPECT_FALSE(ui::findOpenForm("frmeInvoiceRequest"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Types into a cell of the table as a person does: the keys to the table, which opens the cell's
// editor on the first one, the rest to that editor, then Enter.
void typeIntoCell(QTableWidget& table, int row, int column, const QString& text) {
    // The table needs the focus for its key events to open the cell editor.
    table.setFocus();
    table.setCurrentCell(row, column);
    // Returns the cell's editor while one is open inside the viewport, otherwise the table. It is
    // called again after each step because the editor comes and goes.
    auto editor = [&]() -> QWidget* {
        QWidget* focused = table.window()->focusWidget();
        return focused && table.viewport()->isAncestorOf(focused) ? focused : &table;
    };
    desktop::typeKeys(table, text);
    // Return goes to the editor when one opened, so the editor commits its text rather than the
    // table moving to another row.
    desktop::pressKey(*editor(), "Return");
    // The editor hands its text over once the event loop runs.
    EXPECT_TRUE(DesktopPresenter::until([&] { return editor() == &table; }));
}

// The reorder grid typed as a clerk types: its new row ("*") takes its product before anything
// else, a product the stock does not have is not kept, and Generate orders products only.
TEST_F(OrrickWindows, TheReorderGridsNewRowTakesItsProductFirst) {
    // One product to reorder (stock 11, quantity 2, priced 4.5 with supplier 7) and a second
    // product, 15, which has no supplier price.
    seed(R"(
        INSERT INTO tvStock (StockID, "Key", VATPerc, Item, Familly, "Group") VALUES
            (11, 'T-11', 16, 'Tornillo', 'Ferretería', 'Tornillos'), (15, 'L-15', 0, 'Lámpara', 'Hogar', 'Iluminación');
        INSERT INTO tvSuppliers (SupplierID, Supplier, Deleted) VALUES (7, 'Acme', 0);
        INSERT INTO tvStockSupplier (StockSupplierID, StockID, SupplierID, CostPrice) VALUES (1, 11, 7, 4.5);
        INSERT INTO tvSupplierReorder (StockID, QtyToOrder, SupplierID) VALUES (11, 2, 7);
    )");
    Reorder reorder;
    ASSERT_NO_FATAL_FAILURE(showReorder(reorder));
    auto& [host, form, window, table] = reorder;
    // The grid model holds one row, and the table adds the empty new row after it.
    ASSERT_EQ(table->rowCount(), 2);  // the product to order, and the new row
    // On the new row only column 0, the product, can be edited, so nothing else can be entered
    // before the product.
    for (int column = 0; column < table->columnCount(); ++column)
        EXPECT_EQ(static_cast<bool>(table->item(1, column)->flags() & Qt::ItemIsEditable), column == 0) << column;

    typeIntoCell(*table, 1, 0, "999");
    // An unknown product number raises a box and is not kept: the model stays at one row, the
    // table at two, and the new row's cell is cleared.
    EXPECT_EQ(boxes, std::vector<std::string>{"No hay ningún producto número 999 en el inventario: la fila no se "
                                              "agregó. Escriba en la fila nueva el número de un producto del "
                                              "inventario."});
    EXPECT_EQ(form->grid("jgdItems").rowCount(), 1);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 0)->text().toStdString(), "");

    // A known product becomes a model row, and the table gains another empty new row (three in
    // all).
    typeIntoCell(*table, 1, 0, "15");
    ASSERT_EQ(form->grid("jgdItems").rowCount(), 2);
    EXPECT_EQ(table->rowCount(), 3);
    // The added row shows its product as the stock holds it.
    std::vector<std::string> shown;
    // Columns 1 to 3 are filled from the product's stock record, in the grid's order of family,
    // group and item.
    for (int column = 1; column <= 3; ++column) shown.push_back(table->item(1, column)->text().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Hogar", "Iluminación", "Lámpara"}));
    typeIntoCell(*table, 1, 4, "3");
    // The supplier is set directly on the item, not typed, so no cell editor or list is involved
    // here.
    table->item(1, 5)->setText("Acme");
    desktop::press(*window, "cmdGenerate");

    // Acme has no price for the lamp: the clerk is told before the line goes out at 0.
    ASSERT_EQ(boxes.size(), 2u);
    // The second box; the first is the refusal of 999. It lists the unpriced product with the
    // supplier chosen for it before the order is written.
    EXPECT_EQ(boxes[1], "Estos productos no tienen precio con el proveedor elegido y se pedirían a precio 0:\n"
                        "Lámpara (Acme)\n¿Generar las compras así?");
    // Generate unloads the form and has the host open one window.
    EXPECT_FALSE(form->isLoaded());
    EXPECT_EQ(host->opened.size(), 1u);
    auto lines = conn->openRecordset(
        "SELECT StockID, Quantity, Description, [Price Unit] FROM tvSupplierOrdersItems ORDER BY LineNbr");
    std::vector<std::string> ordered;
    for (; !lines->eof(); lines->moveNext())
        ordered.push_back(lines->value("StockID").textOr() + " " + lines->value("Quantity").textOr() + " " +
                          lines->value("Description").textOr() + " " + lines->value("Price Unit").textOr());
    // Lines in LineNbr order: the first at its supplier cost of 4.5, the second at 0 because no
    // price exists for it.
    EXPECT_EQ(ordered, (std::vector<std::string>{"11 2 Tornillo 4.5", "15 3 Lámpara 0"}));
}

// A supplier typed that names two is refused and stands out in its cell as a list's field says
// what it refuses; picked from the cell's list, either of two suppliers of one name is the one
// ordered from.
TEST_F(OrrickWindows, TheReorderCellTakesTheNamesakePickedFromItsListAndARefusedTextStandsOut) {
    // Two suppliers share one name (ids 7 and 8) with different costs, and the row starts on a
    // third supplier, 9.
    seed(R"(
        INSERT INTO tvStock (StockID, "Key", VATPerc, Item, Familly, "Group") VALUES
            (11, 'T-11', 16, 'Tornillo', 'Ferretería', 'Tornillos');
        INSERT INTO tvSuppliers (SupplierID, Supplier, Deleted) VALUES (7, 'Acme', 0), (8, 'Acme', 0), (9, 'Bravo', 0);
        INSERT INTO tvStockSupplier (StockSupplierID, StockID, SupplierID, CostPrice) VALUES (1, 11, 7, 4.5), (2, 11, 8, 5.25);
        INSERT INTO tvSupplierReorder (StockID, QtyToOrder, SupplierID) VALUES (11, 2, 9);
    )");
    Reorder reorder;
    ASSERT_NO_FATAL_FAILURE(showReorder(reorder));
    auto& [host, form, window, table] = reorder;
    // The supplier column's index in the table.
    constexpr int Supplier = 5;
    // The color of an ordinary cell, used to check that the refused style is cleared at the end.
    const QColor plain = table->item(0, 0)->foreground().color();

    // The lowercase text matches both same-named suppliers, so it is refused: the box names both,
    // the cell shows the refusal text in the refused color, and its tooltip repeats the box.
    typeIntoCell(*table, 0, Supplier, "acme");
    const std::string refusal = "Fila 1: \"acme\" puede ser \"Acme\" o \"Acme\" en la lista \"Proveedor\": escriba más "
                                "de su nombre o elija la entrada en la lista.";
    EXPECT_EQ(boxes, std::vector<std::string>{refusal});
    QTableWidgetItem* cell = table->item(0, Supplier);
    EXPECT_EQ(cell->text().toStdString(), "\"acme\" es más de una entrada");
    EXPECT_EQ(cell->foreground().color(), desktop::refusedTextColor());
    EXPECT_EQ(cell->toolTip().toStdString(), refusal);

    // F2 opens the cell holding the text it refused, with what the list says of it; left so, the
    // cell refuses it again.
    table->setFocus();
    table->setCurrentCell(0, Supplier);
    // F2 opens the cell's ListField editor, which keeps the refused text and says why it was
    // refused.
    desktop::pressKey(*table, "F2");
    auto* list = dynamic_cast<desktop::ListField*>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->typed().toStdString(), "acme");
    EXPECT_EQ(list->notInList().toStdString(), "\"acme\" es más de una entrada");
    // Enter with the refused text unchanged refuses it again, so a second identical box is added.
    desktop::pressKey(*list, "Return");
    ASSERT_TRUE(until([&] { return QApplication::focusWidget() == table; }));
    EXPECT_EQ(boxes, (std::vector<std::string>{refusal, refusal}));
    EXPECT_EQ(cell->text().toStdString(), "\"acme\" es más de una entrada");
    EXPECT_EQ(cell->foreground().color(), desktop::refusedTextColor());

    // Held so, what is typed replaces it whole.
    desktop::pressKey(*table, "F2");
    list = dynamic_cast<desktop::ListField*>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr);
    // Typing replaces the kept text, so typed() is "br" and not the old text with "br" added; the
    // list then completes it to the one supplier starting with those letters, and the refusal is
    // cleared.
    desktop::typeKeys(*list, "br");
    EXPECT_EQ(list->typed().toStdString(), "br");
    EXPECT_EQ(list->currentText().toStdString(), "Bravo");
    EXPECT_EQ(list->notInList().toStdString(), "");

    // The second Acme, picked in the opened list: Enter takes it and leaves the cell open, a
    // second Enter hands it to the grid.
    desktop::pressKey(*list, "Alt+Down");
    // Alt+Down opens the list's popup; End then Up moves to the entry before the last, and Return
    // takes it. The check on the grid cell below shows this is supplier 8.
    ASSERT_TRUE(until([&] { return list->view()->isVisible(); }));
    for (const char* key : {"End", "Up", "Return"}) desktop::pressKey(*list->view(), key);
    ASSERT_TRUE(until([&] { return !list->view()->isVisible(); }));
    // Closing the popup leaves the focus in the cell editor, so a second Return is needed to
    // commit.
    EXPECT_EQ(QApplication::focusWidget(), list);
    desktop::pressKey(*list, "Return");
    ASSERT_TRUE(until([&] { return QApplication::focusWidget() == table; }));
    // The grid stores the supplier's id, while the table shows its name in the normal color with
    // no tooltip.
    EXPECT_EQ(form->grid("jgdItems").cell(0, Supplier).textOr(), "8");
    EXPECT_EQ(cell->text().toStdString(), "Acme");
    EXPECT_EQ(cell->foreground().color(), plain);
    EXPECT_EQ(cell->toolTip().toStdString(), "");

    desktop::press(*window, "cmdGenerate");
    // Only the two refusals: the chosen supplier has a price, so no warning box is raised.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(host->opened.size(), 1u);
    auto order = conn->openRecordset(
        "SELECT o.SupplierID, i.[Price Unit] FROM tvSupplierOrders o JOIN tvSupplierOrdersItems i ON i.OrderID = o.OrderID");
    ASSERT_FALSE(order->eof());
    // The order goes to supplier 8 at that supplier's own cost, 5.25, not 4.5.
    EXPECT_EQ(order->value(0).textOr() + " " + order->value(1).textOr(), "8 5.25");
}

// A folder of pictures of this test's own.
std::filesystem::path picturesFolder() {
    // Named by process id and test name, so parallel runs and separate tests do not share
    // pictures.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    auto folder = std::filesystem::temp_directory_path() /
                  ("orrick_windows_pictures_" + std::to_string(::getpid())) / test->name();
    // Emptied first, so any pictures found are from this run only.
    std::filesystem::remove_all(folder);
    return folder;
}

// Plain substring search in the text read from a picture.
bool reads(const std::string& read, const std::string& words) { return read.find(words) != std::string::npos; }

TEST_F(OrrickWindows, ThePaymentAmountIsSelectedWhenTheWindowOpensSoWhatIsTypedReplacesIt) {
    auto window = std::make_shared<operations::InvoicePaymentForm>();
    window->textBox("txtAmount").setText("1,195.00");
    // Set with the amount so the window opens holding the full balance.
    window->TotalBalance = 1195;
    whenShown([&](ui::Form&, FormWindow& shown) {
        EXPECT_TRUE(until([&] { return QApplication::focusWidget() == shown.widget("txtAmount"); }));
        // The typed digits replace the whole preselected amount instead of being added to it.
        desktop::typeKeys(*QApplication::focusWidget(), "135");
        desktop::press(shown, "cmdCancel");
    });
    window->show(ui::Modality::Modal);
    // The text box keeps what was typed after Cancel closes the window.
    EXPECT_EQ(window->textBox("txtAmount").text(), "135");
}

TEST_F(OrrickWindows, TheMailInputBoxShowsItsTitlePromptAndAddressWhole) {
    installTemplate("CFDFactura.htm", "CFDFactura.htm");
    const auto folder = picturesFolder();
    // Screenshots are saved here, so the input box's picture can be read while the box is open.
    desktop->saveScreenshotsIn(folder);
    whenShown([&](ui::Form& form, FormWindow& shown) {
        if (form.name() == "frmCFDInvoice") desktop::press(shown, "cmdSendMail");
    });
    std::string read;
    bool addressFits = false;
    // Runs while the input box is showing: it reads the saved picture, checks the address field is
    // wider than its text plus 8 pixels, then rejects the box.
    desktop->onInputShown([&](QInputDialog& box, const ui::InputRequest&) {
        read = DesktopPresenter::read(folder / "InputBox-01.png");
        auto* address = box.findChild<QLineEdit*>();
        addressFits = address->width() > QFontMetrics(address->font()).horizontalAdvance(address->text()) + 8;
        box.reject();
    });
    // Selects invoice 1200 in the invoices module; CreateCFDHTML then shows the invoice dialog,
    // whose callback presses the send-mail button.
    select(filestest::InvoicesModule, "1200");
    call("CreateCFDHTML");
    EXPECT_TRUE(addressFits);
    // The title to its last letter, beside the close box; the address to its end.
    for (const char* words : {"Envio de comprobante x", "Email cliente", "ompras@esperanza.example"})
        EXPECT_TRUE(reads(read, words)) << words << " not read in:\n" << read;
    // Rejecting the input box means no mail is sent and no message box is raised.
    EXPECT_TRUE(mailer->sent().empty());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::filesystem::remove_all(folder);
}

TEST_F(OrrickWindows, TheErrorWindowShowsALongTextWholeAndScrollsALongerOne) {
    const auto folder = picturesFolder();
    // Builds count - 1 numbered lines plus a final line, so the last line is the one that shows
    // the end of the text is reachable.
    auto lines = [](int count) {
        std::string text;
        for (int line = 1; line < count; ++line)
            text += "Linea " + std::to_string(line) + ": el nodo Concepto no cumple con el esquema del comprobante.\n";
        return text + "Fin del mensaje de prueba";
    };
    struct Case {
        int lines;
        bool scrolls;
    };
    // Fourteen lines fit in the text area without a scroll bar, and sixty need one.
    for (const Case c : {Case{14, false}, Case{60, true}}) {
        // Set again for each case, because the callback removes the folder.
        desktop->saveScreenshotsIn(folder);
        auto window = std::make_shared<cfd::dialogs::FrmCFDError>();
        window->label("txtmsg").setCaption(lines(c.lines));
        std::string read;
        whenShown([&](ui::Form&, FormWindow& shown) {
            auto* text = widget<QScrollArea>(shown, "txtmsg");
            // The txtmsg control is a QScrollArea here; its vertical bar shows only when the text
            // does not fit.
            EXPECT_EQ(text->verticalScrollBar()->isVisible(), c.scrolls) << c.lines;
            // Cerrar at the foot, below the text.
            const QRect close = shown.widget("cmdClose")->geometry();
            // QRect::bottom() is top + height - 1, so an 8 pixel margin gives height - 9.
            EXPECT_EQ(close.bottom(), shown.height() - 9);
            EXPECT_LT(text->geometry().bottom(), close.top());
            // Scrolled to its end, the last line reads whole.
            text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
            // Lets the scroll take effect before the window is photographed.
            QCoreApplication::processEvents();
            desktop->screenshot(shown, "frmCFDError");
            // The picture just taken, saved as the second of the folder's series.
            read = DesktopPresenter::read(folder / "frmCFDError-02.png");
            // Removed inside the callback, so the next case starts with an empty folder.
            std::filesystem::remove_all(folder);
            desktop::press(shown, "cmdClose");
        });
        window->show(ui::Modality::Modal);
        // The caption, the last line and the button must all be legible in the same picture.
        EXPECT_TRUE(reads(read, "Mensaje de error")) << read;
        EXPECT_TRUE(reads(read, "Fin del mensaje de prueba")) << c.lines << " lines, read:\n" << read;
        EXPECT_TRUE(reads(read, "Cerrar")) << read;
    }
}

}  // namespace
