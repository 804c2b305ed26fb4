#include "platform/ui/desktop/control_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <cmath>
#include <optional>

#include "platform/ui/captions.h"
#include "platform/ui/desktop/date_field.h"
#include "platform/ui/desktop/form_window.h"
#include "platform/ui/desktop/grid_view.h"
#include "platform/ui/desktop/list_field.h"
#include "platform/ui/typed_date.h"
#include "platform/ui/typed_text.h"

namespace ui::desktop {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A position counted in bytes of the UTF-8 text, counted in the widget's characters.
int characterIndex(const std::string& text, int bytes) {
    return static_cast<int>(QString::fromUtf8(text.data(), std::min<int>(bytes, static_cast<int>(text.size()))).size());
}

class LabelView final : public ControlView {
public:
    LabelView(FormWindow& window, Label& label, QWidget* parent)
        : ControlView(window, label, new QLabel(parent)), label_(static_cast<QLabel*>(widget())) {
        setUp(*label_);
    }
    // A label that scrolls its text when the text is longer than the room the design gives it.
    LabelView(FormWindow& window, Label& label, QScrollArea* panel)
        : ControlView(window, label, panel), label_(new QLabel) {
        setUp(*label_);
        label_->setWordWrap(true);
        label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        panel->setFrameShape(QFrame::NoFrame);
        panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        panel->setWidgetResizable(true);
        // The window's own background behind the text, as behind a label.
        panel->viewport()->setAutoFillBackground(false);
        label_->setAutoFillBackground(false);
        panel->setWidget(label_);
    }

protected:
    void pullValue(Control& control) override {
        const QString text = qt(static_cast<Label&>(control).caption());
        if (label_->text() != text) label_->setText(text);
    }

private:
    static void setUp(QLabel& label) {
        label.setTextFormat(Qt::PlainText);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    QLabel* label_;
};

class TextBoxView final : public ControlView {
public:
    TextBoxView(FormWindow& window, TextBox& box, QWidget* parent)
        : ControlView(window, box, new QLineEdit(parent)), edit_(static_cast<QLineEdit*>(widget())) {
        QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString& text) {
            act([this, text](Control& control) {
                auto& box = static_cast<TextBox&>(control);
                box.setText(text.toStdString());
                // The cursor stays where the typing left it.
                selection_ = {box.selStart(), box.selLength()};
            });
        });
    }

    // A box that takes a number is left only with a number in it (or nothing, of which the form
    // says what it needs).
    std::string settle(std::string_view caption) override {
        return takesNumber_ ? notANumber(caption, edit_->text().toStdString()) : std::string();
    }

protected:
    void pullValue(Control& control) override {
        auto& box = static_cast<TextBox&>(control);
        takesNumber_ = box.takesNumber();
        if (edit_->text().toStdString() != box.text()) edit_->setText(qt(box.text()));
        edit_->setReadOnly(box.locked());
        // A selection the form's code made (a field that selects its text when it gets the focus).
        const std::pair<int, int> selection{box.selStart(), box.selLength()};
        if (selection != selection_) {
            selection_ = selection;
            const int start = characterIndex(box.text(), selection.first);
            edit_->setSelection(start, characterIndex(box.text(), selection.first + selection.second) - start);
        }
    }

private:
    QLineEdit* edit_;
    std::pair<int, int> selection_{0, 0};
    bool takesNumber_ = false;
};

