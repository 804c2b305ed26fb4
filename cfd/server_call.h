#pragma once
// Wraps a member of the entry class that may use the CFD server: each member is one call of the
// host, and may try a server that an earlier call could not reach, or open anew one whose link
// is gone (beginServerCall); the documents another run held are told once for the whole call.

#include "cfd/concurrent_work.h"
#include "cfd/server_connection.h"
#include "core/cls_main.h"
#include "platform/automation/object.h"

namespace cfd {

template <typename Operation>
auto serverCall(Operation operation) {
    return [operation](core::ClsMain& self, automation::Args& args) {
        beginServerCall();
        const ConcurrentWorkNotice notice;
        return operation(self, args);
    };
}

}  // namespace cfd
