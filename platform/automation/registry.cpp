#include "platform/automation/registry.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/automation/error.h"

namespace automation {

namespace {

bool sameId(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

[[noreturn]] void cannotCreate(std::string_view id, const std::string& why) {
    raise(errors::CannotCreateObject, "ActiveX component can't create object: " + std::string(id) + " (" + why + ")");
}

void writeRegistry(const std::vector<RegistryLine>& lines) {
    auto path = registryFile();
    std::filesystem::create_directories(path.parent_path());
    auto tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) raise(errors::FileNotFound, "Cannot write the registry file " + path.string());
        out << "# program identifier\tclass identifier\tlibrary\n";
        for (const auto& l : lines) out << l.progId << '\t' << (l.classId.empty() ? "-" : l.classId) << '\t' << l.library.string() << '\n';
    }
    std::filesystem::rename(tmp, path);
}

// Libraries loaded for createObject stay loaded for the life of the process: objects they
// made may be referenced anywhere.
std::mutex loadedMutex;
std::map<std::string, void*>& loaded() {
    static std::map<std::string, void*> m;
    return m;
}

void* loadLibrary(const std::filesystem::path& lib, std::string_view id) {
    std::lock_guard lock(loadedMutex);
    auto key = lib.string();
    if (auto it = loaded().find(key); it != loaded().end()) return it->second;
    void* h = dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) cannotCreate(id, dlerror());
    loaded()[key] = h;
    return h;
}

}  // namespace

ServerModule::ServerModule(std::string name, std::vector<ClassEntry> classes)
    : name_(std::move(name)), classes_(std::move(classes)) {}

const ClassEntry* ServerModule::find(std::string_view id) const {
    for (const auto& c : classes_)
        if (sameId(c.progId, id) || (!c.classId.empty() && sameId(c.classId, id))) return &c;
    return nullptr;
}

void ServerModule::registerServer(const std::filesystem::path& libraryPath) const {
    auto lines = readRegistry();
    std::erase_if(lines, [&](const RegistryLine& l) { return find(l.progId) != nullptr; });
    for (const auto& c : classes_) lines.push_back({c.progId, c.classId, std::filesystem::absolute(libraryPath)});
    writeRegistry(lines);
}

void ServerModule::unregisterServer() const {
    auto lines = readRegistry();
    std::erase_if(lines, [&](const RegistryLine& l) { return find(l.progId) != nullptr; });
    writeRegistry(lines);
}

ObjectRef ServerModule::create(const ClassEntry& entry) {
    ObjectRef o = entry.create();
    std::lock_guard lock(mutex_);
    std::erase_if(live_, [](const std::weak_ptr<Object>& w) { return w.expired(); });
    live_.push_back(o);
    return o;
}

bool ServerModule::canUnloadNow() {
    std::lock_guard lock(mutex_);
    std::erase_if(live_, [](const std::weak_ptr<Object>& w) { return w.expired(); });
    return live_.empty();
}

std::filesystem::path registryFile() {
    if (const char* p = std::getenv("ADDIN_REGISTRY"); p && *p) return p;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "addin/components.reg";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / ".local/share/addin/components.reg";
}

std::vector<RegistryLine> readRegistry() {
    std::vector<RegistryLine> lines;
    std::ifstream in(registryFile());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        RegistryLine l;
        std::string clsid, lib;
        if (!std::getline(fields, l.progId, '\t') || !std::getline(fields, clsid, '\t') || !std::getline(fields, lib))
            continue;
        l.classId = clsid == "-" ? "" : clsid;
        l.library = lib;
        lines.push_back(std::move(l));
    }
    return lines;
}

ObjectRef createObject(std::string_view id) {
    for (const auto& l : readRegistry()) {
        if (!sameId(l.progId, id) && !(!l.classId.empty() && sameId(l.classId, id))) continue;
        void* h = loadLibrary(l.library, id);
        auto get = reinterpret_cast<AddinGetClassObjectFn>(dlsym(h, "addin_get_class_object"));
        if (!get) cannotCreate(id, "the library has no class factory");
        const ClassEntry* entry = nullptr;
        ServerModule* module = nullptr;
        char error[512] = {};
        std::string want(id);
        if (int code = get(want.c_str(), &entry, &module, error, sizeof error); code != 0) raise(code, error);
        if (!entry->creatable) cannotCreate(id, "the class is not creatable");
        return module->create(*entry);
    }
    cannotCreate(id, "not registered in " + registryFile().string());
}

std::filesystem::path libraryOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
    return std::filesystem::absolute(info.dli_fname);
}

namespace detail {

int toCode(const std::exception& e, char* error, std::size_t errorSize) {
    int code = errors::ObjectError;
    if (auto a = dynamic_cast<const AutomationError*>(&e)) code = a->number();
    else if (dynamic_cast<const std::overflow_error*>(&e)) code = errors::Overflow;
    if (error && errorSize) {
        std::strncpy(error, e.what(), errorSize - 1);
        error[errorSize - 1] = '\0';
    }
    return code == 0 ? errors::ObjectError : code;
}

int registerEntry(ServerModule& m, const void* self, char* error, std::size_t errorSize) {
    try {
        m.registerServer(libraryOf(self));
        return 0;
    } catch (const std::exception& e) {
        return toCode(e, error, errorSize);
    }
}

int unregisterEntry(ServerModule& m, char* error, std::size_t errorSize) {
    try {
        m.unregisterServer();
        return 0;
    } catch (const std::exception& e) {
        return toCode(e, error, errorSize);
    }
}

int getClassObjectEntry(ServerModule& m, const char* id, const ClassEntry** entry, ServerModule** module,
                        char* error, std::size_t errorSize) {
    const ClassEntry* e = m.find(id ? id : "");
    if (!e) return toCode(AutomationError(errors::CannotCreateObject, "Class not available: " + std::string(id ? id : "")),
                          error, errorSize);
    *entry = e;
    *module = &m;
    return 0;
}

}  // namespace detail

}  // namespace automation
