#pragma once
// Stands in, on 127.0.0.1 only, for the two outside services of the purchasing and rates
// operations: the central bank's exchange-rate web service (its description at
// "/DgieWSWeb/DgieWS?WSDL", the rpc/encoded operation tiposDeCambioBanxico answering one text)
// and the central catalog's page "AddEditDocument.asp" (under any folder), which answers each
// upload with a plain-text number. Every catalog request is written down.

#include <memory>
#include <string>
#include <vector>

namespace opstest {

class CentralServices {
public:
    struct CatalogRequest {
        std::string method;
        std::string path;
        std::string query;  // as received, without the "?"
        std::string contentType;
        std::string body;
    };

    CentralServices();
    ~CentralServices();
    CentralServices(const CentralServices&) = delete;
    CentralServices& operator=(const CentralServices&) = delete;

    // Binds 127.0.0.1 on the port (0: any free port) and serves on a thread of its own; the
    // port bound. Raises std::runtime_error when the port cannot be bound.
    int start(int port = 0);
    void stop();
    // "127.0.0.1:<port>", the host name the rate operation is configured with.
    std::string host() const;
    // "http://127.0.0.1:<port>".
    std::string address() const;

    // The text tiposDeCambioBanxico answers; a sample with the euro series before the dollar's
    // until set.
    void setRatesAnswer(std::string text);
    static std::string sampleRatesAnswer();
    // The whole body tiposDeCambioBanxico answers with, as it is sent, in place of the envelope
    // around the rates answer (a hostile answer); empty goes back to the envelope.
    void setRatesBody(std::string body);
    // The next catalog answers (text and HTTP status), in order; once used up, the catalog
    // answers increasing numbers from `nextId` (1 unless set).
    void queueCatalogAnswer(std::string text, int status = 200);
    void setNextCatalogId(int nextId);

    std::vector<CatalogRequest> catalogRequests() const;
    int rateCalls() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace opstest
