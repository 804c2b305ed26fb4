#include <gtest/gtest.h>

#include <memory>

#include "core/selection.h"
#include "platform/ui/scripted_ui.h"

using core::joinSelection;
using core::parseSelection;

TEST(Selection, AcceptedLists) {
    using Keys = std::vector<std::int32_t>;
    const std::pair<const char*, Keys> cases[] = {
        {"12, 15, 31", {12, 15, 31}},
        {"12,15", {12, 15}},
        {" 7 ", {7}},
        {"12, 12", {12, 12}},  // duplicates stay
        {"-4, +5", {-4, 5}},
        {"2147483647,-2147483648", {2147483647, -2147483648}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& [text, keys] : cases) {
        const auto parsed = parseSelection(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, keys) << text;
    }
}

TEST(Selection, RefusedLists) {
    for (const char* text : {"12,,15", "12,", ",12", "12, abc", "1.5", "12 15", "2147483648", "-2147483649", "+-3",
                             "0x10", "12; DROP TABLE tvInvoices", "1)OR(1=1"})
        EXPECT_FALSE(parseSelection(text)) << text;
}

TEST(Selection, JoinedForStatements) {
    EXPECT_EQ(joinSelection({12, 15, 31}), "12, 15, 31");
    EXPECT_EQ(joinSelection({}), "");
}

// A selection of one row: one whole number, or the selection message under the caller's title.
TEST(Selection, OneKeyOrTheSelectionMessage) {
    auto shown = std::make_shared<ui::ScriptedUi>();
    ui::installForThread(shown);
    EXPECT_EQ(core::checkedSingleKey(" 10 ", "Pago de factura"), std::optional<std::int32_t>(10));
    EXPECT_TRUE(shown->messages().empty());
    for (const char* text : {"9.6", "abc", "1e1", "99999999999"}) {
        shown->clearRecords();
        EXPECT_FALSE(core::checkedSingleKey(text, "Pago de factura")) << text;
        ASSERT_EQ(shown->messages().size(), 1u) << text;
        EXPECT_EQ(shown->messages()[0].title, "Pago de factura");
        EXPECT_EQ(shown->messages()[0].text, "La selección de registros no es válida: \"" + std::string(text) +
                                                 "\". Debe ser una lista de números enteros separados por comas.");
    }
    ui::installForThread(nullptr);
}
