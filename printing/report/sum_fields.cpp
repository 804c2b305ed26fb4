#include "printing/report/sum_fields.h"

#include "platform/automation/error.h"
#include "platform/runtime/text.h"

namespace report {

using automation::Args;
using automation::ClassBuilder;
using automation::Param;
using automation::Variant;
using automation::VarType;

void SumField::setTotal(const Variant& value) {
    if (value.isEmptyOrNull()) {
        total_ = 0;
    } else if (value.isText()) {
        auto n = runtime::parseNumber(value.toText());
        if (!n) automation::raiseTypeMismatch();
        total_ = *n;
    } else {
        total_ = value.toDouble();
    }
}

const automation::ClassInfo& SumField::classInfo() const {
    static const automation::ClassInfo info =
        ClassBuilder<SumField>("SumField")
            .property("Key", 0x40030000, VarType::String, [](SumField& f) { return Variant(f.Key); },
                      [](SumField& f, const Variant& v) { f.Key = v.toText(); })
            .property("Name", 0x68030001, VarType::String, [](SumField& f) { return Variant(f.Name); },
                      [](SumField& f, const Variant& v) { f.Name = v.toText(); })
            .property("Total", 0x68030000, VarType::Variant, [](SumField& f) { return Variant(f.total()); },
                      [](SumField& f, const Variant& v) { f.setTotal(v); })
            .build();
    return info;
}

std::shared_ptr<SumField> SumFields::add(const std::string& key, const std::string& sKey) {
    auto field = std::make_shared<SumField>();
    field->Key = key;
    items_.add(Variant(field), sKey);
    return field;
}

std::shared_ptr<SumField> SumFields::item(const Variant& indexOrKey) const {
    auto found = items_.find(indexOrKey);
    if (!found) return nullptr;
    return std::dynamic_pointer_cast<SumField>(found->toObject());
}

std::vector<std::shared_ptr<SumField>> SumFields::all() const {
    std::vector<std::shared_ptr<SumField>> out;
    for (const auto& v : items_.values()) out.push_back(std::dynamic_pointer_cast<SumField>(v.toObject()));
    return out;
}

const automation::ClassInfo& SumFields::classInfo() const {
    static const automation::ClassInfo info =
        ClassBuilder<SumFields>("SumFields")
            .method("Add", 0x60030001, {{"Key", VarType::String}, {"sKey", VarType::String, true}}, VarType::Object,
                    [](SumFields& s, Args& a) { return Variant(s.add(a.text(0), a.has(1) ? a.text(1) : "")); })
            .method("Item", automation::DispIdValue, {{"vntIndexKey"}}, VarType::Object,
                    [](SumFields& s, Args& a) { return Variant(automation::ObjectRef(s.item(a[0]))); })
            .property("Count", 0x68030000, VarType::Long,
                      [](SumFields& s) { return Variant(static_cast<std::int32_t>(s.count())); }, {})
            .method("Remove", 0x60030002, {{"vntIndexKey"}}, VarType::Empty,
                    [](SumFields& s, Args& a) {
                        s.remove(a[0]);
                        return Variant();
                    })
            .method("NewEnum", automation::DispIdNewEnum, {}, VarType::Object,
                    [](SumFields& s, Args&) { return Variant(std::make_shared<automation::Enumerator>(s.items_.values())); })
            .build();
    return info;
}

}  // namespace report