class ComboBoxView final : public ControlView {
public:
    ComboBoxView(FormWindow& window, ComboBox& combo, QWidget* parent)
        : ControlView(window, combo, new ListField(parent)), box_(static_cast<ListField*>(widget())) {
        box_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box_->setEditable(!combo.listOnly());
        QObject::connect(box_, &QComboBox::currentIndexChanged, box_, [this](int index) {
            act([index](Control& control) {
                auto& combo = static_cast<ComboBox&>(control);
                if (index >= -1 && index < combo.listCount()) combo.setListIndex(index);
            });
        });
        // What the clerk types goes to the list as typed: the list reads it as every presenter does.
        box_->onTyped = [this](const QString& text) {
            act([text](Control& control) { static_cast<ComboBox&>(control).typeIn(text.toStdString()); });
        };
        QObject::connect(box_, &QComboBox::editTextChanged, box_, [this](const QString& text) {
            act([text](Control& control) {
                auto& combo = static_cast<ComboBox&>(control);
                if (!combo.listOnly()) combo.setText(text.toStdString());
            });
        });
    }

protected:
    void pullValue(Control& control) override {
        auto& combo = static_cast<ComboBox&>(control);
        box_->setEditable(!combo.listOnly());
        bool same = box_->count() == combo.listCount();
        for (int i = 0; same && i < combo.listCount(); ++i) same = box_->itemText(i).toStdString() == combo.list(i);
        if (!same) {
            box_->clear();
            for (const auto& item : combo.items()) box_->addItem(qt(item.text));
        }
        if (!combo.untaken().empty()) {
            box_->showNotInList(qt(notAnEntryShort(combo.untaken(), combo.texts())));
        } else {
            box_->showNotInList({});
            if (box_->currentIndex() != combo.listIndex()) box_->setCurrentIndex(combo.listIndex());
        }
        if (!combo.listOnly() && box_->currentText().toStdString() != combo.text()) box_->setEditText(qt(combo.text()));
    }

private:
    ListField* box_;
};

class CheckBoxView final : public ControlView {
public:
    CheckBoxView(FormWindow& window, CheckBox& check, QWidget* parent)
        : ControlView(window, check, new QCheckBox(parent)), box_(static_cast<QCheckBox*>(widget())) {
        QObject::connect(box_, &QCheckBox::toggled, box_, [this](bool checked) {
            act([checked](Control& control) { static_cast<CheckBox&>(control).setChecked(checked); });
        });
    }

protected:
    void pullValue(Control& control) override {
        auto& check = static_cast<CheckBox&>(control);
        const QString text = qt(trimmedCaption(check.caption()));
        if (box_->text() != text) box_->setText(text);
        if (box_->isChecked() != check.checked()) box_->setChecked(check.checked());
    }

private:
    QCheckBox* box_;
};

class ButtonView final : public ControlView {
public:
    ButtonView(FormWindow& window, Button& button, QWidget* parent)
        : ControlView(window, button, new QPushButton(parent)), button_(static_cast<QPushButton*>(widget())) {
        // Enter presses the default button, or the button that has the focus.
        button_->setAutoDefault(true);
        QObject::connect(button_, &QPushButton::clicked, button_,
                         [this] { act([](Control& control) { static_cast<Button&>(control).click(); }); });
    }

protected:
    void pullValue(Control& control) override {
        auto& button = static_cast<Button&>(control);
        // The blanks that set a caption beside an icon go: there is no icon here.
        const QString text = qt(trimmedCaption(button.caption()));
        if (button_->text() != text) button_->setText(text);
        if (button_->isDefault() != button.isDefault()) button_->setDefault(button.isDefault());
    }

private:
    QPushButton* button_;
};

class ProgressBarView final : public ControlView {
public:
    ProgressBarView(FormWindow& window, ProgressBar& bar, QWidget* parent)
        : ControlView(window, bar, new QProgressBar(parent)), bar_(static_cast<QProgressBar*>(widget())) {}

protected:
    void pullValue(Control& control) override {
        auto& bar = static_cast<ProgressBar&>(control);
        const int min = static_cast<int>(std::lround(bar.min()));
        const int max = std::max(min, static_cast<int>(std::lround(bar.max())));
        bar_->setRange(min, max);
        bar_->setValue(std::clamp(static_cast<int>(std::lround(bar.value())), min, max));
    }

private:
    QProgressBar* bar_;
};

QDate qtDate(runtime::Date date) {
    const auto civil = runtime::toCivil(date);
    return QDate(civil.year, civil.month, civil.day);
}

class DatePickerView final : public ControlView {
public:
    DatePickerView(FormWindow& window, DatePicker& picker, QWidget* parent)
        : ControlView(window, picker, new DateField(parent)), field_(static_cast<DateField*>(widget())) {
        // Only what the person types: the texts the view writes itself raise nothing.
        QObject::connect(field_, &QLineEdit::textEdited, field_, [this] { typed_ = true; });
        field_->onPicked = [this](const QDate& day) {
            const auto date = runtime::fromCivil(day.year(), day.month(), day.day());
            field_->setText(qt(dateFieldText(automation::Variant(date))));
            keep(date);
        };
        field_->shownDay = [this] {
            const auto read = readTypedDate(field_->text().toStdString(), {});
            return read.date ? qtDate(*read.date) : QDate();
        };
    }

