// The supplier reorder: the work table of quantities to order, the non-modal window with its
// grid, and the purchase orders its button generates, one per supplier.

#include <gtest/gtest.h>

#include <string>

#include "core/thread_state.h"
#include "operations/operations.h"
#include "operations/supplier_reorder_form.h"
#include "platform/ui/form.h"
#include "tests/operations/operations_fixture.h"

namespace opstest {
namespace {

using automation::Variant;

constexpr std::int32_t StockModule = 7;

class SupplierReorder : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        // Product 12 has three supplier links (7 first), 15 none; 11 is not selected below.
        seed(R"(
            INSERT INTO engModules (ModuleID, ModuleName, TableName, FieldName) VALUES
                (7, 'Inventario', 'tvStock', 'StockID'), (9, 'Inventario nuevo', 'tvStock', NULL);
            INSERT INTO tvStock (StockID, "Key", VATPerc, Item, Familly, "Group", QtyToOrder) VALUES
                (11, 'T-11', 16, 'Tornillo', 'Ferretería', 'Fijación', 100),
                (12, 'S-12', 16, 'Silla', 'Muebles', 'Oficina', 4),
                (15, 'L-15', 0, 'Lámpara', 'Muebles', NULL, 2.5);
            INSERT INTO tvSuppliers (SupplierID, Supplier, Deleted) VALUES (3, 'Bolt', 0), (7, 'Acme', 0), (9, 'Cerrado', 1);
            INSERT INTO tvStockSupplier (StockID, SupplierID, CostPrice) VALUES
                (12, 7, 800), (12, 3, 850), (12, 9, 700), (11, 3, 1), (11, 7, 2);
        )");
    }

    std::shared_ptr<ui::Form> window() { return ui::findOpenForm("frmSupplierReorder"); }
    ui::Grid& grid() { return window()->grid("jgdItems"); }
    int column(const char* key) { return grid().columnIndex(key); }

    struct WorkRow {
        int stockId;
        double quantity;
        Variant supplier;
        bool operator==(const WorkRow&) const = default;
    };
    std::vector<WorkRow> workTable() {
        std::vector<WorkRow> rows;
        auto rs = conn->openRecordset("SELECT * FROM tvSupplierReorder ORDER BY SupplierReorderID");
        for (; !rs->eof(); rs->moveNext())
            rows.push_back({rs->value("StockID").toLong(), rs->value("QtyToOrder").toDouble(), rs->value("SupplierID")});
        return rows;
    }

    struct OrderLine {
        int order, supplier, lineNbr, stockId;
        double quantity;
        std::string description;
        bool operator==(const OrderLine&) const = default;
    };
    std::vector<OrderLine> orderLines() {
        std::vector<OrderLine> rows;
        auto rs = conn->openRecordset(
            "SELECT o.OrderID, o.SupplierID, i.LineNbr, i.StockID, i.Quantity, i.Description FROM tvSupplierOrders o"
            " INNER JOIN tvSupplierOrdersItems i ON i.OrderID = o.OrderID ORDER BY o.OrderID, i.LineNbr");
        for (; !rs->eof(); rs->moveNext())
            rows.push_back({rs->value("OrderID").toLong(), rs->value("SupplierID").toLong(), rs->value("LineNbr").toLong(),
                            rs->value("StockID").toLong(), rs->value("Quantity").toDouble(),
                            rs->value("Description").textOr()});
        return rows;
    }
};

TEST_F(SupplierReorder, FillsTheWorkTableAndOpensTheWindowOnItsRows) {
    seed("INSERT INTO tvSupplierReorder (StockID, QtyToOrder) VALUES (11, 1);");
    run("SupplierReorder", "12, 15", StockModule);

    // The first supplier link is preset; a product without one has none.
    EXPECT_EQ(workTable(), (std::vector<WorkRow>{{12, 4, Variant(7)}, {15, 2.5, Variant::null()}}));
    EXPECT_TRUE(refreshGrid());
    ASSERT_EQ(ui->formsShown().size(), 1u);
    EXPECT_EQ(ui->formsShown()[0].caption, "Productos por ordenar");
    EXPECT_FALSE(ui->formsShown()[0].modal);
    ASSERT_TRUE(window());
    EXPECT_TRUE(window()->isVisible());

    // The grid shows the rows of "Q-List Supplier Reorder Grid"; deleted suppliers are not offered.
    ASSERT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(grid().cell(0, "StockID"), Variant(12));
    EXPECT_EQ(grid().cell(0, "Familly"), Variant("Muebles"));
    EXPECT_EQ(grid().cell(0, "Item"), Variant("Silla"));
    EXPECT_EQ(grid().cell(0, "QtyToOrder"), Variant(4.0));
    EXPECT_EQ(grid().cellText(0, column("SupplierID")), "Acme");
    EXPECT_TRUE(grid().cell(1, "Group").isNull());
    EXPECT_EQ(grid().cell(1, "SupplierID"), Variant(0));
    EXPECT_EQ(grid().cellText(1, column("SupplierID")), "");  // no supplier chosen shows none, not "0"
    EXPECT_EQ(grid().cellText(1, column("QtyToOrder")), "2.5");
    EXPECT_EQ(grid().column(column("SupplierID")).valueList.size(), 2u);
    EXPECT_EQ(grid().column(column("SupplierID")).caption, "Proveedor");
}

