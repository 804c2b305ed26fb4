#pragma once
// The entry class's operations with the loader and the batch run played by the test: the
// loader adds the documents the test lists (those whose host id is selected), the run writes
// down the collection it was given.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "tests/cfdi/cfdi_fixture.h"

namespace cfditest {

class EntryTest : public SellaroTest {
protected:
    void SetUp() override;

    // A document the fake loader can load: host id, stamp status, cancel status.
    struct Stored {
        std::int32_t hostId;
        std::int16_t status = 0;
        std::int16_t cancelStatus = 0;
        automation::Variant cancelledOn = automation::Variant::null();
    };
    std::vector<Stored> stored;

    // What the loader was asked.
    struct LoadCall {
        std::int16_t documentTypeId;
        std::string ids;
        automation::Variant version;
        bool getDocumentId;
    };
    std::vector<LoadCall> loads;
    // The documents the batch run was given, and how many each collection held afterwards.
    std::vector<std::vector<std::shared_ptr<cfdi::model::Document>>> runs;
    std::vector<std::string> runSelections;  // AllIDs as each run saw it
    std::shared_ptr<cfdi::model::Documents> lastCollection;
    std::vector<std::int32_t> saved;
    struct Mailed {
        std::int32_t documentId;
        bool forced;
    };
    std::vector<Mailed> mailed;
    std::vector<std::int32_t> refusedMail;  // SendByMail answers False for these
    std::vector<std::pair<std::string, std::int32_t>> opened;  // OpenDocumentFile calls

    // A context every check accepts: older layout, invoices, entity 1, version, selection.
    void readyOlderLayout(const std::string& allIds);
};

}  // namespace cfditest
