// The driver's --interactive mode as a person at a terminal uses it: the driver runs on a
// pseudo-terminal and reads what the person types.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/runtime/format.h"
#include "tests/support/driver_fixture.h"
#include "tests/support/terminal_session.h"
#include "tests/tools/command_output.h"
#include "tests/tools/supplier_order_lines.h"

namespace {

class TerminalDriver : public driver_support::DriverTest {
protected:
    TerminalDriver() : DriverTest("addin-terminal") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        const auto created = driver_support::run("new-db --layout ZVK9 --seed " + std::string(ADDIN_SOURCE_DIR) +
                                                 "/tests/fixtures/seed/operations_demo.sql " + database());
        ASSERT_EQ(created.status, 0) << created.out;
    }

    std::string database() const { return (folder() / "host.db").string(); }

    automation::Variant cell(const std::string& sql) const { return db::Connection::openFile(database())->scalar(sql); }

    // A person at the terminal: waits for each prompt and types the line that answers it.
    struct Step {
        std::string prompt, line;
    };
    std::string answered(const std::vector<std::string>& arguments, const std::vector<Step>& steps) const {
        std::vector<std::string> words{"--db", database()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        driver_support::TerminalSession session(words);
        for (const Step& step : steps) {
            if (!session.waitFor(step.prompt)) {
                ADD_FAILURE() << "no prompt \"" << step.prompt << "\" in:\n" << session.shown();
                return session.shown();
            }
            session.type(step.line);
        }
        EXPECT_EQ(session.finish(), 0) << session.shown();
        return session.shown();
    }

    static int times(const std::string& shown, const std::string& text) {
        int count = 0;
        for (auto at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1)) ++count;
        return count;
    }

    // The driver on a terminal of its own, the lines typed into it, and what the terminal shows.
    std::string session(const std::string& arguments, const std::string& typed) const {
        const std::string driver = driver_support::quote(driver_support::driverPath()) + " --interactive " + arguments;
        const std::string command = "printf %s " + driver_support::quote(typed) + " | script -qec " +
                                    driver_support::quote(driver) + " /dev/null 2>&1";
        return tools_test::commandOutput(command);
    }
};