TEST_F(SupplierReorder, TheSelectionDecidesWhatHappens) {
    // A module without a key column only gets it; nothing else changes.
    seed("INSERT INTO tvSupplierReorder (StockID, QtyToOrder) VALUES (11, 1);");
    run("SupplierReorder", "12", 9);
    EXPECT_EQ(scalar("SELECT FieldName FROM engModules WHERE ModuleID=9"), Variant("StockID"));
    EXPECT_EQ(workTable(), (std::vector<WorkRow>{{11, 1, Variant::null()}}));
    EXPECT_TRUE(ui->formsShown().empty());
    EXPECT_FALSE(refreshGrid());

    // A list ending with a comma writes its rows but opens no window.
    run("SupplierReorder", "12,", StockModule);
    EXPECT_EQ(workTable(), (std::vector<WorkRow>{{12, 4, Variant(7)}}));
    EXPECT_TRUE(ui->formsShown().empty());
    EXPECT_TRUE(refreshGrid());

    // A list that is not made of whole numbers is refused before the work table is touched.
    run("SupplierReorder", "12) OR (1=1", StockModule);
    EXPECT_EQ(workTable(), (std::vector<WorkRow>{{12, 4, Variant(7)}}));
    EXPECT_EQ(ui->messages().size(), 1u);
}

TEST_F(SupplierReorder, AQueryWithoutTheQuantityStopsAtTheFirstProduct) {
    seed("DROP VIEW \"Q-List Supplier Reorder\"; CREATE VIEW \"Q-List Supplier Reorder\" AS SELECT StockID FROM tvStock;");
    run("SupplierReorder", "12, 15", StockModule);
    EXPECT_EQ(titledMessages(),
              std::vector<std::string>{"Orrick|No existe el campo 'QtyToOrder' en la consulta 'Q-List Supplier Reorder'"});
    EXPECT_TRUE(workTable().empty());
    EXPECT_TRUE(ui->formsShown().empty());
    EXPECT_FALSE(refreshGrid());
}

TEST_F(SupplierReorder, ARefusedRowLeavesTheWorkTableAsItWasAndOpensNoWindow) {
    seed(R"(
        INSERT INTO tvSupplierReorder (StockID, QtyToOrder) VALUES (11, 1);
        CREATE TRIGGER refuse_lamp_insert BEFORE INSERT ON tvSupplierReorder
        BEGIN SELECT RAISE(ABORT, 'lámpara rechazada') WHERE NEW.StockID = 15; END;
        CREATE TRIGGER refuse_lamp_update BEFORE UPDATE ON tvSupplierReorder
        BEGIN SELECT RAISE(ABORT, 'lámpara rechazada') WHERE NEW.StockID = 15; END;
    )");
    run("SupplierReorder", "12, 15", StockModule);
    EXPECT_EQ(workTable(), (std::vector<WorkRow>{{11, 1, Variant::null()}}));
    EXPECT_TRUE(ui->formsShown().empty());
    EXPECT_FALSE(refreshGrid());
    const auto messages = titledMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Productos por ordenar|No se pudo preparar la lista de productos por ordenar", 0), 0u)
        << messages[0];
    EXPECT_NE(messages[0].find("lámpara rechazada"), std::string::npos) << messages[0];
}

