#include "tools/standins/pac_services/pac_services.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/base64.h"
#include "platform/crypto/certificate.h"
#include "platform/runtime/utf8.h"
#include "tools/standins/documents/text_pdf.h"
#include "tools/standins/server/loopback_server.h"

namespace standins {

namespace {

constexpr const char* SatCertificate = "20001000000100003992";
constexpr const char* SatSeal = "c2VsbG9TQVQ=";
constexpr const char* QrImage = "R0lGODlhAQABAAAAACw=";
constexpr const char* SoapEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";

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

// Element text with its five named entities and its character references ("&#13;", "&#xD;")
// resolved.
std::string resolvedReferences(const std::string& text) {
    static const std::pair<const char*, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i);
        if (text.compare(i, 2, "&#") == 0 && end != std::string::npos) {
            const bool hex = text.compare(i, 3, "&#x") == 0 || text.compare(i, 3, "&#X") == 0;
            const std::size_t digits = i + (hex ? 3 : 2);
            out += runtime::utf8::encode(static_cast<char32_t>(std::stoul(text.substr(digits, end - digits), nullptr, hex ? 16 : 10)));
            i = end;
            continue;
        }
        bool replaced = false;
        for (const auto& [entity, c] : entities) {
            if (text.compare(i, std::strlen(entity), entity) == 0) {
                out += c;
                i += std::strlen(entity) - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += '&';
    }
    return out;
}

// The text of the first element of that local name (any prefix), references resolved; "" when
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
        return resolvedReferences(body.substr(open + 1, close - open - 1));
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

// The CFDI with the stamp complement last in its complement element (empty, holding other
// complements, or missing), as a PAC puts it.
std::string stampedCfdi(const std::string& cfdi, const std::string& complement) {
    std::string out = cfdi;
    const std::string empty = "<cfdi:Complemento/>";
    if (const auto at = out.find(empty); at != std::string::npos)
        return out.replace(at, empty.size(), "<cfdi:Complemento>" + complement + "</cfdi:Complemento>");
    if (const auto at = out.find("</cfdi:Complemento>"); at != std::string::npos) return out.insert(at, complement);
    if (const auto at = out.rfind("</cfdi:Comprobante>"); at != std::string::npos)
        return out.insert(at, "<cfdi:Complemento>" + complement + "</cfdi:Complemento>");
    return out;
}

// The full service's addenda: the original string of the stamp, where its readers look for it.
std::string withStampAddenda(std::string cfdi, const std::string& originalString) {
    const std::string addenda = "<cfdi:Addenda><fx:FactDocMX xmlns:fx=\"http://www.fact.com.mx/schema/fx\"><fx:Identificacion>"
                                "<fx:CadenaOriginal>" + escaped(originalString) +
                                "</fx:CadenaOriginal></fx:Identificacion></fx:FactDocMX></cfdi:Addenda>";
    if (const auto at = cfdi.rfind("</cfdi:Comprobante>"); at != std::string::npos) cfdi.insert(at, addenda);
    return cfdi;
}

std::string stampOriginalString(const std::string& uuid, const std::string& when, const std::string& seal) {
    return "||1.0|" + uuid + "|" + when + "|" + seal + "|" + SatCertificate + "||";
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

// The files of a document this stand-in stamped: its CFDI and, when the full service made it,
// its page and PDF.
struct StampedFiles {
    std::string xml, html, pdf;
};

struct PacService::Impl {
    Impl(Protocol p, const std::string& certificateFile, const std::string& keyFile)
        : protocol(p), server(certificateFile, keyFile) {}
    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& issuer : lateIssuers) issuer.join();
    }

