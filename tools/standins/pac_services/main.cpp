// The PAC stand-ins as a program, for the demo and for runs of the host driver by hand:
//   pac_service --pac sf|mysuite [--answers "success refusal no-qrcode fault drop stamp-drop nested-entities late-drop"]
//               [--lookups refuse] [--hold-first-answer SECONDS] [--late-issue ISSUE_SECONDS[,DROP_SECONDS]]
//               [--port N] [--port-file FILE] [--log FILE]
//               [--certificate PEM --key PEM]
//               [--seal-certificate FILE --seal-key FILE --seal-stylesheet XSLT]
// It listens on 127.0.0.1 until it is sent SIGTERM or SIGINT; with --port-file it writes the
// port it bound there once it accepts requests, and with --log it appends one line per request
// as it is answered (a stamp with the UUID it gave). With a certificate and key it serves HTTPS.
// With --lookups refuse, MySuite's lookups answer "Servicio no disponible". With
// --hold-first-answer, the answer to the first stamp request (its stamp given) goes out that many
// seconds late, or not at all when the script drops it: one desk's answer held back while
// another desk works on the same documents. With "late-drop" answers, MySuite's full service
// drops the connection DROP_SECONDS after it receives the request (1 unless given) and issues the
// document ISSUE_SECONDS after receipt (3 unless --late-issue says).
// MySuite's full service seals the CFDIs it makes with the seal certificate, its key (in clear)
// and the original-string stylesheet given.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "tools/standins/pac_services/pac_services.h"
#include "tools/standins/serve.h"

int main(int argc, char** argv) {
    try {
        const auto options = standins::readOptions(argc, argv,
                                                    {"pac", "answers", "lookups", "hold-first-answer", "late-issue", "port", "port-file", "log", "certificate", "key",
                                                     "seal-certificate", "seal-key", "seal-stylesheet"});
        const auto get = [&](const std::string& name) { return standins::option(options, name); };
        const std::string pac = get("pac");
        if (pac != "sf" && pac != "mysuite") throw std::invalid_argument("--pac is sf or mysuite");
        if (!get("lookups").empty() && get("lookups") != "refuse") throw std::invalid_argument("--lookups is refuse");
        if (get("certificate").empty() != get("key").empty())
            throw std::invalid_argument("--certificate and --key go together");
        const standins::IssuerSeal seal{get("seal-certificate"), get("seal-key"), get("seal-stylesheet")};
        if ((seal.certificateFile.empty() != seal.keyFile.empty()) ||
            (seal.certificateFile.empty() != seal.originalStringStylesheet.empty()))
            throw std::invalid_argument("--seal-certificate, --seal-key and --seal-stylesheet go together");

        using standins::PacService;
        PacService service(pac == "sf" ? PacService::Protocol::SolucionFactible : PacService::Protocol::MySuite,
                           get("certificate"), get("key"));
        service.setStampAnswers(PacService::readStampAnswers(standins::option(options, "answers", "success")));
        service.refuseLookups(get("lookups") == "refuse");
        if (!seal.certificateFile.empty()) service.setIssuerSeal(seal);
        if (const std::string late = get("late-issue"); !late.empty()) {
            const auto comma = late.find(',');
            const auto seconds = [](const std::string& text) {
                return std::chrono::milliseconds(static_cast<long long>(std::stod(text) * 1000));
            };
            service.setLateIssue(seconds(late.substr(0, comma)),
                                 comma == std::string::npos ? std::chrono::milliseconds(1000) : seconds(late.substr(comma + 1)));
        }
        if (const std::string hold = get("hold-first-answer"); !hold.empty()) {
            const auto held = std::chrono::milliseconds(static_cast<long long>(std::stod(hold) * 1000));
            service.onStampAnswer([held](std::size_t turn) {
                if (turn == 0) std::this_thread::sleep_for(held);
            });
        }
        standins::serveUntilSignal(service, std::stoi(standins::option(options, "port", "0")), get("port-file"),
                                   get("log"), pac);
    } catch (const std::invalid_argument& e) {
        std::cerr << "pac_service: " << e.what()
                  << "\nusage: pac_service --pac sf|mysuite [--answers WORDS] [--lookups refuse] [--late-issue ISSUE[,DROP]] [--port N] [--port-file FILE] [--log FILE] "
                     "[--certificate PEM --key PEM] [--seal-certificate FILE --seal-key FILE --seal-stylesheet XSLT]\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "pac_service: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
