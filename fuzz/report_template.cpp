// Report templates and their tags: the template is cut into sections, and every section's text
// has its tags replaced from one record of a small table.
#include <memory>

#include "fuzz/harness.h"
#include "platform/db/connection.h"
#include "platform/db/row_reader.h"
#include "printing/report/record.h"
#include "printing/report/report_template.h"
#include "printing/report/tags.h"

namespace {

const report::Record& record() {
    static const auto connection = db::Connection::create(":memory:");
    static const auto rows = [] {
        connection->executeScript(
            "CREATE TABLE tvSales (ID INTEGER PRIMARY KEY, Client TEXT, SaleDate DATETIME, Amount CURRENCY,"
            " Tax DOUBLE, Symbol TEXT, Alignment TEXT, PictureSourceDocument TEXT, Paid BOOLEAN);"
            "INSERT INTO tvSales VALUES (1, 'Acme', '2024-03-05 09:15:00', 150.5, 24.08, 'MXN', 'R',"
            " 'C:\\Fotos\\tornillo.jpg', 1);");
        auto reader = connection->readRows("SELECT * FROM tvSales");
        reader->next();
        return reader;
    }();
    static const report::Record row = [] {
        report::Record r(*rows);
        r.read();
        return r;
    }();
    return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietUi();
    fuzz::refusing([&] {
        report::ReportTemplate parsed = report::parseTemplate(fuzz::text(data, size));
        for (std::size_t i = 0; i < parsed.sections.count(); ++i) {
            report::Section& section = parsed.sections[i];
            fuzz::refusing([&] { report::ReplaceTags(section.TextHeader, record(), &section); });
            fuzz::refusing([&] { report::ReplaceTags(section.TextFooter, record(), &section); });
        }
    });
    return 0;
}
