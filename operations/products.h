#pragma once
// The rows of the supplier reorder window: clsProduct (one product to order) in clsProducts
// (keyed by "ID" and the StockID, or ID-1, ID-2, ... for rows added in the window). Both are
// public classes; a clsProduct only comes from clsProducts.Add.

#include <cstdint>
#include <memory>
#include <string>

#include "operations/keyed_list.h"
#include "platform/automation/object.h"
#include "platform/db/connection.h"

namespace operations {

class ClsProduct : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    std::string Key;
    std::int32_t StockID = 0;
    std::string Familly;
    std::string Group;
    std::string Item;
    double QtyToOrder = 0;
    std::int32_t SupplierID = 0;

    // One field by column number (1 StockID, 2 Familly, 3 Group, 4 Item, 5 QtyToOrder,
    // 6 SupplierID; a text that reads as a number counts as that number) or by its exact name.
    // Texts read back Null when empty; another column reads Empty and writes nothing.
    automation::Variant value(const automation::Variant& column) const;
    void setValue(const automation::Variant& column, const automation::Variant& value);
};

class ClsProducts : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    // A new product under the key ("IDNew" gives the next free ID-n); the key used is written
    // back into `key`. A key in use raises.
    std::shared_ptr<ClsProduct> add(std::string& key);
    std::shared_ptr<ClsProduct> item(const automation::Variant& indexOrKey) const;  // nullptr when none
    std::int32_t count() const { return static_cast<std::int32_t>(products_.count()); }
    void remove(const automation::Variant& indexOrKey);
    void clear() { products_.clear(); }
    std::vector<std::shared_ptr<ClsProduct>> all() const { return products_.all<ClsProduct>(); }

    // Replaces the list by the rows of the host's saved query "Q-List Supplier Reorder Grid", each
    // column written to the field its name names once its blanks are taken out. Raises on the
    // first failure (two rows of one product fail on the duplicate key).
    void loadReorder(db::Connection& conn);

private:
    KeyedList products_;
};

}  // namespace operations
