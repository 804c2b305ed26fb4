#include "cfdi/pac/progress.h"

#include <string>

#include "cfdi/status_window.h"
#include "platform/ui/ui.h"

namespace cfdi::pac {

void progressMaximum(int maximum) { setProcessMax(maximum); }

void progressStep(int value, std::string_view caption) {
    if (value >= 0) setProcessValue(value);
    setProcessText(std::string(caption));
    ui::doEvents();
}

void progressValue(int value) { setProcessValue(value); }

}  // namespace cfdi::pac
