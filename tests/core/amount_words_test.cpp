#include "core/amount_words.h"

#include "tests/core/host_fixture.h"

using automation::Variant;
using namespace core;

namespace {

// The translated fragments as tokens per language column, so that each test sees which one
// was read.
class AmountWords : public coretest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        seed(R"(
            INSERT INTO engRefMultiLingual (ID, Language0, Language3) VALUES
                (6050, 't6050', 'cien'), (6051, 't6051', 'un millón'), (6052, 'j', 'y'), (77, 'hola', 'Hola');
            INSERT INTO engRefCurrencies (IntlSymbol, Currency) VALUES ('USD', 'Dolares');
        )");
        setParameter("Currency", "MXN");
    }
    std::string words(double amount, const std::string& currency = "MXN", Variant language = {}) {
        return amountInWords(conn.get(), amount, currency, language);
    }
};

}  // namespace

TEST_F(AmountWords, BaseCurrencyExamples) {
    const std::pair<double, const char*> cases[] = {
        {0, "(CERO PESOS 00/100 M.N.)"},
        {0.5, "(CERO PESOS 50/100 M.N.)"},
        {0.01, "(CERO PESOS 01/100 M.N.)"},
        {0.1, "(CERO PESOS 10/100 M.N.)"},
        {1, "(UNO PESOS 00/100 M.N.)"},
        {21, "(VEINTIUNO PESOS 00/100 M.N.)"},
        {35, "(TREINTA J CINCO PESOS 00/100 M.N.)"},
        {100, "(T6050 PESOS 00/100 M.N.)"},
        {101, "(CIENTO UNO PESOS 00/100 M.N.)"},
        {1000, "(MIL PESOS 00/100 M.N.)"},
        {1234.56, "(MIL DOSCIENTOS TREINTA J CUATRO PESOS 56/100 M.N.)"},
        {21000, "(VEINTIUNO MIL PESOS 00/100 M.N.)"},
        {100000, "(T6050 MIL PESOS 00/100 M.N.)"},
        {1000000, "(T6051 PESOS 00/100 M.N.)"},
        {1000001, "(T6051 UNO PESOS 00/100 M.N.)"},
        {1500000, "(T6051 QUINIENTOS MIL PESOS 00/100 M.N.)"},
        {2000000, "(DOS MILLONES PESOS 00/100 M.N.)"},
        {200.5, "(DOSCIENTOS  PESOS 50/100 M.N.)"},
        {-1234.56, "(MIL DOSCIENTOS TREINTA J CUATRO PESOS 56/100 M.N.)"},
        {999999999.99,
         "(NOVECIENTOS NOVENTA J NUEVE MILLONES NOVECIENTOS NOVENTA J NUEVE MIL NOVECIENTOS NOVENTA J NUEVE PESOS "
         "99/100 M.N.)"},
        // Thousands of millions follow the same rules instead of reading as zero.
        {1000000000, "(MIL MILLONES PESOS 00/100 M.N.)"},
        {2500000000.75, "(DOS MIL QUINIENTOS MILLONES  PESOS 75/100 M.N.)"},
    };
    for (const auto& [amount, expected] : cases) EXPECT_EQ(words(amount), expected) << amount;
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(AmountWords, OtherCurrency) {
    EXPECT_EQ(words(1234.56, "USD"), "(MIL DOSCIENTOS TREINTA J CUATRO Dolares 56/100 USD)");
    EXPECT_EQ(words(1000, "USD"), "(MIL Dolares 00/100 USD)");  // whole amounts name the currency too
    EXPECT_EQ(words(2.5, "usd"), "(DOS Dolares 50/100 usd)");  // another currency by case; the name is found
    EXPECT_EQ(words(2.5, "EUR"), "(DOS  50/100 EUR)");          // no name: a lone blank
    EXPECT_EQ(words(2.5, "O'X"), "(DOS  50/100 O'X)");
    // A document without a currency is in the base currency.
    EXPECT_EQ(words(1000, ""), "(MIL PESOS 00/100 M.N.)");
    EXPECT_EQ(words(0, " "), "(CERO PESOS 00/100 M.N.)");
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(AmountWords, Language) {
    EXPECT_EQ(words(135, "MXN", Variant(3)), "(CIENTO TREINTA Y CINCO PESOS 00/100 M.N.)");
    EXPECT_EQ(words(100, "MXN", Variant(0)), "(T6050 PESOS 00/100 M.N.)");  // 0: the default, absent here
    setParameter("DefaultLanguage", "3");
    EXPECT_EQ(words(100), "(CIEN PESOS 00/100 M.N.)");
    EXPECT_EQ(words(1000000, "MXN", Variant(0)), "(UN MILLÓN PESOS 00/100 M.N.)");  // accented capitals
    // A language without the fragments: their fixed words stand in.
    EXPECT_EQ(words(1000000, "MXN", Variant(2)), "(UN MILLÓN PESOS 00/100 M.N.)");
}

// A host without the translation rows: the fixed words stand in, up to fifteen integer digits.
TEST_F(AmountWords, MissingFragmentsTakeTheFixedWords) {
    conn->execute("DELETE FROM engRefMultiLingual");
    const std::pair<double, const char*> cases[] = {
        {35, "(TREINTA Y CINCO PESOS 00/100 M.N.)"},
        {100, "(CIEN PESOS 00/100 M.N.)"},
        {100.50, "(CIEN PESOS 50/100 M.N.)"},
        {100100, "(CIEN MIL CIEN PESOS 00/100 M.N.)"},
        {1000000, "(UN MILLÓN PESOS 00/100 M.N.)"},
        {1000000000000, "(UN BILLÓN PESOS 00/100 M.N.)"},
        {2000001000000, "(DOS BILLONES UN MILLÓN PESOS 00/100 M.N.)"},
        {999999999999999.75,
         "(NOVECIENTOS NOVENTA Y NUEVE BILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES "
         "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE PESOS 75/100 M.N.)"},
        // Sixteen digits are past what a double holds to the unit.
        {1e15, "Cero Pesos 00/100 M.N."},
    };
    for (const auto& [amount, expected] : cases) EXPECT_EQ(words(amount), expected) << amount;
    EXPECT_EQ(words(100, "USD"), "(CIEN Dolares 00/100 USD)");
    EXPECT_EQ(words(1e15, "USD"), "Cero Dolares 00/100");
}

TEST_F(AmountWords, MultiLingualText) {
    EXPECT_EQ(getMultiLingualText(conn.get(), "77"), "hola");
    EXPECT_EQ(getMultiLingualText(conn.get(), "77", Variant("3")), "Hola");
    EXPECT_EQ(getMultiLingualText(conn.get(), "?77", Variant(3)), "Hola");
    EXPECT_EQ(getMultiLingualText(conn.get(), ":77", Variant(3)), "\r\n           Hola");
    EXPECT_EQ(getMultiLingualText(conn.get(), "78"), "");
    EXPECT_EQ(getMultiLingualText(conn.get(), "77 OR 1=1"), "");
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_EQ(getMultiLingualText(conn.get(), "77", Variant(9)), "");  // no such column: the lookup's message
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text, "La base de datos no tiene la columna «Language9»; puede que le falte una "
                                      "actualización. Avise al administrador.");
}
