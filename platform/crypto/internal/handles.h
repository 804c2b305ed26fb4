#pragma once
// Owners of OpenSSL handles, for the service's own source files only: the public headers keep
// OpenSSL's types out.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "platform/automation/variant.h"

namespace crypto::internal {

template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* p) const noexcept {
        Free(p);
    }
};

using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;

const EVP_MD* messageDigest(int algorithm);  // a crypto::Digest value

// The public half of a key as DER (SubjectPublicKeyInfo): the same bytes for a private key and
// the certificate issued for it.
automation::Bytes publicKeyDer(EVP_PKEY* key);

}  // namespace crypto::internal