TEST_F(SupplierReorder, GenerateMakesOneOrderPerSupplierInTheOrderTheyFirstAppear) {
    seed("INSERT INTO tvStockSupplier (StockID, SupplierID, CostPrice) VALUES (11, 7, 2), (15, 3, 30);");
    run("SupplierReorder", "12, 15, 11", StockModule);
    // Rows for suppliers 7, 3, 7, typed as the clerk types them.
    grid().type(1, column("SupplierID"), "bolt");
    grid().type(1, column("QtyToOrder"), "1,000.5");
    grid().type(2, column("SupplierID"), "Acme");
    window()->press("cmdGenerate");

    const auto lines = orderLines();
    ASSERT_EQ(lines.size(), 3u);
    const int acme = lines[0].order, bolt = lines[2].order;
    EXPECT_EQ(lines, (std::vector<OrderLine>{{acme, 7, 1, 12, 4, "Silla"},
                                             {acme, 7, 2, 11, 100, "Tornillo"},
                                             {bolt, 3, 1, 15, 1000.5, "Lámpara"}}));
    EXPECT_LT(acme, bolt);
    EXPECT_EQ(form->opened, (std::vector<std::string>{"SupplierOrder " + std::to_string(acme),
                                                      "SupplierOrder " + std::to_string(bolt)}));
    // Supplier 7's prices: 4 × 800 + 100 × 2.
    EXPECT_DOUBLE_EQ(scalar("SELECT SubTotal FROM tvSupplierOrders WHERE OrderID=" + std::to_string(acme)).toDouble(), 3400);
    EXPECT_EQ(scalar("SELECT ClientOrderID FROM tvSupplierOrders WHERE OrderID=" + std::to_string(acme)), Variant(0));
    EXPECT_FALSE(window());
    EXPECT_TRUE(ui->messages().empty());
}

// A quantity typed that is no number of 0 or more, or a supplier typed that names no single
// supplier, is refused naming its row and column as the clerk leaves the cell, and again by
// Generar Compras, which then writes nothing; the cell keeps what it held.
TEST_F(SupplierReorder, WhatTheCellsCannotTakeIsRefusedAndNothingIsOrdered) {
    const std::string example = "; escriba la cantidad en cifras, por ejemplo 10 o 2.5.";
    const struct {
        const char* column;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"QtyToOrder", "diez", "Fila 2, columna Cantidad: \"diez\" no es un número"},
        {"QtyToOrder", "10 cajas", "Fila 2, columna Cantidad: \"10 cajas\" no es un número"},
        {"QtyToOrder", "", "Fila 2, columna Cantidad: está vacía"},
        {"QtyToOrder", "-5", "Fila 2, columna Cantidad: -5 es menor que 0; escriba una cantidad de 0 o más."},
        {"SupplierID", "Zeta", "Fila 2: \"Zeta\" no está en la lista \"Proveedor\": escriba el nombre de una de sus "
                               "entradas o elíjala en la lista."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui->clearRecords();
        run("SupplierReorder", "12, 15", StockModule);
        grid().type(1, column("SupplierID"), "Bolt");
        grid().type(1, column(c.column), c.typed);
        std::string refusal = c.refusal;
        if (refusal.back() != '.') refusal += example;
        EXPECT_EQ(grid().refusal(1, column(c.column)), refusal);
        EXPECT_EQ(grid().cellText(1, column(c.column)), c.typed);  // shown as typed, to be corrected
        window()->press("cmdGenerate");
        EXPECT_EQ(titledMessages(), std::vector<std::string>{"Orden de compra|" + refusal});
        EXPECT_TRUE(orderLines().empty());
        ASSERT_TRUE(window());
        // What the product holds is what it held before.
        auto& products = std::dynamic_pointer_cast<operations::SupplierReorderForm>(window())->products();
        EXPECT_EQ(products.item(Variant(2))->QtyToOrder, 2.5);
        EXPECT_EQ(products.item(Variant(2))->SupplierID, 3);
        window()->unload();
    }
}

// Nothing is ordered at 0: the clerk says whether the other rows go without those at 0.
TEST_F(SupplierReorder, RowsAtZeroAreLeftOutOnlyOnTheClerksWord) {
    run("SupplierReorder", "12, 11", StockModule);
    grid().type(1, column("QtyToOrder"), "0");
    const std::string asked = "Orden de compra|La fila 2 tiene cantidad 0 y no se pedirá.\n"
                              "¿Generar las compras de las demás filas?";
    ui->queue(ui::Answer::No);
    window()->press("cmdGenerate");
    EXPECT_EQ(titledMessages(), std::vector<std::string>{asked});
    EXPECT_TRUE(orderLines().empty());
    ASSERT_TRUE(window());

    ui->clearRecords();
    ui->queue(ui::Answer::Yes);
    window()->press("cmdGenerate");
    EXPECT_EQ(titledMessages(), std::vector<std::string>{asked});
    const auto lines = orderLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].stockId, 12);

    // With every row at 0 there is nothing to ask.
    ui->clearRecords();
    run("SupplierReorder", "11", StockModule);
    grid().type(0, column("QtyToOrder"), "0");
    window()->press("cmdGenerate");
    EXPECT_EQ(titledMessages(),
              std::vector<std::string>{"Orden de compra|Ninguna fila tiene cantidad que pedir: escriba la cantidad de "
                                       "cada producto en la columna Cantidad. No se generó ninguna compra."});
    EXPECT_EQ(orderLines().size(), 1u);
}

