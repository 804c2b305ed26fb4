#pragma once
// The host's side of the CFD road: a host database with the CFD data set, a CFD server database
// (a file, reached through the component's configuration as the real one is), Orrick's entry
// class with the CFD operations plugged in, and the documents folder in a scratch folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/cls_main.h"
#include "tests/cfd/host_documents.h"
#include "tests/core/host_fixture.h"
#include "tests/fixtures/db_fixture.h"

namespace cfdtest {

using namespace cfd_host;
// The company of the data set.
inline constexpr std::int32_t BusinessEntity = 7;

class CfdTest : public coretest::HostTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts again from the data set (one case of a table of cases).
    void fresh();

    // As the host does: module and selection, then the member by name through ExecuteFunction.
    void processCFD(std::int32_t moduleId, const std::string& allIds);
    // A member called directly, with its arguments.
    automation::Variant call(const std::string& member, std::vector<automation::Variant> args);
    void sendCFD(std::int32_t moduleId, std::int16_t type, std::int32_t id);
    bool refreshGrid();

    // Statements and values on the server database (SQLite's own SQL).
    void serverSql(const std::string& sql);
    automation::Variant serverValue(const std::string& sql);
    long serverCount(const std::string& sql);
    // The server row of a document (BusinessEntity 7): the value of one column.
    automation::Variant serverRow(std::int16_t type, std::int32_t id, const std::string& column);
    automation::Variant host(const std::string& table, const std::string& key, std::int32_t id,
                             const std::string& column);

    // Plays the issuing process: the document's server row is done (3) with this folio, series
    // and stamp files.
    void issue(std::int16_t type, std::int32_t id, const automation::Variant& folio, const automation::Variant& serial,
               const std::string& xml, const std::string& html);

    // Compares columns of a document's server row with what they should hold (numbers as
    // numbers, Null as Null), naming the column that differs.
    using Expected = std::vector<std::pair<std::string, automation::Variant>>;
    void expectServerRow(std::int16_t type, std::int32_t id, const Expected& expected);

    // The texts and titles of the boxes shown so far, as "title | text".
    std::vector<std::string> boxes() const;

    std::unique_ptr<db::fixtures::TestDatabase> server;
    std::filesystem::path documents;  // the CFD documents folder (CFDDocumentsPath)
    std::shared_ptr<core::ClsMain> main;
};

}  // namespace cfdtest
