#pragma once
// A host database of either layout with the issuer, and the services the loader reaches
// (connection, layout, settings, progress window, account service) pointed at the test.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "platform/automation/variant.h"
#include "platform/ui/scripted_ui.h"
#include "tests/fixtures/db_fixture.h"
#include "tests/support/watchdog.h"

namespace automation {
inline void PrintTo(const Variant& v, std::ostream* os) { *os << typeName(v.type()) << " " << describe(v); }
}  // namespace automation

namespace loadertest {

using automation::Variant;
using db::fixtures::Row;

class LoaderTest : public ::testing::Test {
public:
    explicit LoaderTest(db::fixtures::Layout layout = db::fixtures::Layout::ZVK9);
    void SetUp() override;
    void TearDown() override;

    bool newer() const { return layout_ == db::fixtures::Layout::QN; }
    void setParameter(const std::string& key, const Variant& value);
    // The issuer row of the view (its RFC written with separators).
    void addIssuer(long businessEntityId = 0);

    // Runs the load on a new collection and gives it.
    std::shared_ptr<cfdi::model::Documents> load(std::int16_t type, const Variant& ids, bool getDocumentId = true);
    std::shared_ptr<cfdi::model::Document> only(const cfdi::model::Documents& documents) const;

    std::vector<std::string> messageTexts() const;
    std::vector<std::string> messageTitles() const;

    db::fixtures::Layout layout_;
    std::unique_ptr<db::fixtures::TestDatabase> db;
    std::shared_ptr<ui::ScriptedUi> ui;
    std::vector<std::string> processTexts;
    std::vector<int> processSteps;
    int processMaximum = -1;
    std::vector<std::int32_t> cfdIdRequests;

private:
    std::unique_ptr<test_support::Watchdog> watchdog_;
};

}  // namespace loadertest
