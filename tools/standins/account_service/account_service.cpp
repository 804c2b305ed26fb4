#include "tools/standins/account_service/account_service.h"

#include <fstream>
#include <sstream>
#include <tuple>

#include "tools/standins/server/loopback_server.h"

namespace standins {

namespace {

constexpr int FirstDocumentCfdId = 5001;

std::string queryOf(const std::string& target) {
    const auto mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

}  // namespace

struct AccountService::Impl {
    Impl(const std::string& certificateFile, const std::string& keyFile) : server(certificateFile, keyFile) {}

    LoopbackServer server;
    mutable std::mutex mutex;
    std::map<std::string, std::string> answers;
    std::map<std::tuple<std::string, std::string, std::string>, int> documentIds;
    std::vector<Request> requests;
    std::string logFile;
    int primaryStatus = 0;  // while not 0, the primary pages answer with it
    std::string primaryBody;
    int settingsCalls = 0;
    int settingsFailFrom = 0;  // while not 0, the settings requests from this one on fail
    int settingsFailStatus = 0;
    std::function<void()> statusHook;

    // A primary page answered with the failure set by failPrimary; false when none is set.
    bool answeredFailure(const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        if (primaryStatus == 0) return false;
        record(request);
        response.status = primaryStatus;
        response.set_content(primaryBody, "text/plain; charset=utf-8");
        return true;
    }

    // Writes the request down; the caller holds the lock.
    void record(const httplib::Request& request) {
        requests.push_back({request.method, request.path, queryOf(request.target),
                            request.get_header_value("Content-Type"), request.body});
        if (logFile.empty()) return;
        const Request& r = requests.back();
        std::ofstream(logFile, std::ios::app) << r.method << ' ' << r.path << (r.query.empty() ? "" : "?") << r.query
                                              << std::endl;
    }

    void answerSettings(const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        record(request);
        if (settingsFailFrom > 0 && ++settingsCalls >= settingsFailFrom) {
            response.status = settingsFailStatus;
            return;
        }
        const auto it = answers.find(request.get_param_value("BusinessEntityID"));
        response.set_content(it == answers.end() ? std::string() : it->second, "text/plain; charset=utf-8");
    }

    void answerDocumentId(const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        record(request);
        const std::string entity = request.get_param_value("BusinessEntityID");
        std::string answer;
        if (answers.count(entity)) {
            const auto key = std::make_tuple(entity, request.get_param_value("DocumentTypeID"),
                                             request.get_param_value("DocumentID"));
            auto it = documentIds.find(key);
            if (it == documentIds.end())
                it = documentIds.emplace(key, FirstDocumentCfdId + static_cast<int>(documentIds.size())).first;
            answer = "DocumentCFDID=" + std::to_string(it->second);
        }
        response.set_content(answer, "text/plain; charset=utf-8");
    }

    void answerWith(const httplib::Request& request, httplib::Response& response, const std::string& answer) {
        std::lock_guard lock(mutex);
        record(request);
        response.set_content(answer, "text/plain; charset=utf-8");
    }

    void answerUnknown(const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        record(request);
        response.status = 404;
    }
};

AccountService::AccountService(std::map<std::string, std::string> answers, const std::string& certificateFile,
                               const std::string& keyFile)
    : impl_(std::make_unique<Impl>(certificateFile, keyFile)) {
    impl_->answers = std::move(answers);
    Impl& impl = *impl_;
    httplib::Server& routes = impl.server.routes();
    auto both = [&impl, &routes](const std::string& page, httplib::Server::Handler handler) {
        routes.Post("/" + page + ".aspx", [&impl, handler](const auto& rq, auto& rs) {
            if (!impl.answeredFailure(rq, rs)) handler(rq, rs);
        });
        routes.Post("/cfd/" + page + ".asp", handler);
    };
    both("GetBusinessEntityInfo", [&impl](const auto& rq, auto& rs) { impl.answerSettings(rq, rs); });
    both("GetDocumentCFDID", [&impl](const auto& rq, auto& rs) { impl.answerDocumentId(rq, rs); });
    both("SetDocumentStatus", [&impl](const auto& rq, auto& rs) {
        std::function<void()> hook;
        {
            std::lock_guard lock(impl.mutex);
            hook = impl.statusHook;
        }
        if (hook) hook();
        impl.answerWith(rq, rs, "1");
    });
    routes.Post("/CFDResponseMessage.aspx", [&impl](const auto& rq, auto& rs) { impl.answerWith(rq, rs, ""); });
    routes.Post(".*", [&impl](const auto& rq, auto& rs) { impl.answerUnknown(rq, rs); });
    routes.Get(".*", [&impl](const auto& rq, auto& rs) { impl.answerUnknown(rq, rs); });
}

AccountService::~AccountService() { stop(); }

int AccountService::start(int port) { return impl_->server.start(port); }

void AccountService::stop() { impl_->server.stop(); }

std::string AccountService::address() const { return impl_->server.address(); }

void AccountService::setAnswer(const std::string& businessEntityId, std::string answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->answers[businessEntityId] = std::move(answer);
}

void AccountService::failPrimary(int status, std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->primaryStatus = status;
    impl_->primaryBody = std::move(body);
}

void AccountService::onDocumentStatus(std::function<void()> hook) {
    std::lock_guard lock(impl_->mutex);
    impl_->statusHook = std::move(hook);
}

void AccountService::failSettingsFrom(int call, int status) {
    std::lock_guard lock(impl_->mutex);
    impl_->settingsCalls = 0;
    impl_->settingsFailFrom = call;
    impl_->settingsFailStatus = status;
}

void AccountService::setLogFile(std::string path) {
    std::lock_guard lock(impl_->mutex);
    impl_->logFile = std::move(path);
}

std::vector<AccountService::Request> AccountService::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

void AccountService::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

std::map<std::string, std::string> AccountService::readAnswers(const std::string& text) {
    std::map<std::string, std::string> answers;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const auto blank = line.find(' ');
        if (blank == std::string::npos) answers[line] = "";
        else answers[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return answers;
}

}  // namespace standins
