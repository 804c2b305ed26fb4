#pragma once
// A PAC client played by the test: each operation it is given a routine for runs that routine;
// the others find nothing, do nothing and fetch nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "cfdi/model/document.h"
#include "cfdi/pac/pac_client.h"

namespace runtest {

class FakePacClient : public cfdi::pac::PacClient {
public:
    using Operation = std::function<std::int16_t(cfdi::model::Document&)>;
    Operation lookUpWith, stampWith, cancelWith;
    std::function<void(const std::string& extension, cfdi::model::Document&)> fetchWith;
    std::function<void(cfdi::model::Document&)> storedFilesWith;

    std::int16_t lookUp(cfdi::model::Document& d) override { return lookUpWith ? lookUpWith(d) : cfdi::pac::NotDone; }
    std::int16_t stamp(cfdi::model::Document& d) override { return stampWith ? stampWith(d) : cfdi::pac::NotDone; }
    std::int16_t cancel(cfdi::model::Document& d) override { return cancelWith ? cancelWith(d) : cfdi::pac::NotDone; }
    void fetchFile(const std::string& extension, const std::filesystem::path&, cfdi::model::Document& d) override {
        if (fetchWith) fetchWith(extension, d);
    }
    void writeFilesOfStoredStamp(cfdi::model::Document& d, const cfdi::pac::StampRecord&) override {
        if (storedFilesWith) storedFilesWith(d);
    }
};

}  // namespace runtest
