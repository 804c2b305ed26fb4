#include "platform/ui/desktop/twips.h"

#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ui::desktop {

namespace {
constexpr double TwipsPerInch = 1440;
constexpr double DefaultDotsPerInch = 96;
}  // namespace

double pixelsPerTwip(const QWidget& widget) {
    const QScreen* screen = widget.screen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : DefaultDotsPerInch;
    return dpi / TwipsPerInch;
}

int toPixels(int twips, const QWidget& widget) {
    return static_cast<int>(std::lround(twips * pixelsPerTwip(widget)));
}

int toTwips(int pixels, const QWidget& widget) {
    return static_cast<int>(std::lround(pixels / pixelsPerTwip(widget)));
}

}  // namespace ui::desktop
