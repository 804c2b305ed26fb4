// The host driver playing the host: `addin Brantly.Main GetHTML2 ...` prints the report text
// and `GenerateReport` with an opened database writes the file.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/support/driver.h"

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <iterator>

#include "platform/automation/registry.h"
#include "platform/db/connection.h"
#include "platform/print/cups_spooler.h"
#include "tests/printing/report/report_test_support.h"
#include "tests/support/cups_daemon.h"

namespace fsys = std::filesystem;

namespace {

// The component registered in a registry of the test's own, which the driver reads.
void registerBrantly() {
    auto registry = report_test::scratchFolder() / "driver.reg";
    ::setenv("ADDIN_REGISTRY", registry.c_str(), 1);
    void* library = ::dlopen(BRANTLY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    char error[512] = {};
    ASSERT_EQ(reinterpret_cast<AddinRegisterFn>(::dlsym(library, "addin_register_server"))(error, sizeof error), 0)
        << error;
}

}  // namespace

TEST(BrantlyDriver, PrintsTheReportAndWritesTheFile) {
    ASSERT_NO_FATAL_FAILURE(registerBrantly());

    const auto fixtures = report_test::fixtureFolder();
    const auto database = report_test::databaseFrom(fixtures / "seed.sql").string();
    const auto output = (report_test::scratchFolder() / "driver.html").string();
    auto [text, status] = driver_support::run(std::vector<std::string>{"Brantly.Main", "GetHTML2", database, "select * from tvSales where Qty > 0 ORDER BY Line, ID",
                                                   (fixtures / "nested_groups/template.htm").string(), output});
    EXPECT_EQ(status, 0) << text;
    std::string expected = report_test::readBytes(fixtures / "nested_groups/expected.html");
    expected.resize(expected.size() - 2);  // the file's CR LF; the driver ends its line with LF
    EXPECT_EQ(text, expected + "\n");

    std::tie(text, status) = driver_support::run(std::vector<std::string>{"Brantly.Main", "GenerateReport", "@db:" + database,
                                                      "SELECT * FROM tvSales WHERE ID IN (1,2,5) ORDER BY ID DESC",
                                                      (fixtures / "no_groups/template.htm").string(), output}).pair();
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(report_test::readBytes(output), report_test::readBytes(fixtures / "no_groups/expected.html"));

    // A report that cannot be built is an error of the call, and leaves no file.
    std::tie(text, status) = driver_support::run(std::vector<std::string>{"Brantly.Main", "GenerateReport", "@db:" + database,
                                                      "SELECT * FROM tvSales WHERE ID = 0",
                                                      (fixtures / "no_groups/template.htm").string(), output}).pair();
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("ERROR"), std::string::npos) << text;
    EXPECT_FALSE(fsys::exists(output));
    ::unsetenv("ADDIN_REGISTRY");
}

