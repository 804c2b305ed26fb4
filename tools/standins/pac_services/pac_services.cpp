#include "tools/standins/pac_services/pac_services.h"

#include <httplib.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/base64.h"

namespace standins {

namespace {

constexpr const char* SatCertificate = "20001000000100003992";
constexpr const char* SatSeal = "c2VsbG9TQVQ=";
constexpr const char* QrImage = "R0lGODlhAQABAAAAACw=";

// Ten levels of ten references each: some 600 bytes that would expand to 10^9 copies of "lol".
std::string nestedEntities() {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        text += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) text += "&lol" + std::to_string(level - 1) + ";";
        text += "\">\n";
    }
    return text + "]>\n<lolz>&lol9;</lolz>\n";
}

// The text of the first element of that local name (any prefix), entities resolved; "" when
// there is none.
std::string elementText(const std::string& body, const std::string& localName) {
    for (std::size_t at = body.find('<'); at != std::string::npos; at = body.find('<', at + 1)) {
        std::size_t nameStart = at + 1;
        if (nameStart >= body.size() || body[nameStart] == '/' || body[nameStart] == '?' || body[nameStart] == '!') continue;
        const std::size_t nameEnd = body.find_first_of(" \t\r\n/>", nameStart);
        if (nameEnd == std::string::npos) break;
        std::string name = body.substr(nameStart, nameEnd - nameStart);
        const auto colon = name.find(':');
        if (colon != std::string::npos) name = name.substr(colon + 1);
        if (name != localName) continue;
        const std::size_t open = body.find('>', nameEnd);
        if (open == std::string::npos || body[open - 1] == '/') return {};
        std::size_t close = body.find("</", open);
        // The closing tag of this element: the next one whose local name matches.
        while (close != std::string::npos) {
            const std::size_t closeEnd = body.find('>', close);
            std::string closing = body.substr(close + 2, closeEnd - close - 2);
            const auto c = closing.find(':');
            if (c != std::string::npos) closing = closing.substr(c + 1);
            if (closing == localName) break;
            close = body.find("</", close + 2);
        }
        if (close == std::string::npos) return {};
        std::string text = body.substr(open + 1, close - open - 1);
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            static const std::pair<const char*, char> entities[] = {
                {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool replaced = false;
            for (const auto& [entity, c] : entities) {
                if (text.compare(i, std::strlen(entity), entity) == 0) {
                    out += c;
                    i += std::strlen(entity) - 1;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) out += text[i];
        }
        return out;
    }
    return {};
}

std::string attributeValue(const std::string& body, const std::string& element, const std::string& attribute) {
    const auto at = body.find("<" + element);
    if (at == std::string::npos) return {};
    const auto end = body.find('>', at);
    const auto name = body.find(attribute + "=\"", at);
    if (name == std::string::npos || name > end) return {};
    const auto start = name + attribute.size() + 2;
    return body.substr(start, body.find('"', start) - start);
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string base64(const std::string& text) { return core::encodeBytesBase64(core::Bytes(text.begin(), text.end())); }

std::string decoded(const std::string& base64Text) {
    const auto bytes = core::decodeBase64ToBytes(base64Text);
    return std::string(bytes.begin(), bytes.end());
}

std::string now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string newUuid() {
    static std::mt19937_64 random{std::random_device{}()};
    const std::uint64_t a = random(), b = random();
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-4%03X-%04X-%012llX", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
                  static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3FFF)),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return text;
}

std::string stampComplement(const std::string& uuid, const std::string& when, const std::string& cfdiSeal) {
    return "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" version=\"1.0\" UUID=\"" +
           uuid + "\" FechaTimbrado=\"" + when + "\" selloCFD=\"" + cfdiSeal + "\" noCertificadoSAT=\"" +
           SatCertificate + "\" selloSAT=\"" + SatSeal + "\"/>";
}

// The CFDI with the stamp complement in its (empty or missing) complement element.
std::string stampedCfdi(const std::string& cfdi, const std::string& complement) {
    std::string out = cfdi;
    const std::string empty = "<cfdi:Complemento/>";
    if (const auto at = out.find(empty); at != std::string::npos)
        return out.replace(at, empty.size(), "<cfdi:Complemento>" + complement + "</cfdi:Complemento>");
    if (const auto at = out.rfind("</cfdi:Comprobante>"); at != std::string::npos)
        return out.insert(at, "<cfdi:Complemento>" + complement + "</cfdi:Complemento>");
    return out;
}

std::string sfEnvelope(const std::string& operation, const std::string& prefix, const std::string& content) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
           "<ns:" + operation + "Response xmlns:ns=\"http://timbrado.ws.cfdi.standin\" xmlns:" + prefix +
           "=\"http://timbrado.ws.cfdi.standin/xsd\"><ns:return>" + content + "</ns:return></ns:" + operation +
           "Response></soapenv:Body></soapenv:Envelope>";
}

