// N invoices of two lines uploaded to the CFD server through Orrick's entry class as the host
// calls it (ProcessCFD by name through ExecuteFunction), on a SQLite host database and a SQLite
// CFD server database the benchmark makes, timed beside the floor of the same work in the same
// run: for each document, one transaction on the server that reads the host's rows and writes
// the document's server rows, then one on the host that marks it handed over (the SQLite C API,
// every statement prepared once). The floor writes exactly the rows the upload wrote (checked
// at the end of each round). Prints both times and their ratio, best of three rounds; N comes
// from the arguments (1,000 by default).
//
//   upload_bench [invoices...]
//   upload_bench --product [invoices]   the upload alone, once (for strace or perf)
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cfd/operations.h"
#include "core/cls_main.h"
#include "core/component.h"
#include "core/thread_state.h"
#include "platform/automation/variant.h"
#include "platform/config/config.h"
#include "platform/db/connection.h"
#include "platform/ui/scripted_ui.h"
#include "tests/fixtures/db_fixture.h"

namespace fsys = std::filesystem;
using automation::Variant;

namespace {

// Each round starts from fresh copies of the same pair of databases, and the printed times are the
// lowest of the rounds.
constexpr int Rounds = 3;
// The ModuleID written into engModules by hostData and handed to the entry class as "ModuleID",
// tying the upload to the tvInvoices table.
constexpr std::int32_t InvoicesModule = 6;

// The company, its settings, one client, branch, salesperson and two products; invoices of
// two lines at 16 % whose totals agree, in a registered series, ready to be queued.
std::string hostData(int invoices) {
    // The reference rows run in autocommit, while the invoice rows sit between BEGIN and COMMIT so
    // that all 2×N inserts commit once.
    std::string sql =
        "INSERT INTO engParameters (Key, Value) VALUES ('BusinessEntityID', '7'), ('CompanyGLN', '7500000000017'), "
        "('EmailCobranza', 'cobranza@example.com'), ('Currency', 'MXN');\n"
        "INSERT INTO engModules (ModuleID, ModuleName, TableName, FieldName) VALUES (6, 'Facturas', 'tvInvoices', "
        "'InvoiceID');\n"
        "INSERT INTO engRefCountry (CountryName, ISO2) VALUES ('MEXICO', 'MX');\n"
        "INSERT INTO engCFD (DocumentType, Serie) VALUES (33, 'A');\n"
        "INSERT INTO tvStaff (StaffID, Name) VALUES (1, 'Laura Méndez');\n"
        "INSERT INTO tvMultiStock (MultiStockID, MultiStockName, Street1, Street2, NoExt, NoInt, ZipCode, City, State, "
        "Country) VALUES (1, 'Matriz', 'Av. Constitución', 'Centro', '100', 'B', '64000', 'Monterrey', 'Nuevo León', "
        "'MEXICO');\n"
        "INSERT INTO tvStock (StockID, Key, Unit, PriceList, VATPerc, Item) VALUES (1, 'TOR-10', 'PZA', 100, 16, "
        "'Tornillo 10 mm'), (2, 'SERV', NULL, 100, 16, 'Servicio de instalación');\n"
        "INSERT INTO tvClients (ClientID, Name, VAT, InvAddCountry, InvAddStreet1, InvAddStreet2, InvAddZipCode, "
        "InvAddCity, InvAddState, InvAddNoExt, DelAddStreet1, DelAddStreet2, DelAddZipCode, DelAddCity, DelAddState, "
        "DelAddNoExt) VALUES (1, 'Comercializadora del Norte', 'CNO850101AB1', 'MEXICO', 'Calle Morelos', 'Centro', "
        "'66000', 'Monterrey', 'Nuevo León', '12', 'Bodega Norte', 'Apodaca', '66600', 'Apodaca', 'Nuevo León', "
        "'7');\n"
        "BEGIN;\n";
    char line[512];
    // Every invoice agrees with its two lines: 2 × 100 = 200 plus 1 × 100 = 100 gives a subtotal
    // of 300, and VAT at 16 % is 48, for a total of 348. InvoiceNumber is the id as text.
    for (int id = 1; id <= invoices; ++id) {
        std::snprintf(line, sizeof line,
                      "INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber, Ticket, ClientID, "
                      "\"Date Invoice\", PaiementType, PaiementDueDate, StaffID, BranchID, Currency, Rate, Comments, "
                      "\"Sub Total\", VAT, Total, \"Total letter\") VALUES (%d, '%d', 'A', 0, 1, '2026-12-01 00:00:00', "
                      "'30 DIAS', '2026-12-31 00:00:00', 1, 1, 'MXN', 1, 'Entrega en bodega', 300, 48, 348, "
                      "'(TRESCIENTOS CUARENTA Y OCHO PESOS 00/100 M.N.)');\n",
                      id, id);
        sql += line;
        std::snprintf(line, sizeof line,
                      "INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, StockID, Quantity, Description, \"Price Unit\", "
                      "Total, VATPerc, Key) VALUES (%d, 1, 1, 2, 'Tornillo 10 mm', 100, 200, 16, 'TOR-10'), (%d, 2, 2, "
                      "1, 'Servicio de instalación', 100, 100, 16, 'SERV');\n",
                      id, id);
        sql += line;
    }
    return sql + "COMMIT;\n";
}

// Business entity 7 matches the host's BusinessEntityID parameter. INSERT OR REPLACE sets
// CFDForceProcess to '0' whether or not the layout already holds the key.
constexpr const char* ServerData =
    "INSERT INTO orgBusinessEntity (BusinessEntityID, CFDOnTest, CFDRequestor, CFDI) VALUES (7, 0, 'AAA010101AAA', 0);\n"
    "INSERT OR REPLACE INTO engParameter (Key, Value) VALUES ('CFDForceProcess', '0');\n";

// The host and server database files that one run works on.
struct Files {
    fsys::path host;
    fsys::path server;
};

// Builds both files with their fixture layouts and loads the rows, producing the pristine pair
// that every round copies.
Files makeDatabases(const fsys::path& folder, int invoices) {
    Files files{folder / "host.db", folder / "server.db"};
    db::fixtures::createDatabase(files.host, db::fixtures::Layout::ZVK9);
    db::Connection::openFile(files.host.string())->executeScript(hostData(invoices));
    db::fixtures::createDatabase(files.server, db::fixtures::Layout::CFDServer);
    db::Connection::openFile(files.server.string())->executeScript(ServerData);
    return files;
}

// The copies use fixed names in the top folder and overwrite the previous round's copies, so the
// upload and the floor each begin from identical, untouched data.
Files copyOf(const Files& fresh, const fsys::path& folder, const std::string& name) {
    Files copy{folder / (name + "-host.db"), folder / (name + "-server.db")};
    fsys::copy_file(fresh.host, copy.host, fsys::copy_options::overwrite_existing);
    fsys::copy_file(fresh.server, copy.server, fsys::copy_options::overwrite_existing);
    return copy;
}

// Wall time of the work alone, on the steady clock.
template <class Work>
double seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Comma-separated with no spaces, for example 3 gives "1,2,3". It becomes the entry class's
// AllIDs.
std::string selection(int invoices) {
    std::string ids;
    for (int id = 1; id <= invoices; ++id) ids += (id > 1 ? "," : "") + std::to_string(id);
    return ids;
}

// The upload as the host runs it: the entry class, its connection and list, ProcessCFD by name.
double upload(const Files& files, int invoices) {
    // A new scripted UI for each run, so messages() below lists only what this upload showed.
    auto ui = std::make_shared<ui::ScriptedUi>();
    ui::installForThread(ui);
    // The server's data source must point at this round's copy before ProcessCFD runs.
    config::set("Orrick", "CFDServer1.DataSource", files.server.string());
    auto host = db::Connection::openFile(files.host.string());
    const std::string ids = selection(invoices);
    double elapsed = 0;
    {
        // Creating the entry class and setting its properties happen outside the timing; only the
        // ExecuteFunction call is measured. The object is destroyed when the block ends, before
        // the thread state is reset.
        auto main = core::createClsMain();
        main->put("Conn", Variant(std::static_pointer_cast<automation::Object>(host)));
        main->put("ModuleID", InvoicesModule);
        main->put("AllIDs", ids);
        elapsed = seconds([&] { main->callValues("ExecuteFunction", {Variant("ProcessCFD")}); });
    }
    // Messages are reported but do not fail the run; whether the work was right is judged later by
    // sameResult.
    for (const auto& message : ui->messages())
        std::fprintf(stderr, "upload_bench: the upload showed \"%s | %s\"\n", message.title.c_str(), message.text.c_str());
    // Clears per-thread state so nothing from this upload carries into the next round.
    core::threadState() = core::ThreadState{};
    host->close();
    return elapsed;
}

// Prints SQLite's last error for the handle, or an empty text when there is no handle, and exits
// with status 1. Every SQLite failure in the floor and in the checks ends the program here.
[[noreturn]] void fail(sqlite3* handle, const char* what) {
    std::fprintf(stderr, "upload_bench: %s: %s\n", what, handle ? sqlite3_errmsg(handle) : "");
    std::exit(1);
}

// Without SQLITE_OPEN_CREATE the file must already exist. The 5 s busy timeout waits on a lock
// instead of returning SQLITE_BUSY at once.
sqlite3* openFile(const fsys::path& file) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) fail(handle, "open");
    sqlite3_busy_timeout(handle, 5000);
    return handle;
}

