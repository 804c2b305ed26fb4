// A report of N rows with two group levels (client, then day) and totals in both, timed beside
// the engine's own read of the same rows in the report's order (the SQLite C API stepping every
// row and reading every column as text), in the same run. Prints both times, their ratio, the
// peak memory of the process while the report is built (and how far it rose above what the
// process held before), and the size of the report. When the host driver and a registry that
// names the report component are beside this program, the same report is also run through the
// driver, with its time and peak memory. N comes from the arguments; by default 10,000 and
// 100,000.
//
//   report_bench [rows...]
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "platform/ui/scripted_ui.h"
#include "printing/report/report_generator.h"

extern char** environ;

namespace fsys = std::filesystem;

namespace {

constexpr int Days = 28;
constexpr int RowsPerClient = 1000;
constexpr int Rounds = 3;

// Two group levels with totals in each header and in the outer footer, and a detail row.
constexpr const char* Template =
    "<GROUPH Cli Client><h2>[Client]</h2></GROUPH Cli>\r\n"
    "<GROUPH Day SaleDate><h3>[SaleDate]: [SUM(Amount)] / [FORMAT(SUM(Tax),#,##0.00)] / [SUM(Qty)]</h3></GROUPH Day>\r\n"
    "<DETAIL><p>[Product] [Amount]</p></DETAIL>\r\n"
    "<GROUPF Cli Client><p>Total [Client]: [FORMAT(SUM(Amount),#,##0.00)] [SUM(Qty)]</p></GROUPF Cli>\r\n";

constexpr const char* Query = "SELECT * FROM tvSales";
// The query the report runs: its own with the group columns as its order.
constexpr const char* Ordered = "SELECT * FROM tvSales ORDER BY [Client],[SaleDate]";

// n rows: n / 1000 clients, each with its rows spread over 28 days.
void fill(const fsys::path& file, int rows) {
    std::string script =
        "CREATE TABLE tvSales (ID INTEGER PRIMARY KEY, Client TEXT, SaleDate DATETIME, Product TEXT, Qty INTEGER, "
        "Amount CURRENCY, Tax DOUBLE);\nBEGIN;\n";
    const int clients = rows / RowsPerClient > 0 ? rows / RowsPerClient : 1;
    char line[256];
    for (int i = 0; i < rows; ++i) {
        const int client = i % clients;
        const int day = (i / clients) % Days + 1;
        std::snprintf(line, sizeof line,
                      "INSERT INTO tvSales VALUES (%d, 'Client %04d', '2024-02-%02d %02d:%02d:00', 'Product %d', %d, "
                      "%d.25, %d.5);\n",
                      i + 1, client, day, i % 24, i % 60, i % 97, i % 13 + 1, i % 500, i % 80);
        script += line;
    }
    script += "COMMIT;\n";
    auto connection = db::Connection::create(file.string());
    connection->executeScript(script);
    connection->close();
}

template <class Work>
double seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The engine's own read: the report's query in its order, every row stepped and every column
// read as text.
std::size_t engineRead(const fsys::path& file) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
    const std::string sql = db::translateSql(Ordered);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) std::abort();
    std::size_t bytes = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c) {
            sqlite3_column_text(statement, c);
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
        }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return bytes;
}

// A line of /proc/self/status, in kilobytes ("VmHWM", "VmRSS").
long statusKilobytes(const char* name) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name, 0) == 0 && line.size() > std::strlen(name) && line[std::strlen(name)] == ':')
            return std::atol(line.c_str() + std::strlen(name) + 1);
    return -1;
}

// Starts the peak of this process's resident memory afresh; false where the system cannot.
bool resetPeakMemory() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

struct DriverRun {
    double seconds = 0;
    long peakKilobytes = 0;
};

// The same report through the host driver, when it and a registry naming the component are
// beside this program.
std::optional<DriverRun> throughDriver(const fsys::path& database, const fsys::path& templateFile,
                                       const fsys::path& output) {
    const fsys::path bin = fsys::read_symlink("/proc/self/exe").parent_path();
    const fsys::path driver = bin / "addin";
    const fsys::path registry = bin.parent_path() / "lib" / "components.reg";
    std::ifstream names(registry);
    const std::string listed((std::istreambuf_iterator<char>(names)), std::istreambuf_iterator<char>());
    if (!fsys::exists(driver) || listed.find("Brantly.Main") == std::string::npos) return std::nullopt;

    std::vector<std::string> words = {driver.string(), "Brantly.Main", "GetHTML2", database.string(), Query,
                                      templateFile.string(), output.string()};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    DriverRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, driver.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000};

    ui::installForThread(std::make_shared<ui::ScriptedUi>());
    const fsys::path folder = fsys::temp_directory_path() / ("report_bench_" + std::to_string(::getpid()));
    fsys::create_directories(folder);
    const fsys::path templateFile = folder / "template.htm";
    std::ofstream(templateFile, std::ios::binary) << Template;

    std::printf("%8s %10s %10s %7s %11s %11s %11s   %s\n", "rows", "report s", "engine s", "ratio", "peak MB",
                "rise MB", "output MB", "(best of 3; peak and rise while the report is built)");
    for (int n : sizes) {
        const fsys::path file = folder / ("sales" + std::to_string(n) + ".sqlite");
        fill(file, n);
        auto database = db::Database::open(file.string());
        double engine = 1e9, report = 1e9;
        long peak = -1, rise = -1;
        std::size_t written = 0;
        for (int round = 0; round < Rounds; ++round) {
            engine = std::min(engine, seconds([&] { engineRead(file); }));
            const long before = statusKilobytes("VmRSS");
            const bool measured = round == 0 && resetPeakMemory();
            report = std::min(report, seconds([&] {
                                  std::string sql = Query;
                                  written = report::buildReport(*database, sql, templateFile, folder / "out.html").size();
                              }));
            if (measured) {
                peak = statusKilobytes("VmHWM");
                rise = peak - before;
            }
        }
        database->close();
        const auto mb = [](double kilobytes) { return kilobytes / 1024.0; };
        std::printf("%8d %10.3f %10.3f %7.2f %11.1f %11.1f %11.1f\n", n, report, engine, report / engine, mb(peak),
                    mb(rise), static_cast<double>(written) / (1024.0 * 1024.0));
        if (auto driven = throughDriver(file, templateFile, folder / "driver.html"))
            std::printf("%8s %10.3f %10s %7.2f %11.1f   through the host driver (one run, process peak)\n", "", driven->seconds,
                        "", driven->seconds / engine, mb(static_cast<double>(driven->peakKilobytes)));
    }
    fsys::remove_all(folder);
    return 0;
}
