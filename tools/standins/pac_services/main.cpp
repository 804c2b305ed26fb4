// The PAC stand-ins as a program, for the demo and for runs of the host driver by hand:
//   pac_service --pac sf|mysuite [--answers "success refusal no-qrcode drop stamp-drop nested-entities"]
//               [--port N] [--port-file FILE] [--log FILE] [--certificate PEM --key PEM]
// It listens on 127.0.0.1 until it is sent SIGTERM or SIGINT; with --port-file it writes the
// port it bound there once it accepts requests, and with --log it appends one line per request
// as it is answered (a stamp with the UUID it gave). With a certificate and key it serves HTTPS.
#include <fstream>
#include <iostream>
#include <string>

#include "tools/standins/pac_services/pac_services.h"
#include "tools/standins/serve.h"

int main(int argc, char** argv) {
    std::string pac, answers = "success", portFile, logFile, certificate, key;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--pac") pac = value;
        else if (option == "--answers") answers = value;
        else if (option == "--port") port = std::stoi(value);
        else if (option == "--port-file") portFile = value;
        else if (option == "--log") logFile = value;
        else if (option == "--certificate") certificate = value;
        else if (option == "--key") key = value;
        else {
            std::cerr << "pac_service: unknown option " << option << '\n';
            return 2;
        }
    }
    if ((pac != "sf" && pac != "mysuite") || argc % 2 == 0 || certificate.empty() != key.empty()) {
        std::cerr << "usage: pac_service --pac sf|mysuite [--answers WORDS] [--port N] [--port-file FILE] [--log FILE] "
                     "[--certificate PEM --key PEM]\n";
        return 2;
    }
    try {
        using standins::PacService;
        PacService service(pac == "sf" ? PacService::Protocol::SolucionFactible : PacService::Protocol::MySuite,
                           certificate, key);
        service.setStampAnswers(PacService::readStampAnswers(answers));
        standins::serveUntilSignal(service, port, portFile, logFile, pac);
    } catch (const std::exception& e) {
        std::cerr << "pac_service: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
