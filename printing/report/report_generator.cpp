#include "printing/report/report_generator.h"

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/db/names.h"
#include "printing/report/group_sums.h"
#include "printing/report/record.h"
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

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Each section's header and footer text, cut into parts and tags once for the whole report.
struct SectionTexts {
    SectionText header, footer;
};

// The walk over the records: each record is read once, and only it and the one before it are
// kept (a group's footer shows the last record of its group).
class ReportWalk {
public:
    ReportWalk(ReportTemplate& t, const db::RowReader& rows) : template_(t), sums_(t.sections), current_(rows), previous_(rows) {
        for (std::size_t i = 0; i < t.sections.count(); ++i)
            texts_.push_back({SectionText(t.sections[i].TextHeader, current_), SectionText(t.sections[i].TextFooter, current_)});
        readOnlyWanted();
    }

    Record& current() { return current_; }
    const Record& previous() const { return previous_; }

    void header(std::size_t i, const Record& record, Section* section) {
        texts_[i].header.appendTo(out_, record, section, &sums_);
    }
    void footer(std::size_t i, const Record& record, Section* section) {
        texts_[i].footer.appendTo(out_, record, section, &sums_);
    }

    // Footers of the groups that end before the current record, innermost first, with the
    // record before it; then headers of the groups that start here, outermost first, and the
    // detail row.
    void step() {
        Sections& sections = template_.sections;
        const std::size_t n = sections.count();
        if (groupColumns_.empty()) resolveGroupColumns();
        // A group whose value is the record before's, exactly, neither ends nor starts here: its
        // text (a date's is costly to make) is only needed where the value changes.
        bool sameGroups = true;
        for (std::size_t i = 0; i < n; ++i) {
            if (sections[i].GroupType != GroupSection) continue;
            unchanged_[i] = previous_.hasRow() && current_.value(groupColumns_[i]) == previous_.value(groupColumns_[i]);
            sameGroups = sameGroups && unchanged_[i];
        }
        sums_.add(current_, sameGroups);
        for (std::size_t i = n; i-- > 0;) {
            Section& s = sections[i];
            if (s.GroupType != GroupSection || s.LastData.empty() || unchanged_[i] ||
                trimmed(s.LastData) == trimmed(currentText(i)))
                continue;
            footer(i, previous_, &s);
        }
        for (std::size_t i = 0; i < n; ++i) {
            Section& s = sections[i];
            if (s.GroupType == GroupSection) {
                if (unchanged_[i]) continue;
                const std::string_view value = currentText(i);
                if (trimmed(s.LastData) == trimmed(value)) continue;
                s.LastData = value;
                if (template_.SumsUsed && s.hasSums()) sums_.start(s);
                header(i, current_, &s);
            } else if (s.GroupType == DetailSection) {
                header(i, current_, &s);
            }
        }
        swap(current_, previous_);
    }

    std::string take() {
        sums_.fill(out_);
        return std::move(out_);
    }

private:
    // The text of the current record's value of the group column of section i.
    std::string_view currentText(std::size_t i) { return current_.text(groupColumns_[i]); }

    void resolveGroupColumns() {
        Sections& sections = template_.sections;
        groupColumns_.assign(sections.count(), 0);
        unchanged_.assign(sections.count(), false);
        for (std::size_t i = 0; i < sections.count(); ++i) {
            if (sections[i].GroupType != GroupSection) continue;
            const auto index = current_.fieldIndex(sections[i].FieldGroup);
            if (!index) raiseUnknownField(sections[i].FieldGroup);
            groupColumns_[i] = *index;
        }
    }

    // The records keep only the columns the texts and the groups read, when those are known.
    void readOnlyWanted() {
        std::vector<bool> wanted(current_.fields().size(), false);
        for (const auto& text : texts_)
            if (!text.header.markColumns(wanted) || !text.footer.markColumns(wanted)) return;
        for (std::size_t i = 0; i < template_.sections.count(); ++i) {
            if (template_.sections[i].GroupType != GroupSection) continue;
            const auto index = current_.fieldIndex(template_.sections[i].FieldGroup);
            if (!index) return;
            wanted[*index] = true;
        }
        sums_.markColumns(current_, wanted);
        current_.readOnly(wanted);
        previous_.readOnly(std::move(wanted));
    }

    ReportTemplate& template_;
    GroupSums sums_;
    Record current_, previous_;
    std::vector<SectionTexts> texts_;
    std::vector<std::size_t> groupColumns_;  // per section: its group column's field
    std::vector<bool> unchanged_;            // per section: its group's value is the record before's
    std::string out_;
};

}  // namespace

std::string buildReport(db::Database& database, std::string& sql, const std::filesystem::path& templateFile,
                        const std::filesystem::path& destination) {
    ReportTemplate t = parseTemplateFile(templateFile);
    Sections& sections = t.sections;
    Section& report = *sections.item("Report");
    const std::size_t reportIndex = [&] {
        std::size_t i = 0;
        while (&sections[i] != &report) ++i;
        return i;
    }();
    std::string order = orderClause(sections, sql);

    auto rows = database.readRows(sql + order);
    std::error_code ignored;
    if (std::filesystem::exists(destination, ignored)) std::filesystem::remove(destination);

    ReportWalk walk(t, *rows);
    if (rows->next()) walk.current().read();
    walk.header(reportIndex, walk.current(), nullptr);
    while (walk.current().hasRow()) {
        walk.step();
        if (rows->next())
            walk.current().read();
        else
            walk.current().clear();
    }

    // The footers show the last record; an empty result has none, and fails here.
    const Record& last = walk.previous();
    if (!last.hasRow())
        throw automation::AutomationError(db::errors::NoCurrentRecord,
                                          "La consulta del reporte no devolvió ningún registro, así que no hay nada que "
                                          "mostrar. Revise los datos o el filtro elegido y vuelva a intentar.")
            .saidForTheClerk();
    for (std::size_t i = sections.count(); i-- > 0;)
        if (sections[i].GroupType == GroupSection) walk.footer(i, last, &sections[i]);
    walk.footer(reportIndex, last, &report);
    return walk.take();
}

}  // namespace report