    Protocol protocol;
    LoopbackServer server;
    FullService fullServiceIssuer;
    mutable std::mutex mutex;
    std::vector<StampAnswer> answers{StampAnswer::Success};
    std::size_t turn = 0;
    bool lookupsRefused = false;
    int port = 0;
    bool refusingConnections = false;
    std::vector<Request> requests;
    std::string logFile;
    std::function<void()> stampHook;
    std::function<void(std::size_t)> answerHook;
    std::map<std::string, StampedFiles> stamped;  // by UUID
    std::map<std::string, std::string> manifests;  // the manifest PDF last handed out, by RFC
    int serial = 1000;
    // What a stamp request text got, so that the same text gets the same stamp again.
    struct Given {
        std::string uuid, when, seal;  // Solución Factible
        MySuiteAnswer answer;          // MySuite
    };
    std::map<std::string, Given> given;
    // The documents the full service issued, in order: what its lookups find.
    struct Issued {
        std::string internalNumber, batch, serial, uuid, when;
    };
    std::vector<Issued> issued;
    // Requests issued late: when, after receipt, the connection drops and the document is issued.
    std::chrono::milliseconds lateIssueAfter{3000}, lateDropAfter{1000};
    std::vector<std::thread> lateIssuers;
    std::condition_variable changed;  // a late issue made, or the stand-in stopping or forgetting
    bool stopping = false;
    int generation = 0;  // forgetDocuments starts another: what was pending is never issued
    std::size_t issuedLate = 0;
    // How long the request this server thread answers waits before its connection drops.
    static std::chrono::milliseconds& dropDelay() {
        thread_local std::chrono::milliseconds delay{0};
        return delay;
    }

    // The full service issues the native invoice of the request at `index` once `issueAfter` has
    // passed since its receipt, on a thread of its own; the caller holds the lock.
    void issueLate(const std::string& nativeInvoice, std::size_t index, const std::string& account) {
        const auto due = std::chrono::steady_clock::now() + lateIssueAfter;
        const int pending = generation;
        lateIssuers.emplace_back([this, nativeInvoice, index, account, due, pending] {
            std::unique_lock lock(mutex);
            changed.wait_until(lock, due, [&] { return stopping || generation != pending; });
            if (stopping || generation != pending) return;
            MySuiteAnswer unused;
            std::string uuid;
            try {
                uuid = fullService(nativeInvoice, unused);
            } catch (const std::exception&) {
                return;  // an invoice it cannot convert is never issued
            }
            if (index < requests.size()) requests[index].argument = uuid;
            if (!logFile.empty())
                std::ofstream(logFile, std::ios::app) << "CONVERT_NATIVE_XML " << account << ' ' << uuid << std::endl;
            ++issuedLate;
            changed.notify_all();
        });
    }

    // The UUID the next stamp made carries, when a test set one; else a new one.
    std::string nextUuid;
    std::string uuidOfNextStamp() {
        std::string uuid = std::exchange(nextUuid, std::string());
        return uuid.empty() ? newUuid() : uuid;
    }

    // Appends the last request to the log file once its answer is decided (a stamp's UUID with it).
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

