// The host driver: plays the host application so that every operation of the components can
// be run by hand and by scripts.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/automation/error.h"
#include "platform/automation/registry.h"
#include "tools/addin/call.h"
#include "tools/addin/options.h"

namespace stdfs = std::filesystem;

namespace {

stdfs::path executableFolder() {
    std::error_code ec;
    auto exe = stdfs::read_symlink("/proc/self/exe", ec);
    return ec ? stdfs::current_path() : exe.parent_path();
}

stdfs::path libraryFolder() { return executableFolder().parent_path() / "lib"; }

// Registers (or unregisters) every component library of the build: those that export the
// registration entry point.
int registerComponents(bool unregister) {
    const char* entry = unregister ? "addin_unregister_server" : "addin_register_server";
    int failures = 0, done = 0;
    for (const auto& file : stdfs::directory_iterator(libraryFolder())) {
        if (file.path().extension() != ".so") continue;
        void* h = dlopen(file.path().c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!h) continue;
        if (auto fn = reinterpret_cast<AddinRegisterFn>(dlsym(h, entry))) {
            char error[512] = {};
            if (fn(error, sizeof error) != 0) {
                std::cerr << file.path().filename().string() << ": " << error << '\n';
                ++failures;
            } else {
                std::cout << (unregister ? "unregistered " : "registered ") << file.path().filename().string() << '\n';
                ++done;
            }
        }
    }
    std::cout << "registry: " << automation::registryFile().string() << '\n';
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A build keeps its own registry beside its libraries unless told otherwise.
    setenv("ADDIN_REGISTRY", (libraryFolder() / "components.reg").c_str(), 0);

    addin::Options options;
    try {
        options = addin::parseOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        if (*e.what()) std::cerr << "addin: " << e.what() << '\n';
        std::cerr << addin::usage();
        return 2;
    }

    try {
        if (options.command == "register" || options.command == "unregister")
            return registerComponents(options.command == "unregister");
        if (options.command == "new-db") return addin::createDatabase(options.layout, options.arguments[0], options.seeds);
        return addin::runCall(options, std::cout);
    } catch (const automation::AutomationError& e) {
        std::cout.flush();
        std::cerr << "ERROR " << e.number() << ": " << e.description() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "ERROR: " << e.what() << '\n';
        return 1;
    }
}
