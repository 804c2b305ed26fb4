#include "printing/report/report_generator.h"

#include "platform/db/names.h"
#include "printing/report/group_sums.h"
#include "printing/report/report_template.h"
#include "printing/report/tags.h"
#include "printing/report/text_search.h"

namespace report {

namespace {

// " ORDER BY [g1],[g2]" plus the caller's own order columns; the caller's ORDER BY is cut off sql.
std::string orderClause(Sections& sections, std::string& sql) {
    std::string columns;
    for (std::size_t i = 0; i < sections.count(); ++i)
        if (sections[i].GroupType == GroupSection) columns += (columns.empty() ? "" : ",") + db::quoteName(sections[i].FieldGroup);
    if (columns.empty()) return {};
    std::string clause = " ORDER BY " + columns;
    if (auto at = findNoCase(sql, "ORDER BY"); at != npos) {
        auto ownColumns = at + 9;  // past "ORDER BY" and the blank after it
        if (ownColumns < sql.size()) clause += "," + sql.substr(ownColumns);
        sql.erase(at);
    }
    return clause;
}

std::string valueText(const db::Recordset& record, const std::string& column) {
    return record.value(column).textOr("");
}

void append(std::string& out, const std::string& text, const db::Recordset& record, Section* section) {
    if (auto replaced = ReplaceTags(text, record, section)) out += *replaced;
}

}  // namespace

std::string buildReport(db::Database& database, std::string& sql, const std::filesystem::path& templateFile,
                        const std::filesystem::path& destination) {
    ReportTemplate t = parseTemplateFile(templateFile);
    Sections& sections = t.sections;
    Section& report = *sections.item("Report");
    std::string order = orderClause(sections, sql);

    auto rows = database.openRecordset(sql + order);
    std::error_code ignored;
    if (std::filesystem::exists(destination, ignored)) std::filesystem::remove(destination);

    GroupSums sums(database, sql, sections);
    std::string out;
    append(out, report.TextHeader, *rows, nullptr);
    const std::size_t n = sections.count();
    while (!rows->eof()) {
        // Footers of the groups that end with the previous record, innermost first.
        for (std::size_t i = n; i-- > 0;) {
            Section& s = sections[i];
            if (s.GroupType != GroupSection || s.LastData.empty() ||
                trimBlanks(s.LastData) == trimBlanks(valueText(*rows, s.FieldGroup)))
                continue;
            rows->movePrevious();
            append(out, s.TextFooter, *rows, &s);
            rows->moveNext();
        }
        // Headers of the groups that start here, outermost first, then the detail row.
        for (std::size_t i = 0; i < n; ++i) {
            Section& s = sections[i];
            if (s.GroupType == GroupSection) {
                std::string current = valueText(*rows, s.FieldGroup);
                if (trimBlanks(s.LastData) == trimBlanks(current)) continue;
                if (t.SumsUsed && s.hasSums()) sums.compute(s, *rows);
                append(out, s.TextHeader, *rows, &s);
                s.LastData = current;
            } else if (s.GroupType == DetailSection) {
                append(out, s.TextHeader, *rows, &s);
            }
        }
        rows->moveNext();
    }

    rows->moveLast();  // an empty result fails here: there is no record for the footers
    for (std::size_t i = n; i-- > 0;)
        if (sections[i].GroupType == GroupSection) append(out, sections[i].TextFooter, *rows, &sections[i]);
    append(out, report.TextFooter, *rows, &report);
    rows->close();
    return out;
}

}  // namespace report