TEST_F(SupplierReorder, GenerateWantsASupplierOnEveryRow) {
    run("SupplierReorder", "12, 15", StockModule);
    window()->press("cmdGenerate");
    EXPECT_EQ(titledMessages(), std::vector<std::string>{"Orden de compra|Falta asignar proveedores"});
    EXPECT_TRUE(orderLines().empty());
    ASSERT_TRUE(window());

    // Deleting the row without a supplier leaves only the other one to order.
    grid().deleteRow(1);
    window()->press("cmdGenerate");
    EXPECT_EQ(orderLines().size(), 1u);
    EXPECT_EQ(orderLines()[0].stockId, 12);
    EXPECT_EQ(form->opened.size(), 1u);
}

// A row added in the grid shows and orders its product as the stock holds it; a product that
// has no price with the supplier chosen goes out at 0 only once the clerk says so.
TEST_F(SupplierReorder, RowsAddedInTheGridAreOrderedToo) {
    run("SupplierReorder", "12", StockModule);
    auto& products = std::dynamic_pointer_cast<operations::SupplierReorderForm>(window())->products();
    grid().appendRow({Variant(15), {}, {}, {}, Variant(3.0), Variant(7)});
    grid().appendRow({Variant(11), {}, {}, {}, Variant(1.0), {}});
    ASSERT_EQ(products.count(), 3);
    EXPECT_EQ(products.item(Variant(2))->Key, "ID-1");
    EXPECT_EQ(products.item(Variant(3))->Key, "ID-2");
    // The screw's first supplier link (3) is preset, as for the rows the host prepared.
    EXPECT_EQ(products.item(Variant("ID-2"))->SupplierID, 3);
    for (int row : {1, 2}) {
        std::vector<std::string> shown;
        for (const char* key : {"Familly", "Group", "Item"}) shown.push_back(grid().cell(row, column(key)).textOr("Null"));
        EXPECT_EQ(shown, row == 1 ? (std::vector<std::string>{"Muebles", "Null", "Lámpara"})
                                  : (std::vector<std::string>{"Ferretería", "Fijación", "Tornillo"}));
    }

    const std::string told = "Orden de compra|Estos productos no tienen precio con el proveedor elegido y se pedirían "
                             "a precio 0:\nLámpara (Acme)\n¿Generar las compras así?";
    ui->queue(ui::Answer::No);
    window()->press("cmdGenerate");
    EXPECT_EQ(titledMessages(), std::vector<std::string>{told});
    EXPECT_TRUE(orderLines().empty());
    ASSERT_TRUE(window());

    ui->queue(ui::Answer::Yes);
    window()->press("cmdGenerate");
    const auto lines = orderLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].description, "Lámpara");
    EXPECT_EQ(lines[2].description, "Tornillo");
    EXPECT_EQ(form->opened.size(), 2u);
}