std::string sfField(const std::string& prefix, const std::string& name, const std::string& value) {
    return "<" + prefix + ":" + name + ">" + escaped(value) + "</" + prefix + ":" + name + ">";
}

// The payload of a "<![CDATA[...]]>" argument.
std::string cdataPayload(std::string text) {
    if (text.rfind("<![CDATA[", 0) == 0) text = text.substr(9);
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "]]>") == 0) text.resize(text.size() - 3);
    return text;
}

}  // namespace

std::string mySuiteEnvelope(const std::string& serviceNamespace, const MySuiteAnswer& answer) {
    std::string response, identifier;
    for (const auto& [name, value] : answer.response) {
        if (name.rfind("Identifier/", 0) == 0) {
            const std::string element = name.substr(11);
            identifier += "<" + element + ">" + escaped(value) + "</" + element + ">";
        } else {
            response += "<" + name + ">" + escaped(value) + "</" + name + ">";
        }
    }
    if (!identifier.empty()) response += "<Identifier>" + identifier + "</Identifier>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><RequestTransactionResponse xmlns=\"" +
           escaped(serviceNamespace) + "\"><RequestTransactionResult><Response>" + response +
           "</Response><ResponseData><ResponseData1>" + answer.data1 + "</ResponseData1><ResponseData2>" + answer.data2 +
           "</ResponseData2><ResponseData3>" + answer.data3 +
           "</ResponseData3></ResponseData></RequestTransactionResult></RequestTransactionResponse></soap:Body>"
           "</soap:Envelope>";
}

struct PacService::Impl {
    Protocol protocol;
    std::unique_ptr<httplib::Server> server;
    bool tls = false;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::vector<StampAnswer> answers{StampAnswer::Success};
    std::function<void()> stampHook;
    std::size_t turn = 0;
    std::vector<Request> requests;
    std::string logFile;
    // A stamp given: the CFDI with its complement in place, and what the answers carry.
    struct Stamp {
        std::string uuid, when, complement, stampedText;
        int serial = 0;
    };
    std::map<std::string, Stamp> stamps;          // by UUID
    std::map<std::string, std::string> stampOf;   // CFDI text as received -> UUID
    int serial = 1000;

    // The stamp of the CFDI text: the one given before for the same text, else a new one.
    // `made` tells which.
    const Stamp& stampFor(const std::string& cfdi, bool& made) {
        const auto known = stampOf.find(cfdi);
        made = known == stampOf.end();
        if (!made) return stamps.at(known->second);
        Stamp stamp;
        stamp.uuid = newUuid();
        stamp.when = now();
        stamp.complement = stampComplement(stamp.uuid, stamp.when, attributeValue(cfdi, "cfdi:Comprobante", "sello"));
        stamp.stampedText = stampedCfdi(cfdi, stamp.complement);
        stamp.serial = ++serial;
        stampOf[cfdi] = stamp.uuid;
        return stamps[stamp.uuid] = stamp;
    }

    // What the script leaves of a stamp request before it is answered: true when the request
    // ended there (dropped, answered with hostile text, or refused a text never stamped).
    bool endedByScript(StampAnswer scripted, const std::string& cfdi, httplib::Response& response) {
        if (scripted == StampAnswer::DropConnection) {
            drop(response);
            return true;
        }
        if (scripted == StampAnswer::StampThenDrop) {
            bool made = false;
            requests.back().argument = stampFor(cfdi, made).uuid;
            drop(response);
            return true;
        }
        if (scripted == StampAnswer::NestedEntities) {
            answerNestedEntities(response);
            return true;
        }
        return false;
    }

    // Appends the last request to the log file, once its answer is decided (a stamp's UUID with it).
    class Logged {
    public:
        explicit Logged(Impl& impl) : impl_(impl) {}
        ~Logged() {
            if (impl_.logFile.empty()) return;
            const Request& r = impl_.requests.back();
            std::ofstream(impl_.logFile, std::ios::app) << r.operation << ' ' << r.account << ' ' << r.argument << std::endl;
        }
        Logged(const Logged&) = delete;
        Logged& operator=(const Logged&) = delete;

    private:
        Impl& impl_;
    };

    // Writes the request down, and in the log file when the returned guard goes; the caller holds
    // the lock.
    [[nodiscard]] Logged record(Request request) {
        requests.push_back(std::move(request));
        return Logged(*this);
    }

