// Finding a list's entry by what a clerk types, as the desktop's lists and the terminal do.

#include "platform/ui/typed_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedText, TheEntryTypedWholeComesBeforeTheFirstThatBeginsSoWithCaseAndAccentsAside) {
    const std::vector<std::string> entries{"Banorte Inversión", "Nómina Banorte", "Cuenta de cheques",
                                           "Cuenta de cheques demo", "Cuenta en dólares", "Año Ñandú"};
    const struct {
        const char* typed;
        int entry;
    } cases[] = {
        {"Nómina Banorte", 1},
        {"nomina banorte", 1},
        {"NÓMINA", 1},
        {"Banorte", 0},
        {"Cuenta de cheques", 2},       // whole, before the longer one that begins so
        {"cuenta de cheques DEMO", 3},
        {"Cuenta de ch", 2},            // the first that begins so
        {"Cuenta en dolares", 4},
        {"ano nandu", 5},
        {"Cuenta BBVA", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::entryTyped(entries, c.typed), c.entry) << c.typed;
    EXPECT_EQ(ui::foldedForSearch("ÁÉÍÓÚÜÑ áéíóúüñ ×÷"), "aeiouun aeiouun ×÷");
}

}  // namespace