// A row added in the grid names its product first: the grid takes no row without one, and the
// window takes back, with a word, a row whose StockID names no product of the stock.
TEST_F(SupplierReorder, ARowAddedInTheGridNamesAProductOfTheStock) {
    run("SupplierReorder", "12", StockModule);
    auto& products = std::dynamic_pointer_cast<operations::SupplierReorderForm>(window())->products();
    EXPECT_THROW(grid().appendRow({{}, {}, {}, Variant("Lámpara"), Variant(3.0), Variant(7)}), std::logic_error);
    struct Case {
        Variant stockId;
        bool kept;
    };
    const Case cases[] = {{Variant(999), false}, {Variant("abc"), false}, {Variant(0), false}, {Variant("15"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stockId.textOr());
        const auto told = titledMessages().size();
        const int rows = grid().rowCount();
        grid().appendRow({c.stockId, {}, {}, {}, Variant(3.0), Variant(7)});
        EXPECT_EQ(grid().rowCount(), rows + (c.kept ? 1 : 0));
        EXPECT_EQ(products.count(), grid().rowCount());
        const auto messages = titledMessages();
        const std::vector<std::string> now(messages.begin() + static_cast<long>(told), messages.end());
        if (c.kept) EXPECT_TRUE(now.empty());
        else
            EXPECT_EQ(now, std::vector<std::string>{"Productos por ordenar|No hay ningún producto número " +
                                                    c.stockId.textOr() + " en el inventario: la fila no se agregó. "
                                                    "Escriba en la fila nueva el número de un producto del inventario."});
    }
    ui->queue(ui::Answer::Yes);  // the lamp has no price with Acme
    window()->press("cmdGenerate");
    EXPECT_EQ(orderLines().size(), 2u);
    for (const auto& line : orderLines()) EXPECT_TRUE(line.stockId == 12 || line.stockId == 15) << line.stockId;
}

// A row without a product (from the host's work table) is never ordered: Generate names it and
// writes nothing until it is deleted.
TEST_F(SupplierReorder, ARowWithoutAProductStopsGenerate) {
    seed("INSERT INTO tvSupplierReorder (StockID, QtyToOrder, SupplierID) VALUES (NULL, 3, 7);");
    run("SupplierReorder", "12", StockModule);
    ASSERT_EQ(grid().rowCount(), 2);
    const int productless = grid().cell(0, "StockID").toLong() == 0 ? 0 : 1;
    window()->press("cmdGenerate");
    EXPECT_EQ(titledMessages(), std::vector<std::string>{"Orden de compra|La fila " + std::to_string(productless + 1) +
                                                         " no tiene producto: bórrela y agregue el producto en la fila "
                                                         "nueva."});
    EXPECT_TRUE(orderLines().empty());
    ASSERT_TRUE(window());

    grid().deleteRow(productless);
    window()->press("cmdGenerate");
    ASSERT_EQ(orderLines().size(), 1u);
    EXPECT_EQ(orderLines()[0].stockId, 12);
}

TEST_F(SupplierReorder, AnEmptyGridClosesTheWindowWithoutOrders) {
    run("SupplierReorder", "12", StockModule);
    grid().deleteRow(0);
    window()->press("cmdGenerate");
    EXPECT_FALSE(window());
    EXPECT_TRUE(orderLines().empty());
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(SupplierReorder, BoxesOfTheOrdersWriteWaitForItsEnd) {
    // The supplier's reference cannot be read: the lookup's box comes while the orders are written.
    seed("ALTER TABLE tvStockSupplier DROP COLUMN RefSupplier;");
    run("SupplierReorder", "12", StockModule);
    const auto& levels = watchTransactionsAtMessages();
    window()->press("cmdGenerate");
    EXPECT_EQ(count("SELECT Count(*) FROM tvSupplierOrders"), 1);
    ASSERT_FALSE(levels.empty());
    for (int level : levels) EXPECT_EQ(level, 0);
}

TEST_F(SupplierReorder, AFailedGenerateWritesNoOrderAndKeepsTheWindow) {
    seed("CREATE TRIGGER refuse_bolt BEFORE UPDATE ON tvSupplierOrders WHEN NEW.SupplierID = 3"
         " BEGIN SELECT RAISE(ABORT, 'proveedor bloqueado'); END;"
         "INSERT INTO tvStockSupplier (StockID, SupplierID, CostPrice) VALUES (15, 3, 30), (15, 7, 31);");
    run("SupplierReorder", "12, 15", StockModule);
    grid().edit(1, column("SupplierID"), Variant(3));
    window()->press("cmdGenerate");

    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].title, "Orden de compra");
    EXPECT_NE(ui->messages()[0].text.find("proveedor bloqueado"), std::string::npos);
    EXPECT_EQ(count("SELECT Count(*) FROM tvSupplierOrders"), 0);
    EXPECT_TRUE(form->opened.empty());
    EXPECT_TRUE(window());

    // Corrected, the next click goes through.
    grid().edit(1, column("SupplierID"), Variant(7));
    window()->press("cmdGenerate");
    EXPECT_EQ(count("SELECT Count(*) FROM tvSupplierOrders"), 1);
}

