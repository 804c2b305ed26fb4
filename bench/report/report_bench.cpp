// A report of N rows with two group levels (client, then day) and totals in both, timed beside
// a bare scan of the same query in the same run. N comes from the arguments; by default 10,000
// and 100,000.
//
//   report_bench [rows...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/scripted_ui.h"
#include "printing/report/report_generator.h"

namespace fsys = std::filesystem;

namespace {

constexpr int Days = 28;
constexpr int RowsPerClient = 1000;

// Two group levels with totals in each header and in the outer footer, and a detail row.
constexpr const char* Template =
    "<GROUPH Cli Client><h2>[Client]</h2></GROUPH Cli>\r\n"
    "<GROUPH Day SaleDate><h3>[SaleDate]: [SUM(Amount)] / [FORMAT(SUM(Tax),#,##0.00)] / [SUM(Qty)]</h3></GROUPH Day>\r\n"
    "<DETAIL><p>[Product] [Amount]</p></DETAIL>\r\n"
    "<GROUPF Cli Client><p>Total [Client]: [FORMAT(SUM(Amount),#,##0.00)] [SUM(Qty)]</p></GROUPF Cli>\r\n";

constexpr const char* Query = "SELECT * FROM tvSales";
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

// What any reader of the query pays: open it in the report's order and read every value.
std::size_t bareScan(db::Database& database) {
    std::size_t bytes = 0;
    auto rows = database.openRecordset(Ordered, db::RecordsetKind::Snapshot);
    const std::size_t columns = rows->fieldCount();
    for (; !rows->eof(); rows->moveNext())
        for (std::size_t c = 0; c < columns; ++c) bytes += rows->value(c).textOr("").size();
    rows->close();
    return bytes;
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

    std::printf("%10s %12s %12s %8s\n", "rows", "report s", "scan s", "ratio");
    for (int n : sizes) {
        const fsys::path file = folder / ("sales" + std::to_string(n) + ".sqlite");
        fill(file, n);
        auto database = db::Database::open(file.string());
        std::size_t scanned = 0, written = 0;
        const double scan = seconds([&] { scanned = bareScan(*database); });
        const double report = seconds([&] {
            std::string sql = Query;
            written = report::buildReport(*database, sql, templateFile, folder / "out.html").size();
        });
        database->close();
        std::printf("%10d %12.3f %12.3f %8.2f   (%zu bytes read, %zu written)\n", n, report, scan, report / scan,
                    scanned, written);
    }
    fsys::remove_all(folder);
    return 0;
}