    // The test's hook of a stamp request, run before the request takes the stand-in's lock: other
    // requests are served meanwhile, as a PAC serves several clients at once.
    void beforeStamp() {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex);
            hook = stampHook;
        }
        if (hook) hook();
    }

    // The turn of the stamp request this server thread is answering, once its answer is decided.
    static std::optional<std::size_t>& answeredTurn() {
        thread_local std::optional<std::size_t> turn;
        return turn;
    }

    StampAnswer nextStampAnswer() {
        const StampAnswer answer = answers[std::min(turn, answers.size() - 1)];
        answeredTurn() = turn;
        ++turn;
        return answer;
    }

    // The test's hook of a stamp request's answer, decided and not yet sent, run outside the
    // stand-in's lock.
    void beforeAnswer() {
        const auto turnAnswered = answeredTurn();
        answeredTurn().reset();
        if (!turnAnswered) return;
        std::function<void(std::size_t)> hook;
        {
            std::lock_guard lock(mutex);
            hook = answerHook;
        }
        if (hook) hook(*turnAnswered);
    }

    static void answerNestedEntities(httplib::Response& response) {
        response.set_content(nestedEntities(), "text/xml; charset=utf-8");
    }

    // The fault a SOAP service answers with when it could not process the request.
    static void fault(httplib::Response& response, const std::string& envelopePrefix, const std::string& envelopeNamespace) {
        const std::string& p = envelopePrefix;
        response.status = 500;
        response.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><" + p + ":Envelope xmlns:" + p + "=\"" +
                                 envelopeNamespace + "\"><" + p + ":Body><" + p + ":Fault><faultcode>" + p +
                                 ":Server</faultcode><faultstring>Server was unable to process request.</faultstring></" +
                                 p + ":Fault></" + p + ":Body></" + p + ":Envelope>",
                             "text/xml; charset=utf-8");
    }

    static void drop(httplib::Response& response) {
        // A length is promised and nothing is sent: the client sees the connection close.
        response.set_content_provider(512, "text/xml", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    }

    void serveSolucionFactible(const httplib::Request& request, httplib::Response& response) {
        const bool test = request.path.find("/test/") != std::string::npos;
        const std::string p = test ? "ax216" : "ax23";
        const bool cancel = request.body.find("<cancelar") != std::string::npos;
        if (!cancel) beforeStamp();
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
        if (answer == StampAnswer::DropConnection) return drop(response);
        if (answer == StampAnswer::NestedEntities) return answerNestedEntities(response);
        if (answer == StampAnswer::SoapFault) return fault(response, "soapenv", SoapEnvelope);
        const bool before = given.count(cfdi) > 0;
        if (answer == StampAnswer::Refusal && !before) {
            const std::string result = "<" + p + ":resultados>" + sfField(p, "mensaje", "CFDI rechazado por el PAC") +
                                       sfField(p, "status", "301") + "</" + p + ":resultados>";
            response.set_content(sfEnvelope("timbrar", p, sfField(p, "mensaje", "Error") + result + sfField(p, "status", "200")),
                                 "text/xml; charset=utf-8");
            return;
        }
        if (!before) {
            Given stamp{uuidOfNextStamp(), now(), attributeValue(cfdi, "cfdi:Comprobante", "sello"), {}};
            stamped[stamp.uuid] = {stampedCfdi(cfdi, stampComplement(stamp.uuid, stamp.when, stamp.seal)), {}, {}};
            given[cfdi] = stamp;
        }
        const Given& stamp = given.at(cfdi);
        requests.back().argument = stamp.uuid;
        if (answer == StampAnswer::StampThenDrop) return drop(response);
        std::string result = sfField(p, "cadenaOriginal", stampOriginalString(stamp.uuid, stamp.when, stamp.seal)) +
                             sfField(p, "certificadoSAT", SatCertificate) +
                             sfField(p, "cfdiTimbrado", base64(stamped.at(stamp.uuid).xml)) +
                             sfField(p, "fechaTimbrado", stamp.when) +
                             sfField(p, "mensaje", before ? "CFDI previamente timbrado" : "Comprobante timbrado");
        if (answer != StampAnswer::SuccessWithoutQrCode) result += sfField(p, "qrCode", QrImage);
        result += sfField(p, "selloSAT", SatSeal) + sfField(p, "status", before ? "307" : "200") +
                  sfField(p, "uuid", stamp.uuid);
        response.set_content(sfEnvelope("timbrar", p, sfField(p, "mensaje", "Solicitud procesada") + "<" + p +
                                                          ":resultados>" + result + "</" + p + ":resultados>" +
                                                          sfField(p, "status", "200")),
                             "text/xml; charset=utf-8");
    }

    void serveUtilities(const httplib::Request& request, httplib::Response& response) {
        const std::string& body = request.body;
        const bool test = request.path.find("/test/") != std::string::npos;
        const bool registration = body.find("registraFirmaManifiesto") != std::string::npos;
        const std::string operation = registration ? "registraFirmaManifiesto" : "generarManifiesto";
        const std::string p = test ? "ax25" : (registration ? "ax220" : "ax218");
        const std::string user = elementText(body, "c-gensym3");
        std::lock_guard lock(mutex);
        std::string content;
        if (registration) {
            const std::string rfc = elementText(body, "c-gensym7");
            const Logged logged = record({request.path, operation, user, rfc});
            content = manifestSignedBy(rfc, elementText(body, "c-gensym9"), elementText(body, "c-gensym11"))
                          ? sfField(p, "mensaje", "Firma del manifiesto registrada") + sfField(p, "status", "200")
                          : sfField(p, "mensaje", "La firma no corresponde al manifiesto del RFC") + sfField(p, "status", "301");
        } else {
            const std::string rfc = elementText(body, "rfc");
            const Logged logged = record({request.path, operation, user, rfc});
            const std::string pdf = textPdf({"Manifiesto de aceptacion del servicio de timbrado", "",
                                             "Emisor: " + elementText(body, "razonSocial"), "RFC: " + rfc,
                                             "Domicilio: " + elementText(body, "calle") + " " + elementText(body, "noExt") +
                                                 ", " + elementText(body, "colonia") + ", " + elementText(body, "ciudad") +
                                                 ", " + elementText(body, "estado"),
                                             "Correo: " + elementText(body, "email"), "Fecha: " + now()});
            manifests[rfc] = pdf;
            content = sfField(p, "manifiestoContent", base64(pdf)) + sfField(p, "mensaje", "Manifiesto generado") +
                      sfField(p, "status", "200");
        }
        response.set_content(sfEnvelope(operation, p, content), "text/xml; charset=utf-8");
    }

    // Whether the signature is the certificate's (DER, Base64) over the manifest last handed out
    // for the RFC; the caller holds the lock.
    bool manifestSignedBy(const std::string& rfc, const std::string& certificateBase64, const std::string& signature) const {
        const auto manifest = manifests.find(rfc);
        if (manifest == manifests.end()) return false;
        try {
            const auto certificate = crypto::Certificate::fromBytes(core::decodeBase64ToBytes(certificateBase64));
            return certificate.verifyBase64(core::Bytes(manifest->second.begin(), manifest->second.end()), signature);
        } catch (const std::exception&) {
            return false;  // a certificate that does not read signs nothing
        }
    }

    // The stamp-only service: the stamp complement of the sealed CFDI; the UUID given. The
    // caller holds the lock.
    std::string stampOnly(const std::string& cfdi, MySuiteAnswer& answer) {
        const std::string uuid = uuidOfNextStamp(), when = now();
        const std::string complement = stampComplement(uuid, when, attributeValue(cfdi, "cfdi:Comprobante", "sello"));
        stamped[uuid] = {stampedCfdi(cfdi, complement), {}, {}};
        answer.response = {{"Result", "true"}, {"TimeStamp", when}};
        answer.data1 = base64("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + complement);
        return uuid;
    }

    // The full service: the CFDI of the native invoice, numbered, sealed and stamped, with its
    // page and PDF; the UUID given. The caller holds the lock.
    std::string fullService(const std::string& nativeInvoice, MySuiteAnswer& answer) {
        const std::string batch = "A", number = std::to_string(serial + 1);
        const std::string cfdi = fullServiceIssuer.cfdiOf(nativeInvoice, batch, number);
        ++serial;
        const std::string uuid = uuidOfNextStamp(), when = now();
        issued.push_back({attributeValue(nativeInvoice, "FacturaInterna", "NumeroInterno"), batch, number, uuid, when});
        const std::string seal = attributeValue(cfdi, "cfdi:Comprobante", "sello");
        StampedFiles files;
        files.xml = withStampAddenda(stampedCfdi(cfdi, stampComplement(uuid, when, seal)),
                                     stampOriginalString(uuid, when, seal));
        files.html = fullServiceIssuer.pageOf(files.xml);
        files.pdf = textPdf(htmlLines(files.html));
        answer.response = {{"Result", "true"},
                           {"Identifier/Batch", batch},
                           {"Identifier/Serial", number},
                           {"Identifier/IssuedTimeStamp", when}};
        answer.data1 = base64(files.xml);
        answer.data2 = base64(files.html);
        answer.data3 = base64(files.pdf);
        stamped[uuid] = std::move(files);
        return uuid;
    }

    void serveMySuite(const httplib::Request& request, httplib::Response& response) {
        const std::string& body = request.body;
        const std::string transaction = elementText(body, "Transaction");
        const std::string data1 = elementText(body, "Data1");
        const std::string data2 = elementText(body, "Data2");
        const std::string ns = attributeValue(body, "RequestTransaction", "xmlns");
        if (transaction == "TIMBRAR" || transaction == "CONVERT_NATIVE_XML") beforeStamp();
        std::lock_guard lock(mutex);
        const std::string account = elementText(body, "Requestor") + " " + elementText(body, "Entity");
        MySuiteAnswer answer;
        const auto reply = [&] { response.set_content(mySuiteEnvelope(ns, answer), "text/xml; charset=utf-8"); };
        if (transaction == "TIMBRAR" || transaction == "CONVERT_NATIVE_XML") {
            StampAnswer scripted = nextStampAnswer();
            const std::string payload = cdataPayload(data1);
            if (scripted == StampAnswer::IssueLateThenDrop && transaction == "CONVERT_NATIVE_XML") {
                // Written down without a UUID; the log gets its line once the document is issued.
                requests.push_back({request.path, transaction, account, ""});
                issueLate(payload, requests.size() - 1, account);
                dropDelay() = lateDropAfter;
                return drop(response);
            }
            if (scripted == StampAnswer::IssueLateThenDrop) scripted = StampAnswer::StampThenDrop;
            const Logged logged = record({request.path, transaction, account, ""});
            if (scripted == StampAnswer::DropConnection) return drop(response);
            if (scripted == StampAnswer::NestedEntities) return answerNestedEntities(response);
            if (scripted == StampAnswer::SoapFault) return fault(response, "soap", SoapEnvelope);
            // A sealed CFDI gets the one stamp it got before; the full service issues a new
            // document for every native invoice it is sent (its lookup finds what it issued).
            const bool stampOnlyService = transaction == "TIMBRAR";
            const bool before = stampOnlyService && given.count(payload) > 0;
            if (scripted == StampAnswer::Refusal && !before) {
                answer.response = {{"Result", "false"}, {"Code", "301"}, {"Description", "CFDI rechazado por el PAC"},
                                   {"Hint", "Revise el comprobante"}, {"Data", ""}};
                return reply();
            }
            Given stamp = before ? given.at(payload) : Given{};
            if (!before) {
                try {
                    stamp.uuid = stampOnlyService ? stampOnly(payload, stamp.answer) : fullService(payload, stamp.answer);
                } catch (const std::exception& e) {
                    answer.response = {{"Result", "false"}, {"Code", "302"},
                                       {"Description", std::string("El documento no se pudo convertir: ") + e.what()},
                                       {"Hint", "Revise el documento"}, {"Data", ""}};
                    return reply();
                }
                if (stampOnlyService) given[payload] = stamp;
            }
            requests.back().argument = stamp.uuid;
            if (scripted == StampAnswer::StampThenDrop) return drop(response);
            answer = before ? stampedBefore(stamp.answer) : stamp.answer;
            return reply();
        }
        if (transaction == "GET_DOCUMENT") {
            const Logged logged = record({request.path, transaction, account, data1});
            // By its UUID, or by the batch and serial of a document the full service issued.
            std::string uuid = data1;
            for (const Issued& document : issued)
                if (document.batch == data1 && document.serial == data2) uuid = document.uuid;
            const auto it = stamped.find(uuid);
            if (it == stamped.end()) {
                answer.response = {{"Result", "false"}, {"Code", "404"}, {"Description", "Documento no encontrado"},
                                   {"Hint", ""}, {"Data", data1}};
            } else {
                answer.response = {{"Result", "true"}};
                answer.data1 = base64(it->second.xml);
                if (!it->second.html.empty()) answer.data2 = base64(it->second.html);
                if (!it->second.pdf.empty()) answer.data3 = base64(it->second.pdf);
            }
            return reply();
        }
        if (transaction == "CANCEL_XML") {
            const Logged logged = record({request.path, transaction, account, data1});
            answer.response = {{"Result", "true"}, {"Identifier/CancelledTimeStamp", now()}};
            return reply();
        }
        const Logged logged = record({request.path, transaction, account, data1});
        if (lookupsRefused) {
            answer.response = {{"Result", "false"}, {"Code", "503"}, {"Description", "Servicio no disponible"},
                               {"Hint", "Intente más tarde"}, {"Data", ""}};
            return reply();
        }
        answer.response = {{"Result", "true"}};
        std::vector<const Issued*> found;
        for (const Issued& document : issued)
            if (transaction == "LOOKUP_ISSUED_INTERNAL_ID" ? document.internalNumber == data1
                                                           : document.batch == data1 && document.serial == data2)
                found.push_back(&document);
        answer.data1 = std::to_string(found.size());
        if (!found.empty()) answer.data2 = base64(foundDocuments(found));
        reply();
    }

    // The stamp-only service's answer to a CFDI it stamped before: a failed result with code 307
    // and the complement it gave then.
    static MySuiteAnswer stampedBefore(const MySuiteAnswer& stamped) {
        MySuiteAnswer answer = stamped;
        answer.response = {{"Result", "false"}, {"Code", "307"}, {"Description", "CFDI previamente timbrado"},
                           {"Hint", "El comprobante ya fue timbrado"}, {"Data", ""}};
        for (const auto& [name, value] : stamped.response)
            if (name == "TimeStamp") answer.response.emplace_back(name, value);
        return answer;
    }

    // The found-documents list of a lookup: per document its batch, serial, UUID, receiver,
    // total, status and issue time stamp, in that order.
    static std::string foundDocuments(const std::vector<const Issued*>& found) {
        std::string list = "<DocsFoundBy>";
        for (const Issued* d : found)
            list += "<doc><batch>" + escaped(d->batch) + "</batch><serial>" + escaped(d->serial) + "</serial><uuid>" +
                    d->uuid + "</uuid><rfc/><total/><status>1</status><issued>" + d->when + "</issued></doc>";
        return list + "</DocsFoundBy>";
    }
};

PacService::PacService(Protocol protocol, std::string certificateFile, std::string keyFile)
    : impl_(std::make_unique<Impl>(protocol, certificateFile, keyFile)) {
    Impl* impl = impl_.get();
    impl_->server.routes().Post(".*", [impl](const httplib::Request& request, httplib::Response& response) {
        Impl::answeredTurn().reset();
        Impl::dropDelay() = std::chrono::milliseconds(0);
        if (impl->protocol == Protocol::MySuite) impl->serveMySuite(request, response);
        else if (request.path.find("/ws/services/Timbrado") != std::string::npos)
            impl->serveSolucionFactible(request, response);
        else if (request.path.find("/ws/services/Utilerias") != std::string::npos)
            impl->serveUtilities(request, response);
        else
            response.status = 404;
        impl->beforeAnswer();
        // A request issued late: its connection stays open a moment, then drops with no answer.
        if (const auto delay = Impl::dropDelay(); delay.count() > 0) std::this_thread::sleep_for(delay);
    });
}

PacService::~PacService() { stop(); }

int PacService::start(int port) {
    impl_->port = impl_->server.start(port);
    return impl_->port;
}

void PacService::stop() { impl_->server.stop(); }

std::string PacService::address() const { return impl_->server.address(); }

void PacService::onStampAnswer(std::function<void(std::size_t turn)> hook) {
    std::lock_guard lock(impl_->mutex);
    impl_->answerHook = std::move(hook);
}

void PacService::setIssuerSeal(const IssuerSeal& seal) {
    std::lock_guard lock(impl_->mutex);
    impl_->fullServiceIssuer.setIssuerSeal(seal);
}

void PacService::setStampAnswers(std::vector<StampAnswer> answers) {
    std::lock_guard lock(impl_->mutex);
    if (answers.empty()) answers.push_back(StampAnswer::Success);
    impl_->answers = std::move(answers);
    impl_->turn = 0;
}

void PacService::setLateIssue(std::chrono::milliseconds issueAfter, std::chrono::milliseconds dropAfter) {
    std::lock_guard lock(impl_->mutex);
    impl_->lateIssueAfter = issueAfter;
    impl_->lateDropAfter = dropAfter;
}

bool PacService::awaitLateIssues(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->issuedLate >= count; });
}

