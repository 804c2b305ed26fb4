#pragma once
// The maker's services as the run reaches them, on 127.0.0.1 over HTTPS (its certificate is
// trusted while it lives): the account service's plain-text pages, the invoicing service
// (SetDocumentFormats) and the document service (ConvertHtmlToPdf), both SOAP with their
// descriptions. Every request is recorded; answers are set per page.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace runtest {

struct Call {
    std::string path;
    std::string rawQuery;  // as sent, still percent-encoded
    std::map<std::string, std::string> params;
    std::string body;
};

class ServiceStandin {
public:
    ServiceStandin();
    ~ServiceStandin();
    std::string address() const;
    // The plain-text answer of a page ("/SetDocumentStatus.aspx" ...); "1" unless set.
    void answer(const std::string& path, std::string text);
    // The Base64 text ConvertHtmlToPdf answers with.
    void pdfAnswer(std::string base64);
    std::vector<Call> calls() const;
    std::vector<Call> callsTo(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace runtest
