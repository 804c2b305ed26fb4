#include "platform/ui/desktop/date_field.h"

#include <QAction>
#include <QCalendarWidget>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QStyle>

#include "platform/ui/typed_date.h"

namespace ui::desktop {

namespace {

// The arrow a drop-down list shows, for the button that drops the calendar down.
QIcon dropDownArrow(const QWidget& field) {
    const int side = field.fontMetrics().height();
    const qreal ratio = field.devicePixelRatioF();
    QPixmap arrow(QSize(side, side) * ratio);
    arrow.setDevicePixelRatio(ratio);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    QStyleOption option;
    option.initFrom(&field);
    option.rect = QRect(0, 0, side, side);
    field.style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, &field);
    return QIcon(arrow);
}

}  // namespace

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    QAction* calendar = addAction(dropDownArrow(*this), QLineEdit::TrailingPosition);
    calendar->setToolTip(QString::fromUtf8("Elegir la fecha en el calendario"));
    connect(calendar, &QAction::triggered, this, [this] { openCalendar(shownDay ? shownDay() : QDate()); });
}

void DateField::openCalendar(const QDate& day) {
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setLocale(locale());
        calendar_->setGridVisible(true);
        calendar_->setDateRange(QDate(EarliestYear, 1, 1), QDate(LatestYear, 12, 31));
        auto picked = [this](const QDate& date) {
            calendar_->hide();
            setFocus(Qt::PopupFocusReason);
            if (onPicked) onPicked(date);
        };
        connect(calendar_, &QCalendarWidget::clicked, this, picked);
        connect(calendar_, &QCalendarWidget::activated, this, picked);
    }
    calendar_->setSelectedDate(day.isValid() ? day : QDate::currentDate());
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateField::keyPressEvent(QKeyEvent* event) {
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        openCalendar(shownDay ? shownDay() : QDate());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace ui::desktop
