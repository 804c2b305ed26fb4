#pragma once
// Small windows shaped like the ones the components build: a dialog that validates before it
// hides, a non-modal window with a grid, a waiting window driven by its timer, a progress window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/date.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/scripted_ui.h"

namespace ui_test {

// Every test gets its own scripted presenter on its thread and leaves no window open behind it.
class ScriptedUiTest : public ::testing::Test {
protected:
    std::shared_ptr<ui::ScriptedUi> screen = std::make_shared<ui::ScriptedUi>();
    void SetUp() override { ui::installForThread(screen); }
    void TearDown() override {
        for (auto& form : ui::openForms()) form->unload();
        ui::installForThread(nullptr);
    }
};

class PaymentDialog : public ui::Form {
public:
    PaymentDialog() : Form("frmInvoicePayment") {}
    bool Cancelled = false;
    std::vector<ui::UnloadMode> unloadModes;
    bool refuseToClose = false;

protected:
    void createControls() override {
        setCaption("Pago de factura");
        add<ui::Label>("Label1").setCaption("Monto cobrado");
        add<ui::TextBox>("txtAmount").setText("0.00");
        add<ui::Label>("lblAMountDetail");
        add<ui::Label>("Label3").setCaption("Cuenta");
        add<ui::ComboBox>("cboAccount");
        add<ui::Label>("Label2").setCaption("Fecha");
        add<ui::DatePicker>("dtpDateOperation").setValue(runtime::fromCivil(2026, 12, 14, 20, 8, 48));
        auto& ok = add<ui::Button>("cmdOK");
        ok.setCaption("&Aceptar");
        ok.setDefault(true);
        ok.onClick = [this] { confirm(); };
        auto& cancel = add<ui::Button>("cmdCancel");
        cancel.setCaption("&Cancelar");
        cancel.setCancel(true);
        cancel.onClick = [this] { hide(); };
    }
    void onLoad() override {
        Cancelled = true;
        label("lblAMountDetail").setCaption("Monto factura: 1,060.00 + Intereses: 35.00");
        auto& accounts = comboBox("cboAccount");
        accounts.addItem("Banco Norte", 11);
        accounts.addItem("Banco Sur", 12);
    }
    void onQueryUnload(bool& cancel, ui::UnloadMode mode) override {
        unloadModes.push_back(mode);
        cancel = refuseToClose;
    }

private:
    // A refusal leaves the focus on the field to correct.
    void confirm() {
        if (std::strtod(textBox("txtAmount").text().c_str(), nullptr) <= 0) {
            ui::inform("Tiene que especificar un monto", "Pago de factura");
            textBox("txtAmount").setFocus();
            return;
        }
        if (comboBox("cboAccount").listIndex() < 0) {
            ui::inform("Tiene que especificar una cuenta bancaria", "Pago de factura");
            comboBox("cboAccount").setFocus();
            return;
        }
        Cancelled = false;
        hide();
    }
};

struct OrderLine {
    long stockId;
    double quantity;
    long supplierId;
    bool operator==(const OrderLine&) const = default;
};

// Shown without a modal loop; its button does its work long after the showing call returned.
// With rows to be added, a new row takes its product first and one outside 101 to 105 is refused.
class ReorderWindow : public ui::Form {
public:
    ReorderWindow() : Form("frmSupplierReorder") {}
    std::vector<OrderLine>* orders = nullptr;
    bool rowsCanBeAdded = false;

protected:
    void createControls() override {
        setCaption("Productos por ordenar");
        auto& grid = add<ui::Grid>("jgdItems");
        grid.addColumn({"StockID", "StockID", false, {}, rowsCanBeAdded});
        grid.addColumn({"QtyToOrder", "Cantidad", true, {}});
        grid.addColumn({"SupplierID", "Proveedor", true, {{7, "Acme"}, {3, "Bolt"}}});
        grid.setAllowDelete(true);
        grid.setAllowAddNew(rowsCanBeAdded);
        grid.onRowAdded = [this](int row) {
            auto& grid = this->grid("jgdItems");
            const long product = std::strtol(grid.cell(row, "StockID").textOr().c_str(), nullptr, 10);
            if (product >= 101 && product <= 105) return;
            grid.removeRow(row);
            ui::inform("No hay ese producto", "Productos por ordenar");
        };
        auto& generate = add<ui::Button>("cmdGenerate");
        generate.setCaption("Generar Compras");
        generate.onClick = [this] { this->generate(); };
    }
    void onLoad() override {
        auto& grid = this->grid("jgdItems");
        grid.addRow({101, 5.0, {}});
        grid.addRow({102, 2.0, 3});
        grid.addRow({103, 1.0, 3});
    }

private:
    void generate() {
        auto& grid = this->grid("jgdItems");
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.cell(row, "SupplierID").isEmpty()) {
                ui::inform("Falta asignar proveedores", "Orden de compra");
                return;
            }
        }
        for (int row = 0; row < grid.rowCount(); ++row)
            orders->push_back({grid.cell(row, "StockID").toLong(), grid.cell(row, "QtyToOrder").toDouble(),
                               grid.cell(row, "SupplierID").toLong()});
        unload();
    }
};

inline void openReorder(std::vector<OrderLine>& orders, bool rowsCanBeAdded = false) {
    auto window = std::make_shared<ReorderWindow>();
    window->orders = &orders;
    window->rowsCanBeAdded = rowsCanBeAdded;
    window->show();
}

// Polls a status every interval; after ten polls without a result asks whether to go on.
class WaitingWindow : public ui::Form {
public:
    explicit WaitingWindow(int interval = 5000) : Form("frmeInvoiceRequest"), interval_(interval) {}
    std::function<int()> status = [] { return 1; };
    int polls = 0;
    int PollCount = 0;
    bool printed = false;

protected:
    void createControls() override {
        setCaption("Solicitud de factura");
        add<ui::Label>("lblMsg").setCaption("Conectando al servidor de CFD...");
        auto& timer = add<ui::Timer>("Timer1");
        timer.setInterval(interval_);
        timer.setEnabled(false);
        timer.onTick = [this] { poll(); };
    }
    void onLoad() override {
        PollCount = 0;
        timer("Timer1").setEnabled(true);
    }

private:
    void poll() {
        auto& timer = this->timer("Timer1");
        if (PollCount < 10) {
            ++PollCount;
            ++polls;
            label("lblMsg").setCaption("Solicitud de respuesta " + std::to_string(PollCount) + " de 10...");
            switch (status()) {
                case 3:
                    unload();
                    printed = true;
                    break;
                case -1:
                    timer.setEnabled(false);
                    ui::inform("Hubo un error", "Error al generar la factura electrónica");
                    unload();
                    break;
                default: break;
            }
            return;
        }
        PollCount = 0;
        timer.setEnabled(false);
        if (ui::askYesNo("No se pudo generar la factura electrónica... Desea reintentar?",
                         "Error al generar la factura electrónica"))
            timer.setEnabled(true);
        else
            unload();
    }
    int interval_;
};

class ProgressWindow : public ui::Form {
public:
    ProgressWindow() : Form("frmStatus") {}
    bool* runCancelled = nullptr;

protected:
    void createControls() override {
        setCaption("Generación de CFDI");
        add<ui::Label>("lblStatusDocuments");
        add<ui::ProgressBar>("pgbStatusDocuments");
        auto& cancel = add<ui::Button>("cmdCancel");
        cancel.setCaption("Cancelar");
        cancel.onClick = [this] { *runCancelled = true; };
    }
};

}  // namespace ui_test
