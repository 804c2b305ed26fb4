// The CFDI account service stand-in as a program, for the demo:
//   account_service --answers FILE [--port N] [--port-file FILE] [--log FILE]
// It listens on 127.0.0.1 until it is sent SIGTERM or SIGINT; with --port-file it writes the
// port it bound there once it accepts requests, and with --log it appends one line per request
// ("POST /path?query") as it arrives.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/standins/account_service/account_service.h"
#include "tools/standins/serve.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string answersFile, portFile, logFile;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--answers") answersFile = value;
        else if (option == "--port") port = std::stoi(value);
        else if (option == "--port-file") portFile = value;
        else if (option == "--log") logFile = value;
        else {
            std::cerr << "account_service: unknown option " << option << '\n';
            return 2;
        }
    }
    if (answersFile.empty() || argc % 2 == 0) {
        std::cerr << "usage: account_service --answers FILE [--port N] [--port-file FILE] [--log FILE]\n";
        return 2;
    }
    try {
        standins::AccountService service(standins::AccountService::readAnswers(readFile(answersFile)));
        standins::serveUntilSignal(service, port, portFile, logFile, "account service");
    } catch (const std::exception& e) {
        std::cerr << "account_service: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
