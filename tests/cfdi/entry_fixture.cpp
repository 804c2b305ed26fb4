#include "tests/cfdi/entry_fixture.h"

#include <algorithm>

#include "cfdi/model/operations.h"
#include "cfdi/operations.h"
#include "cfdi/thread_state.h"
#include "core/selection.h"

namespace cfditest {

using automation::Variant;

void EntryTest::SetUp() {
    SellaroTest::SetUp();
    cfdi::model::provideLoad([this](cfdi::model::Documents& self, std::int16_t type, const Variant& ids,
                                    const Variant& version, bool getDocumentId) {
        loads.push_back({type, ids.toText(), version, getDocumentId});
        const auto selected = core::parseSelection(ids.toText()).value_or(std::vector<std::int32_t>{});
        for (const auto& s : stored) {
            if (std::find(selected.begin(), selected.end(), s.hostId) == selected.end()) continue;
            auto d = self.add("ID" + std::to_string(s.hostId));
            d->DocumentID = s.hostId;
            d->CFDStatusID = s.status;
            d->CFDStatusCancelledID = s.cancelStatus;
            d->CancelledOn = s.cancelledOn;
        }
    });
    cfdi::provideOperation(cfdi::hooks::ProcessDocuments, [this](automation::Args& a) {
        lastCollection = std::dynamic_pointer_cast<cfdi::model::Documents>(a.object(0));
        runs.push_back(lastCollection->records());
        runSelections.push_back(cfdi::hostContext().allIds);
        return Variant(true);
    });
    cfdi::model::provideDocumentOperation("Save", [this](cfdi::model::Document& d, automation::Args&) {
        saved.push_back(d.DocumentID);
        return Variant();
    });
    cfdi::model::provideDocumentOperation("SendByMail", [this](cfdi::model::Document& d, automation::Args& a) {
        mailed.push_back({d.DocumentID, a.boolean(0)});
        return Variant(std::find(refusedMail.begin(), refusedMail.end(), d.DocumentID) == refusedMail.end());
    });
    cfdi::provideOperation(cfdi::hooks::OpenDocumentFile, [this](automation::Args& a) {
        auto d = std::dynamic_pointer_cast<cfdi::model::Document>(a.object(1));
        opened.emplace_back(a.text(0), d->DocumentID);
        return Variant();
    });
}

void EntryTest::readyOlderLayout(const std::string& allIds) {
    useLayout(Layout::ZVK9);
    auto& host = cfdi::hostContext();
    host.cfdiBusinessEntityId = 1;
    host.documentTypeId = 6;
    host.softwareVersion = "TV2.5.9";
    host.allIds = allIds;
    host.rfc = "AAA010101AA1";
}

}  // namespace cfditest
