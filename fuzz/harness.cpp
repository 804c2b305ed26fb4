#include "fuzz/harness.h"

#include <memory>

#include "platform/runtime/date.h"
#include "platform/ui/scripted_ui.h"

namespace fuzz {

void refusing(const std::function<void()>& step) {
    try {
        step();
    } catch (const automation::AutomationError&) {
    } catch (const runtime::Overflow&) {
    }
}

std::pair<std::string_view, std::string_view> split(std::string_view text, char separator) {
    const auto at = text.find(separator);
    if (at == std::string_view::npos) return {text, {}};
    return {text.substr(0, at), text.substr(at + 1)};
}

void quietUi() {
    static const std::shared_ptr<ui::ScriptedUi> scripted = [] {
        auto made = std::make_shared<ui::ScriptedUi>();
        ui::installForThread(made);
        return made;
    }();
    scripted->clearRecords();  // what one input showed is not kept for the next
}

}  // namespace fuzz
