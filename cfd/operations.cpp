#include "cfd/operations.h"

#include "cfd/negative_lines.h"
#include "cfd/server_call.h"
#include "cfd/server_connection.h"
#include "cfd/session.h"
#include "cfd/status_sync.h"
#include "cfd/submission_run.h"
#include "cfd/upload.h"
#include "cfd/validation.h"
#include "core/cls_main.h"
#include "core/thread_state.h"
#include "platform/automation/error.h"  // before core/operations.h, which uses it
#include "core/operations.h"

namespace cfd {

namespace {

using automation::Args;
using automation::Variant;

Session sessionOf(const core::ClsMain& self) {
    const auto& state = core::threadState();
    return Session{core::hostConnection(), self.moduleId(), state.allIds, state.softwareVersion};
}

bool optionalFlag(const Args& args, std::size_t index) {
    return args.has(index) && !args.at(index).isEmptyOrNull() && args.boolean(index);
}

}  // namespace

void provideOperations() {
    core::provideOperation("ProcessCFD", serverCall([](core::ClsMain& self, Args&) {
        if (processCFD(sessionOf(self))) self.setRefreshGrid(true);
        return Variant();
    }));
    core::provideOperation("SendCFD", serverCall([](core::ClsMain& self, Args& args) {
        sendCFD(sessionOf(self), args.integer(0), args.longValue(1), optionalFlag(args, 2));
        return Variant();
    }));
    core::provideOperation("RefreshCFDStatusFromServer", serverCall([](core::ClsMain&, Args&) {
        refreshCFDStatusFromServer(core::hostConnection());
        return Variant();
    }));
    core::provideOperation("RefreshCFDStatusFromServerForDocument", serverCall([](core::ClsMain&, Args& args) {
        refreshDocumentCFDStatus(core::hostConnection(), args.integer(0), args.longValue(1));
        return Variant();
    }));
    core::provideOperation("ValidData", [](core::ClsMain&, Args& args) {
        return Variant(validData(core::hostConnection(), args.integer(0), args.longValue(1)));
    });
    core::provideOperation("RemoveDocNegativeItems", [](core::ClsMain&, Args& args) {
        removeDocNegativeItems(core::hostConnection(), args.integer(0), args.longValue(1));
        return Variant();
    });
}

}  // namespace cfd
