#include "printing/report/report_state.h"

namespace report {

ReportState& reportState() {
    thread_local ReportState state;
    return state;
}

}  // namespace report
