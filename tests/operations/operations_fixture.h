#pragma once
// The host's side of the payment, banking, purchasing and pricing operations: a fresh host
// database, Orrick's entry class with the operations plugged in, and a main form that records
// the documents it is asked to open.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cls_main.h"
#include "tests/core/host_fixture.h"

namespace opstest {

using coretest::RecordingForm;

class OperationsTest : public coretest::HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the selection (and the module) and runs the function by name, as the host does.
    void run(const std::string& functionName, const std::string& allIds = {}, std::int32_t moduleId = 0);
    // Calls a member directly.
    automation::Variant call(const std::string& member, std::vector<automation::Variant> args = {});
    bool refreshGrid();
    long count(const std::string& accessSql);
    // The messages shown so far, as "<title>|<text>".
    std::vector<std::string> titledMessages() const;

    std::shared_ptr<core::ClsMain> main;
    std::shared_ptr<RecordingForm> form;
};

}  // namespace opstest
