// Purchase orders: the pricing of their lines for the order's supplier, the rows written into
// tvSupplierOrders and tvSupplierOrdersItems, and the collections the host may drive by name.

#include <gtest/gtest.h>

#include <string>

#include "core/thread_state.h"
#include "operations/operations.h"
#include "operations/purchase_orders.h"
#include "tests/operations/operations_fixture.h"

namespace opstest {
namespace {

using automation::Variant;
using operations::ClsDocument;
using operations::ClsDocuments;

class PurchaseOrders : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        // Supplier 7 sells A (1) at 10 and B (2) at 5; C (3) at 10.03; D (4) has no price for 7.
        seed(R"(
            INSERT INTO tvStock (StockID, "Key", VATPerc) VALUES (1, 'A-01', 16), (2, 'B-02', 0), (3, 'C-03', 16), (4, NULL, 16);
            INSERT INTO tvStockSupplier (StockID, SupplierID, CostPrice, RefSupplier) VALUES
                (1, 7, 10, 'REF-A'), (2, 7, 5, NULL), (3, 7, 10.03, 'REF-C'), (1, 3, 11, 'OTRA'), (2, 8, 0, NULL);
        )");
    }

    std::shared_ptr<ClsDocument> order(ClsDocuments& orders, std::int32_t supplier,
                                       std::vector<std::pair<std::int32_t, double>> lines) {
        auto document = orders.addEdit(supplier);
        document->SupplierID = supplier;
        for (auto [stockId, quantity] : lines) {
            auto line = document->items()->add("ID" + std::to_string(stockId));
            line->StockID = stockId;
            line->Quantity = quantity;
            line->Description = "Producto " + std::to_string(stockId);
        }
        return document;
    }

    Variant header(std::int32_t orderId, const std::string& column) {
        return scalar("SELECT [" + column + "] FROM tvSupplierOrders WHERE OrderID=" + std::to_string(orderId));
    }
};

TEST_F(PurchaseOrders, LinesArePricedForTheSupplierAndWrittenInOrder) {
    ClsDocuments orders;
    auto document = order(orders, 7, {{1, 2}, {2, 1}});
    orders.generate(*conn);

    EXPECT_DOUBLE_EQ(document->SubTotal, 25);
    EXPECT_DOUBLE_EQ(document->TotalVAT, 3.2);
    EXPECT_DOUBLE_EQ(document->Total, 28.2);
    EXPECT_EQ(document->VATPerc, 12.8f);
    ASSERT_GT(document->DocumentID, 0);

    const std::int32_t id = document->DocumentID;
    EXPECT_EQ(header(id, "SupplierID"), Variant(7));
    EXPECT_EQ(header(id, "DateOrder"), Variant(runtime::fromCivil(2026, 12, 13, 10, 30)));
    EXPECT_EQ(header(id, "Currency"), Variant("MXN"));
    EXPECT_DOUBLE_EQ(header(id, "SubTotal").toDouble(), 25);
    EXPECT_EQ(header(id, "VAT"), Variant(12.8f));
    EXPECT_DOUBLE_EQ(header(id, "Total").toDouble(), 28.2);
    EXPECT_DOUBLE_EQ(header(id, "Balance").toDouble(), 28.2);
    EXPECT_EQ(header(id, "Title"), Variant("Orden de compra"));
    EXPECT_EQ(header(id, "Language"), Variant(std::int16_t{3}));
    EXPECT_EQ(header(id, "Rate"), Variant(std::int16_t{1}));
    EXPECT_EQ(header(id, "Paid"), Variant(std::int16_t{0}));
    EXPECT_EQ(header(id, "StatusPaid"), Variant(std::int16_t{3}));
    EXPECT_TRUE(header(id, "TotalLetter").isNull());
    EXPECT_EQ(header(id, "ClientOrderID"), Variant(0));  // not written: the table's default

    auto lines = conn->openRecordset("SELECT * FROM tvSupplierOrdersItems WHERE OrderID=" + std::to_string(id) +
                                     " ORDER BY LineNbr");
    struct Line {
        int lineNbr, stockId;
        double quantity, price, total;
        float vat;
        Variant key, keySupplier, description;
    } expected[] = {{1, 1, 2, 10, 20, 16, "A-01", "REF-A", "Producto 1"},
                    {2, 2, 1, 5, 5, 0, "B-02", Variant::null(), "Producto 2"}};
    for (const auto& e : expected) {
        ASSERT_FALSE(lines->eof());
        EXPECT_EQ(lines->value("LineNbr"), Variant(std::int16_t(e.lineNbr)));
        EXPECT_EQ(lines->value("StockID"), Variant(e.stockId));
        EXPECT_DOUBLE_EQ(lines->value("Quantity").toDouble(), e.quantity);
        EXPECT_DOUBLE_EQ(lines->value("Price Unit").toDouble(), e.price);
        EXPECT_DOUBLE_EQ(lines->value("Total").toDouble(), e.total);
        EXPECT_EQ(lines->value("VATPerc"), Variant(e.vat));
        EXPECT_EQ(lines->value("Key"), e.key);
        EXPECT_EQ(lines->value("KeySupplier"), e.keySupplier);
        EXPECT_EQ(lines->value("Description"), e.description);
        lines->moveNext();
    }
    EXPECT_TRUE(lines->eof());
}