// What keeps a report from being built is told in Spanish, naming the file where a file is the
// cause: an empty result, a missing template, a template that cannot be read (a folder in its
// place); the same failure raised by GenerateReport keeps its number and says the same.
TEST(BrantlyDriver, AReportThatCannotBeBuiltIsToldInSpanishNamingTheFile) {
    ASSERT_NO_FATAL_FAILURE(registerBrantly());
    const auto fixtures = report_test::fixtureFolder();
    const auto database = report_test::databaseFrom(fixtures / "seed.sql").string();
    const auto output = (report_test::scratchFolder() / "refused.html").string();
    const auto templateFile = (fixtures / "no_groups/template.htm").string();
    const auto missing = (report_test::scratchFolder() / "no-such-template.htm").string();
    const auto folder = report_test::scratchFolder() / "template-folder.htm";
    fsys::create_directories(folder);
    struct Case {
        std::string query, templateFile, said;
    };
    const Case cases[] = {
        {"SELECT * FROM tvSales WHERE ID = 0", templateFile,
         "La consulta del reporte no devolvió ningún registro, así que no hay nada que mostrar."},
        {"SELECT * FROM tvSales", missing, "No se encontró el archivo «" + missing + "»"},
        {"SELECT * FROM tvSales", folder.string(), "No se pudo leer ni escribir el archivo «" + folder.string() + "»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateFile);
        const auto shown = driver_support::run(
            std::vector<std::string>{"Brantly.Main", "GetHTML2", database, c.query, c.templateFile, output});
        EXPECT_EQ(shown.status, 0) << shown.out;
        EXPECT_NE(shown.out.find("MSGBOX Brantly | information | No se generó el reporte.\\n" + c.said),
                  std::string::npos)
            << shown.out;
        const auto raised = driver_support::run(
            std::vector<std::string>{"Brantly.Main", "GenerateReport", "@db:" + database, c.query, c.templateFile, output});
        EXPECT_NE(raised.status, 0);
        EXPECT_NE(raised.out.find(": " + c.said), std::string::npos) << raised.out;
    }
    ::unsetenv("ADDIN_REGISTRY");
}

// A named format with blanks around it, in a tag and in the query, is a format like any other.
TEST(BrantlyDriver, NamedFormatsWithBlanksAroundThem) {
    ASSERT_NO_FATAL_FAILURE(registerBrantly());
    const auto fixtures = report_test::fixtureFolder();
    const auto database = report_test::databaseFrom(fixtures / "seed.sql").string();
    const auto output = (report_test::scratchFolder() / "named_format.html").string();
    const std::string query = report_test::readBytes(fixtures / "named_format_blanks/query.sql");
    auto [text, status] = driver_support::run(std::vector<std::string>{
        "Brantly.Main", "GenerateReport", "@db:" + database, query.substr(0, query.find_last_not_of("\r\n") + 1),
        (fixtures / "named_format_blanks/template.htm").string(), output}).pair();
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(report_test::readBytes(output), report_test::readBytes(fixtures / "named_format_blanks/expected.html"));

    const auto onlyF = report_test::scratchFolder() / "only_f.htm";
    std::ofstream(onlyF, std::ios::binary) << "<DETAIL><p>[F]</p></DETAIL>";
    std::tie(text, status) = driver_support::run(std::vector<std::string>{
        "Brantly.Main", "GetHTML2", database, "SELECT Format(12.5,' General Number') AS F", onlyF.string(), output}).pair();
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(text, "<p>12.5</p>\n");
    ::unsetenv("ADDIN_REGISTRY");
}

// Reports printed through the driver on a chosen printer while the user's default is another
// (the daemon's Oficina), with lp as the print program: every report comes out of the chosen
// printer, whatever lp's timing, and the default printer is never changed. A printer that only
// warns (toner low) prints like a ready one.
TEST(BrantlyDriver, ReportsComeOutOfTheChosenPrinterAndTheDefaultStays) {
    constexpr const char* Lp = "/usr/bin/lp";
    if (auto why = cups_test::use(report_test::scratchFolder() / "driver-cups"); !why.empty()) GTEST_SKIP() << why;
    if (!fsys::exists(Lp)) GTEST_SKIP() << "no print program " << Lp << " (package cups-client)";
    ASSERT_NO_FATAL_FAILURE(registerBrantly());
    print::CupsSpooler spooler;
    ASSERT_EQ(spooler.defaultPrinter(), "Oficina");
    const std::size_t officeBefore = cups_test::printed("Oficina").size();
    ::setenv("ADDIN_BRANTLY_PRINTPROGRAM", Lp, 1);

    struct Case {
        const char* printer;
        int reports;
    };
    for (const Case c : {Case{"Listados", 20}, Case{"Avisos", 3}}) {
        const std::size_t before = cups_test::printed(c.printer).size();
        std::size_t bytes = 0;
        std::vector<std::string> contents;
        for (int n = 1; n <= c.reports; ++n) {
            const auto file = report_test::scratchFolder() / (std::string(c.printer) + "-" + std::to_string(n) + ".html");
            contents.push_back("<html><body>Informe " + std::to_string(n) + " para " + c.printer + "</body></html>\r\n");
            report_test::writeBytes(file, contents.back());
            bytes += contents.back().size();
            const auto r = driver_support::run(std::vector<std::string>{"--set", std::string("objPrinterName=") + c.printer,
                                                                        "--set", "NbrCopies=1", "Brantly.Main",
                                                                        "PrintReport", file.string()});
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(r.out.find("MSGBOX"), std::string::npos) << r.out;
        }
        ASSERT_TRUE(cups_test::waitForOutput(c.printer, before + bytes)) << c.printer;
        const std::string printed = cups_test::printed(c.printer).substr(before);
        EXPECT_EQ(printed.size(), bytes) << c.printer;
        for (const auto& content : contents) EXPECT_NE(printed.find(content), std::string::npos) << content;
    }
    ::unsetenv("ADDIN_BRANTLY_PRINTPROGRAM");
    EXPECT_EQ(cups_test::printed("Oficina").size(), officeBefore);
    EXPECT_EQ(spooler.defaultPrinter(), "Oficina");
    ::unsetenv("ADDIN_REGISTRY");
}

// A query of 60 kB nested 199 levels deep is translated and handed to the engine, which answers
// with its own refusal; one nested deeper than the translator allows is refused by it. Neither
// message carries the query.
TEST(BrantlyDriver, DeepQueriesAreAnsweredOrRefusedShortly) {
    ASSERT_NO_FATAL_FAILURE(registerBrantly());
    const auto fixtures = report_test::fixtureFolder();
    const auto database = report_test::databaseFrom(fixtures / "seed.sql").string();
    const auto detail = report_test::scratchFolder() / "deep.htm";
    report_test::writeBytes(detail, "<DETAIL>[Nivel]|</DETAIL>");
    std::ifstream in(std::string(ADDIN_SOURCE_DIR) + "/fuzz/corpus/dialect/nested_199_levels.sql", std::ios::binary);
    const std::string levels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(levels.size(), 50'000u);
    const std::string tooDeep = "SELECT " + std::string(201, '(') + "1" + std::string(201, ')') + " AS Nivel";
    for (const std::string& query : {levels, tooDeep}) {
        const auto r = driver_support::run(std::vector<std::string>{
            "Brantly.Main", "GetHTML2", database, query, detail.string(), (report_test::scratchFolder() / "deep.html").string()});
        EXPECT_EQ(r.status, 0) << r.out.substr(0, 300);
        EXPECT_EQ(r.out.rfind("MSGBOX Brantly | information | ", 0), 0u) << r.out.substr(0, 300);
        EXPECT_LT(r.out.size(), 300u) << r.out.substr(0, 300);
    }
    // The translator's own refusal is told in the user's words.
    const auto refused = driver_support::run(std::vector<std::string>{
        "Brantly.Main", "GetHTML2", database, tooDeep, detail.string(), (report_test::scratchFolder() / "deep.html").string()});
    EXPECT_NE(refused.out.find("Paréntesis anidados a más de 200 niveles en la expresión de consulta '..."),
              std::string::npos)
        << refused.out;
    ::unsetenv("ADDIN_REGISTRY");
}

// Group totals of money are the amounts' decimal sums: a balance that settles shows 0 (0.00
// through a mask with a negative section, never (0.00)), and amounts whose binary neighbours add
// up to 194.679999... show 194.68. A Double column shows its values' own decimals too.
TEST(BrantlyDriver, GroupTotalsOfMoneyAreTheAmountsDecimalSums) {
    ASSERT_NO_FATAL_FAILURE(registerBrantly());
    std::string rows;
    const auto add = [&rows](const char* account, std::initializer_list<const char*> amounts) {
        for (const char* amount : amounts)
            rows += std::string(rows.empty() ? "" : ",") + "('" + account + "', " + amount + ", " + amount + ")";
    };
    add("A", {"100.01", "200.02", "300.03", "-600.06"});
    add("B", {"19.99", "19.99", "19.99", "-59.97"});
    add("C", {"5.87", "11.07", "19.93", "15.1", "21.99", "15.53", "22.49", "11.27", "19.95", "51.48"});
    const auto database = report_test::freshDatabase(
        "CREATE TABLE tvLedger (ID INTEGER PRIMARY KEY, Account TEXT, Amount CURRENCY, Rate DOUBLE);"
        "INSERT INTO tvLedger (Account, Amount, Rate) VALUES " + rows + ";");
    const auto templateFile = report_test::scratchFolder() / "ledger.htm";
    report_test::writeBytes(templateFile,
                            "<GROUPH G Account>[Account]: [SUM(Amount)] [FORMAT(SUM(Amount),#,##0.00;(#,##0.00))] "
                            "[SUM(Rate)] [FORMAT(SUM(Rate),#,##0.00;(#,##0.00))];</GROUPH G>");
    const auto r = driver_support::run(std::vector<std::string>{"Brantly.Main", "GetHTML2", database.string(),
                                                                "SELECT * FROM tvLedger", templateFile.string(),
                                                                (report_test::scratchFolder() / "ledger.html").string()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "A: 0 0.00 0 0.00;B: 0 0.00 0 0.00;C: 194.68 194.68 194.68 194.68;\n");

    // Figures the query computes (the amount with its tax, a tenth of the rate) lie a binary
    // remainder past their decimals; their totals show none of it either.
    const auto computed = driver_support::run(std::vector<std::string>{
        "Brantly.Main", "GetHTML2", database.string(),
        "SELECT Account, Amount * 1.16 AS Amount, Rate * 0.1 AS Rate FROM tvLedger", templateFile.string(),
        (report_test::scratchFolder() / "ledger.html").string()});
    EXPECT_EQ(computed.status, 0) << computed.out;
    EXPECT_EQ(computed.out, "A: 0 0.00 0 0.00;B: 0 0.00 0 0.00;C: 225.8288 225.83 19.468 19.47;\n");
    ::unsetenv("ADDIN_REGISTRY");
}

// The host keeps an order's VAT as a Single (tvSupplierOrders.VAT), stored as the binary
// neighbours of what the clerk sees. A report's total of them is the sum of the decimals they
// show: 19.24 + 1.62 is 20.86, and a group that nets to zero shows 0 (0.00 under a mask with a
// negative section), never some millionths or (0.00).
TEST(BrantlyDriver, TotalsOfASingleColumnAreTheSumsOfTheDecimalsItShows) {
    ASSERT_NO_FATAL_FAILURE(registerBrantly());
    const auto database = report_test::scratchFolder() / "single_totals.db";
    fsys::remove(database);
    const auto made = driver_support::run("new-db --layout ZVK9 " + database.string());
    ASSERT_EQ(made.status, 0) << made.out;
    db::Connection::openFile(database.string())
        ->executeScript("INSERT INTO tvSupplierOrders (SupplierID, VAT) VALUES (1, 19.239999771118164), "
                        "(1, 1.6200000047683716), (2, 19.239999771118164), (2, 1.6200000047683716), "
                        "(2, -20.860000610351562);");
    const auto templateFile = report_test::scratchFolder() / "single_totals.htm";
    report_test::writeBytes(templateFile, "<GROUPH G SupplierID>[SupplierID]: [SUM(VAT)] "
                                          "[FORMAT(SUM(VAT),#,##0.00;(#,##0.00))];</GROUPH G>");
    const auto r = driver_support::run(std::vector<std::string>{
        "Brantly.Main", "GetHTML2", database.string(), "SELECT SupplierID, VAT FROM tvSupplierOrders ORDER BY OrderID",
        templateFile.string(), (report_test::scratchFolder() / "single_totals.html").string()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "1: 20.86 20.86;2: 0 0.00;\n");
    ::unsetenv("ADDIN_REGISTRY");
}

// A template that sums a column its query lacks is refused with a box that names the column and
// says the template asks for it.
TEST(BrantlyDriver, ASumOfAColumnTheQueryLacksIsRefusedNamingIt) {
    ASSERT_NO_FATAL_FAILURE(registerBrantly());
    const auto database = report_test::databaseFrom(report_test::fixtureFolder() / "seed.sql").string();
    const auto templateFile = report_test::scratchFolder() / "missing_sum.htm";
    report_test::writeBytes(templateFile, "<GROUPH G Client>[Client]: [SUM(Importe)]</GROUPH G>");
    const auto r = driver_support::run(std::vector<std::string>{"Brantly.Main", "GetHTML2", database,
                                                                "SELECT Client, Qty FROM tvSales", templateFile.string(),
                                                                (report_test::scratchFolder() / "missing_sum.html").string()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("MSGBOX Brantly | information | No se generó el reporte.\\nLa plantilla del reporte pide la "
                         "suma de la columna «Importe», que la consulta del reporte no tiene."),
              std::string::npos)
        << r.out;
    ::unsetenv("ADDIN_REGISTRY");
}
