#pragma once
// Runs a stand-in service until SIGTERM or SIGINT: the program form of the stand-ins that tests
// embed as libraries, for the demo and for driver runs by hand.

#include <pthread.h>
#include <signal.h>

#include <fstream>
#include <iostream>
#include <string>

namespace standins {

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
