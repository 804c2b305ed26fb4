#pragma once
// A grid as an editable table: a row header that numbers the rows, the editable columns edited in
// place (a drop-down column through a list of its texts), a last empty row for a new one when the
// grid allows adding (it takes the columns asked first, and becomes a row once one is given), the
// Delete key (or the table's menu) for the selected rows when it allows deleting.

#include <memory>

#include "platform/ui/desktop/control_views.h"

class QWidget;

namespace ui::desktop {

std::unique_ptr<ControlView> makeGridView(FormWindow& window, Grid& grid, QWidget* parent);

}  // namespace ui::desktop
