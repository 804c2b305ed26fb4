#pragma once
// The host's side of the CFD files: a host database file with the CFD file data set, a CFD
// server database file reached through the component's configuration, Orrick's entry class with
// the CFD file operations plugged in, and stand-ins for the desktop: a recording shell (opened
// files and started programs), a recording mailer and a spooler in memory. The component's
// folder is a scratch folder of the test; the report component is created by program
// identifier from its own library.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/cls_main.h"
#include "platform/mail/recording_mailer.h"
#include "platform/print/fake_spooler.h"
#include "platform/shell/recording_shell.h"
#include "tests/cfd/host_documents.h"
#include "tests/core/host_fixture.h"
#include "tests/fixtures/db_fixture.h"

namespace filestest {

using namespace cfd_host;

class FilesTest : public coretest::HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // As the host does: module and selection, then an operation by name through ExecuteFunction,
    // or a member called directly with its arguments (written back to `args`).
    void select(std::int32_t moduleId, const std::string& allIds);
    void executeFunction(const std::string& name);
    automation::Variant call(const std::string& member, std::vector<automation::Variant>& args);
    automation::Variant call(const std::string& member, std::vector<automation::Variant>&& args = {});

    // The component's folder and its CFD subfolder, each ending in "/".
    std::string componentFolder() const;
    std::string cfdFolder() const;
    // A folder of the test outside the component's folder, ending in "/".
    std::string scratch(const std::string& name) const;
    // Copies a template of tests/fixtures/cfd_files into the component's folder.
    void installTemplate(const std::string& fixture, const std::string& as);

    void serverSql(const std::string& sql);
    // The CFD server cannot be reached: its database file is not where the settings say.
    void serverUnreachable();

    std::vector<std::string> opened() const;            // files handed to the desktop opener
    std::vector<std::string> printed() const;           // files handed to the print program
    std::vector<std::string> messageTitles() const;
    std::string readFile(const std::string& path) const;
    void writeFile(const std::string& path, const std::string& bytes) const;
    automation::Variant hostValue(const std::string& accessSql);

    std::unique_ptr<db::fixtures::TestDatabase> hostDb;
    std::unique_ptr<db::fixtures::TestDatabase> serverDb;
    std::shared_ptr<core::ClsMain> main;
    std::shared_ptr<shell::RecordingShell> recordingShell;
    std::shared_ptr<mail::RecordingMailer> mailer;
    std::shared_ptr<print::FakeSpooler> spooler;

private:
    std::filesystem::path root_;
};

}  // namespace filestest
