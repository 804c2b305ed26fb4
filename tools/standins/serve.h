#pragma once
// The program form of the stand-ins that tests embed as libraries, for the demo and for driver
// runs by hand: their command line, and serving until SIGTERM or SIGINT.

#include <pthread.h>
#include <signal.h>

#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace standins {

// The "--name value" pairs of a stand-in's command line by name (without the dashes); raises
// std::invalid_argument for a name not among `known` or one without its value.
inline std::map<std::string, std::string> readOptions(int argc, char** argv,
                                                      std::initializer_list<std::string_view> known) {
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        bool isKnown = false;
        for (const auto name : known) isKnown = isKnown || option == "--" + std::string(name);
        if (!isKnown) throw std::invalid_argument("unknown option " + option);
        if (i + 1 == argc) throw std::invalid_argument(option + " needs a value");
        options[option.substr(2)] = argv[i + 1];
    }
    return options;
}

// The option's value, or `fallback` when it was not given.
inline std::string option(const std::map<std::string, std::string>& options, const std::string& name,
                          const std::string& fallback = {}) {
    const auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

template <class Service>
void serveUntilSignal(Service& service, int port, const std::string& portFile, const std::string& logFile,
                      const std::string& name) {
    // The serving thread inherits the blocked signals, so only the wait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    service.setLogFile(logFile);
    const int bound = service.start(port);
    if (!portFile.empty()) std::ofstream(portFile) << bound << '\n';
    std::cout << name << " stand-in on " << service.address() << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    service.stop();
}

}  // namespace standins
