// Bulk price changes of the selected products: percentage, rounding mode, VAT-inclusive work.

#include <gtest/gtest.h>

#include <string>

#include "operations/price_rounding.h"
#include "platform/ui/form.h"
#include "tests/operations/operations_fixture.h"

namespace opstest {
namespace {

using automation::Variant;

TEST(PriceRounding, ModesAsTheDialogNamesThem) {
    struct Case {
        const char* mode;
        double price, rounded;
    } cases[] = {{"(Ningun)", 12.34, 12.34}, {"(Ningun)", 12.75, 12.75}, {"Entero", 12.34, 12},
                 {"Entero", 12.75, 13},      {"Entero", 12.5, 12},      {"Entero", 10.51, 11},
                 {".50", 12.34, 12},         {".50", 12.75, 12.5},      {".50", 10.5, 10},
                 {"90", 12.34, 2.34},        {"90", 12.5, 2.5},         {"99", 12.75, 11.75},
                 {"otro", 12.34, 12.34},     {"entero", 12.75, 12.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.price));
        EXPECT_DOUBLE_EQ(operations::roundPrice(c.price, c.mode), c.rounded);
    }
}

class PriceChange : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        seed("INSERT INTO tvStock (StockID, CostPrice, PriceList, EbusinessPromotionPrice, VATPerc) VALUES"
             " (1, 100, 200, 300, 16), (2, 40, 80, 120, 0), (3, 10, 20, 30, 16), (4, NULL, 50, 60, NULL);");
    }

    void answer(const std::string& type, const std::string& percentage, const std::string& rounding) {
        ui->onForm("frmProductPriceChange", [=](ui::Form& dialog) {
            dialog.comboBox("cboPriceType").choose(type);
            dialog.textBox("txtPricePerc").type(percentage);
            dialog.comboBox("cboRoundPrice").choose(rounding);
            dialog.press("cmdOK");
        });
    }
    double price(int stockId, const std::string& column) {
        return scalar("SELECT [" + column + "] FROM tvStock WHERE StockID=" + std::to_string(stockId)).toDouble();
    }
};

TEST_F(PriceChange, ChangesOnlyTheChosenPriceOfTheSelectedProducts) {
    answer("P. Lista", "50", "(Ningun)");
    run("ProductPriceChange", "1, 2");
    EXPECT_DOUBLE_EQ(price(1, "PriceList"), 100);
    EXPECT_DOUBLE_EQ(price(2, "PriceList"), 40);
    EXPECT_DOUBLE_EQ(price(3, "PriceList"), 20);
    EXPECT_DOUBLE_EQ(price(1, "CostPrice"), 100);
    EXPECT_DOUBLE_EQ(price(1, "EbusinessPromotionPrice"), 300);
    EXPECT_EQ(titledMessages(), std::vector<std::string>{
                                    "Cambio masivo de precios|Se cambió el precio P. Lista de 2 productos."});
    EXPECT_TRUE(refreshGrid());

    // The percentage keeps every digit typed: 110.1 % of 100 is 110.1.
    seed("UPDATE tvStock SET EbusinessPromotionPrice = 100 WHERE StockID = 2;");
    answer("P. Promo", "110.1", "(Ningun)");
    run("ProductPriceChange", "2");
    EXPECT_DOUBLE_EQ(price(2, "EbusinessPromotionPrice"), 110.1);
}

TEST_F(PriceChange, APriceShownWithVatIsChangedAndRoundedWithIt) {
    // Cost: 100 + 16 % = 116, x 110 % = 127.6, to 128, stored as 128 / 1.16.
    setParameter("ShowPricesWithVATCostInStock", "1");
    answer("Costo", "110", "Entero");
    run("ProductPriceChange", "1");
    EXPECT_DOUBLE_EQ(price(1, "CostPrice"), 128 / 1.16);

    // The list price follows its own setting: absent here, so no VAT.
    answer("P. Lista", "110", "Entero");
    run("ProductPriceChange", "1");
    EXPECT_DOUBLE_EQ(price(1, "PriceList"), 220);
}