    std::string settle(std::string_view caption) override {
        if (!typed_) return {};
        const std::string text = field_->text().toStdString();
        // Emptied where the form allows no date at all.
        if (text.empty() && shown_ && shown_->isNull()) {
            typed_ = false;
            return {};
        }
        const auto read = readTypedDate(text, caption);
        if (!read.date) return read.refusal;
        keep(*read.date);
        return {};
    }

protected:
    void pullValue(Control& control) override {
        const auto& value = static_cast<DatePicker&>(control).value();
        const bool setByCode = !shown_ || !(*shown_ == value);
        shown_ = value;
        // What the clerk is typing stays until the field takes it or refuses it; a value the
        // form's code sets replaces it.
        if (typed_ && !setByCode) return;
        typed_ = false;
        // Taken, it stays as typed while the clerk is in the field, and is shown back in the
        // regional form once the clerk has left.
        if (field_->hasFocus()) {
            const auto read = readTypedDate(field_->text().toStdString(), {});
            if (read.date && !value.isNull() && !value.isEmpty() && runtime::dateOnly(value.toDate()) == *read.date) return;
        }
        const QString text = qt(dateFieldText(value));
        if (field_->text() != text) field_->setText(text);
    }

private:
    void keep(runtime::Date date) {
        typed_ = false;
        shown_ = automation::Variant(date);
        act([date](Control& control) { static_cast<DatePicker&>(control).setValue(automation::Variant(date)); });
    }

    DateField* field_;
    bool typed_ = false;                        // the text is the person's, not taken yet
    std::optional<automation::Variant> shown_;  // the value the field was last brought up to
};

}  // namespace

ControlView::ControlView(FormWindow& window, const Control& control, QWidget* widget)
    : window_(window), name_(control.name()), kind_(control.kind()), widget_(widget) {
    widget_->setObjectName(qt(name_));
}

ControlView::~ControlView() = default;

void ControlView::pull(Control& control) {
    pulling_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{pulling_};
    if (widget_->isEnabled() != control.enabled()) widget_->setEnabled(control.enabled());
    if (widget_->isHidden() == control.visible()) widget_->setHidden(!control.visible());
    pullValue(control);
}

void ControlView::act(std::function<void(Control&)> action) {
    if (pulling_ || !window_.accepts(name_)) return;
    window_.act([name = name_, action = std::move(action)](Form& form) {
        if (Control* control = form.find(name)) action(*control);
    });
}

std::unique_ptr<ControlView> makeView(FormWindow& window, Control& control, QWidget* parent, bool placed) {
    switch (control.kind()) {
        case ControlKind::Label:
            if (placed) return std::make_unique<LabelView>(window, static_cast<Label&>(control), new QScrollArea(parent));
            return std::make_unique<LabelView>(window, static_cast<Label&>(control), parent);
        case ControlKind::TextBox: return std::make_unique<TextBoxView>(window, static_cast<TextBox&>(control), parent);
        case ControlKind::ComboBox: return std::make_unique<ComboBoxView>(window, static_cast<ComboBox&>(control), parent);
        case ControlKind::CheckBox: return std::make_unique<CheckBoxView>(window, static_cast<CheckBox&>(control), parent);
        case ControlKind::Button: return std::make_unique<ButtonView>(window, static_cast<Button&>(control), parent);
        case ControlKind::ProgressBar:
            return std::make_unique<ProgressBarView>(window, static_cast<ProgressBar&>(control), parent);
        case ControlKind::DatePicker:
            return std::make_unique<DatePickerView>(window, static_cast<DatePicker&>(control), parent);
        case ControlKind::Grid: return makeGridView(window, static_cast<Grid&>(control), parent);
        case ControlKind::Timer: return nullptr;
    }
    return nullptr;
}

}  // namespace ui::desktop
