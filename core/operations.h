#pragma once
// The entry class declares every member of its interface, but the work of most of them lives
// in other folders (conversion, CFD, payments...), which are built on this one and so cannot be
// called from it. Those folders plug their operations in here, by member name, when the
// component loads (deliverables/orrick/module.cpp); a member whose operation is not plugged in
// raises "La operación <name> no está disponible".
//
// An operation receives the instance it runs on (instance values, `frmTV`) and the call's
// arguments, already converted to the member's declared types and written back to the caller
// afterwards (by reference).

#include <functional>
#include <string>
#include <string_view>

#include "core/named_operations.h"
#include "platform/automation/object.h"

namespace core {

class ClsMain;

using Operation = std::function<automation::Variant(ClsMain& self, automation::Args& args)>;

// Plugs an operation into the member of that name (replacing an earlier one).
void provideOperation(std::string member, Operation operation);
bool hasOperation(std::string_view member);
// Takes every operation out again (tests).
void clearOperations();


// Runs the member's operation, or raises OperationNotAvailable naming it.
automation::Variant runOperation(std::string_view member, ClsMain& self, automation::Args& args);
automation::Variant runOperation(std::string_view member, ClsMain& self, std::vector<automation::Variant> args = {});

}  // namespace core
