#include "platform/db/recordset.h"

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/db/recordset_state.h"
#include "platform/db/row_reader.h"
#include "platform/db/sql_tokens.h"

namespace db {

using automation::Args;
using automation::ClassBuilder;
using automation::Variant;
using automation::VarType;

namespace {

// A field given by name or by 0-based position, as late-bound callers pass it.
std::size_t fieldArgument(const Recordset& rs, const Variant& key) {
    if (key.isText()) {
        if (auto i = rs.fieldIndex(*key.get<std::string>())) return *i;
        automation::raiseAbout(errors::ItemNotFound,
                               "Item cannot be found in the collection corresponding to the requested name or "
                               "ordinal: " + *key.get<std::string>(),
                               *key.get<std::string>());
    }
    const long i = key.toLong();
    if (i < 0 || static_cast<std::size_t>(i) >= rs.fieldCount())
        automation::raise(errors::ItemNotFound,
                          "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return static_cast<std::size_t>(i);
}

}  // namespace

Recordset::Recordset(std::unique_ptr<RecordsetState> s) : s_(std::move(s)) {}

Recordset::~Recordset() = default;

const automation::ClassInfo& Recordset::classInfo() const {
    static const automation::ClassInfo info =
        ClassBuilder<Recordset>("Recordset")
            .indexedProperty(
                "Collect", automation::DispIdValue, {{"Index", VarType::Variant}}, VarType::Variant,
                [](Recordset& r, Args& a) { return r.value(fieldArgument(r, a.at(0))); },
                [](Recordset& r, Args& a, const Variant& v) { r.setValue(fieldArgument(r, a.at(0)), v); })
            .property("EOF", VarType::Boolean, [](Recordset& r) { return Variant(r.eof()); }, {})
            .property("BOF", VarType::Boolean, [](Recordset& r) { return Variant(r.bof()); }, {})
            .property("RecordCount", VarType::Long,
                      [](Recordset& r) { return Variant(static_cast<std::int32_t>(r.recordCount())); }, {})
            .property("State", VarType::Long, [](Recordset& r) { return Variant(std::int32_t{r.isOpen() ? 1 : 0}); }, {})
            .method("MoveNext", {}, VarType::Empty, [](Recordset& r, Args&) { r.moveNext(); return Variant(); })
            .method("MovePrevious", {}, VarType::Empty, [](Recordset& r, Args&) { r.movePrevious(); return Variant(); })
            .method("MoveFirst", {}, VarType::Empty, [](Recordset& r, Args&) { r.moveFirst(); return Variant(); })
            .method("MoveLast", {}, VarType::Empty, [](Recordset& r, Args&) { r.moveLast(); return Variant(); })
            .method("AddNew", {}, VarType::Empty, [](Recordset& r, Args&) { r.addNew(); return Variant(); })
            .method("Update", {}, VarType::Empty, [](Recordset& r, Args&) { r.update(); return Variant(); })
            .method("CancelUpdate", {}, VarType::Empty, [](Recordset& r, Args&) { r.cancelUpdate(); return Variant(); })
            .method("Delete", {}, VarType::Empty, [](Recordset& r, Args&) { r.deleteCurrent(); return Variant(); })
            .method("Close", {}, VarType::Empty, [](Recordset& r, Args&) { r.close(); return Variant(); })
            .build();
    return info;
}

bool Recordset::isOpen() const { return s_->open; }

void Recordset::close() {
    s_->requireOpen();
    s_->closeNow();
}

bool Recordset::eof() const {
    s_->requireOpen();
    if (s_->mode == EditMode::Adding) return false;
    return s_->position >= static_cast<long>(s_->rows.size()) || !s_->hasLiveRows();
}

bool Recordset::bof() const {
    s_->requireOpen();
    if (s_->mode == EditMode::Adding) return false;
    return s_->position < 0 || !s_->hasLiveRows();
}

void Recordset::moveNext() {
    s_->requireOpen();
    s_->abandon();
    // Past the end is an error; standing on a row just deleted (even the last one left) is not.
    if (s_->position >= static_cast<long>(s_->rows.size())) raiseNoCurrentRecord();
    long p = s_->position + 1;
    while (p < static_cast<long>(s_->rows.size()) && s_->rows[static_cast<std::size_t>(p)].deleted) ++p;
    s_->position = p;
}

void Recordset::movePrevious() {
    s_->requireOpen();
    s_->abandon();
    if (s_->position < 0) raiseNoCurrentRecord();
    long p = s_->position - 1;
    while (p >= 0 && s_->rows[static_cast<std::size_t>(p)].deleted) --p;
    s_->position = p;
}

void Recordset::moveFirst() {
    s_->requireOpen();
    s_->abandon();
    long p = 0;
    while (p < static_cast<long>(s_->rows.size()) && s_->rows[static_cast<std::size_t>(p)].deleted) ++p;
    s_->position = p;
}

void Recordset::moveLast() {
    s_->requireOpen();
    s_->abandon();
    long p = static_cast<long>(s_->rows.size()) - 1;
    while (p >= 0 && s_->rows[static_cast<std::size_t>(p)].deleted) --p;
    if (p < 0) raiseNoCurrentRecord();
    s_->position = p;
}

long Recordset::recordCount() const {
    s_->requireOpen();
    long n = 0;
    for (const Row& r : s_->rows)
        if (!r.deleted) ++n;
    return n;
}

std::size_t Recordset::fieldCount() const {
    s_->requireOpen();
    return s_->fields.size();
}

const std::vector<FieldInfo>& Recordset::fields() const {
    s_->requireOpen();
    return s_->fields;
}

const FieldInfo& Recordset::field(std::size_t index) const {
    s_->requireOpen();
    if (index >= s_->fields.size())
        automation::raise(errors::ItemNotFound,
                          "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return s_->fields[index];
}

std::optional<std::size_t> Recordset::fieldIndex(std::string_view name) const {
    if (!s_->open) return std::nullopt;
    for (std::size_t i = 0; i < s_->fields.size(); ++i)
        if (detail::iequals(s_->fields[i].name, name)) return i;
    return std::nullopt;
}

bool Recordset::hasField(std::string_view name) const { return fieldIndex(name).has_value(); }

Variant Recordset::value(std::string_view name) const { return s_->current(s_->indexOf(name)); }
Variant Recordset::value(std::size_t index) const { return s_->current(index); }
void Recordset::setValue(std::string_view name, const Variant& v) { s_->write(s_->indexOf(name), v); }
void Recordset::setValue(std::size_t index, const Variant& v) { s_->write(index, v); }

bool Recordset::updatable() const { return s_->open && s_->updatable; }
EditMode Recordset::editMode() const { return s_->mode; }

void Recordset::addNew(const std::vector<FieldValue>& values) { s_->insertNew(values); }
void Recordset::update() { s_->save(); }

void Recordset::cancelUpdate() {
    s_->requireOpen();
    s_->abandon();
}

void Recordset::deleteCurrent() {
    s_->requireUpdatable();
    if (s_->mode == EditMode::Adding) {
        s_->abandon();
        return;
    }
    s_->abandon();
    if (!s_->atRow()) raiseNoCurrentRecord();
    Row& row = s_->rows[static_cast<std::size_t>(s_->position)];
    s_->core->deleteRow(s_->table, row.rowid);
    row.deleted = true;
}

}  // namespace db
