// Seals N copies of a filled CFDI through the component (one run: stylesheet, certificate and
// key read once) and does the bare work of the same XML with the same key: parse, transform
// with the stylesheet compiled once, RSA-SHA1 sign. Three rounds of each, taken in turn; prints
// the best time per document of each and their ratio.
//
//   seal_bench [N] [filled CFDI file]   (defaults: 500, the sample invoice of the fixtures)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "cfdi/model/document.h"
#include "cfdi/model/host_services.h"
#include "cfdi/model/seal_materials.h"
#include "core/component.h"
#include "platform/config/config.h"
#include "platform/crypto/certificate.h"
#include "platform/crypto/private_key.h"
#include "platform/crypto/seal.h"
#include "platform/fs/file_io.h"
#include "platform/xml/document.h"
#include "platform/xml/xslt.h"
#include "tests/platform/crypto/test_credentials.h"

namespace {

using Clock = std::chrono::steady_clock;
using automation::Variant;

const std::filesystem::path Fixtures = std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi";

// The password as the settings keep it, under the scheme configured below.
std::string scrambled(const std::string& password) {
    std::string out;
    for (char c : password) out += static_cast<char>(c - 1);
    return out;
}

void plugHostServices(const std::filesystem::path& documents) {
    const auto& credentials = crypto_test::credentials();
    core::setComponentName("Sellaro");
    config::set("Sellaro", "DBPasswordShift", "1");
    config::set("Sellaro", "DBPasswordBlankCode", "1000");
    static std::map<std::string, Variant> parameters;
    parameters["CFDArchivoCER"] = Variant(credentials.certificateDer.string());
    parameters["CFDArchivoKEY"] = Variant(credentials.keyDer.string());
    parameters["CFDCertificatePassword"] = Variant(scrambled(credentials.password));

    auto& services = cfdi::model::hostServices();
    services.componentFolder = [] { return Fixtures; };
    services.accountPac = [] { return 2; };
    services.dataStructureVersion = [] { return 9; };
    services.cfdiBusinessEntityId = [] { return 0; };
    services.getParameter = [](std::string_view key) {
        auto it = parameters.find(std::string(key));
        return it == parameters.end() ? Variant() : it->second;
    };
    services.documentsFolder = [documents] { return documents.string() + "/"; };
    services.buildCfdFileName = [](std::int32_t id, std::string_view) { return "ID-" + std::to_string(id) + ".XML"; };
    services.showProcessStep = [](int) {};
}

double microsecondsPerDocument(Clock::duration elapsed, int n) {
    return std::chrono::duration<double, std::micro>(elapsed).count() / n;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const std::filesystem::path file = argc > 2 ? argv[2] : Fixtures / "golden" / "invoice.sat.xml";
    const std::string cfdi = fs::readFile(file);

    const auto documents = std::filesystem::temp_directory_path() / ("seal_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(documents);
    plugHostServices(documents);
    const auto& credentials = crypto_test::credentials();

    // The bare work: the stylesheet compiled and the key opened once, outside the timing.
    const xml::Stylesheet stylesheet = xml::Stylesheet::fromFile(Fixtures / "cadenaoriginal_3_2.xslt");
    const crypto::PrivateKey key = crypto::PrivateKey::fromFile(credentials.keyDer, credentials.password);

    std::size_t sealedBytes = 0, sealBytes = 0;
    auto product = Clock::duration::max(), bare = Clock::duration::max();
    for (int round = 0; round < 3; ++round) {
        // The component: one run, N documents.
        sealedBytes = 0;
        const auto productStart = Clock::now();
        {
            const cfdi::model::SealingRun run;
            for (int i = 0; i < n; ++i) {
                cfdi::model::Document d;
                d.DocumentID = i + 1;
                d.RFCEmisor = "AAA010101AAA";
                const std::string sealed = d.convertirXmlAnexo20(cfdi);
                if (sealed.empty()) {
                    std::fprintf(stderr, "seal failed for document %d\n", i + 1);
                    return 1;
                }
                sealedBytes += sealed.size();
            }
        }
        product = std::min(product, Clock::now() - productStart);

        sealBytes = 0;
        const auto bareStart = Clock::now();
        for (int i = 0; i < n; ++i) {
            const xml::Document dom = xml::Document::parse(cfdi);
            const std::string original = stylesheet.transform(dom);
            sealBytes += crypto::sealBytes(key, automation::Bytes(original.begin(), original.end())).size();
        }
        bare = std::min(bare, Clock::now() - bareStart);
    }

    std::error_code ec;
    std::filesystem::remove_all(documents, ec);

    const double productUs = microsecondsPerDocument(product, n);
    const double bareUs = microsecondsPerDocument(bare, n);
    std::printf("documents: %d of %s (%zu bytes sealed, %zu bytes of seals)\n", n, file.filename().c_str(),
                sealedBytes, sealBytes);
    std::printf("seal (component):               %9.1f us per document (best of 3)\n", productUs);
    std::printf("parse + transform + sign (bare): %9.1f us per document (best of 3)\n", bareUs);
    std::printf("ratio: %.2f (target: 1.2 or less)\n", productUs / bareUs);
    return 0;
}