TEST_F(PurchaseOrders, TotalsOfTheEdgeCases) {
    struct Case {
        const char* what;
        std::int32_t supplier;
        std::vector<std::pair<std::int32_t, double>> lines;
        double subTotal, totalVat;
        float vatPerc;
    } cases[] = {
        // Each line's VAT (1.6048) is brought to cents before it is added.
        {"VAT per line to cents", 7, {{3, 1}, {3, 1}}, 20.06, 3.20, 3.2f / 20.06f * 100},
        {"no price for the supplier", 7, {{4, 3}}, 0, 0, 0},
        {"every line free", 8, {{2, 4}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClsDocuments orders;
        auto document = order(orders, c.supplier, c.lines);
        orders.generate(*conn);
        EXPECT_DOUBLE_EQ(document->SubTotal, c.subTotal);
        EXPECT_DOUBLE_EQ(document->TotalVAT, c.totalVat);
        EXPECT_FLOAT_EQ(document->VATPerc, c.vatPerc);
        // The column keeps a single's seven significant digits.
        EXPECT_NEAR(header(document->DocumentID, "VAT").toSingle(), c.vatPerc, 1e-4);
    }
    // Without a supplier price the line costs 0 and carries no supplier reference.
    EXPECT_EQ(scalar("SELECT Count(*) FROM tvSupplierOrdersItems WHERE StockID=4 AND [Price Unit]=0 AND Total=0"
                     " AND KeySupplier Is Null AND [Key] Is Null"),
              Variant(1));
}

TEST_F(PurchaseOrders, GenerateLinksTheClientOrderAndSavingAgainWritesAnotherOrder) {
    ClsDocuments orders;
    auto first = order(orders, 7, {{1, 1}});
    auto second = order(orders, 3, {{1, 1}});
    orders.ClientOrderID = 5001;
    orders.generate(*conn);
    EXPECT_LT(first->DocumentID, second->DocumentID);
    EXPECT_EQ(header(first->DocumentID, "ClientOrderID"), Variant(5001));
    EXPECT_DOUBLE_EQ(header(second->DocumentID, "SubTotal").toDouble(), 11);

    const std::int32_t before = first->DocumentID;
    first->save(*conn);
    EXPECT_NE(first->DocumentID, before);
    EXPECT_EQ(count("SELECT Count(*) FROM tvSupplierOrders"), 3);
    EXPECT_EQ(count("SELECT Count(*) FROM tvSupplierOrdersItems"), 3);
}

TEST_F(PurchaseOrders, AFailingOrderLeavesNothingOfItselfAndStopsTheRest) {
    // A new row is inserted at AddNew and completed by Update: the refusal comes at Update.
    seed("CREATE TRIGGER refuse_line BEFORE UPDATE ON tvSupplierOrdersItems WHEN NEW.StockID = 2"
         " BEGIN SELECT RAISE(ABORT, 'line refused'); END;");
    ClsDocuments orders;
    auto saved = order(orders, 7, {{1, 1}});
    auto failing = order(orders, 3, {{1, 1}, {2, 1}});
    auto never = order(orders, 8, {{1, 1}});
    EXPECT_THROW(orders.generate(*conn), automation::AutomationError);

    // The order before the failure stays; the failing one has no header without lines.
    EXPECT_GT(saved->DocumentID, 0);
    EXPECT_EQ(failing->DocumentID, 0);
    EXPECT_EQ(never->DocumentID, 0);
    EXPECT_EQ(count("SELECT Count(*) FROM tvSupplierOrders"), 1);
    EXPECT_EQ(count("SELECT Count(*) FROM tvSupplierOrdersItems"), 1);
}

TEST_F(PurchaseOrders, TheCollectionsByName) {
    auto orders = operations::createClsDocuments();
    std::vector<Variant> args{Variant("IDNew")};
    auto first = orders->call("Add", args);
    EXPECT_EQ(args[0], Variant("ID-1"));
    args = {Variant("IDNew")};
    orders->call("Add", args);
    EXPECT_EQ(args[0], Variant("ID-2"));
    EXPECT_THROW(orders->callValues("Add", {Variant("id-1")}), automation::AutomationError);

    // AddEdit finds an order by supplier whatever its key; Item of a missing key is Nothing.
    first.toObject()->put("SupplierID", 7);
    EXPECT_EQ(orders->callValues("AddEdit", {Variant(7)}), first);
    EXPECT_EQ(orders->callValues("Count", {}), Variant(2));
    EXPECT_EQ(orders->callValues("AddEdit", {Variant(9)}).toObject()->get("Key"), Variant("ID-3"));
    EXPECT_TRUE(orders->callValues("Item", {Variant("nada")}).isNothing());
    EXPECT_EQ(orders->callValues("Item", {Variant(1)}), first);

    // Lines may share a key when no collection key is given; a missing line raises.
    auto lines = first.toObject()->get("clsDocumentItems").toObject();
    lines->callValues("Add", {Variant("ID12"), Variant("")});
    lines->callValues("Add", {Variant("ID12")});
    EXPECT_EQ(lines->callValues("Count", {}), Variant(2));
    EXPECT_THROW(lines->callValues("Item", {Variant("ID12")}), automation::AutomationError);
    EXPECT_THROW(lines->callValues("Item", {Variant(3)}), automation::AutomationError);
    EXPECT_EQ(automation::enumerate(*lines).size(), 2u);

    // A replaced set of lines is the one saved.
    auto replacement = operations::createClsDocumentItems();
    replacement->callValues("Add", {Variant("ID1"), Variant("uno")}).toObject()->put("StockID", 1);
    first.toObject()->put("clsDocumentItems", Variant(replacement));
    first.toObject()->callValues("Save", {});
    EXPECT_EQ(count("SELECT Count(*) FROM tvSupplierOrdersItems"), 1);
    EXPECT_EQ(scalar("SELECT StockID FROM tvSupplierOrdersItems"), Variant(1));
}

}  // namespace
}  // namespace opstest
