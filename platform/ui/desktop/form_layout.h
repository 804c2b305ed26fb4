#pragma once
// Where a form's widgets stand. A design that gives the window a size (in twips) and places a
// control (a position and a size) is followed. Everything else is arranged as arrangement.h says:
// in the whole window, or in the band above the first control the design places. Arranged lines
// are a column of captions beside a column of fields, texts across the window, and the buttons
// in a row at the foot, right-aligned.

#include <functional>
#include <set>
#include <string>

#include "platform/ui/controls.h"

class QWidget;

namespace ui::desktop {

class ControlView;

// Whether the design places the control itself.
bool placedByDesign(const Form& form, const Control& control);

// Lays the views out in the window; returns the names of the controls the design places.
std::set<std::string> layOut(QWidget& window, const Form& form,
                             const std::function<ControlView*(const Control&)>& viewOf);

// Puts a widget where the design places its control.
void place(QWidget& widget, const Control& control);

}  // namespace ui::desktop
