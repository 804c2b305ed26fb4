// The maker's SOAP services stand-in as a program, for the demo:
//   maker_services [--port N] [--port-file FILE] [--log FILE] [--certificate PEM --key PEM]
// It listens on 127.0.0.1 until it is sent SIGTERM or SIGINT; with --port-file it writes the
// port it bound there once it accepts requests, and with --log it appends one line per call (its
// operation) as it arrives. With a certificate and key it serves HTTPS.
#include <iostream>
#include <string>

#include "tools/standins/maker_services/maker_services.h"
#include "tools/standins/serve.h"

int main(int argc, char** argv) {
    try {
        const auto options = standins::readOptions(argc, argv, {"port", "port-file", "log", "certificate", "key"});
        const std::string certificate = standins::option(options, "certificate"), key = standins::option(options, "key");
        if (certificate.empty() != key.empty()) throw std::invalid_argument("--certificate and --key go together");
        standins::MakerServices services(certificate, key);
        standins::serveUntilSignal(services, std::stoi(standins::option(options, "port", "0")),
                                   standins::option(options, "port-file"), standins::option(options, "log"),
                                   "maker's services");
    } catch (const std::invalid_argument& e) {
        std::cerr << "maker_services: " << e.what()
                  << "\nusage: maker_services [--port N] [--port-file FILE] [--log FILE] [--certificate PEM --key PEM]\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "maker_services: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
