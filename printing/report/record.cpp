#include "printing/report/record.h"

#include "platform/automation/error.h"
#include "platform/db/errors.h"

namespace report {

using automation::Variant;

Record::Record(const db::RowReader& reader) : reader_(&reader) {}

void Record::read() {
    const std::size_t count = reader_->fields().size();
    values_.resize(count);
    const bool all = wanted_.size() != count;
    for (std::size_t i = 0; i < count; ++i)
        if (all || wanted_[i]) values_[i] = reader_->value(i);
    texts_.resize(count);
    made_.assign(count, false);
    hasRow_ = true;
}

std::string_view Record::text(std::size_t index) const {
    const automation::Variant& v = value(index);
    if (const std::string* own = v.get<std::string>()) return *own;
    if (!made_[index]) {
        texts_[index] = v.textOr("");
        made_[index] = true;
    }
    return texts_[index];
}

const Variant& Record::value(std::size_t index) const {
    if (!hasRow_) db::raiseNoCurrentRecord();
    if (index >= values_.size())
        automation::raise(db::errors::ItemNotFound,
                          "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return values_[index];
}

const Variant& Record::value(std::string_view name) const {
    const auto index = fieldIndex(name);
    if (!index) raiseUnknownField(name);
    return value(*index);
}

void raiseUnknownField(std::string_view name) {
    automation::raiseAbout(db::errors::ItemNotFound,
                           "Item cannot be found in the collection corresponding to the requested name or ordinal: " +
                               std::string(name),
                           std::string(name));
}

void raiseUnknownSummedField(std::string_view name) {
    throw automation::AutomationError(db::errors::ItemNotFound,
                                      "La plantilla del reporte pide la suma de la columna «" + std::string(name) +
                                          "», que la consulta del reporte no tiene. Corrija la plantilla o la "
                                          "consulta y vuelva a intentar.")
        .saidForTheClerk();
}

}  // namespace report