    StampAnswer nextStampAnswer() {
        if (stampHook) stampHook();
        const StampAnswer answer = answers[std::min(turn, answers.size() - 1)];
        ++turn;
        return answer;
    }

    static void answerNestedEntities(httplib::Response& response) {
        response.set_content(nestedEntities(), "text/xml; charset=utf-8");
    }

    static void drop(httplib::Response& response) {
        // A length is promised and nothing is sent: the client sees the connection close.
        response.set_content_provider(512, "text/xml", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    }

    void serveSolucionFactible(const httplib::Request& request, httplib::Response& response) {
        const bool test = request.path.find("/test/") != std::string::npos;
        const std::string p = test ? "ax216" : "ax23";
        const bool cancel = request.body.find("<cancelar") != std::string::npos;
        std::lock_guard lock(mutex);
        const std::string user = elementText(request.body, "usuario");
        if (cancel) {
            const Logged logged = record({request.path, "cancelar", user, elementText(request.body, "uuids")});
            response.set_content(sfEnvelope("cancelar", p, sfField(p, "mensaje", "Cancelado") + sfField(p, "status", "200")),
                                 "text/xml; charset=utf-8");
            return;
        }
        const Logged logged = record({request.path, "timbrar", user, ""});
        const std::string cfdi = decoded(elementText(request.body, "cfdi"));
        const StampAnswer answer = nextStampAnswer();
        if (endedByScript(answer, cfdi, response)) return;
        if (answer == StampAnswer::Refusal && !stampOf.count(cfdi)) {
            const std::string result = "<" + p + ":resultados>" + sfField(p, "mensaje", "CFDI rechazado por el PAC") +
                                       sfField(p, "status", "301") + "</" + p + ":resultados>";
            response.set_content(sfEnvelope("timbrar", p, sfField(p, "mensaje", "Error") + result + sfField(p, "status", "200")),
                                 "text/xml; charset=utf-8");
            return;
        }
        bool made = false;
        const Stamp& stamp = stampFor(cfdi, made);
        requests.back().argument = stamp.uuid;
        const std::string seal = attributeValue(cfdi, "cfdi:Comprobante", "sello");
        std::string result = sfField(p, "cadenaOriginal", "||1.0|" + stamp.uuid + "|" + stamp.when + "|" + seal + "|" +
                                                              SatCertificate + "||") +
                             sfField(p, "certificadoSAT", SatCertificate) +
                             sfField(p, "cfdiTimbrado", base64(stamp.stampedText)) +
                             sfField(p, "fechaTimbrado", stamp.when) +
                             sfField(p, "mensaje", made ? "Comprobante timbrado" : "CFDI previamente timbrado");
        if (answer != StampAnswer::SuccessWithoutQrCode) result += sfField(p, "qrCode", QrImage);
        result += sfField(p, "selloSAT", SatSeal) + sfField(p, "status", made ? "200" : "307") +
                  sfField(p, "uuid", stamp.uuid);
        response.set_content(sfEnvelope("timbrar", p, sfField(p, "mensaje", "Solicitud procesada") + "<" + p +
                                                          ":resultados>" + result + "</" + p + ":resultados>" +
                                                          sfField(p, "status", "200")),
                             "text/xml; charset=utf-8");
    }

    void serveMySuite(const httplib::Request& request, httplib::Response& response) {
        const std::string& body = request.body;
        const std::string transaction = elementText(body, "Transaction");
        const std::string data1 = elementText(body, "Data1");
        const std::string ns = attributeValue(body, "RequestTransaction", "xmlns");
        std::lock_guard lock(mutex);
        const std::string account = elementText(body, "Requestor") + " " + elementText(body, "Entity");
        MySuiteAnswer answer;
        const auto reply = [&] { response.set_content(mySuiteEnvelope(ns, answer), "text/xml; charset=utf-8"); };
        if (transaction == "TIMBRAR" || transaction == "CONVERT_NATIVE_XML") {
            const Logged logged = record({request.path, transaction, account, ""});
            const std::string cfdi = cdataPayload(data1);
            const StampAnswer scripted = nextStampAnswer();
            if (endedByScript(scripted, cfdi, response)) return;
            if (scripted == StampAnswer::Refusal && !stampOf.count(cfdi)) {
                answer.response = {{"Result", "false"}, {"Code", "301"}, {"Description", "CFDI rechazado por el PAC"},
                                   {"Hint", "Revise el comprobante"}, {"Data", ""}};
                return reply();
            }
            bool made = false;
            const Stamp& stamp = stampFor(cfdi, made);
            requests.back().argument = stamp.uuid;
            if (transaction == "TIMBRAR") {
                answer.response = {{"Result", "true"}, {"TimeStamp", stamp.when}};
                answer.data1 = base64("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + stamp.complement);
            } else {
                answer.response = {{"Result", "true"},
                                   {"Identifier/Batch", "A"},
                                   {"Identifier/Serial", std::to_string(stamp.serial)},
                                   {"Identifier/IssuedTimeStamp", stamp.when}};
                answer.data1 = base64(stamp.stampedText);
            }
            return reply();
        }
        if (transaction == "GET_DOCUMENT") {
            const Logged logged = record({request.path, transaction, account, data1});
            const auto it = stamps.find(data1);
            if (it == stamps.end()) {
                answer.response = {{"Result", "false"}, {"Code", "404"}, {"Description", "Documento no encontrado"},
                                   {"Hint", ""}, {"Data", data1}};
            } else {
                answer.response = {{"Result", "true"}};
                answer.data1 = base64(it->second.stampedText);
            }
            return reply();
        }
        if (transaction == "CANCEL_XML") {
            const Logged logged = record({request.path, transaction, account, data1});
            answer.response = {{"Result", "true"}, {"Identifier/CancelledTimeStamp", now()}};
            return reply();
        }
        const Logged logged = record({request.path, transaction, account, data1});
        answer.response = {{"Result", "true"}};
        answer.data1 = "0";  // a lookup finds nothing issued here
        reply();
    }
};

PacService::PacService(Protocol protocol, std::string certificateFile, std::string keyFile)
    : impl_(std::make_unique<Impl>()) {
    impl_->protocol = protocol;
    impl_->tls = !certificateFile.empty();
    if (impl_->tls)
        impl_->server = std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str());
    else
        impl_->server = std::make_unique<httplib::Server>();
    Impl* impl = impl_.get();
    impl_->server->Post(".*", [impl](const httplib::Request& request, httplib::Response& response) {
        if (impl->protocol == Protocol::MySuite) impl->serveMySuite(request, response);
        else if (request.path.find("/ws/services/Timbrado") != std::string::npos)
            impl->serveSolucionFactible(request, response);
        else
            response.status = 404;
    });
}

PacService::~PacService() { stop(); }

int PacService::start(int port) {
    impl_->port = port == 0 ? impl_->server->bind_to_any_port("127.0.0.1") : port;
    if (port != 0 && !impl_->server->bind_to_port("127.0.0.1", port)) impl_->port = -1;
    if (impl_->port <= 0) throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
    impl_->thread = std::thread([this] { impl_->server->listen_after_bind(); });
    while (!impl_->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return impl_->port;
}

void PacService::stop() {
    if (!impl_->thread.joinable()) return;
    impl_->server->stop();
    impl_->thread.join();
}

std::string PacService::address() const {
    return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

void PacService::setStampAnswers(std::vector<StampAnswer> answers) {
    std::lock_guard lock(impl_->mutex);
    if (answers.empty()) answers.push_back(StampAnswer::Success);
    impl_->answers = std::move(answers);
    impl_->turn = 0;
}

void PacService::onStampRequest(std::function<void()> hook) {
    std::lock_guard lock(impl_->mutex);
    impl_->stampHook = std::move(hook);
}

void PacService::setLogFile(std::string path) {
    std::lock_guard lock(impl_->mutex);
    impl_->logFile = std::move(path);
}

std::vector<PacService::Request> PacService::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::vector<PacService::Request> PacService::stampRequests() const {
    std::vector<Request> out;
    for (const auto& r : requests())
        if (r.operation == "timbrar" || r.operation == "TIMBRAR" || r.operation == "CONVERT_NATIVE_XML") out.push_back(r);
    return out;
}

void PacService::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

std::vector<StampAnswer> PacService::readStampAnswers(const std::string& text) {
    std::vector<StampAnswer> answers;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (word == "success") answers.push_back(StampAnswer::Success);
        else if (word == "refusal") answers.push_back(StampAnswer::Refusal);
        else if (word == "no-qrcode") answers.push_back(StampAnswer::SuccessWithoutQrCode);
        else if (word == "drop") answers.push_back(StampAnswer::DropConnection);
        else if (word == "stamp-drop") answers.push_back(StampAnswer::StampThenDrop);
        else if (word == "nested-entities") answers.push_back(StampAnswer::NestedEntities);
        else throw std::runtime_error("unknown stamp answer: " + word);
    }
    return answers;
}

}  // namespace standins
