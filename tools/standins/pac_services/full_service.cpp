#include "tools/standins/pac_services/full_service.h"

#include <optional>

#include "core/base64.h"
#include "platform/crypto/certificate.h"
#include "platform/crypto/private_key.h"
#include "platform/xml/document.h"
#include "platform/xml/xslt.h"

namespace standins {

namespace {

const std::string StylesheetFolder = PAC_STANDIN_STYLESHEETS;

}  // namespace

struct FullService::Impl {
    xml::Stylesheet conversion = xml::Stylesheet::fromFile(StylesheetFolder + "/native_to_cfdi.xslt");
    xml::Stylesheet page = xml::Stylesheet::fromFile(StylesheetFolder + "/cfdi_page.xslt");
    std::optional<crypto::Certificate> certificate;
    std::optional<crypto::PrivateKey> key;
    std::optional<xml::Stylesheet> originalString;
};

FullService::FullService() : impl_(std::make_unique<Impl>()) {}

FullService::~FullService() = default;

void FullService::setIssuerSeal(const IssuerSeal& seal) {
    impl_->certificate = crypto::Certificate::fromFile(seal.certificateFile);
    impl_->key = crypto::PrivateKey::fromFile(seal.keyFile, "");
    impl_->originalString = xml::Stylesheet::fromFile(seal.originalStringStylesheet);
}

std::string FullService::cfdiOf(const std::string& nativeInvoice, const std::string& batch,
                                const std::string& serial) const {
    const xml::Document cfdi = impl_->conversion.transformToDocument(xml::Document::parse(nativeInvoice));
    xml::Node voucher = cfdi.documentElement();
    voucher.setAttribute("serie", batch);
    voucher.setAttribute("folio", serial);
    if (impl_->certificate) {
        voucher.setAttribute("noCertificado", impl_->certificate->number());
        voucher.setAttribute("certificado", impl_->certificate->derBase64());
        const std::string original = impl_->originalString->transform(cfdi);
        voucher.setAttribute("sello", core::encodeBytesBase64(impl_->key->sign(core::Bytes(original.begin(), original.end()))));
    }
    return cfdi.xml();
}

std::string FullService::pageOf(const std::string& stampedCfdi) const {
    return impl_->page.transform(xml::Document::parse(stampedCfdi));
}

}  // namespace standins
