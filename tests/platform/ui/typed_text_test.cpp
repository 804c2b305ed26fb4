// Reading what a clerk types as every presenter reads it: a list's entry and a number.

#include "platform/ui/typed_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(TypedText, AnEntryIsNamedWholeThenByItsBeginningThenByAWordsBeginningAndOnlyWhenOneIsNamed) {
    const std::vector<std::string> accounts{"Banorte Inversión", "Nómina Banorte", "Cuenta de cheques",
                                            "Cuenta de cheques demo", "Cuenta en dólares", "Año Ñandú"};
    const std::vector<std::string> prices{"Costo", "P. Lista", "P. Promo"};
    const std::vector<std::string> actions{"Añadir puntos", "Quitar puntos"};
    const struct {
        const std::vector<std::string>& entries;
        const char* typed;
        int entry;  // -1: none or several
    } cases[] = {
        {accounts, "Nómina Banorte", 1},
        {accounts, "nomina banorte", 1},
        {accounts, "NÓMINA", 1},
        {accounts, "Banorte", 0},                 // its beginning comes before another's word
        {accounts, "Cuenta de cheques", 2},       // whole, before the longer one that begins so
        {accounts, "cuenta de cheques DEMO", 3},
        {accounts, "Cuenta de ch", -1},           // begins two
        {accounts, "Cuenta en dolares", 4},
        {accounts, "ano nandu", 5},
        {accounts, "inversion", 0},               // a word's beginning
        {accounts, "Dólares", 4},
        {accounts, "cheques", -1},                // a word of two
        {accounts, "ndu", -1},                    // inside a word only
        {accounts, "Cuenta en pesos", -1},
        {accounts, "Cuenta BBVA", -1},
        {accounts, "", -1},
        {accounts, "  ", -1},
        // Blanks at the ends are no part of the name.
        {accounts, "Nómina Banorte ", 1},
        {accounts, "\tcuenta en dólares  ", 4},
        {accounts, "Cuenta de cheques ", 2},      // still whole, not the beginning of two
        {actions, "Añadir puntos ", 0},
        {prices, "Promo ", 2},
        {prices, " Lista", 1},
        {prices, "Promo", 2},
        {prices, "P. P", 2},
        {prices, "p. lista", 1},
        {prices, "Lista", 1},
        {prices, "P", -1},
        {prices, "Mayoreo", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::entryTyped(c.entries, c.typed), c.entry) << c.typed;
    EXPECT_EQ(ui::foldedForSearch("ÁÉÍÓÚÜÑ áéíóúüñ ×÷"), "aeiouun aeiouun ×÷");

    // The sentences name the field, the text, and for several the entries it may be.
    EXPECT_EQ(ui::notAnEntry("Precio", "Mayoreo", prices),
              "\"Mayoreo\" no está en la lista \"Precio\": escriba el nombre de una de sus entradas o elíjala en la "
              "lista.");
    EXPECT_EQ(ui::notAnEntry("Precio", "P", prices),
              "\"P\" puede ser \"P. Lista\" o \"P. Promo\" en la lista \"Precio\": escriba más de su nombre o elija "
              "la entrada en la lista.");
    // Where the list is shown numbered, several are told by their numbers, and entries of one
    // name by their numbers alone, which no more of the name tells apart.
    EXPECT_EQ(ui::notAnEntry("Precio", "P", prices, ui::Listing::Numbered),
              "\"P\" puede ser 2) \"P. Lista\" o 3) \"P. Promo\" en la lista \"Precio\": escriba más de su nombre o "
              "el número de la que quiere.");
    EXPECT_EQ(ui::notAnEntry("Proveedor", "acme", {"Acme", "Bravo", "Acme"}, ui::Listing::Numbered),
              "\"acme\" puede ser 1) \"Acme\" o 3) \"Acme\" en la lista \"Proveedor\": escriba el número de la que "
              "quiere.");
    EXPECT_EQ(ui::notAnEntry("Precio", "Mayoreo", prices, ui::Listing::Numbered),
              ui::notAnEntry("Precio", "Mayoreo", prices));
    EXPECT_EQ(ui::notAnEntryShort("Mayoreo", prices), "\"Mayoreo\" no está en la lista");
    EXPECT_EQ(ui::notAnEntryShort("P", prices), "\"P\" es más de una entrada");
}

TEST(TypedText, ANumberIsDigitsWithTheRegionalSeparatorsAndNothingElse) {
    const struct {
        const char* typed;
        std::optional<double> number;
    } cases[] = {
        {"10", 10},        {" 2.5 ", 2.5},  {"1,000", 1000},     {"1,234,567.25", 1234567.25},
        {"-5", -5},        {"+3", 3},       {".5", 0.5},         {"40.", 40},
        {"1,500", 1500},   {"1,050.00", 1050}, {"110.5", 110.5}, {"\t50 ", 50},
        {"diez", {}},      {"10 cajas", {}}, {"", {}},           {"   ", {}},
        {"1,00", {}},      {"12,3456", {}}, {"1.2.3", {}},       {"-", {}},
        {"1e3", {}},       {"10,", {}},     {",100", {}},        {"0x10", {}},
        // A comma not followed by exactly three digits groups no thousands: no number meant.
        {"110,5", {}},     {"2,5", {}},     {"100,5", {}},       {"5,0", {}},
        {"1500,00", {}},   {"1,5000", {}},  {"1234,567", {}},    {"1,500,5", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::typedNumber(c.typed), c.number) << c.typed;

    // The refusal names the box and the text; it tells one who typed a comma what the comma is.
    EXPECT_EQ(ui::notANumber("Porcentaje", "110,5"),
              "\"110,5\" en \"Porcentaje\" no es un número; escriba la cantidad en cifras, por ejemplo 10 o 2.5; la "
              "coma solo separa los miles, de tres en tres cifras, como en 1,500.");
    EXPECT_EQ(ui::notANumber("Puntos", "diez"),
              "\"diez\" en \"Puntos\" no es un número; escriba la cantidad en cifras, por ejemplo 10 o 2.5.");
    // A number, or nothing typed (the window says what it needs), is not refused here.
    for (const char* taken : {"1,500", "-5", "", "  "}) EXPECT_EQ(ui::notANumber("Puntos", taken), "") << taken;
}

}  // namespace
