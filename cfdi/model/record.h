#pragma once
// What the four record classes of the document model share: typed fields described once in a
// table (name, kind, whether `Value` answers it, the member), late-bound get and put of every
// field, and `Value`, the by-name read the XML templates are filled through.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/runtime/date.h"

namespace cfdi::model {

enum class FieldKind { Text, Int16, Long, Double, Bool, Date, Optional };
enum class FieldAccess { Answered, Hidden };

template <FieldKind K> struct FieldStorage;
template <> struct FieldStorage<FieldKind::Text> { using type = std::string; };
template <> struct FieldStorage<FieldKind::Int16> { using type = std::int16_t; };
template <> struct FieldStorage<FieldKind::Long> { using type = std::int32_t; };
template <> struct FieldStorage<FieldKind::Double> { using type = double; };
template <> struct FieldStorage<FieldKind::Bool> { using type = bool; };
template <> struct FieldStorage<FieldKind::Date> { using type = runtime::Date; };
// A date, Empty or Null.
template <> struct FieldStorage<FieldKind::Optional> { using type = automation::Variant; };

template <FieldKind K>
using FieldType = typename FieldStorage<K>::type;

template <class R>
struct FieldDescriptor {
    const char* name;
    FieldKind kind;
    bool answered;
    std::variant<std::string R::*, std::int16_t R::*, std::int32_t R::*, double R::*, bool R::*,
                 runtime::Date R::*, automation::Variant R::*>
        member;
};

template <class R>
using FieldTable = std::vector<FieldDescriptor<R>>;

automation::VarType varType(FieldKind kind);

template <class R>
automation::Variant readField(const R& record, const FieldDescriptor<R>& field) {
    return std::visit([&](auto member) { return automation::Variant(record.*member); }, field.member);
}

template <class R>
void writeField(R& record, const FieldDescriptor<R>& field, const automation::Variant& value) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, std::string>) record.*member = value.toText();
            else if constexpr (std::is_same_v<T, std::int16_t>) record.*member = value.toInt();
            else if constexpr (std::is_same_v<T, std::int32_t>) record.*member = value.toLong();
            else if constexpr (std::is_same_v<T, double>) record.*member = value.toDouble();
            else if constexpr (std::is_same_v<T, bool>) record.*member = value.toBool();
            else if constexpr (std::is_same_v<T, runtime::Date>) record.*member = value.toDate();
            else record.*member = value;
        },
        field.member);
}

// Same name, letter case ignored (ASCII, as every field name is).
bool sameFieldName(std::string_view a, std::string_view b);

// The message that a name `Value` does not answer gets: "Campo '<name>' no encontrado", OK
// button, no icon, the component's name as title.
void reportUnknownField(std::string_view fieldName);

// `Value`: the field of that name among those the record answers, with its own type; for any
// other name the message above, then Empty.
template <class R>
automation::Variant valueByName(const R& record, const FieldTable<R>& fields, std::string_view fieldName) {
    for (const auto& field : fields)
        if (field.answered && sameFieldName(field.name, fieldName)) return readField(record, field);
    reportUnknownField(fieldName);
    return {};
}

// The field, answered or not, for the code of the system that sets fields by name.
template <class R>
const FieldDescriptor<R>* findField(const FieldTable<R>& fields, std::string_view fieldName) {
    for (const auto& field : fields)
        if (sameFieldName(field.name, fieldName)) return &field;
    return nullptr;
}

// One property per field, in table order.
template <class R>
void addFieldProperties(automation::ClassBuilder<R>& builder, const FieldTable<R>& fields) {
    for (const auto& field : fields) {
        const FieldDescriptor<R>* f = &field;
        builder.property(
            field.name, varType(field.kind), [f](R& r) { return readField(r, *f); },
            [f](R& r, const automation::Variant& v) { writeField(r, *f, v); });
    }
}

}  // namespace cfdi::model

// Inside a record class: one member per entry of a field list (fields.h).
#define CFDI_MODEL_DECLARE_FIELD(name, kind, access) \
    ::cfdi::model::FieldType<::cfdi::model::FieldKind::kind> name{};

// Inside the braces of a FieldTable<Self>: one descriptor per entry of a field list.
#define CFDI_MODEL_DESCRIBE_FIELD(name, kind, access)                                          \
    ::cfdi::model::FieldDescriptor<Self>{#name, ::cfdi::model::FieldKind::kind,                \
                                         ::cfdi::model::FieldAccess::access ==                 \
                                             ::cfdi::model::FieldAccess::Answered,             \
                                         &Self::name},