void PacService::refuseLookups(bool refuse) {
    std::lock_guard lock(impl_->mutex);
    impl_->lookupsRefused = refuse;
}

void PacService::refuseConnections(bool refuse) {
    if (refuse == impl_->refusingConnections) return;
    if (refuse) impl_->server.stop();
    else impl_->server.start(impl_->port);
    impl_->refusingConnections = refuse;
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

void PacService::giveUuidNext(std::string uuid) {
    std::lock_guard lock(impl_->mutex);
    impl_->nextUuid = std::move(uuid);
}

void PacService::forgetDocuments() {
    std::lock_guard lock(impl_->mutex);
    ++impl_->generation;
    impl_->issuedLate = 0;
    impl_->changed.notify_all();
    impl_->given.clear();
    impl_->issued.clear();
    impl_->stamped.clear();
    impl_->nextUuid.clear();
}

std::vector<StampAnswer> PacService::readStampAnswers(const std::string& text) {
    std::vector<StampAnswer> answers;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (word == "success") answers.push_back(StampAnswer::Success);
        else if (word == "refusal") answers.push_back(StampAnswer::Refusal);
        else if (word == "no-qrcode") answers.push_back(StampAnswer::SuccessWithoutQrCode);
        else if (word == "fault") answers.push_back(StampAnswer::SoapFault);
        else if (word == "drop") answers.push_back(StampAnswer::DropConnection);
        else if (word == "stamp-drop") answers.push_back(StampAnswer::StampThenDrop);
        else if (word == "nested-entities") answers.push_back(StampAnswer::NestedEntities);
        else if (word == "late-drop") answers.push_back(StampAnswer::IssueLateThenDrop);
        else throw std::runtime_error("unknown stamp answer: " + word);
    }
    return answers;
}

}  // namespace standins
