#pragma once
// Objects callable by member name or dispatch identifier, as the original's automation
// interfaces are. A class declares its members once, in one table built with ClassBuilder,
// beside its C++ methods: typed C++ calls and late-bound calls reach the same code.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"

namespace automation {

using DispId = std::int32_t;
inline constexpr DispId DispIdValue = 0;      // the default member
inline constexpr DispId DispIdNewEnum = -4;   // the enumeration member
inline constexpr DispId DispIdAuto = INT32_MIN;  // "number it by its place in the table"

enum class CallKind { Method, PropertyGet, PropertyPut };

struct Param {
    std::string name;
    VarType type = VarType::Variant;
    bool optional = false;
};

class Object;

// The arguments of one call, by reference: a member may write into them and the caller's
// variables see the new value. Arguments past count() were not given.
class Args {
public:
    explicit Args(std::vector<Variant>& values) : values_(values) {}
    std::size_t count() const { return values_.size(); }
    bool has(std::size_t i) const { return i < values_.size(); }
    Variant& operator[](std::size_t i);
    const Variant& at(std::size_t i) const;
    // The value, or the fallback when the argument was not given.
    Variant valueOr(std::size_t i, const Variant& fallback) const { return has(i) ? values_[i] : fallback; }

    std::string text(std::size_t i) const { return at(i).toText(); }
    bool boolean(std::size_t i) const { return at(i).toBool(); }
    std::int16_t integer(std::size_t i) const { return at(i).toInt(); }
    std::int32_t longValue(std::size_t i) const { return at(i).toLong(); }
    double number(std::size_t i) const { return at(i).toDouble(); }
    runtime::Date date(std::size_t i) const { return at(i).toDate(); }
    ObjectRef object(std::size_t i) const { return at(i).toObject(); }

private:
    std::vector<Variant>& values_;
};

using MethodFn = std::function<Variant(Object&, Args&)>;
using PutFn = std::function<void(Object&, Args&, const Variant&)>;

struct Member {
    std::string name;
    DispId id = DispIdAuto;
    std::vector<Param> params;
    VarType result = VarType::Empty;  // Empty: no result
    MethodFn call;  // a method, or a property's get (absent: write-only property)
    PutFn put;      // a property's let/set (absent: method or read-only property)
    bool isProperty = false;
};

class ClassInfo {
public:
    ClassInfo(std::string name, std::vector<Member> members);
    const std::string& name() const { return name_; }
    const std::vector<Member>& members() const { return members_; }
    // Late binding matches names without regard to case, as the original does.
    const Member* find(std::string_view name) const;
    const Member* find(DispId id) const;

private:
    std::string name_;
    std::vector<Member> members_;
};

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object();
    virtual const ClassInfo& classInfo() const = 0;

    // Late-bound calls. Arguments are converted to the member's declared types before the
    // call, and written back after it (by reference). An error that leaves the outermost call of
    // a thread (the host's) keeps its number and subject, and its description is the clerk's
    // words (clerk_words.h), the original going to the diagnostic log; an error between the
    // system's own objects passes as it was raised.
    Variant invoke(std::string_view member, CallKind kind, std::vector<Variant>& args);
    Variant invoke(DispId id, CallKind kind, std::vector<Variant>& args);

    // Conveniences over invoke.
    Variant call(std::string_view member, std::vector<Variant>& args);
    Variant callValues(std::string_view member, std::vector<Variant> args);
    Variant get(std::string_view property);
    void put(std::string_view property, const Variant& value);

private:
    Variant dispatch(const Member& member, CallKind kind, std::vector<Variant>& args);
    Variant dispatchCall(const Member& member, CallKind kind, std::vector<Variant>& args);
};

// Late-bound call on a value that must hold an object: "Object variable not set" otherwise.
Variant callByName(const Variant& target, std::string_view member, std::vector<Variant> args);

template <class C>
class ClassBuilder {
public:
    explicit ClassBuilder(std::string name) : name_(std::move(name)) {}

    ClassBuilder& method(std::string name, DispId id, std::vector<Param> params, VarType result,
                         std::function<Variant(C&, Args&)> fn) {
        Member m;
        m.name = std::move(name);
        m.id = id;
        m.params = std::move(params);
        m.result = result;
        m.call = [fn = std::move(fn)](Object& self, Args& a) { return fn(static_cast<C&>(self), a); };
        members_.push_back(std::move(m));
        return *this;
    }
    ClassBuilder& method(std::string name, std::vector<Param> params, VarType result,
                         std::function<Variant(C&, Args&)> fn) {
        return method(std::move(name), DispIdAuto, std::move(params), result, std::move(fn));
    }

    // A property; pass an empty get for a write-only one, an empty put for a read-only one.
    ClassBuilder& property(std::string name, DispId id, VarType type, std::function<Variant(C&)> get,
                           std::function<void(C&, const Variant&)> put) {
        Member m;
        m.name = std::move(name);
        m.id = id;
        m.result = type;
        m.isProperty = true;
        if (get) m.call = [get = std::move(get)](Object& self, Args&) { return get(static_cast<C&>(self)); };
        if (put)
            m.put = [put = std::move(put)](Object& self, Args&, const Variant& v) { put(static_cast<C&>(self), v); };
        members_.push_back(std::move(m));
        return *this;
    }
    ClassBuilder& property(std::string name, VarType type, std::function<Variant(C&)> get,
                           std::function<void(C&, const Variant&)> put) {
        return property(std::move(name), DispIdAuto, type, std::move(get), std::move(put));
    }

    // An indexed property or one whose get takes arguments (Item(index), Value(name)).
    ClassBuilder& indexedProperty(std::string name, DispId id, std::vector<Param> params, VarType type,
                                  std::function<Variant(C&, Args&)> get,
                                  std::function<void(C&, Args&, const Variant&)> put = {}) {
        Member m;
        m.name = std::move(name);
        m.id = id;
        m.params = std::move(params);
        m.result = type;
        m.isProperty = true;
        if (get) m.call = [get = std::move(get)](Object& self, Args& a) { return get(static_cast<C&>(self), a); };
        if (put)
            m.put = [put = std::move(put)](Object& self, Args& a, const Variant& v) {
                put(static_cast<C&>(self), a, v);
            };
        members_.push_back(std::move(m));
        return *this;
    }

    ClassInfo build() { return ClassInfo(std::move(name_), std::move(members_)); }

private:
    std::string name_;
    std::vector<Member> members_;
};

}  // namespace automation
