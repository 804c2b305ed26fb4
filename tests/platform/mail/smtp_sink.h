#pragma once
// A minimal SMTP server on 127.0.0.1 for the tests: it speaks plain SMTP (no TLS), accepts
// AUTH PLAIN when asked to offer it, takes every message and keeps what arrived. One
// connection at a time, on a thread of its own, until it is destroyed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mail_test {

class SmtpSink {
public:
    struct Options {
        bool offerLogin = false;      // advertise AUTH PLAIN
        std::string rejectRecipient;  // a RCPT TO holding this text is refused with 550
    };
    struct Session {
        std::string greeting;                 // the EHLO or HELO line
        std::string login;                    // AUTH PLAIN credentials, decoded ("\0user\0password")
        std::string mailFrom;                 // the MAIL FROM argument
        std::vector<std::string> recipients;  // the RCPT TO arguments that were accepted
        std::string data;                     // the message text, dot-stuffing undone
        std::vector<std::string> commands;    // every command verb in order
    };

    SmtpSink();
    explicit SmtpSink(Options options);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    int port() const { return port_; }
    // Sessions whose connection has ended, waiting up to two seconds for `count` of them.
    std::vector<Session> sessions(std::size_t count = 1) const;
    // Connections accepted so far, ended or not.
    int connections() const { return connections_; }

private:
    void run();
    void serve(int client);

    Options options_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    std::vector<Session> sessions_;
    std::thread thread_;
};

}  // namespace mail_test
