// The central bank and central catalog stand-in as a program, for the demo:
//   central_services [--port N] [--port-file FILE] [--next-id N]
// It listens on 127.0.0.1 until it is sent SIGTERM or SIGINT; with --port-file it writes the
// port it bound there once it accepts requests. Catalog uploads are answered with increasing
// numbers from --next-id (1 unless given).
#include <pthread.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/operations/standin/central_services.h"

int main(int argc, char** argv) {
    std::string portFile;
    int port = 0, nextId = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--port") port = std::stoi(value);
        else if (option == "--port-file") portFile = value;
        else if (option == "--next-id") nextId = std::stoi(value);
        else {
            std::cerr << "central_services: unknown option " << option << '\n';
            return 2;
        }
    }
    if (argc % 2 == 0) {
        std::cerr << "usage: central_services [--port N] [--port-file FILE] [--next-id N]\n";
        return 2;
    }
    try {
        opstest::CentralServices services;
        services.setNextCatalogId(nextId);
        // The serving thread inherits the blocked signals, so only the wait below takes them.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGTERM);
        sigaddset(&stopSignals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        const int bound = services.start(port);
        if (!portFile.empty()) std::ofstream(portFile) << bound << '\n';
        std::cout << "central services stand-in on " << services.address() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        services.stop();
    } catch (const std::exception& e) {
        std::cerr << "central_services: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