// Owns one statement and finalizes it on destruction. Copying is deleted so no statement is
// finalized twice. PERSISTENT tells SQLite the statement will be reused many times.
struct Prepared {
    sqlite3_stmt* statement = nullptr;
    Prepared(sqlite3* handle, const std::string& sql) {
        if (sqlite3_prepare_v3(handle, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            fail(handle, sql.c_str());
    }
    ~Prepared() { sqlite3_finalize(statement); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
};

// Steps a statement to its end, reading every column of every row; resets it for the next use.
void run(sqlite3* handle, const Prepared& prepared) {
    // Each column value is fetched so that the floor pays for reading rows, as the upload does.
    sqlite3_stmt* st = prepared.statement;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) sqlite3_column_value(st, c);
    // Any end other than SQLITE_DONE exits, with the statement's SQL as the message.
    if (rc != SQLITE_DONE) fail(handle, sqlite3_sql(st));
    // Reset does not clear bindings; every caller binds its parameters again before each use.
    sqlite3_reset(st);
}

// The rows of a table as the upload left them, each value kept to be bound again.
struct Rows {
    std::vector<std::string> columns;
    // Each value is a sqlite3_value_dup copy owned by this object and freed in the destructor.
    std::vector<std::vector<sqlite3_value*>> rows;
    // Exact-name linear search; a missing column ends the program.
    std::size_t column(const char* name) const {
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c] == name) return c;
        std::fprintf(stderr, "upload_bench: no column %s\n", name);
        std::exit(1);
    }
    ~Rows() {
        for (auto& row : rows)
            for (sqlite3_value* v : row) sqlite3_value_free(v);
    }
};

