#pragma once
// Wraps a member of the entry class that may use the CFD server: each member is one call of the
// host, and may try a server that an earlier call could not reach (beginServerCall).

#include "cfd/server_connection.h"
#include "core/cls_main.h"
#include "platform/automation/object.h"

namespace cfd {

template <typename Operation>
auto serverCall(Operation operation) {
    return [operation](core::ClsMain& self, automation::Args& args) {
        beginServerCall();
        return operation(self, args);
    };
}

}  // namespace cfd
