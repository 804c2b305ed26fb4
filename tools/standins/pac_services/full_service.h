#pragma once
// MySuite's full service as its stand-in plays it: the CFDI 3.2 the service makes of a native
// invoice ("FacturaInterna"), sealed with the issuer's seal certificate and key that the service
// keeps, and the printed page of a stamped one.

#include <memory>
#include <string>

namespace standins {

// What the service seals with: the issuer's certificate (DER or PEM), its key in clear, and the
// stylesheet of the original string (with the files it includes beside it).
struct IssuerSeal {
    std::string certificateFile;
    std::string keyFile;
    std::string originalStringStylesheet;
};

class FullService {
public:
    FullService();
    ~FullService();
    FullService(const FullService&) = delete;
    FullService& operator=(const FullService&) = delete;

    // Without a seal the CFDIs carry empty seal attributes.
    void setIssuerSeal(const IssuerSeal& seal);

    // The CFDI of the native invoice under the series and number given, its complement empty
    // for the stamp. Raises std::exception with the reason when the invoice cannot be read or
    // sealed.
    std::string cfdiOf(const std::string& nativeInvoice, const std::string& batch, const std::string& serial) const;
    // The printed page (HTML) of a stamped CFDI.
    std::string pageOf(const std::string& stampedCfdi) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace standins
