#include "cfd/files/dialogs/error_dialog.h"

#include <functional>

#include "core/diagnostics.h"

namespace cfd::dialogs {

namespace {

// A layout step that cannot be applied (a size that would be negative in a window made very
// small) is left out; the others still apply.
void layoutStep(const char* what, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& failure) {
        core::logSkippedFailure(what, failure);
    }
}

}  // namespace

FrmCFDError::FrmCFDError() : ui::Form("frmCFDError") {
    setCaption("Mensaje de error");
    setResizable(true);
}

void FrmCFDError::createControls() {
    resize(7200, 5505);
    auto& text = add<ui::Label>("txtmsg");
    text.setLeft(120);
    text.setTop(120);
    auto& close = add<ui::Button>("cmdClose");
    close.setCaption("&Cerrar");
    close.setWidth(1365);
    close.setHeight(345);
    close.onClick = [this] { unload(); };
}

void FrmCFDError::onResize() {
    auto& close = button("cmdClose");
    auto& text = label("txtmsg");
    layoutStep("frmCFDError layout", [&] { close.setLeft(width() - close.width() - 375); });
    layoutStep("frmCFDError layout", [&] { close.setTop(height() - close.height() - 660); });
    layoutStep("frmCFDError layout", [&] { text.setWidth(width() - 375); });
    layoutStep("frmCFDError layout", [&] { text.setHeight(close.top() - 160); });
}

}  // namespace cfd::dialogs
