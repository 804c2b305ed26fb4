#include "platform/automation/collection.h"

#include <algorithm>
#include <cctype>

#include "platform/automation/error.h"

namespace automation {

namespace {
bool sameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

const ClassInfo& Enumerator::classInfo() const {
    static const ClassInfo info = ClassBuilder<Enumerator>("Enumerator")
                                      .method("Next", {}, VarType::Variant,
                                              [](Enumerator& e, Args&) { return e.next().value_or(Variant()); })
                                      .method("Reset", {}, VarType::Empty,
                                              [](Enumerator& e, Args&) {
                                                  e.reset();
                                                  return Variant();
                                              })
                                      .build();
    return info;
}

std::optional<Variant> Enumerator::next() {
    if (pos_ >= items_.size()) return std::nullopt;
    return items_[pos_++];
}

std::vector<Variant> enumerate(Object& collection) {
    std::vector<Variant> none;
    Variant e = collection.invoke(DispIdNewEnum, CallKind::Method, none);
    auto en = std::dynamic_pointer_cast<Enumerator>(e.toObject());
    if (!en) raise(errors::TypeMismatch, "Object is not enumerable");
    std::vector<Variant> out;
    while (auto v = en->next()) out.push_back(std::move(*v));
    return out;
}

const ClassInfo& Collection::classInfo() const {
    static const ClassInfo info =
        ClassBuilder<Collection>("Collection")
            .method("Add", 1, {{"Item"}, {"Key", VarType::String, true}}, VarType::Empty,
                    [](Collection& c, Args& a) {
                        c.add(a[0], a.has(1) ? a.text(1) : std::string());
                        return Variant();
                    })
            .method("Item", DispIdValue, {{"Index"}}, VarType::Variant,
                    [](Collection& c, Args& a) { return c.item(a[0]); })
            .method("Count", 2, {}, VarType::Long,
                    [](Collection& c, Args&) { return Variant(static_cast<std::int32_t>(c.count())); })
            .method("Remove", 3, {{"Index"}}, VarType::Empty,
                    [](Collection& c, Args& a) {
                        c.remove(a[0]);
                        return Variant();
                    })
            .method("NewEnum", DispIdNewEnum, {}, VarType::Object,
                    [](Collection& c, Args&) { return Variant(std::make_shared<Enumerator>(c.values())); })
            .build();
    return info;
}

void Collection::add(Variant item, const std::string& key) {
    if (!key.empty())
        for (const auto& e : items_)
            if (sameKey(e.key, key))
                raise(errors::KeyInUse, "This key is already associated with an element of this collection");
    items_.push_back({std::move(item), key});
}

std::optional<std::size_t> Collection::position(const Variant& indexOrKey) const {
    if (indexOrKey.isText()) {
        const std::string& key = *indexOrKey.get<std::string>();
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (!items_[i].key.empty() && sameKey(items_[i].key, key)) return i;
        return std::nullopt;
    }
    long n = indexOrKey.toLong();
    if (n < 1 || static_cast<std::size_t>(n) > items_.size()) return std::nullopt;
    return static_cast<std::size_t>(n - 1);
}

std::optional<Variant> Collection::find(const Variant& indexOrKey) const {
    auto p = position(indexOrKey);
    if (!p) return std::nullopt;
    return items_[*p].value;
}

Variant Collection::item(const Variant& indexOrKey) const {
    auto p = position(indexOrKey);
    if (!p) {
        if (indexOrKey.isText()) raise(errors::InvalidCall, "Invalid procedure call or argument");
        raise(errors::SubscriptOutOfRange, "Subscript out of range");
    }
    return items_[*p].value;
}

void Collection::remove(const Variant& indexOrKey) {
    auto p = position(indexOrKey);
    if (!p) {
        if (indexOrKey.isText()) raise(errors::InvalidCall, "Invalid procedure call or argument");
        raise(errors::SubscriptOutOfRange, "Subscript out of range");
    }
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*p));
}

std::vector<Variant> Collection::values() const {
    std::vector<Variant> out;
    out.reserve(items_.size());
    for (const auto& e : items_) out.push_back(e.value);
    return out;
}

}  // namespace automation
