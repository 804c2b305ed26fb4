#pragma once
// The value type of the object model: what the original runtime passes between objects,
// fields and settings. Rules follow the original language: Empty equals 0 and "";
// Null equals nothing and survives arithmetic; text joined with Null is the text.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/runtime/date.h"

namespace automation {

class Object;
using ObjectRef = std::shared_ptr<Object>;
using Bytes = std::vector<std::uint8_t>;

enum class VarType {
    Empty,
    Null,
    Boolean,
    Integer,  // 16-bit
    Long,     // 32-bit
    Single,
    Double,
    Date,
    String,
    Bytes,
    Object,
    Variant,  // only in declarations: a parameter or result that takes any value
};

const char* typeName(VarType);

class Variant {
public:
    Variant() = default;                       // Empty
    Variant(bool v) : v_(v) {}
    Variant(std::int16_t v) : v_(v) {}
    Variant(std::int32_t v) : v_(v) {}
    Variant(float v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(runtime::Date v) : v_(v) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(Bytes v) : v_(std::move(v)) {}
    Variant(ObjectRef v) : v_(std::move(v)) {}
    template <class T>
    Variant(std::shared_ptr<T> v) : v_(ObjectRef(std::move(v))) {}
    // Any other integer type: kept as Long when it fits, else as Double.
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, std::int16_t> &&
                 !std::is_same_v<T, std::int32_t>)
    Variant(T v) {
        if (static_cast<long long>(v) >= INT32_MIN && static_cast<long long>(v) <= INT32_MAX)
            v_ = static_cast<std::int32_t>(v);
        else
            v_ = static_cast<double>(v);
    }

    static Variant null() { Variant v; v.v_ = NullTag{}; return v; }
    static Variant empty() { return {}; }
    static Variant fromDate(double serial) { return Variant(runtime::Date{serial}); }

    VarType type() const { return static_cast<VarType>(v_.index()); }
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    bool isObject() const { return type() == VarType::Object; }
    bool isText() const { return type() == VarType::String; }
    bool isNumeric() const;      // a number type, Boolean or Date held as such
    bool isNothing() const;      // an object reference that is empty
    bool isEmptyOrNull() const { return isEmpty() || isNull(); }

    // Conversions as the original's CBool, CInt, CLng, CSng, CDbl, CDate and CStr do them.
    // They raise a type mismatch for text that is not a number (or date) and "invalid use of
    // Null" for Null.
    bool toBool() const;
    std::int16_t toInt() const;   // rounds half to even; overflow raises
    std::int32_t toLong() const;  // rounds half to even; overflow raises
    float toSingle() const;
    double toDouble() const;
    runtime::Date toDate() const;
    std::string toText() const;
    Bytes toBytes() const;        // bytes as they are; text as its UTF-8 bytes
    ObjectRef toObject() const;   // Nothing for Empty; type mismatch for other values

    // Lenient readings used where the original writes "& """ or "Nz": Null and Empty give the
    // fallback instead of raising.
    std::string textOr(std::string_view fallback = "") const;
    double numberOr(double fallback = 0) const;

    template <class T>
    const T* get() const { return std::get_if<T>(&v_); }

    // The original's "=" on values: Null on either side gives no result (nullopt); Empty equals
    // 0 and ""; numbers compare as numbers; number against numeric text compares numerically,
    // non-numeric text against a number is a type mismatch; text compares binary.
    friend std::optional<bool> looseEquals(const Variant& a, const Variant& b);
    // Same rules for ordering (-1, 0, 1).
    friend std::optional<int> looseCompare(const Variant& a, const Variant& b);
    // The "&" operator: Null and Empty join as "", the result is Null only when both are Null.
    friend Variant concat(const Variant& a, const Variant& b);

    // Structural identity (same type and value), for tests and containers.
    friend bool operator==(const Variant& a, const Variant& b);

private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    std::variant<std::monostate, NullTag, bool, std::int16_t, std::int32_t, float, double, runtime::Date,
                 std::string, Bytes, ObjectRef>
        v_;
};

std::optional<bool> looseEquals(const Variant& a, const Variant& b);
std::optional<int> looseCompare(const Variant& a, const Variant& b);
Variant concat(const Variant& a, const Variant& b);

// Prints a value for diagnostics and the host driver.
std::string describe(const Variant&);

}  // namespace automation
