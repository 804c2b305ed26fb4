#include <gtest/gtest.h>

#include "core/number_words.h"

using automation::Variant;
using core::numberToWords;
using core::numberWord;
using core::FragmentSource;

namespace {

// Fragments as tokens, so that the tests see where each one is asked for.
std::string fragment(int id) { return id == 6050 ? "T6050" : id == 6051 ? "T6051" : id == 6052 ? "J" : "?"; }

std::string words(double n) { return numberToWords(Variant(n), fragment); }

}  // namespace

TEST(NumberWord, FixedTable) {
    EXPECT_EQ(numberWord(0), "cero");
    EXPECT_EQ(numberWord(16), "dieciseis");
    EXPECT_EQ(numberWord(30), "treinta");
    EXPECT_EQ(numberWord(90), "noventa");
    EXPECT_EQ(numberWord(100), "ciento");
    EXPECT_EQ(numberWord(500), "quinientos");
    EXPECT_EQ(numberWord(1000), "mil");
    EXPECT_EQ(numberWord(1000000), "millones");
    for (int none : {31, 35, 101, 110, 2000, -1}) EXPECT_EQ(numberWord(none), "") << none;
}

TEST(NumberToWords, EveryLength) {
    const std::pair<double, const char*> cases[] = {
        {0, "cero"},
        {7, "siete"},
        {21, "veintiuno"},
        {35, "treinta J cinco"},
        {40, "cuarenta"},
        {100, "T6050"},
        {101, "ciento uno"},
        {200, "doscientos"},
        {999, "novecientos noventa J nueve"},
        {1000, "mil"},
        {1005, "mil cinco"},
        {2500, "dos mil quinientos"},
        {21000, "veintiuno mil"},
        {100000, "T6050 mil"},
        {100100, "T6050 mil T6050"},
        {5100, "cinco mil T6050"},
        {1000000, "T6051"},
        {1000001, "T6051 uno"},
        {1500000, "T6051 quinientos mil"},
        {2000000, "dos millones"},
        {12345678, "doce millones trescientos cuarenta J cinco mil seiscientos setenta J ocho"},
        {999999999, "novecientos noventa J nueve millones novecientos noventa J nueve mil novecientos noventa J nueve"},
        // Past nine digits the millions are counted as any other number.
        {1000000000, "mil millones"},
        {2500000000, "dos mil quinientos millones"},
        {123456789012, "ciento veintitres mil cuatrocientos cincuenta J seis millones setecientos ochenta J nueve mil doce"},
        // A million millions is a billion.
        {1000000000000, "un billón"},
        {1000001000000, "un billón T6051"},
        {25000000000007, "veinticinco billones siete"},
        {999999999999999,
         "novecientos noventa J nueve billones novecientos noventa J nueve mil novecientos noventa J nueve millones "
         "novecientos noventa J nueve mil novecientos noventa J nueve"},
    };
    for (const auto& [n, expected] : cases) EXPECT_EQ(words(n), expected) << n;
}

TEST(NumberToWords, CentsTail) {
    EXPECT_EQ(words(0.5), "cero PESOS 50/100)");
    EXPECT_EQ(words(0.01), "cero PESOS 01/100)");
    EXPECT_EQ(words(1234.56), "mil doscientos treinta J cuatro PESOS 56/100)");
    // A group of zeros at the end leaves its blank: two blanks before the tail.
    EXPECT_EQ(words(200.5), "doscientos  PESOS 50/100)");
    EXPECT_EQ(numberToWords(Variant("12,5"), fragment), "doce PESOS 50/100)");  // "," read as the point
}

TEST(NumberToWords, NoWordsForTooManyDigits) {
    EXPECT_EQ(words(1e15), "");
    EXPECT_EQ(words(1e15 + 0.5), "");
    EXPECT_EQ(numberToWords(Variant("abc"), fragment), "cero");
}

TEST(NumberToWords, MissingFragmentsTakeTheFixedWords) {
    for (const FragmentSource& none : {FragmentSource([](int) { return std::string(); }),
                                       FragmentSource([](int) { return std::string("  "); }), FragmentSource()}) {
        EXPECT_EQ(numberToWords(Variant(35.0), none), "treinta y cinco");
        EXPECT_EQ(numberToWords(Variant(100.0), none), "cien");
        EXPECT_EQ(numberToWords(Variant(1000000.0), none), "un millón");
        EXPECT_EQ(numberToWords(Variant(100100.0), none), "cien mil cien");
        EXPECT_EQ(numberToWords(Variant(100.5), none), "cien PESOS 50/100)");
    }
}
