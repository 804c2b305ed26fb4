#pragma once
// Wraps a member of the entry class that may use the CFD server: each member is one call of the
// host, and may try a server that an earlier call could not reach, or open anew one whose link
// is gone (beginServerCall); what it has to tell of documents is told once per kind for the
// whole call (run_notices.h). A server out of reach ends the call with one message (the open's
// own, or the lost link's), never one per document. What stays the same within the call is read
// once in it (call_memo.h).

#include "cfd/call_memo.h"
#include "cfd/run_notices.h"
#include "cfd/server_connection.h"
#include "core/cls_main.h"
#include "platform/automation/object.h"
#include "platform/ui/message_box.h"

namespace cfd {

template <typename Operation>
auto serverCall(Operation operation) {
    return [operation](core::ClsMain& self, automation::Args& args) {
        beginServerCall();
        const RunNotices notices;
        const CallMemo memo;
        try {
            return operation(self, args);
        } catch (const ServerOutOfReach& failure) {
            if (!failure.told())
                ui::inform(failure.description() + " Lo que faltaba queda como estaba; vuelva a intentarlo más tarde.",
                           "Facturación electrónica");
            return automation::Variant();
        }
    };
}

}  // namespace cfd
