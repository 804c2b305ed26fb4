#pragma once
// A date field as a clerk uses it: a line into which the date is typed as written on paper
// (typed_date.h says what reads), with the calendar beside it for those who pick the day
// (the button at its end, Alt+Down or F4).

#include <QDate>
#include <QLineEdit>
#include <functional>

class QCalendarWidget;

namespace ui::desktop {

class DateField final : public QLineEdit {
public:
    explicit DateField(QWidget* parent);

    // Called with the day picked in the calendar.
    std::function<void(const QDate&)> onPicked;

    // Opens the calendar on `day` (today when it is not valid).
    void openCalendar(const QDate& day);
    // The day the field's text names now, for the calendar to open on.
    std::function<QDate()> shownDay;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCalendarWidget* calendar_ = nullptr;  // made when first opened; a popup of its own
};

}  // namespace ui::desktop
