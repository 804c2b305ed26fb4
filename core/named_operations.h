#pragma once
// A table of routines plugged in by name: how a component's entry class and model reach work
// that lives in folders built after them. A name with nothing plugged in raises
// "La operación <name> no está disponible".

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/automation/error.h"

namespace core {

// The number of the error raised for a routine that is not plugged in.
inline constexpr int OperationNotAvailable = automation::errors::ObjectError + 1;

[[noreturn]] inline void raiseOperationNotAvailable(std::string_view name) {
    automation::raise(OperationNotAvailable, "La operación " + std::string(name) + " no está disponible");
}

template <class Fn>
class NamedOperations {
public:
    // Plugs a routine in under its name (replacing an earlier one).
    void provide(std::string name, Fn fn) {
        std::lock_guard lock(mutex_);
        table_[std::move(name)] = std::move(fn);
    }
    bool has(std::string_view name) const {
        std::lock_guard lock(mutex_);
        return table_.find(name) != table_.end();
    }
    // Takes every routine out again (tests).
    void clear() {
        std::lock_guard lock(mutex_);
        table_.clear();
    }
    // The routine plugged in under the name; raises OperationNotAvailable when there is none.
    Fn get(std::string_view name) const {
        {
            std::lock_guard lock(mutex_);
            const auto it = table_.find(name);
            if (it != table_.end() && it->second) return it->second;
        }
        raiseOperationNotAvailable(name);
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Fn, std::less<>> table_;
};

}  // namespace core
