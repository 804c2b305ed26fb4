#include "platform/crypto/internal/base64.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/crypto/errors.h"

namespace crypto::internal {
namespace {

using EncodeCtxPtr = std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)>;

[[noreturn]] void raiseInvalid() {
    automation::raise(errors::InvalidBase64, "El texto dado como Base64 no es Base64 válido.");
}

}  // namespace

std::string encodeBase64(const automation::Bytes& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

automation::Bytes decodeBase64(std::string_view text) {
    // EVP_DecodeUpdate takes line breaks but not blanks or tabs in the middle of a line.
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact.push_back(c);
    if (compact.size() % 4 != 0) raiseInvalid();

    EncodeCtxPtr ctx(EVP_ENCODE_CTX_new(), &EVP_ENCODE_CTX_free);
    if (!ctx) raiseInvalid();
    EVP_DecodeInit(ctx.get());
    automation::Bytes bytes(compact.size() / 4 * 3 + 3);
    int written = 0;
    if (EVP_DecodeUpdate(ctx.get(), bytes.data(), &written, reinterpret_cast<const unsigned char*>(compact.data()),
                         static_cast<int>(compact.size())) < 0)
        raiseInvalid();
    int last = 0;
    if (EVP_DecodeFinal(ctx.get(), bytes.data() + written, &last) < 0) raiseInvalid();
    bytes.resize(static_cast<std::size_t>(written + last));
    return bytes;
}

}  // namespace crypto::internal