TEST_F(SupplierReorder, OpenSupplierReorderLinksTheClientOrderAndLeavesTheWorkTable) {
    seed("INSERT INTO tvSupplierReorder (StockID, QtyToOrder, SupplierID) VALUES (12, 2, 3);");
    main->put("ClientOrderID", 5001);
    call("OpenSupplierReorder");
    EXPECT_EQ(workTable(), (std::vector<WorkRow>{{12, 2, Variant(3)}}));
    EXPECT_FALSE(refreshGrid());
    ASSERT_TRUE(window());
    window()->press("cmdGenerate");
    EXPECT_EQ(scalar("SELECT ClientOrderID FROM tvSupplierOrders"), Variant(5001));

    // The stock grid's reorder is not linked to the client order the window had before.
    seed("DELETE FROM tvSupplierOrders;");
    run("SupplierReorder", "12", StockModule);
    window()->press("cmdGenerate");
    EXPECT_EQ(scalar("SELECT ClientOrderID FROM tvSupplierOrders"), Variant(0));
}

TEST_F(SupplierReorder, AnOpenWindowKeepsItsRowsAndGenerateUsesTheConnectionOfTheClick) {
    run("SupplierReorder", "12", StockModule);
    run("SupplierReorder", "15", StockModule);
    // The work table was refilled, but the window was only brought forward.
    EXPECT_EQ(workTable(), (std::vector<WorkRow>{{15, 2.5, Variant::null()}}));
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().cell(0, "StockID"), Variant(12));

    auto other = coretest::newHostDatabase();
    main->put("Conn", Variant(other));
    ui->queue(ui::Answer::Yes);  // that database holds no supplier's price for the chair
    window()->press("cmdGenerate");
    EXPECT_EQ(other->scalar("SELECT Count(*) FROM tvSupplierOrders"), Variant(1));
    EXPECT_EQ(count("SELECT Count(*) FROM tvSupplierOrders"), 0);
}

TEST_F(SupplierReorder, TwoRowsOfOneProductAreToldAndNoWindowOpens) {
    seed("INSERT INTO tvSupplierReorder (StockID, QtyToOrder) VALUES (12, 1), (12, 2);");
    EXPECT_THROW(call("OpenSupplierReorder"), automation::AutomationError);
    EXPECT_FALSE(window());

    // From the stock grid, a product selected twice is named, and nothing is prepared.
    seed("DELETE FROM tvSupplierReorder;");
    run("SupplierReorder", "15, 12, 11, 12", StockModule);
    EXPECT_FALSE(window());
    EXPECT_FALSE(refreshGrid());
    EXPECT_EQ(titledMessages(), std::vector<std::string>{"Productos por ordenar|El producto Silla (S-12) está "
                                                         "seleccionado más de una vez; selecciónelo una sola vez."});
    EXPECT_TRUE(workTable().empty());

    // A window the host's grid query cannot fill is told too, and the grid is not refreshed.
    ui->clearRecords();
    seed("DROP VIEW \"Q-List Supplier Reorder Grid\";"
         "CREATE VIEW \"Q-List Supplier Reorder Grid\" AS SELECT r.StockID, r.QtyToOrder, r.SupplierID"
         " FROM tvSupplierReorder r, (SELECT 1 UNION ALL SELECT 2);");
    run("SupplierReorder", "12", StockModule);
    EXPECT_FALSE(window());
    EXPECT_FALSE(refreshGrid());
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text.rfind("No se pudo abrir la ventana de productos por ordenar.\n", 0), 0u);
}

TEST(ReorderProduct, ValueAddressesAFieldByNumberOrExactName) {
    operations::ClsProduct product;
    struct Case {
        Variant column, written, read;
    } cases[] = {{Variant(1), Variant("12"), Variant(12)},
                 {Variant("StockID"), Variant(13.0), Variant(13)},
                 {Variant("2"), Variant("Muebles"), Variant("Muebles")},
                 {Variant("Group"), Variant::null(), Variant::null()},
                 {Variant(4.0), Variant("Silla"), Variant("Silla")},
                 {Variant("QtyToOrder"), Variant("2.5"), Variant(2.5)},
                 {Variant(std::int16_t{6}), Variant("7"), Variant(7)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(automation::describe(c.column));
        product.setValue(c.column, c.written);
        EXPECT_EQ(product.value(c.column), c.read);
    }
    // Another letter case or number reaches no field.
    product.setValue(Variant("familly"), Variant("Otra"));
    product.setValue(Variant(7), Variant("Otra"));
    EXPECT_EQ(product.Familly, "Muebles");
    EXPECT_TRUE(product.value(Variant("familly")).isEmpty());
    EXPECT_TRUE(product.value(Variant(0)).isEmpty());
    EXPECT_TRUE(product.value(Variant()).isEmpty());
}

}  // namespace
}  // namespace opstest
