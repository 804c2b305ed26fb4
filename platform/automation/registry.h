#pragma once
// Creation by program identifier across libraries. Each component library declares its
// classes once in a ServerModule and exports the four C entry points through
// ADDIN_SERVER_ENTRY_POINTS; registration writes "program identifier -> library" lines to
// the registry file, and createObject loads the library named there with dlopen.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/object.h"

namespace automation {

struct ClassEntry {
    std::string progId;   // "Brantly.Main"
    std::string classId;  // "{...}" where the class is also created by class identifier; may be empty
    bool creatable = true;
    std::function<ObjectRef()> create;
};

class ServerModule {
public:
    ServerModule(std::string name, std::vector<ClassEntry> classes);
    const std::string& name() const { return name_; }
    const std::vector<ClassEntry>& classes() const { return classes_; }
    const ClassEntry* find(std::string_view progIdOrClassId) const;

    // Writes (or rewrites) this library's lines in the registry file; libraryPath is the
    // library file itself.
    void registerServer(const std::filesystem::path& libraryPath) const;
    void unregisterServer() const;

    // Creates an instance through the factory and remembers it, so the library knows whether
    // it can be unloaded.
    ObjectRef create(const ClassEntry& entry);
    bool canUnloadNow();

private:
    std::string name_;
    std::vector<ClassEntry> classes_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<Object>> live_;
};

// The registry file: $ADDIN_REGISTRY, else $XDG_DATA_HOME/addin/components.reg
// (~/.local/share/addin/components.reg).
std::filesystem::path registryFile();

struct RegistryLine {
    std::string progId;
    std::string classId;
    std::filesystem::path library;
};
std::vector<RegistryLine> readRegistry();

// Creates a class by program identifier ("Brantly.Main") or class identifier ("{...}").
// Raises error 429 "ActiveX component can't create object" when it is unknown, its library
// cannot be loaded, or the class is not creatable.
ObjectRef createObject(std::string_view progIdOrClassId);

// The library file that holds an address (dladdr).
std::filesystem::path libraryOf(const void* address);

}  // namespace automation

// The C entry points of a component library. Codes: 0 success, otherwise an error number;
// the description goes into the caller's buffer.
extern "C" {
typedef int (*AddinRegisterFn)(char* error, std::size_t errorSize);
typedef int (*AddinGetClassObjectFn)(const char* id, const automation::ClassEntry** entry,
                                     automation::ServerModule** module, char* error, std::size_t errorSize);
typedef int (*AddinCanUnloadFn)(void);
}

namespace automation::detail {
int toCode(const std::exception& e, char* error, std::size_t errorSize);
int registerEntry(ServerModule& m, const void* self, char* error, std::size_t errorSize);
int unregisterEntry(ServerModule& m, char* error, std::size_t errorSize);
int getClassObjectEntry(ServerModule& m, const char* id, const ClassEntry** entry, ServerModule** module,
                        char* error, std::size_t errorSize);
}  // namespace automation::detail

#define ADDIN_SERVER_ENTRY_POINTS(moduleFn)                                                              \
    extern "C" __attribute__((visibility("default"))) int addin_register_server(char* e, std::size_t n) { \
        return ::automation::detail::registerEntry(moduleFn(), reinterpret_cast<const void*>(&addin_register_server), e, n); \
    }                                                                                                    \
    extern "C" __attribute__((visibility("default"))) int addin_unregister_server(char* e, std::size_t n) { \
        return ::automation::detail::unregisterEntry(moduleFn(), e, n);                                 \
    }                                                                                                    \
    extern "C" __attribute__((visibility("default"))) int addin_get_class_object(                      \
        const char* id, const ::automation::ClassEntry** entry_, ::automation::ServerModule** module_, char* e, \
        std::size_t n) {                                                                                 \
        return ::automation::detail::getClassObjectEntry(moduleFn(), id, entry_, module_, e, n);          \
    }                                                                                                    \
    extern "C" __attribute__((visibility("default"))) int addin_can_unload_now(void) {                   \
        return moduleFn().canUnloadNow() ? 0 : 1;                                                        \
    }
