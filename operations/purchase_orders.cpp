#include "operations/purchase_orders.h"

#include "core/data_access.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/runtime/date.h"

namespace operations {

namespace {

using automation::Args;
using automation::ObjectRef;
using automation::Variant;
using V = automation::VarType;

template <class C, class T>
void field(automation::ClassBuilder<C>& builder, const char* name, V type, T C::*member) {
    builder.property(
        name, type, [member](C& self) { return Variant(self.*member); },
        [member](C& self, const Variant& v) {
            if constexpr (std::is_same_v<T, std::string>) self.*member = v.toText();
            else if constexpr (std::is_same_v<T, std::int32_t>) self.*member = v.toLong();
            else if constexpr (std::is_same_v<T, float>) self.*member = v.toSingle();
            else self.*member = v.toDouble();
        });
}

db::Connection& hostConnection() { return core::requireConnection(core::hostConnection()); }

}  // namespace

// ---------------------------------------------------------------- lines

const automation::ClassInfo& ClsDocumentItem::classInfo() const {
    static const automation::ClassInfo info = [] {
        automation::ClassBuilder<ClsDocumentItem> b("clsDocumentItem");
        field(b, "Key", V::String, &ClsDocumentItem::Key);
        field(b, "StockID", V::Long, &ClsDocumentItem::StockID);
        field(b, "Description", V::String, &ClsDocumentItem::Description);
        field(b, "ProductKey", V::String, &ClsDocumentItem::ProductKey);
        field(b, "KeySupplier", V::String, &ClsDocumentItem::KeySupplier);
        field(b, "Quantity", V::Double, &ClsDocumentItem::Quantity);
        field(b, "UnitPrice", V::Double, &ClsDocumentItem::UnitPrice);
        field(b, "Total", V::Double, &ClsDocumentItem::Total);
        field(b, "VATPerc", V::Single, &ClsDocumentItem::VATPerc);
        return b.build();
    }();
    return info;
}

std::shared_ptr<ClsDocumentItem> ClsDocumentItems::add(const std::string& key, const std::string& collectionKey) {
    auto line = std::make_shared<ClsDocumentItem>();
    line->Key = key;
    lines_.add(line, collectionKey);
    return line;
}

std::shared_ptr<ClsDocumentItem> ClsDocumentItems::item(const Variant& indexOrKey) const {
    return std::dynamic_pointer_cast<ClsDocumentItem>(lines_.item(indexOrKey));
}

const automation::ClassInfo& ClsDocumentItems::classInfo() const {
    static const automation::ClassInfo info =
        automation::ClassBuilder<ClsDocumentItems>("clsDocumentItems")
            .method("Add", {{"Key", V::String}, {"sKey", V::String, true}}, V::Object,
                    [](ClsDocumentItems& c, Args& a) {
                        return Variant(c.add(a.text(0), a.has(1) ? a.text(1) : std::string()));
                    })
            .method("Item", automation::DispIdValue, {{"vntIndexKey"}}, V::Object,
                    [](ClsDocumentItems& c, Args& a) { return Variant(ObjectRef(c.item(a[0]))); })
            .method("Count", {}, V::Long, [](ClsDocumentItems& c, Args&) { return Variant(c.count()); })
            .method("Remove", {{"vntIndexKey"}}, V::Empty,
                    [](ClsDocumentItems& c, Args& a) {
                        c.remove(a[0]);
                        return Variant();
                    })
            .method("NewEnum", automation::DispIdNewEnum, {}, V::Object,
                    [](ClsDocumentItems& c, Args&) { return enumerator(c.lines_); })
            .build();
    return info;
}

// ---------------------------------------------------------------- one order

const std::shared_ptr<ClsDocumentItems>& ClsDocument::items() {
    if (!items_) items_ = std::make_shared<ClsDocumentItems>();
    return items_;
}

void ClsDocument::priceOrderLines(db::Connection& conn) {
    SubTotal = 0;
    TotalVAT = 0;
    for (const auto& line : items()->all()) {
        const std::string product = "StockID=" + std::to_string(line->StockID);
        const std::string supplierProduct = "SupplierID=" + std::to_string(SupplierID) + " AND " + product;
        line->UnitPrice =
            core::toNumber(Variant(core::lookupField(&conn, "CostPrice", "tvStockSupplier", supplierProduct).textOr()));
        line->Total = line->UnitPrice * line->Quantity;
        SubTotal += line->Total;
        line->VATPerc = static_cast<float>(core::toNumber(core::lookupField(&conn, "VATPerc", "tvStock", product)));
        line->KeySupplier = core::lookupField(&conn, "RefSupplier", "tvStockSupplier", supplierProduct).textOr();
        line->ProductKey = core::lookupField(&conn, "Key", "tvStock", product).textOr();
        // Each line's VAT is brought to cents before it is added.
        TotalVAT += core::toNumber(Variant(static_cast<double>(line->VATPerc) * line->Total / 100), 2);
    }
    Total = SubTotal + TotalVAT;
    if (SubTotal > 0) VATPerc = static_cast<float>((Total - SubTotal) / SubTotal * 100);
}

void ClsDocument::save(db::Connection& conn) {
    priceOrderLines(conn);
    // An order is written whole or not at all: a failing line must not leave a header
    // without its lines.
    db::Transaction transaction(conn);
    auto header = conn.openRecordset("SELECT * FROM tvSupplierOrders WHERE OrderID is Null", db::CursorKind::ForwardOnly,
                                     db::LockKind::Optimistic);
    header->addNew();
    header->setValue("SupplierID", SupplierID);
    header->setValue("DateOrder", runtime::now());
    header->setValue("Currency", "MXN");
    header->setValue("SubTotal", SubTotal);
    header->setValue("VAT", VATPerc);
    header->setValue("Total", Total);
    header->setValue("Title", "Orden de compra");
    header->setValue("Language", std::int16_t{3});
    header->setValue("Rate", std::int16_t{1});
    header->setValue("Paid", std::int16_t{0});
    header->setValue("Balance", Total);
    header->setValue("StatusPaid", std::int16_t{3});
    header->setValue("TotalLetter", Variant::null());
    if (ClientOrderID > 0) header->setValue("ClientOrderID", ClientOrderID);
    header->update();
    const std::int32_t orderId = header->value("OrderID").toLong();
    header->close();

    auto lines = conn.openRecordset("SELECT * FROM tvSupplierOrdersItems WHERE OrderItemID is Null",
                                    db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    std::int16_t lineNbr = 1;
    for (const auto& line : items()->all()) {
        lines->addNew();
        lines->setValue("OrderID", orderId);
        lines->setValue("Quantity", line->Quantity);
        lines->setValue("StockID", line->StockID);
        lines->setValue("Description", line->Description);
        lines->setValue("Price Unit", line->UnitPrice);
        lines->setValue("Total", line->Total);
        if (!line->KeySupplier.empty()) lines->setValue("KeySupplier", line->KeySupplier);
        if (!line->ProductKey.empty()) lines->setValue("Key", line->ProductKey);
        lines->setValue("VATPerc", line->VATPerc);
        lines->setValue("LineNbr", lineNbr++);
        lines->update();
    }
    lines->close();
    transaction.commit();
    DocumentID = orderId;
}

const automation::ClassInfo& ClsDocument::classInfo() const {
    static const automation::ClassInfo info = [] {
        automation::ClassBuilder<ClsDocument> b("clsDocument");
        field(b, "Key", V::String, &ClsDocument::Key);
        field(b, "DocumentID", V::Long, &ClsDocument::DocumentID);
        field(b, "SupplierID", V::Long, &ClsDocument::SupplierID);
        field(b, "SubTotal", V::Double, &ClsDocument::SubTotal);
        field(b, "VATPerc", V::Single, &ClsDocument::VATPerc);
        field(b, "Total", V::Double, &ClsDocument::Total);
        field(b, "TotalVAT", V::Double, &ClsDocument::TotalVAT);
        field(b, "ClientOrderID", V::Long, &ClsDocument::ClientOrderID);
        b.property(
            "clsDocumentItems", V::Object, [](ClsDocument& d) { return Variant(ObjectRef(d.items())); },
            [](ClsDocument& d, const Variant& v) {
                auto object = v.toObject();
                auto lines = std::dynamic_pointer_cast<ClsDocumentItems>(object);
                if (object && !lines) automation::raiseTypeMismatch();
                d.setItems(std::move(lines));
            });
        b.method("Save", {}, V::Empty, [](ClsDocument& d, Args&) {
            d.save(hostConnection());
            return Variant();
        });
        return b.build();
    }();
    return info;
}

// ---------------------------------------------------------------- orders

std::shared_ptr<ClsDocument> ClsDocuments::add(std::string& key) {
    auto order = std::make_shared<ClsDocument>();
    order->Key = orders_.add(order, key);
    key = order->Key;
    return order;
}

std::shared_ptr<ClsDocument> ClsDocuments::item(const Variant& indexOrKey) const {
    return orders_.at<ClsDocument>(indexOrKey);
}

std::shared_ptr<ClsDocument> ClsDocuments::addEdit(std::int32_t supplierId) {
    for (const auto& order : all())
        if (order->SupplierID == supplierId) return order;
    std::string key = "IDNew";
    return add(key);
}

void ClsDocuments::generate(db::Connection& conn) {
    for (const auto& order : all()) {
        order->ClientOrderID = ClientOrderID;
        order->save(conn);
    }
}

const automation::ClassInfo& ClsDocuments::classInfo() const {
    static const automation::ClassInfo info = [] {
        automation::ClassBuilder<ClsDocuments> b("clsDocuments");
        field(b, "ClientOrderID", V::Long, &ClsDocuments::ClientOrderID);
        b.method("Add", {{"Key", V::String}, {"sKey", V::String, true}}, V::Object, [](ClsDocuments& c, Args& a) {
            std::string key = a.text(0);
            auto order = c.add(key);
            a[0] = Variant(key);
            return Variant(order);
        });
        b.method("Item", automation::DispIdValue, {{"vntIndexKey"}}, V::Object,
                 [](ClsDocuments& c, Args& a) { return Variant(ObjectRef(c.item(a[0]))); });
        b.method("Count", {}, V::Long, [](ClsDocuments& c, Args&) { return Variant(c.count()); });
        b.method("Remove", {{"vntIndexKey"}}, V::Empty, [](ClsDocuments& c, Args& a) {
            c.remove(a[0]);
            return Variant();
        });
        b.method("NewEnum", automation::DispIdNewEnum, {}, V::Object,
                 [](ClsDocuments& c, Args&) { return enumerator(c.orders_); });
        b.method("AddEdit", {{"SupplierID", V::Long}}, V::Object,
                 [](ClsDocuments& c, Args& a) { return Variant(c.addEdit(a.longValue(0))); });
        b.method("Generate", {}, V::Empty, [](ClsDocuments& c, Args&) {
            c.generate(hostConnection());
            return Variant();
        });
        return b.build();
    }();
    return info;
}

}  // namespace operations
