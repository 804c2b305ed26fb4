#pragma once
// A stand-in for the maker's three SOAP services beside the CFDI account service, listening on
// 127.0.0.1 only (in HTTPS when given a certificate and key). Each answers its description at
// "<path>?wsdl" and its one operation by POST:
//   /ElectronicInvoicingService.svc  SetDocumentFormats(documentCFDID, html, xml, pdf): "true"
//   /DocumentService.svc             ConvertHtmlToPdf(html, Base64): the PDF of the page's text, Base64
//   /SecurityService.svc             ConvertStringtoQrCode(text): a PNG picture, Base64
// Every call is written down (its operation).

#include <memory>
#include <string>
#include <vector>

namespace standins {

class MakerServices {
public:
    explicit MakerServices(const std::string& certificateFile = {}, const std::string& keyFile = {});
    ~MakerServices();
    MakerServices(const MakerServices&) = delete;
    MakerServices& operator=(const MakerServices&) = delete;

    // Binds 127.0.0.1 on the port (0: any free port) and serves on a thread of its own; the port
    // bound. Raises std::runtime_error when the port cannot be bound.
    int start(int port = 0);
    void stop();
    // "http://127.0.0.1:<port>" or "https://...": the address of all three services.
    std::string address() const;

    // Appends one line per call (its operation) to the file.
    void setLogFile(std::string path);
    std::vector<std::string> calls() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace standins