void readRows(sqlite3* handle, const std::string& sql, Rows& out) {
    Prepared st(handle, sql);
    for (int c = 0, n = sqlite3_column_count(st.statement); c < n; ++c)
        out.columns.push_back(sqlite3_column_name(st.statement, c));
    // Values are duplicated because a column value stays valid only until the statement steps
    // again or is finalized.
    while (sqlite3_step(st.statement) == SQLITE_ROW) {
        std::vector<sqlite3_value*> row;
        for (int c = 0; c < static_cast<int>(out.columns.size()); ++c)
            row.push_back(sqlite3_value_dup(sqlite3_column_value(st.statement, c)));
        out.rows.push_back(std::move(row));
    }
}

// Names are double-quoted so that columns with spaces or reserved words still work. For example,
// columns A and B give INSERT INTO t ("A", "B") VALUES (?, ?), one placeholder per column in
// readRows order.
std::string insertOf(const std::string& table, const Rows& rows) {
    std::string names, marks;
    for (const auto& c : rows.columns) {
        names += (names.empty() ? "\"" : ", \"") + c + "\"";
        marks += marks.empty() ? "?" : ", ?";
    }
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
}

void insert(sqlite3* handle, const Prepared& prepared, const std::vector<sqlite3_value*>& row) {
    // Parameter indexes start at 1, so value i of the row fills placeholder i+1 in the order
    // insertOf listed the columns.
    for (std::size_t i = 0; i < row.size(); ++i) sqlite3_bind_value(prepared.statement, static_cast<int>(i + 1), row[i]);
    run(handle, prepared);
}