TEST_F(PriceChange, OnlyTheTextOneSwitchesVatOn) {
    for (const char* setting : {"0", "True", " 1", "1"}) {
        SCOPED_TRACE(setting);
        seed("UPDATE tvStock SET PriceList = 100 WHERE StockID = 1;");
        setParameter("ShowPricesWithVATInStock", setting);
        answer("P. Lista", "110", "Entero");
        run("ProductPriceChange", "1");
        EXPECT_DOUBLE_EQ(price(1, "PriceList"), std::string(setting) == "1" ? 128 / 1.16 : 110);
    }
}

TEST_F(PriceChange, ProductsWithoutANumberToWorkOnOrANegativeResultKeepTheirPrice) {
    // Product 4 has no cost; product 3 would go below zero (half of 10 is 5, and "90" takes 10 off).
    seed("UPDATE tvStock SET Item = 'Tornillo' WHERE StockID = 3; UPDATE tvStock SET [Key] = 'T-4' WHERE StockID = 4;");
    answer("Costo", "50", "90");
    run("ProductPriceChange", "1, 3, 4");
    EXPECT_DOUBLE_EQ(price(1, "CostPrice"), 40);
    EXPECT_DOUBLE_EQ(price(3, "CostPrice"), 10);
    EXPECT_TRUE(scalar("SELECT CostPrice FROM tvStock WHERE StockID=4").isNull());
    // The user is told which products kept their price, and why.
    EXPECT_EQ(titledMessages(), std::vector<std::string>{
                                    "Cambio masivo de precios|Se cambió el precio Costo de 1 producto.\n"
                                    "2 productos quedaron sin cambio:\nTornillo (el precio quedaría negativo)\n"
                                    "T-4 (sin precio)"});

    // With VAT on, a product without a VAT rate keeps its price too.
    setParameter("ShowPricesWithVATInStock", "1");
    answer("P. Lista", "200", "(Ningun)");
    run("ProductPriceChange", "2, 4");
    EXPECT_DOUBLE_EQ(price(2, "PriceList"), 160);
    EXPECT_DOUBLE_EQ(price(4, "PriceList"), 50);
}

// A change that changed no price does not claim success.
TEST_F(PriceChange, AChangeThatChangesNothingSaysSo) {
    struct Case {
        const char* allIds;
        const char* percentage;
        const char* message;
    } cases[] = {{"1, 4", "100",
                  "No cambió ningún precio Costo.\n2 productos quedaron sin cambio:\n1 (el precio queda igual)\n4 (sin precio)"},
                 {"3", "50", "No cambió ningún precio Costo.\n1 producto quedó sin cambio:\n3 (el precio quedaría negativo)"},
                 {"99", "50", "No cambió ningún precio Costo."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allIds);
        ui->clearRecords();
        answer("Costo", c.percentage, std::string(c.percentage) == "50" ? "90" : "(Ningun)");
        run("ProductPriceChange", c.allIds);
        EXPECT_EQ(titledMessages(), std::vector<std::string>{std::string("Cambio masivo de precios|") + c.message});
    }
    EXPECT_DOUBLE_EQ(price(1, "CostPrice"), 100);
    EXPECT_DOUBLE_EQ(price(3, "CostPrice"), 10);
}

TEST_F(PriceChange, OnlyTheFirstFewUnchangedProductsAreNamed) {
    seed("DELETE FROM tvStock;"
         "INSERT INTO tvStock (StockID, Item, CostPrice) VALUES (1, 'a', 1), (2, 'b', 1), (3, 'c', 1), (4, 'd', 1),"
         " (5, 'e', 1), (6, 'f', 1), (7, 'g', 100);");
    answer("Costo", "100", "90");
    run("ProductPriceChange", "1, 2, 3, 4, 5, 6, 7");
    const std::string negative = " (el precio quedaría negativo)";
    EXPECT_EQ(titledMessages(), std::vector<std::string>{
                                    "Cambio masivo de precios|Se cambió el precio Costo de 1 producto.\n"
                                    "6 productos quedaron sin cambio:\na" + negative + "\nb" + negative + "\nc" +
                                    negative + "\nd" + negative + "\ne" + negative + "\n..."});
    EXPECT_DOUBLE_EQ(price(7, "CostPrice"), 90);
}

