// Every folder under tests/fixtures/report is one report: its template over its query must
// give its expected file, byte for byte (see the README there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "printing/report/main.h"
#include "tests/printing/report/report_test_support.h"

using automation::Variant;
namespace fsys = std::filesystem;

namespace {

std::vector<fsys::path> caseFolders() {
    std::vector<fsys::path> cases;
    for (const auto& entry : fsys::directory_iterator(report_test::fixtureFolder()))
        if (entry.is_directory() && fsys::exists(entry.path() / "template.htm")) cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    return cases;
}

std::map<std::string, std::string> caseSettings(const fsys::path& folder) {
    std::map<std::string, std::string> settings;
    std::ifstream in(folder / "case.conf");
    for (std::string line; std::getline(in, line);)
        if (auto eq = line.find('='); eq != std::string::npos) settings[line.substr(0, eq)] = line.substr(eq + 1);
    return settings;
}

std::string queryText(const fsys::path& folder) {
    std::string sql = report_test::readBytes(folder / "query.sql");
    while (!sql.empty() && (sql.back() == '\n' || sql.back() == '\r')) sql.pop_back();
    return sql;
}

class ReportGolden : public testing::TestWithParam<fsys::path> {};

TEST_P(ReportGolden, WritesTheExpectedFile) {
    const fsys::path folder = GetParam();
    report_test::ReportEnvironment environment;
    auto settings = caseSettings(folder);
    auto script = fsys::exists(folder / "database.sql") ? folder / "database.sql"
                                                         : report_test::fixtureFolder() / "seed.sql";
    auto database = report_test::openDatabase(report_test::databaseFrom(script));
    auto output = report_test::scratchFolder() / (folder.filename().string() + ".html");

    auto main = std::make_shared<report::Main>();
    if (settings.count("url_images")) main->put("URLImages", Variant(settings["url_images"]));
    std::vector<Variant> args{Variant(database), Variant(queryText(folder)), Variant((folder / "template.htm").string()),
                              Variant(output.string())};
    if (settings.count("language")) args.push_back(Variant(std::stoi(settings["language"])));
    main->call("GenerateReport", args);

    const std::string produced = report_test::readBytes(output);
    if (std::getenv("UPDATE_GOLDEN")) report_test::writeBytes(folder / "expected.html", produced);
    EXPECT_EQ(produced, report_test::readBytes(folder / "expected.html"));
    const auto messages = settings.count("messages") ? std::stoul(settings["messages"]) : 0ul;
    EXPECT_EQ(environment.ui().messages().size(), messages);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportGolden, testing::ValuesIn(caseFolders()),
                         [](const testing::TestParamInfo<fsys::path>& info) { return info.param.filename().string(); });

}  // namespace