// What the upload wrote: the server rows by document, and the company's force-process flag.
struct Written {
    Rows headers;  // ordered by DocumentID
    Rows lines;    // ordered by DocumentCFDID, then their own order
    std::vector<std::vector<std::size_t>> linesOf;  // per header, its lines
};

void readWritten(const fsys::path& server, Written& out) {
    sqlite3* handle = openFile(server);
    readRows(handle, "SELECT * FROM docDocumentCFD ORDER BY DocumentID", out.headers);
    readRows(handle, "SELECT * FROM docDocumentCFDItem ORDER BY DocumentCFDItemID", out.lines);
    sqlite3_close(handle);
    // A line belongs to the header whose DocumentCFDID equals its own.
    const std::size_t identity = out.headers.column("DocumentCFDID"), owner = out.lines.column("DocumentCFDID");
    out.linesOf.resize(out.headers.rows.size());
    // Every line is compared against every header, so 1,000 headers and 2,000 lines make two
    // million comparisons. This runs outside any timing, and each header's lines keep the order in
    // which they were read.
    for (std::size_t h = 0; h < out.headers.rows.size(); ++h)
        for (std::size_t l = 0; l < out.lines.rows.size(); ++l)
            if (sqlite3_value_int64(out.lines.rows[l][owner]) == sqlite3_value_int64(out.headers.rows[h][identity]))
                out.linesOf[h].push_back(l);
}

// The floor: per document one server transaction that reads the host's rows (header, client,
// lines) and writes the server rows, then one host transaction that marks it handed over.
double floorRun(const Files& files, const Written& written) {
    sqlite3* host = openFile(files.host);
    sqlite3* server = openFile(files.server);
    // Statements are prepared inside the timing but only once per run, not once per document.
    double elapsed = seconds([&] {
        // BEGIN IMMEDIATE takes the write lock when the transaction starts rather than at its
        // first write.
        const Prepared begin(server, "BEGIN IMMEDIATE"), commit(server, "COMMIT");
        const Prepared hostBegin(host, "BEGIN IMMEDIATE"), hostCommit(host, "COMMIT");
        const Prepared header(host, "SELECT * FROM tvInvoices WHERE InvoiceID=?");
        const Prepared client(host, "SELECT * FROM tvClients WHERE ClientID=1");
        const Prepared lines(host, "SELECT * FROM tvInvoicesItems WHERE InvoiceID=? ORDER BY LineNbr");
        const Prepared mark(host, "UPDATE tvInvoices SET CFDStatusID=2, CFDStatusError=NULL WHERE InvoiceID=?");
        const Prepared insertHeader(server, insertOf("docDocumentCFD", written.headers));
        const Prepared insertLine(server, insertOf("docDocumentCFDItem", written.lines));
        const std::size_t documentId = written.headers.column("DocumentID");
        for (std::size_t h = 0; h < written.headers.rows.size(); ++h) {
            const auto& row = written.headers.rows[h];
            const sqlite3_int64 id = sqlite3_value_int64(row[documentId]);
            // The server transaction stays open while the host rows are read. The host reads run
            // in autocommit on the other file.
            run(server, begin);
            sqlite3_bind_int64(header.statement, 1, id);
            run(host, header);
            run(host, client);
            sqlite3_bind_int64(lines.statement, 1, id);
            run(host, lines);
            // Inserts exactly the values the upload wrote, keys included, so the EXCEPT checks in
            // sameResult can find no difference.
            insert(server, insertHeader, row);
            for (std::size_t l : written.linesOf[h]) insert(server, insertLine, written.lines.rows[l]);
            run(server, commit);
            // A second, separate transaction on the host marks the invoice as handed over, so
            // there is one commit on each file per document.
            run(host, hostBegin);
            sqlite3_bind_int64(mark.statement, 1, id);
            run(host, mark);
            run(host, hostCommit);
        }
    });
    sqlite3_close(server);
    sqlite3_close(host);
    return elapsed;
}

