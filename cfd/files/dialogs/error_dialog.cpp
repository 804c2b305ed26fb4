#include "cfd/files/dialogs/error_dialog.h"

#include <functional>

#include "core/diagnostics.h"

namespace cfd::dialogs {

namespace {

constexpr int Margin = 120;  // twips around the text and the button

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
    setBackColor(ui::White);
}

void FrmCFDError::createControls() {
    resize(7200, 5505);
    auto& text = add<ui::Label>("txtmsg");
    text.setLeft(Margin);
    text.setTop(Margin);
    auto& close = add<ui::Button>("cmdClose");
    close.setCaption("&Cerrar");
    close.setWidth(1365);
    close.setHeight(345);
    close.setCancel(true);  // Esc closes it as Cerrar does
    close.onClick = [this] { unload(); };
}

void FrmCFDError::onResize() {
    // The size is the window's inside: Cerrar stands in its lower right corner and the text takes
    // the rest, each the text's own margin from the edges and from each other.
    auto& close = button("cmdClose");
    auto& text = label("txtmsg");
    layoutStep("frmCFDError layout", [&] { close.setLeft(width() - close.width() - Margin); });
    layoutStep("frmCFDError layout", [&] { close.setTop(height() - close.height() - Margin); });
    layoutStep("frmCFDError layout", [&] { text.setWidth(width() - 2 * Margin); });
    layoutStep("frmCFDError layout", [&] { text.setHeight(close.top() - 2 * Margin); });
}

}  // namespace cfd::dialogs
