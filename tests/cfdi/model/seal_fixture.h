#pragma once
// Host services for the XML and seal tests: the fixture folder as the component's folder, a
// documents folder of the test's own, settings from a map, the issuer's throwaway seal
// credentials, the signing component of the platform and the progress steps recorded.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "tests/cfdi/model/model_fixture.h"

namespace modeltest {

class SealTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new document of the collection, filled with the sample invoice.
    std::shared_ptr<cfdi::model::Document> sample();
    // The intermediate file GetXML writes for the document.
    std::filesystem::path intermediateFile(const cfdi::model::Document& d) const;
    // The key password as the settings keep it.
    static std::string scrambled(const std::string& password);
    // The XML carries the document's seal and certificate on its root, the certificate is the
    // test's, and the seal is its key's signature over the original string.
    void expectSealed(const cfdi::model::Document& d, const std::string& xml) const;

    int pac = 2;
    int version = 9;
    std::int32_t entity = 0;
    db::ConnectionRef conn;
    std::map<std::string, automation::Variant> parameters;
    std::vector<int> steps;
    std::filesystem::path workFolder;

private:
    int made_ = 0;
};

}  // namespace modeltest
