// The CFDI account service stand-in as a program, for the demo:
//   account_service --answers FILE [--port N] [--port-file FILE] [--log FILE] [--certificate PEM --key PEM]
// It listens on 127.0.0.1 until it is sent SIGTERM or SIGINT; with --port-file it writes the
// port it bound there once it accepts requests, and with --log it appends one line per request
// ("POST /path?query") as it arrives. With a certificate and key it serves HTTPS.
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
    try {
        const auto options =
            standins::readOptions(argc, argv, {"answers", "port", "port-file", "log", "certificate", "key"});
        const std::string answers = standins::option(options, "answers");
        const std::string certificate = standins::option(options, "certificate"), key = standins::option(options, "key");
        if (answers.empty()) throw std::invalid_argument("--answers is needed");
        if (certificate.empty() != key.empty()) throw std::invalid_argument("--certificate and --key go together");
        standins::AccountService service(standins::AccountService::readAnswers(readFile(answers)), certificate, key);
        standins::serveUntilSignal(service, std::stoi(standins::option(options, "port", "0")),
                                   standins::option(options, "port-file"), standins::option(options, "log"),
                                   "account service");
    } catch (const std::invalid_argument& e) {
        std::cerr << "account_service: " << e.what()
                  << "\nusage: account_service --answers FILE [--port N] [--port-file FILE] [--log FILE] "
                     "[--certificate PEM --key PEM]\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "account_service: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
