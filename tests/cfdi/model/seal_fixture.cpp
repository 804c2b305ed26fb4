#include "tests/cfdi/model/seal_fixture.h"

#include <random>

#include "cfdi/model/host_services.h"
#include "core/base64.h"
#include "platform/config/config.h"
#include "platform/crypto/certificate.h"
#include "platform/crypto/digital_seal_signer.h"
#include "platform/xml/document.h"
#include "tests/cfdi/model/sample_document.h"
#include "tests/platform/crypto/test_credentials.h"

namespace modeltest {

using automation::Variant;

void SealTest::SetUp() {
    ModelTest::SetUp();
    workFolder = std::filesystem::temp_directory_path() /
                 ("cfdi_model_" + std::to_string(std::random_device{}()) + std::to_string(::getpid()));
    std::filesystem::create_directories(workFolder / "CFD");

    config::set("Sellaro", "DBPasswordShift", "1");
    config::set("Sellaro", "DBPasswordBlankCode", "1000");
    const auto& credentials = crypto_test::credentials();
    parameters["CFDArchivoCER"] = Variant(credentials.certificateDer.string());
    parameters["CFDArchivoKEY"] = Variant(credentials.keyDer.string());
    parameters["CFDCertificatePassword"] = Variant(scrambled(credentials.password));

    auto& services = cfdi::model::hostServices();
    services.componentFolder = [] { return cfdiFixtures(); };
    services.accountPac = [this] { return pac; };
    services.dataStructureVersion = [this] { return version; };
    services.cfdiBusinessEntityId = [this] { return entity; };
    services.connection = [this] { return conn.get(); };
    services.getParameter = [this](std::string_view key) {
        auto it = parameters.find(std::string(key));
        return it == parameters.end() ? Variant() : it->second;
    };
    services.documentsFolder = [this] { return (workFolder / "CFD").string() + "/"; };
    services.buildCfdFileName = [](std::int32_t id, std::string_view extension) {
        EXPECT_EQ(extension, "XML.A20");
        return "AAA010101AAA_FACTURAID-" + std::to_string(id) + "_BBB020202BB2.XML";
    };
    services.showProcessStep = [this](int value) { steps.push_back(value); };
    services.createSealSigner = [] { return crypto::createDigitalSealSigner(); };
}

void SealTest::TearDown() {
    config::clearSet();
    std::error_code ec;
    std::filesystem::remove_all(workFolder, ec);
    ModelTest::TearDown();
}

std::shared_ptr<cfdi::model::Document> SealTest::sample() {
    auto d = newDocument("ID" + std::to_string(++made_));
    fillSampleInvoice(*d);
    return d;
}

std::filesystem::path SealTest::intermediateFile(const cfdi::model::Document& d) const {
    return workFolder / "CFD" / ("AAA010101AAA_FACTURAID-" + std::to_string(d.DocumentID) + "_BBB020202BB2.XML");
}

std::string SealTest::scrambled(const std::string& password) {
    std::string out;
    for (char c : password) out += static_cast<char>(c - 1);
    return out;
}

void SealTest::expectSealed(const cfdi::model::Document& d, const std::string& xml) const {
    ASSERT_FALSE(xml.empty());
    const xml::Document dom = xml::Document::parse(xml);
    const xml::Node root = dom.documentElement();
    EXPECT_EQ(root.getAttribute("sello").value_or("(none)"), d.RespuestaCFDSello);
    EXPECT_EQ(root.getAttribute("certificado").value_or("(none)"), d.RespuestaCFDCertificado);

    const auto certificate = crypto::Certificate::fromFile(crypto_test::credentials().certificateDer);
    EXPECT_EQ(d.RespuestaCFDCertificado, certificate.derBase64());
    const std::string& original = d.RespuestaCFDICadenaOriginal;
    EXPECT_TRUE(certificate.verifyBase64(automation::Bytes(original.begin(), original.end()), d.RespuestaCFDSello))
        << "the seal is not the key's signature over the original string's UTF-8 bytes";
}

}  // namespace modeltest
