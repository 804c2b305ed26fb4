#include "platform/automation/object.h"

#include <algorithm>
#include <cctype>

#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"

namespace automation {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

Variant coerce(const Variant& v, VarType to) {
    switch (to) {
        case VarType::Variant: return v;
        case VarType::Boolean: return v.toBool();
        case VarType::Integer: return v.toInt();
        case VarType::Long: return v.toLong();
        case VarType::Single: return v.toSingle();
        case VarType::Double: return v.toDouble();
        case VarType::Date: return v.toDate();
        case VarType::String: return v.toText();
        case VarType::Bytes: return v.toBytes();
        case VarType::Object: return v.toObject();
        default: return v;
    }
}

// How many late-bound calls the thread is inside: 1 in the call the host made.
thread_local int callDepth = 0;

struct CallFrame {
    CallFrame() { ++callDepth; }
    ~CallFrame() { --callDepth; }
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;
    bool outermost() const { return callDepth == 1; }
};

}  // namespace

Variant& Args::operator[](std::size_t i) {
    if (i >= values_.size()) raise(errors::ArgumentNotOptional, "Argument not optional");
    return values_[i];
}

const Variant& Args::at(std::size_t i) const {
    if (i >= values_.size()) raise(errors::ArgumentNotOptional, "Argument not optional");
    return values_[i];
}

ClassInfo::ClassInfo(std::string name, std::vector<Member> members)
    : name_(std::move(name)), members_(std::move(members)) {
    DispId next = 1;
    for (auto& m : members_) {
        if (m.id == DispIdAuto) m.id = 0x60030000 + next;
        ++next;
    }
}

const Member* ClassInfo::find(std::string_view name) const {
    for (const auto& m : members_)
        if (sameName(m.name, name)) return &m;
    return nullptr;
}

const Member* ClassInfo::find(DispId id) const {
    for (const auto& m : members_)
        if (m.id == id) return &m;
    return nullptr;
}

Object::~Object() = default;

Variant Object::invoke(std::string_view name, CallKind kind, std::vector<Variant>& args) {
    const Member* m = classInfo().find(name);
    if (!m) raise(errors::MemberNotFound, "Object doesn't support this property or method: " + std::string(name));
    return dispatch(*m, kind, args);
}

Variant Object::invoke(DispId id, CallKind kind, std::vector<Variant>& args) {
    const Member* m = classInfo().find(id);
    if (!m)
        raise(errors::MemberNotFound,
              "Object doesn't support this property or method: dispatch identifier " + std::to_string(id));
    return dispatch(*m, kind, args);
}

Variant Object::dispatch(const Member& m, CallKind kind, std::vector<Variant>& args) {
    CallFrame frame;
    try {
        return dispatchCall(m, kind, args);
    } catch (const AutomationError& failure) {
        if (!frame.outermost()) throw;
        raiseInClerksWords(failure);
    }
}

Variant Object::dispatchCall(const Member& m, CallKind kind, std::vector<Variant>& args) {
    // A property put carries the new value as its last argument.
    std::vector<Variant>* callArgs = &args;
    std::vector<Variant> indexArgs;
    Variant newValue;
    if (kind == CallKind::PropertyPut) {
        if (!m.put) raise(errors::MemberNotFound, "Property is read-only: " + m.name);
        if (args.empty()) raise(errors::ArgumentNotOptional, "Argument not optional");
        indexArgs.assign(args.begin(), args.end() - 1);
        newValue = m.result == VarType::Empty ? args.back() : coerce(args.back(), m.result);
        callArgs = &indexArgs;
    } else if (!m.call) {
        raise(errors::MemberNotFound, "Property is write-only: " + m.name);
    }

    if (callArgs->size() > m.params.size()) raise(errors::WrongArgumentCount, "Wrong number of arguments: " + m.name);
    for (std::size_t i = 0; i < m.params.size(); ++i) {
        if (i >= callArgs->size()) {
            if (!m.params[i].optional) raise(errors::ArgumentNotOptional, "Argument not optional: " + m.params[i].name);
            continue;
        }
        (*callArgs)[i] = coerce((*callArgs)[i], m.params[i].type);
    }

    Args a(*callArgs);
    if (kind == CallKind::PropertyPut) {
        m.put(*this, a, newValue);
        return {};
    }
    Variant result = m.call(*this, a);
    if (m.result != VarType::Empty && m.result != VarType::Variant && !result.isEmpty() && !result.isNull())
        result = coerce(result, m.result);
    return result;
}

Variant Object::call(std::string_view member, std::vector<Variant>& args) {
    return invoke(member, CallKind::Method, args);
}

Variant Object::callValues(std::string_view member, std::vector<Variant> args) {
    return invoke(member, CallKind::Method, args);
}

Variant Object::get(std::string_view property) {
    std::vector<Variant> none;
    return invoke(property, CallKind::PropertyGet, none);
}

void Object::put(std::string_view property, const Variant& value) {
    std::vector<Variant> args{value};
    invoke(property, CallKind::PropertyPut, args);
}

Variant callByName(const Variant& target, std::string_view member, std::vector<Variant> args) {
    ObjectRef o = target.isObject() ? target.toObject() : nullptr;
    if (!o) raise(errors::ObjectNotSet, "Object variable or With block variable not set");
    return o->invoke(member, CallKind::Method, args);
}

}  // namespace automation