TEST_F(PriceChange, ARowTheDatabaseRefusesChangesNoPrice) {
    seed("CREATE TRIGGER refuse BEFORE UPDATE ON tvStock WHEN NEW.StockID = 2 "
         "BEGIN SELECT RAISE(ABORT, 'product 2 refused'); END;");
    answer("P. Lista", "50", "(Ningun)");
    run("ProductPriceChange", "1, 2, 3");
    EXPECT_DOUBLE_EQ(price(1, "PriceList"), 200);
    EXPECT_DOUBLE_EQ(price(2, "PriceList"), 80);
    EXPECT_DOUBLE_EQ(price(3, "PriceList"), 20);
    EXPECT_EQ(titledMessages(), std::vector<std::string>{"Cambio masivo de precios|No se pudieron cambiar los precios; "
                                                         "ningún precio cambió.\nproduct 2 refused"});
    EXPECT_FALSE(refreshGrid());
}

// Which price changes, and how it is rounded, is never guessed from a list left without entry.
TEST_F(PriceChange, AListLeftWithoutEntryIsRefusedAtOKNamingIt) {
    ui->onForm("frmProductPriceChange", [](ui::Form& dialog) {
        dialog.textBox("txtPricePerc").type("50");
        dialog.comboBox("cboPriceType").setListIndex(-1);
        dialog.press("cmdOK");
        dialog.comboBox("cboPriceType").choose("P. Promo");
        dialog.comboBox("cboRoundPrice").setListIndex(-1);
        dialog.press("cmdOK");
        dialog.press("cmdCancel");
    });
    run("ProductPriceChange", "1");
    EXPECT_EQ(titledMessages(), (std::vector<std::string>{"Cambio masivo de precios|Tiene que especificar el precio",
                                                          "Cambio masivo de precios|Tiene que especificar el redondeo"}));
    EXPECT_DOUBLE_EQ(price(1, "CostPrice"), 100);
    EXPECT_FALSE(refreshGrid());
}

TEST_F(PriceChange, TheDialogWantsAPositivePercentageAndCancelChangesNothing) {
    ui->onForm("frmProductPriceChange", [](ui::Form& dialog) {
        EXPECT_EQ(dialog.textBox("txtPricePerc").text(), "100");
        EXPECT_EQ(dialog.comboBox("cboPriceType").text(), "Costo");
        EXPECT_EQ(dialog.comboBox("cboRoundPrice").text(), "(Ningun)");
        EXPECT_EQ(dialog.activeControl()->name(), "txtPricePerc");
        for (const char* percentage : {"0", "-10", "", "diez"}) {
            dialog.textBox("txtPricePerc").type(percentage);
            dialog.press("cmdOK");
        }
        dialog.press("cmdCancel");
    });
    run("ProductPriceChange", "1");
    const std::string noPercentage = "Cambio masivo de precios|Tiene que especificar un porcentage";
    EXPECT_EQ(titledMessages(), (std::vector<std::string>{noPercentage, noPercentage, noPercentage,
                                                          "Cambio masivo de precios|\"diez\" en \"Porcentaje\" no es "
                                                          "un número; escriba la cantidad en cifras, por ejemplo 10 o 2.5."}));
    EXPECT_DOUBLE_EQ(price(1, "CostPrice"), 100);
    EXPECT_FALSE(refreshGrid());

    ui->clearRecords();
    run("ProductPriceChange", "");
    EXPECT_EQ(titledMessages(), std::vector<std::string>{"Cambio masivo de precios|Tiene que seleccionar un producto en la lista"});
    EXPECT_TRUE(ui->formsShown().empty());
}

}  // namespace
}  // namespace opstest