TEST_F(TerminalDriver, ThePaymentWindowAsksInItsOwnWords) {
    // The amount, the first account, the date kept, then Aceptar.
    const std::string shown = session("--db " + database() + " --set AllIDs=6001 Orrick.clsMain ExecuteFunction InvoicePayment",
                                      "135\n1\n\n1\n");
    for (const char* text : {"== Pago de factura ==", "Monto cobrado [1,195.00]", "Monto factura: 1,160.00 + Intereses: 35.00",
                             "1) Cuenta de cheques demo", "Cuenta [] (número)", "Fecha [", "(dd/mm/aaaa)",
                             "1) Aceptar 2) Cancelar  0) Cerrar la ventana", "RefreshGrid=True"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " not in:\n" << shown;
    for (const char* word : {"frmInvoicePayment", "Label1", "Label2", "Label3", "txtAmount", "lblAMountDetail",
                             "cboAccount", "dtpDateOperation", "cmdOK", "cmdCancel", "close", "window", "yyyy",
                             "not understood", "OK"})
        EXPECT_EQ(shown.find(word), std::string::npos) << word << " in:\n" << shown;
}

// The price dialog's fields are asked by their names, not by the formula's signs nor by the
// sentence above them; a refused percentage is the only field asked again.
TEST_F(TerminalDriver, ThePriceDialogAsksItsFieldsByNameAndAgainOnlyTheRefusedOne) {
    const std::string shown = answered({"--set", "AllIDs=6001", "Orrick.clsMain", "ExecuteFunction", "ProductPriceChange"},
                                       {{"Precio [Costo] (número): ", "2"},
                                        {"Porcentaje [100] %: ", "0"},
                                        {"Redondeo [(Ningun)] (número): ", ""},
                                        {"\n> ", "1"},
                                        {"Tiene que especificar un porcentage\nEnter: Aceptar > ", ""},
                                        {"Porcentaje [0] %: ", "110"},
                                        {"\n> ", "1"},
                                        {"Enter: Aceptar > ", ""}});
    EXPECT_NE(shown.find("Se cambió el precio P. Lista de 1 producto."), std::string::npos) << shown;
    EXPECT_EQ(times(shown, "Precio ["), 1) << shown;
    EXPECT_EQ(times(shown, "Redondeo ["), 1) << shown;
    EXPECT_EQ(times(shown, "Porcentaje ["), 2) << shown;
    for (const char* wrong : {"X [", "seleccionados [", "Lista [", "Texto ["})
        EXPECT_EQ(shown.find(wrong), std::string::npos) << wrong << " in:\n" << shown;
    EXPECT_NEAR(cell("SELECT PriceList FROM tvStock WHERE StockID=6001").toDouble(), 27.5, 1e-4);
    EXPECT_EQ(cell("SELECT CostPrice FROM tvStock WHERE StockID=6001").toDouble(), 12.5);
}

// A price typed by its text is read as the desktop's list reads it: one that names no entry is
// told at once and refused by Aceptar; a word of an entry names it.
TEST_F(TerminalDriver, ThePriceTypedByItsTextIsReadAsTheDesktopReadsIt) {
    const std::string shown = answered({"--set", "AllIDs=6001", "Orrick.clsMain", "ExecuteFunction", "ProductPriceChange"},
                                       {{"Precio [Costo] (número): ", "Mayoreo"},
                                        // Asked again at once; left as it is, Aceptar refuses it.
                                        {"Precio [] (número): ", ""},
                                        {"Porcentaje [100] %: ", "50"},
                                        {"Redondeo [(Ningun)] (número): ", ""},
                                        {"\n> ", "1"},
                                        {"Enter: Aceptar > ", ""},
                                        {"Precio [] (número): ", "promo"},
                                        {"\n> ", "1"},
                                        {"Enter: Aceptar > ", ""}});
    const std::string refusal = "\"Mayoreo\" no está en la lista \"Precio\": escriba el nombre de una de sus entradas "
                                "o elíjala en la lista.";
    EXPECT_NE(shown.find("  (" + refusal + ")\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(refusal + "\nEnter: Aceptar > "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Se cambió el precio P. Promo de 1 producto."), std::string::npos) << shown;
    EXPECT_EQ(cell("SELECT printf('%g %g %g', CostPrice, PriceList, EbusinessPromotionPrice) FROM tvStock "
                   "WHERE StockID=6001").textOr(),
              "12.5 25 11");
}

// The percentage is read by the number rule of every box: a comma that groups no thousands is
// told at once and refused by Aceptar, naming the box; a list's text ends in a blank as typed.
TEST_F(TerminalDriver, APercentageThatIsNoNumberIsToldAndRefused) {
    const std::string shown = answered({"--set", "AllIDs=6001", "Orrick.clsMain", "ExecuteFunction", "ProductPriceChange"},
                                       {{"Precio [Costo] (número): ", "lista "},
                                        {"Porcentaje [100] %: ", "110,5"},
                                        // Asked again at once; left as it is, Aceptar refuses it.
                                        {"Porcentaje [110,5] %: ", ""},
                                        {"Redondeo [(Ningun)] (número): ", ""},
                                        {"\n> ", "1"},
                                        {"Enter: Aceptar > ", ""},
                                        {"Porcentaje [110,5] %: ", "110.5"},
                                        {"\n> ", "1"},
                                        {"Enter: Aceptar > ", ""}});
    const std::string refusal = "\"110,5\" en \"Porcentaje\" no es un número; escriba la cantidad en cifras, por ejemplo "
                                "10 o 2.5; la coma solo separa los miles, de tres en tres cifras, como en 1,500.";
    EXPECT_NE(shown.find("  (" + refusal + ")\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(refusal + "\nEnter: Aceptar > "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Se cambió el precio P. Lista de 1 producto."), std::string::npos) << shown;
    EXPECT_EQ(cell("SELECT printf('%g %g %g', CostPrice, PriceList, EbusinessPromotionPrice) FROM tvStock "
                   "WHERE StockID=6001").textOr(),
              "12.5 27.625 22");
}

// A field that refuses what was typed is asked again at once, so that the correction lands in
// it and not in the field after it: the payment is booked with the amount, account and date the
// clerk meant.
TEST_F(TerminalDriver, ARefusedFieldIsAskedAgainAndTheCorrectionLandsInIt) {
    const std::string seeded = cell("SELECT MAX(BankOperationID) FROM tvBank").textOr("0");
    const std::string shown = answered({"--set", "AllIDs=6001", "Orrick.clsMain", "ExecuteFunction", "InvoicePayment"},
                                       {{"Monto cobrado [1,195.00]: ", "100,5"},
                                        {"Monto cobrado [100,5]: ", "135"},
                                        {"Cuenta [] (número): ", "Cuenta en pesos"},
                                        {"Cuenta [] (número): ", "cheques"},
                                        {"(dd/mm/aaaa): ", "10/12/2026"},
                                        {"\n> ", "1"}});
    for (const char* refusal :
         {"  (\"100,5\" en \"Monto cobrado\" no es un número; escriba la cantidad en cifras, por ejemplo 10 o 2.5; la "
          "coma solo separa los miles, de tres en tres cifras, como en 1,500.)\n",
          "  (\"Cuenta en pesos\" no está en la lista \"Cuenta\": escriba el nombre de una de sus entradas o elíjala en "
          "la lista.)\n"})
        EXPECT_EQ(times(shown, refusal), 1) << refusal << " in:\n" << shown;
    EXPECT_EQ(times(shown, "Fecha ["), 1) << shown;
    EXPECT_NE(shown.find("RefreshGrid=True"), std::string::npos) << shown;
    std::vector<std::string> booked;
    auto rs = db::Connection::openFile(database())->openRecordset(
        "SELECT AccountID, DateOperation, Amount FROM tvBank WHERE BankOperationID > " + seeded +
        " ORDER BY BankOperationID");
    for (; !rs->eof(); rs->moveNext())
        booked.push_back(rs->value(0).textOr() + " " + runtime::format(rs->value(1).toDate(), "yyyy-mm-dd") + " " +
                         rs->value(2).textOr());
    EXPECT_EQ(booked, (std::vector<std::string>{"6001 2026-12-10 35", "6001 2026-12-10 100"}));
}

// The reorder window stays open for the person after the call: its grid is edited, a row is
// added by its product (one that names no product is refused), and the orders are generated.
TEST_F(TerminalDriver, TheReorderWindowIsEditedAndAddedToOnTheTerminal) {
    const std::string shown = answered(
        {"--set", "ModuleID=6002", "--set", "AllIDs=6001, 6003", "Orrick.clsMain", "ExecuteFunction", "SupplierReorder"},
        {{"\n> ", "agregar"},
         {"Fila nueva, StockID: ", "9999"},
         {"Enter: Aceptar > ", ""},
         {"\n> ", "agregar"},
         {"Fila nueva, StockID: ", "6002"},
         {"Fila 3, Cantidad [", "7"},
         {"Fila 3, Proveedor [", "Importadora Azteca"},
         // The column by its caption, as the table shows it.
         {"\n> ", "editar 2 proveedor Papelera del Norte"},
         {"\n> ", "1"},
         // That supplier has no price for the product: the clerk is told, and goes on.
         {"[s/n] > ", "s"}});
    EXPECT_NE(shown.find("No hay ningún producto número 9999"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Estos productos no tienen precio con el proveedor elegido y se pedirían a precio 0:\n"
                         "Calculadora científica (Papelera del Norte)\n¿Generar las compras así?"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("OpenDocument SupplierOrder"), std::string::npos) << shown;
    // The orders of this run come after the two of the fixture.
    EXPECT_EQ(cell("SELECT count(*) FROM tvSupplierOrdersItems WHERE OrderID > 6002").toLong(), 3);
    EXPECT_EQ(cell("SELECT count(*) FROM tvSupplierOrdersItems WHERE StockID IS NULL OR StockID=0").toLong(), 0);
    EXPECT_EQ(cell("SELECT Quantity FROM tvSupplierOrdersItems i INNER JOIN tvSupplierOrders o ON o.OrderID = i.OrderID"
                   " WHERE i.OrderID > 6002 AND i.StockID=6002 AND o.SupplierID=6002")
                  .toDouble(),
              7);
    EXPECT_EQ(cell("SELECT count(*) FROM tvSupplierOrdersItems i INNER JOIN tvSupplierOrders o ON o.OrderID = i.OrderID"
                   " WHERE i.OrderID > 6002 AND i.StockID=6003 AND o.SupplierID=6001")
                  .toLong(),
              1);
}

// Two active suppliers of one name, either with a price for the notebook, and the notebook on the
// work table to order from Papelera del Norte; the window opened by the host. The list of
// suppliers goes by their numbers: 1) 611 Papelera del Sur, 2) Papelera del Norte, 3) Importadora
// Azteca, 4) 7613 Papelera del Sur.
class TerminalReorder : public TerminalDriver {
protected:
    void SetUp() override {
        TerminalDriver::SetUp();
        if (HasFatalFailure()) return;
        auto conn = db::Connection::openFile(database());
        conn->execute("INSERT INTO tvSuppliers (SupplierID, Supplier, Deleted) VALUES (611, 'Papelera del Sur', 0), "
                      "(7613, 'Papelera del Sur', 0)");
        conn->execute("INSERT INTO tvStockSupplier (StockSupplierID, StockID, SupplierID, CostPrice, RefSupplier) "
                      "VALUES (6611, 6001, 611, 13, 'PS-CUA100'), (7613, 6001, 7613, 15, 'PS2-CUA100')");
        conn->execute("INSERT INTO tvSupplierReorder (StockID, QtyToOrder, SupplierID) VALUES (6001, 20, 6001)");
    }

    std::string reorder(const std::vector<Step>& steps) const {
        return answered({"Orrick.clsMain", "ExecuteFunction", "OpenSupplierReorder"}, steps);
    }

    // The order lines written, "StockID Description Quantity [Price Unit] SupplierID".
    std::vector<std::string> ordered() const { return tools_test::supplierOrderLines(database()); }

    static constexpr const char* Entries = "     1) Papelera del Sur\n     2) Papelera del Norte\n     3) Importadora Azteca\n"
                                           "     4) Papelera del Sur\n";
};

// A namesake is told apart by its number: typed by its name, the cell names the numbers it can
// be and shows its entries numbered; the number chosen, there or straight away, is the supplier
// ordered from.
TEST_F(TerminalReorder, ANamesakeSupplierChosenByItsNumberIsTheOneOrderedFrom) {
    const std::string told = "  (Fila 1: \"Papelera del Sur\" puede ser 1) \"Papelera del Sur\" o 4) \"Papelera del Sur\" "
                             "en la lista \"Proveedor\": escriba el número de la que quiere.)\n";
    const struct {
        std::vector<Step> steps;
        std::string seen;  // on the terminal before the number
        const char* order;
    } cases[] = {
        {{{"\n> ", "editar 1 Proveedor Papelera del Sur"},
          {"Fila 1, Proveedor [\"Papelera del Sur\" es más de una entrada] (número): ", "4"},
          {"\n> ", "1"}},
         told + Entries,
         "6001 Cuaderno profesional 20 15 7613"},
        {{{"\n> ", "editar 1 Proveedor 1"}, {"\n> ", "1"}}, "", "6001 Cuaderno profesional 20 13 611"},
        // Asked for without a value, the cell shows its entries, the one it holds marked.
        {{{"\n> ", "editar 1 6"}, {"Fila 1, Proveedor [Papelera del Norte] (número): ", "4"}, {"\n> ", "1"}},
         "     1) Papelera del Sur\n    *2) Papelera del Norte\n",
         "6001 Cuaderno profesional 20 15 7613"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.front().line);
        const auto before = ordered().size();
        const std::string shown = reorder(c.steps);
        const std::vector<std::string> now = ordered();
        ASSERT_EQ(now.size(), before + 1) << shown;
        EXPECT_EQ(now.back(), c.order) << shown;
        EXPECT_NE(shown.find(c.seen), std::string::npos) << shown;
        // The table shows the supplier chosen before Generar opens its order.
        EXPECT_NE(shown.find("| 20 | Papelera del Sur\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("OpenDocument SupplierOrder"), std::string::npos) << shown;
        // The work table as it was, for the next case.
        db::Connection::openFile(database())->execute("UPDATE tvSupplierReorder SET QtyToOrder = 20, SupplierID = 6001");
    }
}

// A text the cell refused stands out in the table from an entry; left so, Generar refuses it and
// asks that cell again, where a number chooses the supplier.
TEST_F(TerminalReorder, ARefusedSupplierShowsAsRefusedAndGenerarAsksItsCellAgain) {
    const std::string shown = reorder({{"\n> ", "editar 1 Proveedor Papelería del Este"},
                                       // Asked again at once; Enter leaves it as it is.
                                       {"Fila 1, Proveedor [\"Papelería del Este\" no está en la lista] (número): ", ""},
                                       {"\n> ", "1"},
                                       {"Enter: Aceptar > ", ""},
                                       {"Fila 1, Proveedor [\"Papelería del Este\" no está en la lista] (número): ", "1"},
                                       {"\n> ", "1"}});
    EXPECT_NE(shown.find("| 20 | \"Papelería del Este\" no está en la lista\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("| 20 | Papelería del Este\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[Orden de compra] (Información)\nFila 1: \"Papelería del Este\" no está en la lista "
                         "\"Proveedor\""),
              std::string::npos)
        << shown;
    EXPECT_EQ(times(shown, Entries), 2) << shown;
    EXPECT_EQ(ordered(), std::vector<std::string>{"6001 Cuaderno profesional 20 13 611"});
}

}  // namespace