// Both runs left the same server rows and host statuses (the upload also sets the
// force-process flag, once per run).
bool sameResult(const Files& product, const Files& floor) {
    sqlite3* handle = openFile(product.server);
    // Attaching the floor's server as f and both hosts as ph and fh lets one connection compare
    // all four files.
    const std::string attach = "ATTACH '" + floor.server.string() + "' AS f; ATTACH '" + product.host.string() +
                               "' AS ph; ATTACH '" + floor.host.string() + "' AS fh;";
    if (sqlite3_exec(handle, attach.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(handle, "attach");
    // Each table is compared with EXCEPT in both directions, so a row present on only one side
    // gives a nonzero count. The last check requires every invoice of the upload's host to carry
    // status 2.
    const char* checks[] = {
        "SELECT count(*) FROM (SELECT * FROM main.docDocumentCFD EXCEPT SELECT * FROM f.docDocumentCFD)",
        "SELECT count(*) FROM (SELECT * FROM f.docDocumentCFD EXCEPT SELECT * FROM main.docDocumentCFD)",
        "SELECT count(*) FROM (SELECT * FROM main.docDocumentCFDItem EXCEPT SELECT * FROM f.docDocumentCFDItem)",
        "SELECT count(*) FROM (SELECT * FROM f.docDocumentCFDItem EXCEPT SELECT * FROM main.docDocumentCFDItem)",
        "SELECT count(*) FROM (SELECT * FROM ph.tvInvoices EXCEPT SELECT * FROM fh.tvInvoices)",
        "SELECT count(*) FROM (SELECT * FROM fh.tvInvoices EXCEPT SELECT * FROM ph.tvInvoices)",
        "SELECT count(*) FROM ph.tvInvoices WHERE CFDStatusID IS NOT 2",
    };
    bool same = true;
    for (const char* check : checks) {
        Prepared st(handle, check);
        // A check fails if it returns no row or a nonzero count. All checks run, so every
        // difference is printed.
        if (sqlite3_step(st.statement) != SQLITE_ROW || sqlite3_column_int64(st.statement, 0) != 0) {
            std::fprintf(stderr, "upload_bench: the floor differs from the upload: %s\n", check);
            same = false;
        }
    }
    sqlite3_close(handle);
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    bool productOnly = false;
    std::vector<int> sizes;
    // "--product" is accepted anywhere. Every other argument goes through atoi, so text that is
    // not a number becomes 0.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--product") == 0)
            productOnly = true;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {1000};

    // Set once, before any upload; the config key in upload is written under the same name.
    core::setComponentName("Orrick");
    cfd::provideOperations();
    // The process id keeps concurrent runs from sharing a folder.
    const fsys::path folder = fsys::temp_directory_path() / ("upload_bench_" + std::to_string(::getpid()));
    fsys::create_directories(folder);

    // Only the first size is used. It runs once, with no floor and no comparison.
    if (productOnly) {
        const Files fresh = makeDatabases(folder, sizes.front());
        std::printf("upload of %d invoices: %.3f s\n", sizes.front(), upload(fresh, sizes.front()));
        fsys::remove_all(folder);
        return 0;
    }

    std::printf("%9s %10s %10s %7s %10s   %s\n", "invoices", "upload s", "floor s", "ratio", "per doc ms",
                "(best of 3; the floor: one server and one host transaction per document)");
    int status = 0;
    for (int n : sizes) {
        fsys::create_directories(folder / std::to_string(n));
        // The pristine pair for each size lives in its own subfolder, while the copies go in the
        // top folder and are overwritten.
        const Files start = makeDatabases(folder / std::to_string(n), n);
        double product = 1e9, floor = 1e9;
        // The upload has to run first in each round, because the floor replays the rows the upload
        // wrote.
        for (int round = 0; round < Rounds; ++round) {
            const Files mine = copyOf(start, folder, "upload");
            product = std::min(product, upload(mine, n));
            Written written;
            readWritten(mine.server, written);
            const Files bare = copyOf(start, folder, "floor");
            floor = std::min(floor, floorRun(bare, written));
            // A mismatch makes the exit status 1, but the remaining rounds and sizes still run.
            if (!sameResult(mine, bare)) status = 1;
        }
        // For example, 2.5 s for 1,000 invoices prints 2.500 ms per document.
        std::printf("%9d %10.3f %10.3f %7.2f %10.3f\n", n, product, floor, product / floor, product * 1000 / n);
    }
    // Setting UPLOAD_BENCH_KEEP keeps the databases for inspection.
    if (!std::getenv("UPLOAD_BENCH_KEEP")) fsys::remove_all(folder);
    return status;
}
