#pragma once
// A Sellaro thread as the host leaves it before an operation: a fresh host database of one
// layout (a file, so that the report component can reopen it), the component's folder in a
// scratch folder of its own, and the scripted UI, recording shell and recording mailer in
// place of the user, the desktop and the mail program.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/mail/recording_mailer.h"
#include "platform/shell/recording_shell.h"
#include "platform/ui/scripted_ui.h"
#include "tests/fixtures/db_fixture.h"

namespace automation {
inline void PrintTo(const Variant& v, std::ostream* os) { *os << typeName(v.type()) << " " << describe(v); }
}  // namespace automation

namespace cfditest {

using Layout = db::fixtures::Layout;

// What a message box showed.
struct Shown {
    std::string title, text;
    bool operator==(const Shown&) const = default;
};
inline void PrintTo(const Shown& s, std::ostream* os) { *os << "[" << s.title << "] " << s.text; }

class SellaroTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The host database of the layout, handed to the context with its layout number.
    void useLayout(Layout layout);
    // Statements in SQLite's own SQL.
    void seed(const std::string& sql);
    // A row of the settings table of the layout in use.
    void setParameter(const std::string& key, const std::string& value);
    void setNullParameter(const std::string& key);

    std::vector<Shown> shown() const;
    std::vector<std::string> messageTexts() const;

    // A file with that content (the folder is created).
    static void writeFile(const std::filesystem::path& file, const std::string& content);
    static std::string readFile(const std::filesystem::path& file);

    std::filesystem::path scratch;       // removed afterwards
    std::filesystem::path componentDir;  // the component's folder (SELLARO_DATA_DIR)
    std::unique_ptr<db::fixtures::TestDatabase> database;
    std::shared_ptr<ui::ScriptedUi> ui;
    std::shared_ptr<shell::RecordingShell> shell;
    std::shared_ptr<mail::RecordingMailer> mailer;
    std::vector<std::string> diagnostics;
};

}  // namespace cfditest
