#include "tests/platform/mail/smtp_sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

#include "tests/platform/mail/mime_reader.h"

namespace mail_test {
namespace {

// Line reader over a socket that gives up when the sink stops or the peer goes quiet.
class Connection {
public:
    Connection(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
    ~Connection() { ::close(fd_); }

    bool readLine(std::string& line) {
        while (true) {
            if (const auto end = buffer_.find("\r\n"); end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return true;
            }
            pollfd p{fd_, POLLIN, 0};
            int waited = 0;
            while (::poll(&p, 1, 100) == 0) {
                if (stop_ || (waited += 100) > 10000) return false;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    void reply(const std::string& text) {
        const std::string line = text + "\r\n";
        ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL);
    }

private:
    int fd_;
    const std::atomic<bool>& stop_;
    std::string buffer_;
};

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string afterColon(const std::string& line) {
    const auto colon = line.find(':');
    return colon == std::string::npos ? std::string() : line.substr(colon + 1);
}

}  // namespace

SmtpSink::SmtpSink() : SmtpSink(Options{}) {}

SmtpSink::SmtpSink(Options options) : options_(std::move(options)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("SMTP sink cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

SmtpSink::~SmtpSink() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::vector<SmtpSink::Session> SmtpSink::sessions(std::size_t count) const {
    std::unique_lock lock(mutex_);
    ended_.wait_for(lock, std::chrono::seconds(2), [&] { return sessions_.size() >= count; });
    return sessions_;
}

void SmtpSink::run() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        ++connections_;
        serve(client);
    }
}

void SmtpSink::serve(int client) {
    Connection connection(client, stop_);
    Session session;
    connection.reply("220 sink ESMTP ready");
    std::string line;
    while (connection.readLine(line)) {
        const std::string verb = upper(line.substr(0, line.find(' ')));
        session.commands.push_back(verb);
        if (verb == "EHLO") {
            session.greeting = line;
            connection.reply("250-sink greets you");
            if (options_.offerLogin) connection.reply("250-AUTH PLAIN");
            connection.reply("250 8BITMIME");
        } else if (verb == "HELO") {
            session.greeting = line;
            connection.reply("250 sink");
        } else if (verb == "AUTH") {
            std::string initial = line.size() > 11 ? line.substr(11) : std::string();  // "AUTH PLAIN "
            if (initial.empty()) {
                connection.reply("334 ");
                if (!connection.readLine(initial)) break;
            }
            session.login = decodeBase64(initial);
            connection.reply("235 2.7.0 Authentication successful");
        } else if (verb == "MAIL") {
            session.mailFrom = afterColon(line);
            connection.reply("250 2.1.0 Ok");
        } else if (verb == "RCPT") {
            const std::string recipient = afterColon(line);
            if (!options_.rejectRecipient.empty() && recipient.find(options_.rejectRecipient) != std::string::npos) {
                connection.reply("550 5.1.1 Recipient address rejected: no such user");
            } else {
                session.recipients.push_back(recipient);
                connection.reply("250 2.1.5 Ok");
            }
        } else if (verb == "DATA") {
            connection.reply("354 End data with <CR><LF>.<CR><LF>");
            std::string data;
            while (connection.readLine(line) && line != ".") {
                if (!line.empty() && line[0] == '.') line.erase(0, 1);
                data += line + "\r\n";
            }
            session.data = data;
            connection.reply("250 2.0.0 Ok: queued");
        } else if (verb == "QUIT") {
            connection.reply("221 2.0.0 Bye");
            break;
        } else if (verb == "RSET" || verb == "NOOP") {
            connection.reply("250 2.0.0 Ok");
        } else {
            connection.reply("502 5.5.2 Command not recognized");
        }
    }
    std::lock_guard lock(mutex_);
    sessions_.push_back(std::move(session));
    ended_.notify_all();
}

}  // namespace mail_test
