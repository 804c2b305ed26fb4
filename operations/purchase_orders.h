#pragma once
// Purchase orders while they are being generated, and their writing into the host database:
// clsDocuments (orders, at most one per supplier when filled through AddEdit), clsDocument (one
// order), clsDocumentItems (its lines) and clsDocumentItem (one line). clsDocuments and
// clsDocumentItems are creatable; the other two only come from their collection's Add. These
// are not the CFDI document model of Sellaro, whose classes bear the same names.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "operations/keyed_list.h"
#include "platform/automation/object.h"
#include "platform/db/connection.h"

namespace operations {

class ClsDocumentItem : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    std::string Key;
    std::int32_t StockID = 0;
    std::string Description;
    std::string ProductKey;   // the product's code in tvStock (pricing)
    std::string KeySupplier;  // the supplier's reference for the product (pricing)
    double Quantity = 0;
    double UnitPrice = 0;     // the supplier's cost price (pricing)
    double Total = 0;         // UnitPrice × Quantity (pricing)
    float VATPerc = 0;        // the product's VAT rate in percent (pricing)
};

class ClsDocumentItems : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    // A new line with that Key, held under the collection key when one is given, else without
    // one (so several lines may share a Key).
    std::shared_ptr<ClsDocumentItem> add(const std::string& key, const std::string& collectionKey = {});
    // Unlike the other collections, a missing line raises.
    std::shared_ptr<ClsDocumentItem> item(const automation::Variant& indexOrKey) const;
    std::int32_t count() const { return static_cast<std::int32_t>(lines_.count()); }
    void remove(const automation::Variant& indexOrKey) { lines_.remove(indexOrKey); }
    std::vector<std::shared_ptr<ClsDocumentItem>> all() const { return lines_.all<ClsDocumentItem>(); }

private:
    KeyedList lines_;
};

class ClsDocument : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    std::string Key;
    std::int32_t DocumentID = 0;  // OrderID once saved
    std::int32_t SupplierID = 0;
    double SubTotal = 0;
    float VATPerc = 0;            // the order's VAT rate in percent of the subtotal
    double Total = 0;
    double TotalVAT = 0;
    std::int32_t ClientOrderID = 0;  // 0: none

    // The lines, created empty on first use; assigning replaces them.
    const std::shared_ptr<ClsDocumentItems>& items();
    void setItems(std::shared_ptr<ClsDocumentItems> items) { items_ = std::move(items); }

    // Prices the lines for the order's supplier and writes the order with its lines, all or
    // nothing; DocumentID then holds the new OrderID. Each call writes a new order. Raises on
    // the first failure.
    void save(db::Connection& conn);

private:
    void priceOrderLines(db::Connection& conn);
    std::shared_ptr<ClsDocumentItems> items_;
};

class ClsDocuments : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    std::int32_t ClientOrderID = 0;

    // A new order under the key ("IDNew" gives the next free ID-n, written back into `key`).
    std::shared_ptr<ClsDocument> add(std::string& key);
    std::shared_ptr<ClsDocument> item(const automation::Variant& indexOrKey) const;  // nullptr when none
    std::int32_t count() const { return static_cast<std::int32_t>(orders_.count()); }
    void remove(const automation::Variant& indexOrKey) { orders_.remove(indexOrKey); }
    std::vector<std::shared_ptr<ClsDocument>> all() const { return orders_.all<ClsDocument>(); }

    // The first order of that supplier, or a new one (whose SupplierID the caller sets).
    std::shared_ptr<ClsDocument> addEdit(std::int32_t supplierId);
    // Saves every order in collection order, each with the collection's ClientOrderID; stops at
    // the first that fails, the orders saved before it staying in the database.
    void generate(db::Connection& conn);

private:
    KeyedList orders_;
};

}  // namespace operations
