#pragma once
// A fresh host database in the ZVK9 layout for each test, the scripted UI, and a fixed "today".

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/db/connection.h"
#include "platform/ui/scripted_ui.h"

namespace automation {
inline void PrintTo(const Variant& v, std::ostream* os) { *os << typeName(v.type()) << " " << describe(v); }
}  // namespace automation

namespace coretest {

// The host's main form as a test sees it: each OpenDocument call is kept as "<kind> <id>".
class RecordingForm : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;
    std::vector<std::string> opened;
};

// An in-memory database with the shared host schema.
db::ConnectionRef newHostDatabase();

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements in SQLite's own SQL (rows a test needs).
    void seed(const std::string& sql);
    void setParameter(const std::string& key, const std::string& value);
    automation::Variant scalar(const std::string& accessSql);
    // The texts of the message boxes shown so far.
    std::vector<std::string> messageTexts() const;
    // From now on, the number of transactions open on `conn` at each message box shown (the
    // boxes still go to `ui`).
    const std::vector<int>& watchTransactionsAtMessages();
    // The same for the connection the function gives when a box is shown (0 without one).
    const std::vector<int>& watchTransactionsAtMessages(std::function<db::Connection*()> connection);

    db::ConnectionRef conn;
    std::shared_ptr<ui::ScriptedUi> ui;
    std::vector<std::string> diagnostics;

private:
    std::shared_ptr<std::vector<int>> transactionsAtMessages_;
};

}  // namespace coretest
