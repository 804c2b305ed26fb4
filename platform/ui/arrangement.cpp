#include "platform/ui/arrangement.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/runtime/utf8.h"
#include "platform/ui/captions.h"
#include "platform/ui/form.h"
#include "platform/ui/names.h"

namespace ui {

namespace {

constexpr int MaxNameWords = 4;
constexpr int MaxSignCharacters = 2;

// "lblStatusDocuments" -> "StatusDocuments"; empty for a name without such a prefix.
std::string_view stem(std::string_view name) {
    if (name.size() < 4) return {};
    for (int i = 0; i < 3; ++i)
        if (!std::islower(static_cast<unsigned char>(name[i]))) return {};
    if (!std::isupper(static_cast<unsigned char>(name[3]))) return {};
    return name.substr(3);
}

int words(std::string_view text) {
    int count = 0;
    bool inWord = false;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank && !inWord) ++count;
        inWord = !blank;
    }
    return count;
}

std::string captionOf(const Label& label) { return plainCaption(label.caption()); }

bool isSign(const Label& label) {
    const int length = static_cast<int>(runtime::utf8::length(captionOf(label)));
    return length > 0 && length <= MaxSignCharacters;
}

ArrangedLine::Placement captionPlacement(const Label* label, const Control& field) {
    if (!label) return ArrangedLine::Placement::Beside;
    // What a progress bar's label says changes as the work goes on: above the bar, it never moves it.
    if (field.kind() == ControlKind::ProgressBar) return ArrangedLine::Placement::Above;
    const std::string text = captionOf(*label);
    const bool name = !text.empty() && words(text) <= MaxNameWords && text.find('\n') == std::string::npos;
    return name ? ArrangedLine::Placement::Beside : ArrangedLine::Placement::Above;
}

}  // namespace

Arrangement arrange(const Form& form, const std::function<bool(const Control&)>& include) {
    Arrangement result;
    std::vector<Control*> sequence;
    for (const auto& control : form.controls()) {
        if (control->kind() == ControlKind::Timer || (include && !include(*control))) continue;
        if (control->kind() == ControlKind::Button) result.buttons.push_back(static_cast<Button*>(control.get()));
        else sequence.push_back(control.get());
    }
    std::stable_sort(result.buttons.begin(), result.buttons.end(), [](const Button* a, const Button* b) {
        return a->top() != b->top() ? a->top() < b->top() : a->left() < b->left();
    });

    // Labels that go with a field of the same stem, and the fields they go with.
    std::vector<std::pair<Label*, Control*>> pairs;
    for (Control* label : sequence) {
        if (label->kind() != ControlKind::Label || stem(label->name()).empty()) continue;
        for (Control* field : sequence)
            if (field->kind() != ControlKind::Label && sameName(stem(field->name()), stem(label->name())))
                pairs.emplace_back(static_cast<Label*>(label), field);
    }
    auto pairedLabel = [&](const Control* field) -> Label* {
        for (auto& [label, paired] : pairs)
            if (paired == field) return label;
        return nullptr;
    };
    auto isPaired = [&](const Control* label) {
        return std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == label; });
    };

    Label* pending = nullptr;  // a label that may name the field after it
    bool pendingIsNote = false;
    bool afterField = false, afterSign = false;
    auto flushPending = [&] {
        if (!pending) return;
        result.lines.push_back(
            {pending, pendingIsNote ? ArrangedLine::Placement::Note : ArrangedLine::Placement::Across, {}});
        pending = nullptr;
    };

    for (Control* control : sequence) {
        if (control->kind() == ControlKind::Label) {
            auto* label = static_cast<Label*>(control);
            if (isPaired(label)) continue;
            if (afterField && isSign(*label)) {
                result.lines.back().items.push_back(label);
                afterField = false;
                afterSign = true;
                continue;
            }
            flushPending();
            pending = label;
            pendingIsNote = afterField || afterSign;
            afterField = afterSign = false;
            continue;
        }
        if (afterSign) {
            result.lines.back().items.push_back(control);
        } else {
            Label* caption = pairedLabel(control);
            if (!caption) std::swap(caption, pending);
            flushPending();
            result.lines.push_back({caption, captionPlacement(caption, *control), {control}});
        }
        afterField = true;
        afterSign = false;
    }
    flushPending();
    return result;
}

std::string fieldCaption(const Form& form, const Control& field) {
    for (const auto& line : arrange(form).lines) {
        if (!line.caption || line.items.empty() || line.items.front() != &field) continue;
        // A sentence above the field says what it is for; a name of its own says it better.
        if (line.placement == ArrangedLine::Placement::Beside ||
            (line.placement == ArrangedLine::Placement::Above && field.accessibleName().empty()))
            return captionOf(*line.caption);
    }
    return field.accessibleName();
}

}  // namespace ui
