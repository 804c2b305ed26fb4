#include "operations/products.h"

#include <algorithm>
#include <optional>

#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/runtime/text.h"

namespace operations {

namespace {

using automation::Args;
using automation::Variant;
using V = automation::VarType;

enum class Column { None, StockID, Familly, Group, Item, QtyToOrder, SupplierID };

constexpr const char* ColumnNames[] = {"StockID", "Familly", "Group", "Item", "QtyToOrder", "SupplierID"};

Column columnOf(const Variant& index) {
    std::optional<double> number;
    if (index.isText()) {
        number = runtime::parseNumber(index.toText());
        if (!number) {
            const std::string name = index.toText();
            for (int i = 0; i < 6; ++i)
                if (name == ColumnNames[i]) return static_cast<Column>(i + 1);
            return Column::None;
        }
    } else if (index.isNumeric()) {
        number = index.toDouble();
    }
    if (number)
        for (int i = 1; i <= 6; ++i)
            if (*number == i) return static_cast<Column>(i);
    return Column::None;
}

Variant textOrNull(const std::string& text) { return text.empty() ? Variant::null() : Variant(text); }

std::int32_t wholeNumber(const Variant& value) { return Variant(core::toNumber(value)).toLong(); }

}  // namespace

Variant ClsProduct::value(const Variant& column) const {
    switch (columnOf(column)) {
        case Column::StockID: return StockID;
        case Column::Familly: return textOrNull(Familly);
        case Column::Group: return textOrNull(Group);
        case Column::Item: return textOrNull(Item);
        case Column::QtyToOrder: return QtyToOrder;
        case Column::SupplierID: return SupplierID;
        case Column::None: break;
    }
    return {};
}

void ClsProduct::setValue(const Variant& column, const Variant& value) {
    switch (columnOf(column)) {
        case Column::StockID: StockID = wholeNumber(value); break;
        case Column::Familly: Familly = value.textOr(); break;
        case Column::Group: Group = value.textOr(); break;
        case Column::Item: Item = value.textOr(); break;
        case Column::QtyToOrder: QtyToOrder = core::toNumber(value); break;
        case Column::SupplierID: SupplierID = wholeNumber(value); break;
        case Column::None: break;
    }
}

const automation::ClassInfo& ClsProduct::classInfo() const {
    static const automation::ClassInfo info =
        automation::ClassBuilder<ClsProduct>("clsProduct")
            .property("Key", V::String, [](ClsProduct& p) { return Variant(p.Key); },
                      [](ClsProduct& p, const Variant& v) { p.Key = v.toText(); })
            .property("StockID", V::Long, [](ClsProduct& p) { return Variant(p.StockID); },
                      [](ClsProduct& p, const Variant& v) { p.StockID = v.toLong(); })
            .property("Familly", V::String, [](ClsProduct& p) { return Variant(p.Familly); },
                      [](ClsProduct& p, const Variant& v) { p.Familly = v.toText(); })
            .property("Group", V::String, [](ClsProduct& p) { return Variant(p.Group); },
                      [](ClsProduct& p, const Variant& v) { p.Group = v.toText(); })
            .property("Item", V::String, [](ClsProduct& p) { return Variant(p.Item); },
                      [](ClsProduct& p, const Variant& v) { p.Item = v.toText(); })
            .property("QtyToOrder", V::Double, [](ClsProduct& p) { return Variant(p.QtyToOrder); },
                      [](ClsProduct& p, const Variant& v) { p.QtyToOrder = v.toDouble(); })
            .property("SupplierID", V::Long, [](ClsProduct& p) { return Variant(p.SupplierID); },
                      [](ClsProduct& p, const Variant& v) { p.SupplierID = v.toLong(); })
            .indexedProperty(
                "Value", automation::DispIdAuto, {{"ColIndex"}}, V::Variant,
                [](ClsProduct& p, Args& a) { return p.value(a[0]); },
                [](ClsProduct& p, Args& a, const Variant& v) { p.setValue(a[0], v); })
            .build();
    return info;
}

std::shared_ptr<ClsProduct> ClsProducts::add(std::string& key) {
    auto product = std::make_shared<ClsProduct>();
    product->Key = products_.add(product, key);
    key = product->Key;
    return product;
}

std::shared_ptr<ClsProduct> ClsProducts::item(const Variant& indexOrKey) const {
    return products_.at<ClsProduct>(indexOrKey);
}

void ClsProducts::remove(const Variant& indexOrKey) { products_.remove(indexOrKey); }

void ClsProducts::loadReorder(db::Connection& conn) {
    clear();
    auto rows = conn.openRecordset("SELECT * FROM [Q-List Supplier Reorder Grid]");
    for (; !rows->eof(); rows->moveNext()) {
        std::string key = "ID" + rows->value("StockID").textOr();
        auto product = add(key);
        for (std::size_t column = 0; column < rows->fieldCount(); ++column) {
            std::string name = rows->field(column).name;
            name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
            product->setValue(Variant(name), rows->value(column));
        }
    }
    rows->close();
}

const automation::ClassInfo& ClsProducts::classInfo() const {
    static const automation::ClassInfo info =
        automation::ClassBuilder<ClsProducts>("clsProducts")
            .method("Add", {{"Key", V::String}, {"sKey", V::String, true}}, V::Object,
                    [](ClsProducts& c, Args& a) {
                        std::string key = a.text(0);
                        auto product = c.add(key);
                        a[0] = Variant(key);
                        return Variant(product);
                    })
            .method("Item", automation::DispIdValue, {{"vntIndexKey"}}, V::Object,
                    [](ClsProducts& c, Args& a) { return Variant(automation::ObjectRef(c.item(a[0]))); })
            .method("Count", {}, V::Long, [](ClsProducts& c, Args&) { return Variant(c.count()); })
            .method("Remove", {{"vntIndexKey"}}, V::Empty,
                    [](ClsProducts& c, Args& a) {
                        c.remove(a[0]);
                        return Variant();
                    })
            .method("NewEnum", automation::DispIdNewEnum, {}, V::Object,
                    [](ClsProducts& c, Args&) { return enumerator(c.products_); })
            .method("Clear", {}, V::Empty,
                    [](ClsProducts& c, Args&) {
                        c.clear();
                        return Variant();
                    })
            .method("LoadReorder", {}, V::Empty,
                    [](ClsProducts& c, Args&) {
                        c.loadReorder(core::requireConnection(core::hostConnection()));
                        return Variant();
                    })
            .build();
    return info;
}

}  // namespace operations
