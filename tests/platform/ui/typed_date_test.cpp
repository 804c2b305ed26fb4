// A date typed into a date field as a clerk types it: what reads, and what is refused with words
// that say why and how to write it.

#include <gtest/gtest.h>

#include "platform/runtime/date.h"
#include "platform/ui/typed_date.h"

namespace {

TEST(TypedDate, ReadsTheDateAsTheClerkWritesIt) {
    const struct {
        const char* typed;
        int year, month, day;
    } cases[] = {
        {"10/12/2026", 2026, 12, 10},
        {"5/11/2026", 2026, 11, 5},  // one-digit day
        {"05-11-26", 2026, 11, 5},   // two-digit year
        {"1.3.99", 1999, 3, 1},
        {" 10 12 2026 ", 2026, 12, 10},
        {"10122026", 2026, 12, 10},  // digits alone
        {"051126", 2026, 11, 5},
        {"2026-12-10", 2026, 12, 10},  // year first
        {"29/02/2028", 2028, 2, 29},
        {"5 de noviembre de 2026", 2026, 11, 5},
        {"1/1/1753", 1753, 1, 1},
        {"31/12/9999", 9999, 12, 31},
    };
    for (const auto& c : cases) {
        const auto read = ui::readTypedDate(c.typed, "Fecha");
        ASSERT_TRUE(read.date) << c.typed << ": " << read.refusal;
        EXPECT_EQ(*read.date, runtime::fromCivil(c.year, c.month, c.day)) << c.typed;
        EXPECT_TRUE(read.refusal.empty()) << c.typed;
    }
}

TEST(TypedDate, RefusesWhatNamesNoDayTheDatabaseHoldsSayingWhyAndHow) {
    const std::string how = " Escríbala como dd/mm/aaaa (día, mes y año con sus cuatro cifras).";
    const struct {
        const char* typed;
        std::string refusal;
    } cases[] = {
        {"10/12/0026", "El año 26 de \"10/12/0026\" en \"Fecha\" está fuera de los que guarda la base de datos (1753 a 9999)." + how},
        {"10/12/0126", "El año 126 de \"10/12/0126\" en \"Fecha\" está fuera de los que guarda la base de datos (1753 a 9999)." + how},
        {"10/12/202", "El año 202 de \"10/12/202\" en \"Fecha\" está fuera de los que guarda la base de datos (1753 a 9999)." + how},
        {"31/12/1752", "El año 1752 de \"31/12/1752\" en \"Fecha\" está fuera de los que guarda la base de datos (1753 a 9999)." + how},
        {"31/02/2026", "\"31/02/2026\" no es una fecha que se pueda leer en \"Fecha\"." + how},
        {"10/13/2026", "\"10/13/2026\" no es una fecha que se pueda leer en \"Fecha\"." + how},
        {"10/12", "\"10/12\" no es una fecha que se pueda leer en \"Fecha\"." + how},
        {"10/12/20266", "\"10/12/20266\" no es una fecha que se pueda leer en \"Fecha\"." + how},
        {"1012202", "\"1012202\" no es una fecha que se pueda leer en \"Fecha\"." + how},
        {"mañana", "\"mañana\" no es una fecha que se pueda leer en \"Fecha\"." + how},
        {"  ", "Falta la fecha en \"Fecha\"." + how},
    };
    for (const auto& c : cases) {
        const auto read = ui::readTypedDate(c.typed, "Fecha");
        EXPECT_FALSE(read.date) << c.typed;
        EXPECT_EQ(read.refusal, c.refusal) << c.typed;
    }
    // A field no label names is called by its kind.
    EXPECT_EQ(ui::readTypedDate("", "").refusal, "Falta la fecha en \"Fecha\"." + how);
}

TEST(TypedDate, AFieldShowsItsDateInTheRegionalShortForm) {
    EXPECT_EQ(ui::dateFieldText(automation::Variant(runtime::fromCivil(2026, 11, 5, 14, 30))), "05/11/2026");
    EXPECT_EQ(ui::dateFieldText(automation::Variant::null()), "");
}

}  // namespace
