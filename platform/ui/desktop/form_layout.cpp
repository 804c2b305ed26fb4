#include "platform/ui/desktop/form_layout.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

#include "platform/ui/arrangement.h"
#include "platform/ui/desktop/control_views.h"
#include "platform/ui/desktop/twips.h"
#include "platform/ui/form.h"

namespace ui::desktop {

namespace {

constexpr int FieldMinimumTwips = 2400;  // a field is at least this wide (160 pixels at 96 dpi)
constexpr int StatusLines = 2;

bool isField(ControlKind kind) {
    return kind == ControlKind::TextBox || kind == ControlKind::ComboBox || kind == ControlKind::DatePicker ||
           kind == ControlKind::ProgressBar;
}

QLayout* arrangedLayout(QWidget& host, const Arrangement& arrangement,
                        const std::function<ControlView*(const Control&)>& viewOf) {
    auto widgetOf = [&](const Control& control) { return viewOf(control)->widget(); };
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    bool stretches = false;  // a grid takes the room the window has
    for (const auto& line : arrangement.lines) {
        QLabel* caption = line.caption ? qobject_cast<QLabel*>(widgetOf(*line.caption)) : nullptr;
        if (caption && line.placement != ArrangedLine::Placement::Beside) caption->setWordWrap(true);
        switch (line.placement) {
            case ArrangedLine::Placement::Across: grid->addWidget(caption, row++, 0, 1, 2); continue;
            case ArrangedLine::Placement::Note: grid->addWidget(caption, row++, 1); continue;
            case ArrangedLine::Placement::Above: grid->addWidget(caption, row++, 0, 1, 2); break;
            case ArrangedLine::Placement::Beside:
                if (caption) grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
                break;
        }
        // A progress bar's status keeps room for two lines, so that the bar stays where it is
        // while the status changes.
        if (caption && line.placement == ArrangedLine::Placement::Above && !line.items.empty() &&
            line.items.front()->kind() == ControlKind::ProgressBar)
            caption->setMinimumHeight(StatusLines * caption->fontMetrics().lineSpacing());
        auto* items = new QHBoxLayout;
        for (Control* item : line.items) {
            QWidget* widget = widgetOf(*item);
            const bool field = isField(item->kind()) || item->kind() == ControlKind::Grid;
            if (isField(item->kind())) widget->setMinimumWidth(toPixels(FieldMinimumTwips, host));
            items->addWidget(widget, field ? 1 : 0);
            if (item->kind() == ControlKind::Grid) stretches = true, grid->setRowStretch(row, 1);
        }
        if (caption && !line.items.empty()) caption->setBuddy(widgetOf(*line.items.front()));
        const bool besideCaption = caption && line.placement == ArrangedLine::Placement::Beside;
        grid->addLayout(items, row++, besideCaption ? 1 : 0, 1, besideCaption ? 1 : 2);
    }
    auto* outer = new QVBoxLayout;
    outer->addLayout(grid);
    if (!stretches) outer->addStretch(1);
    if (!arrangement.buttons.empty()) {
        auto* foot = new QHBoxLayout;
        foot->addStretch(1);
        for (Button* button : arrangement.buttons) foot->addWidget(widgetOf(*button));
        outer->addLayout(foot);
    }
    return outer;
}

}  // namespace

bool placedByDesign(const Form& form, const Control& control) {
    return form.width() > 0 && form.height() > 0 && control.width() > 0 && control.height() > 0;
}

void place(QWidget& widget, const Control& control) {
    const QWidget& window = *widget.window();
    const QRect rect(toPixels(control.left(), window), toPixels(control.top(), window),
                     toPixels(control.width(), window), toPixels(control.height(), window));
    if (widget.geometry() != rect) widget.setGeometry(rect);
}

std::set<std::string> layOut(QWidget& window, const Form& form,
                             const std::function<ControlView*(const Control&)>& viewOf) {
    std::set<std::string> placed;
    int bandTwips = form.height();
    for (const auto& control : form.controls()) {
        if (control->kind() == ControlKind::Timer || !placedByDesign(form, *control)) continue;
        placed.insert(control->name());
        QWidget* widget = viewOf(*control)->widget();
        // A text wraps within the width the design gives it.
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setWordWrap(true);
        place(*widget, *control);
        bandTwips = std::min(bandTwips, control->top());
    }
    const Arrangement arrangement =
        arrange(form, [&](const Control& control) { return placed.count(control.name()) == 0; });
    if (arrangement.lines.empty() && arrangement.buttons.empty()) return placed;
    QWidget* host = &window;
    if (form.width() > 0 && form.height() > 0) {
        host = new QWidget(&window);
        host->setGeometry(0, 0, toPixels(form.width(), window), toPixels(bandTwips, window));
    }
    host->setLayout(arrangedLayout(*host, arrangement, viewOf));
    return placed;
}

}  // namespace ui::desktop
