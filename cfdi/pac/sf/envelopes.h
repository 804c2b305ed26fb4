#pragma once
// The SOAP 1.1 requests of the four service operations the component uses. Every value goes in
// as element text (escaped); the stamp request is literal, the other three SOAP-encoded.

#include <string>

#include "cfdi/pac/sf/client.h"

namespace cfdi::pac::sf {

struct Account {
    std::string user;
    std::string password;  // a secret: only ever put into a request
};

std::string stampEnvelope(const Account& account, const std::string& cfdiBase64);

struct CancelCredentials {
    std::string certificateBase64;
    std::string keyBase64;
    std::string keyPassword;  // clear text, as the service takes it
};
std::string cancelEnvelope(const Account& account, const std::string& uuid, const CancelCredentials& csd);

std::string manifestEnvelope(const Account& account, const ManifestIssuer& issuer);

std::string registrationEnvelope(const Account& account, const std::string& rfc, const std::string& certificateBase64,
                                 const std::string& signature);

}  // namespace cfdi::pac::sf
