#include "printing/report/group_sums.h"

#include <vector>

#include "platform/db/names.h"
#include "platform/runtime/date.h"
#include "platform/runtime/text.h"
#include "printing/report/text_search.h"

namespace report {

using automation::Variant;
using automation::VarType;

namespace {

struct Conditions {
    std::vector<std::string> terms;
    std::vector<Variant> params;
};

void addCondition(Conditions& c, const std::string& column, const db::Recordset& current) {
    const Variant value = current.value(column);  // raises for a column the records lack
    const auto type = current.field(*current.fieldIndex(column)).type;
    const std::string name = db::quoteName(column);
    if (type == db::FieldType::Binary || type == db::FieldType::Guid) return;
    if (value.isNull()) {
        c.terms.push_back(name + " IS NULL");
        return;
    }
    switch (type) {
        case db::FieldType::Text:
        case db::FieldType::Memo:
            c.terms.push_back(name + " = ?");
            c.params.push_back(Variant(value.toText()));
            return;
        case db::FieldType::Boolean:
            c.terms.push_back(name + (value.toBool() ? " <> 0" : " = 0"));
            return;
        case db::FieldType::Date: {
            // Rows whose date carries a time of day belong to that day as well.
            auto day = runtime::dateOnly(value.toDate());
            c.terms.push_back(name + " >= ? AND " + name + " < ?");
            c.params.push_back(Variant(day));
            c.params.push_back(Variant(runtime::addDays(day, 1)));
            return;
        }
        case db::FieldType::Unknown:
            c.terms.push_back(name + " = ?");
            c.params.push_back(value);
            return;
        default:
            c.terms.push_back(name + " = ?");
            c.params.push_back(Variant(value.toDouble()));
            return;
    }
}

double numberIn(const Variant& value) {
    if (value.isEmptyOrNull()) return 0;
    if (value.isText()) return runtime::parseNumber(value.toText()).value_or(0);
    return value.toDouble();
}

}  // namespace

void computeGroupSums(db::Database& database, const std::string& sql, Sections& sections, Section& group,
                      const db::Recordset& current) {
    Conditions conditions;
    for (std::size_t i = 0; i < sections.count(); ++i) {
        Section& s = sections[i];
        if (s.GroupType != GroupSection) continue;
        addCondition(conditions, s.FieldGroup, current);
        if (&s == &group) break;
    }
    std::string query = "SELECT * FROM (" + sql + ")";
    for (std::size_t i = 0; i < conditions.terms.size(); ++i) query += (i ? " AND " : " WHERE ") + conditions.terms[i];

    auto fields = group.sums().all();
    std::vector<double> totals(fields.size(), 0.0);
    auto rows = database.openRecordset(query, db::RecordsetKind::Snapshot, conditions.params);
    for (; !rows->eof(); rows->moveNext())
        for (std::size_t f = 0; f < fields.size(); ++f) totals[f] += numberIn(rows->value(trimBlanks(fields[f]->Name)));
    rows->close();
    for (std::size_t f = 0; f < fields.size(); ++f) fields[f]->setTotal(totals[f]);
}

}  // namespace report
