#pragma once
// Sizes and positions of a design are in twips (1/1440 inch): 15 twips make one pixel at 96 dots
// per inch. They become the window's logical pixels at its screen's logical resolution, so a
// design keeps its size in inches on a screen scaled to 200 %.

#include <QRect>
#include <QSize>

class QWidget;

namespace ui::desktop {

double pixelsPerTwip(const QWidget& widget);
int toPixels(int twips, const QWidget& widget);
int toTwips(int pixels, const QWidget& widget);

}  // namespace ui::desktop
