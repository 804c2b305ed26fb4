#include "platform/ui/desktop/screenshots.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <stdexcept>

namespace ui::desktop {

namespace {

constexpr int BarPadding = 6;  // logical pixels above and below the title
const QColor BarColour(0x2b, 0x57, 0x9a);

std::filesystem::path freeName(const std::filesystem::path& folder, const std::string& name) {
    for (int n = 1;; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", n);
        auto file = folder / (name + "-" + number + ".png");
        if (!std::filesystem::exists(file)) return file;
    }
}

}  // namespace

Screenshots::Screenshots(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
}

std::filesystem::path Screenshots::save(QWidget& window, const std::string& name) const {
    const QPixmap content = window.grab();
    const qreal ratio = content.devicePixelRatio();
    QFont titleFont = window.font();
    titleFont.setBold(true);
    const int barHeight = QFontMetrics(titleFont).height() + 2 * BarPadding;
    const QSize logical = content.deviceIndependentSize().toSize();

    QImage picture(QSize(logical.width(), logical.height() + barHeight) * ratio, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(window.palette().color(QPalette::Window));
    QPainter painter(&picture);
    const QRect bar(0, 0, logical.width(), barHeight);
    painter.fillRect(bar, BarColour);
    painter.setPen(Qt::white);
    painter.setFont(titleFont);
    const QString close = QString::fromUtf8("\xC3\x97");  // the close box
    const int closeWidth = QFontMetrics(titleFont).horizontalAdvance(close) + 2 * BarPadding;
    painter.drawText(bar.adjusted(BarPadding, 0, -closeWidth, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(titleFont).elidedText(window.windowTitle(), Qt::ElideRight,
                                                        bar.width() - closeWidth - BarPadding));
    painter.drawText(bar.adjusted(bar.width() - closeWidth, 0, 0, 0), Qt::AlignCenter, close);
    painter.drawPixmap(0, barHeight, content);
    painter.end();

    const auto file = freeName(folder_, name);
    if (!picture.save(QString::fromStdString(file.string()), "PNG"))
        throw std::runtime_error("cannot write the picture " + file.string());
    return file;
}

}  // namespace ui::desktop
