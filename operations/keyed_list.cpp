#include "operations/keyed_list.h"

namespace operations {

using automation::ObjectRef;
using automation::Variant;

std::string KeyedList::add(ObjectRef record, std::string key) {
    if (key == "IDNew") {
        int n = -1;
        while (records_.find(Variant("ID" + std::to_string(n)))) --n;
        key = "ID" + std::to_string(n);
    }
    records_.add(Variant(std::move(record)), key);
    return key;
}

ObjectRef KeyedList::find(const Variant& indexOrKey) const {
    const auto found = records_.find(indexOrKey);
    return found ? found->toObject() : nullptr;
}

ObjectRef KeyedList::item(const Variant& indexOrKey) const { return records_.item(indexOrKey).toObject(); }

void KeyedList::remove(const Variant& indexOrKey) { records_.remove(indexOrKey); }

Variant enumerator(const KeyedList& list) { return Variant(std::make_shared<automation::Enumerator>(list.values())); }

}  // namespace operations
