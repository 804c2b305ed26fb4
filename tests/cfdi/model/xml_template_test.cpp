// The XML template engine over small templates: placeholders, FIELD, DETAIL and FORMAT.

#include <functional>

#include "cfdi/model/xml_template.h"
#include "platform/automation/error.h"
#include "platform/xml/document.h"
#include "tests/cfdi/model/model_fixture.h"

namespace modeltest {
namespace {

using automation::Variant;
using namespace cfdi::model;

class XmlTemplateTest : public ModelTest {
protected:
    // Each call builds a fresh document under a new key (ID1, ID2, ...) with a series, an issuer
    // RFC, a total of 12.5, three lines and one bank account, so every template case starts from
    // the same data.
    std::shared_ptr<Document> document() {
        auto d = newDocument("ID" + std::to_string(++made_));
        d->Serial = "A";
        d->RFCEmisor = "AAA010101AAA";
        d->TotalesTotal = 12.5;
        for (auto [key, code, description] : {std::tuple{"ID1", "P1", "uno"}, {"ID2", "P2", "dos"}, {"ID3", "P3", "tres"}}) {
            auto line = d->documentItems()->add(key);
            line->ConceptoCodigo = code;
            line->ConceptoDescription = description;
            // Only P2 gets 2.5, so the DETAIL cases show a non-integer quantity beside whole ones,
            // which print without decimals.
            line->ConceptoCantidad = line->ConceptoCodigo == "P2" ? 2.5 : 1;
        }
        // The single bank account makes a BankAccounts DETAIL produce exactly one copy.
        auto account = d->bankAccounts()->add("ID9");
        account->BankName = "Banco";
        return d;
    }

    // The root element after the fill.
    std::string fill(const std::string& text, const std::function<void(Document&)>& setup = {}) {
        auto d = document();
        // Setup runs before the fill, so a case can blank or change any field the template reads.
        if (setup) setup(*d);
        xml::Document dom = xml::Document::parse(text);
        // The fill changes the parsed nodes in place; the cases compare the root's serialized
        // text, which has no declaration.
        fillXmlTemplate(dom.childNodes(), *d);
        return dom.documentElement().xml();
    }

private:
    // Counts the documents made in this test so that each one gets its own key.
    int made_ = 0;
};

// One grammar row: why names the row in the failure message, setup may be empty, and expected is
// the root after the fill.
struct Case {
    const char* why;
    const char* text;
    std::function<void(Document&)> setup;
    const char* expected;
};

TEST_F(XmlTemplateTest, Grammar) {
    // Taken together, the rows say that a reference needs its bracket at the very start of the
    // value. A control attribute is read only when it is the element's first, and its name may be
    // in any letter case, except that lowercase valuenot acts like Value. Control attributes are
    // removed once read. DETAIL names match exactly, and copies go after the later siblings, with
    // two DETAILs ending in reverse order. Discount copies leave their own attribute references
    // unfilled.
    const Case cases[] = {
        {"attribute and text placeholders", R"(<r a="[Serial]" b="x"><t>[RFCEmisor]</t></r>)", {},
         R"(<r a="A" b="x"><t>AAA010101AAA</t></r>)"},
        {"numbers take their plain text form", R"(<r t="[TotalesTotal]">[TotalesTotal]</r>)", {},
         R"(<r t="12.5">12.5</r>)"},
        {"amounts carry six decimals at most, rounded half away from zero, never an exponent",
         R"(<r a="[TotalesTotal]" b="[TotalesSubTotal]" c="[TotalesDescuentoMonto]" d="[TotalesTipoDeCambioVenta]" e="[TotalIVATrasladado]"/>)",
         [](Document& d) {
             // Worked: 100/3 gives 33.333333; 166.666666666667 rounds up to 166.666667; -0.0000005
             // rounds away from zero to -0.000001; 0.00000001 is below six places and gives 0 with
             // no exponent; 1234567890.1234565 keeps all ten integer digits and ends in 123457.
             d.TotalesTotal = 100.0 / 3;
             d.TotalesSubTotal = 166.666666666667;
             d.TotalesDescuentoMonto = -0.0000005;
             d.TotalesTipoDeCambioVenta = 0.00000001;
             d.TotalIVATrasladado = 1234567890.1234565;
         },
         R"(<r a="33.333333" b="166.666667" c="-0.000001" d="0" e="1234567890.123457"/>)"},
        {"a required attribute stays when its field is empty", R"(<r a="[!Serial]" b="[Serial]" c="[!RFCEmisor]"/>)",
         [](Document& d) { d.Serial = ""; }, R"(<r a="" c="AAA010101AAA"/>)"},
        {"anything before the bracket is no reference", R"(<r a=" [Serial]" b="x[Serial]">pesos [Serial]</r>)", {},
         R"(<r a=" [Serial]" b="x[Serial]">pesos [Serial]</r>)"},
        {"an empty field drops its attribute", R"(<r a="[Serial]" b="[RFCEmisor]"/>)",
         [](Document& d) { d.Serial = ""; }, R"(<r b="AAA010101AAA"/>)"},
        {"a comment is filled too", R"(<r><!--[Serial]--></r>)", {}, R"(<r><!--A--></r>)"},
        {">0 keeps a positive field", R"(<p><e Field="[TotalesTotal]" Value=">0" x="[Serial]"/></p>)", {},
         R"(<p><e x="A"/></p>)"},
        {">0 drops zero", R"(<p><e Field="[TotalesTotal]" Value=">0"><f/></e><g/></p>)",
         [](Document& d) { d.TotalesTotal = 0; }, R"(<p><g/></p>)"},
        {"ValueNot negates", R"(<p><e Field="[TotalesTotal]" ValueNot=">0"/></p>)",
         [](Document& d) { d.TotalesTotal = 0; }, R"(<p><e/></p>)"},
        {"valuenot does not negate", R"(<p><e Field="[TotalesTotal]" valuenot=">0"/></p>)",
         [](Document& d) { d.TotalesTotal = 0; }, R"(<p/>)"},
        {"equality ignores letter case", R"(<p><e FIELD="Cliente" Value="walmart"/></p>)",
         [](Document& d) { d.Cliente = "WALMART"; }, R"(<p><e/></p>)"},
        {"empty condition holds for an empty field", R"(<p><e field="[Cliente]" Value=""/></p>)", {}, R"(<p><e/></p>)"},
        {"empty condition fails for a filled field", R"(<p><e Field="[Serial]" Value=""/></p>)", {}, R"(<p/>)"},
        {"only the first attribute controls", R"(<p><e xmlns="urn:x" Field="[Serial]" Value="B"/></p>)", {},
         R"(<p><e xmlns="urn:x" Field="A" Value="B"/></p>)"},
        {"Format formats a FIELD element's text, not its sibling's",
         R"(<p><a Field="[TotalesTotal]" Value=">0" Format="0.00">[TotalesTotal]</a><b Field="[TotalesTotal]" Value=">0">[TotalesTotal]</b></p>)",
         {}, R"(<p><a>12.50</a><b>12.5</b></p>)"},
        {"a FIELD mask over element content is not used",
         R"(<p><a Field="[Serial]" Value="A" Format="0.00"><b>[TotalesTotal]</b></a></p>)", {},
         R"(<p><a><b>12.5</b></a></p>)"},
        {"FORMAT with a bare field name", R"(<t Format="#,##0.00" other="[Serial]">TotalesTotal</t>)",
         [](Document& d) { d.TotalesTotal = 1234567.891; }, R"(<t other="[Serial]">1,234,567.89</t>)"},
        {"FORMAT UCASE", R"(<t format="ucase">[RFCEmisor]</t>)", [](Document& d) { d.RFCEmisor = "muñoz"; },
         R"(<t>MUÑOZ</t>)"},
        {"DETAIL Items after the later siblings, in order",
         R"(<p><c Detail="Items" n="[ConceptoCodigo]" q="[ConceptoCantidad]"><d>[ConceptoDescription]</d></c><z/></p>)",
         {},
         R"(<p><z/><c n="P1" q="1"><d>uno</d></c><c n="P2" q="2.5"><d>dos</d></c><c n="P3" q="1"><d>tres</d></c></p>)"},
        {"DETAIL names are exact", R"(<p><c Detail="items" n="[ConceptoCodigo]">[ConceptoCodigo]</c></p>)", {},
         R"(<p><c Detail="items" n="[ConceptoCodigo]">[ConceptoCodigo]</c></p>)"},
        {"an empty collection removes the element", R"(<p><d Detail="Discounts"><m>[TotalDescuentoMonto]</m></d></p>)",
         {}, R"(<p/>)"},
        {"discount copies keep their own attributes",
         R"(<p><d Detail="Discounts" s="[TotalDescuentoServicio]"><m>[TotalDescuentoMonto]</m></d></p>)",
         [](Document& d) { d.documentDiscounts()->add("IDNew")->TotalDescuentoMonto = 50; },
         R"(<p><d s="[TotalDescuentoServicio]"><m>50</m></d></p>)"},
        {"two DETAIL elements come out in reverse",
         R"(<p><a Detail="BankAccounts"><b>[BankName]</b></a><i Detail="Items" c="[ConceptoCodigo]"/></p>)", {},
         R"(<p><i c="P1"/><i c="P2"/><i c="P3"/><a><b>Banco</b></a></p>)"},
        {"copies in a namespace declare nothing again",
         R"(<x:p xmlns:x="urn:x"><x:c Detail="Items" x:n="[ConceptoCodigo]"/></x:p>)",
         [](Document& d) { d.documentItems()->remove(Variant(3)); },
         R"(<x:p xmlns:x="urn:x"><x:c x:n="P1"/><x:c x:n="P2"/></x:p>)"},
    };
    // Each row gets a fresh document, so one row's setup never leaks into later rows.
    for (const auto& c : cases) EXPECT_EQ(fill(c.text, c.setup), c.expected) << c.why;
    // No row names an unknown field, so nothing is reported.
    EXPECT_TRUE(messages().empty());
}

TEST_F(XmlTemplateTest, UnknownNamesAreAnsweredEmptyAfterTheMessage) {
    // [Serial][RFCEmisor] strips to the single name SerialRFCEmisor, which does not exist;
    // attributes with unknown names vanish, while unknown text leaves the element empty.
    EXPECT_EQ(fill(R"(<r a="[Serial][RFCEmisor]" b="[Folio]"><t>[Nada]</t></r>)"), R"(<r><t></t></r>)");
    // Attributes from the last to the first, then the content.
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Campo 'Folio' no encontrado",
                                                        "Campo 'SerialRFCEmisor' no encontrado",
                                                        "Campo 'Nada' no encontrado"}));
}

TEST_F(XmlTemplateTest, TemplatesTheEngineCannotFillRaise) {
    const std::pair<const char*, const char*> cases[] = {
        {"DETAIL inside a copy", R"(<p><c Detail="Items"><d Detail="Items"/></c></p>)"},
        {">0 on a text that is no number", R"(<p><e Field="[Serial]" Value=">0"/></p>)"},
        {"FIELD without condition", R"(<p><e Field="[Serial]"/></p>)"},
        {"a mask without content", R"(<p><e Field="[Serial]" Value="A" Format="0.00"/></p>)"},
    };
    // Each row must throw an automation error from the fill.
    for (const auto& [why, text] : cases) EXPECT_THROW(fill(text), automation::AutomationError) << why;
}

TEST_F(XmlTemplateTest, StripBrackets) {
    // Every bracket is dropped wherever it stands and the rest is kept, so joined references run
    // together and text made only of brackets becomes empty.
    EXPECT_EQ(stripBrackets("[RFCEmisor]"), "RFCEmisor");
    EXPECT_EQ(stripBrackets("[Serial][RFCEmisor]"), "SerialRFCEmisor");
    EXPECT_EQ(stripBrackets("[TotalesTotal] pesos"), "TotalesTotal pesos");
    EXPECT_EQ(stripBrackets("]]"), "");
}

TEST_F(XmlTemplateTest, ApplyFieldFormat) {
    // Worked: 2.675 and -0.005 round half away from zero to 2.68 and -0.01. A numeric string is
    // formatted like a number, while other text passes through a number mask unchanged. ucase and
    // LCase match in any letter case and change accented letters too. In the date mask, mm is the
    // month and nn the minute. Empty and null give empty text.
    const std::tuple<Variant, const char*, const char*> cases[] = {
        {Variant(12.5), "0.00", "12.50"},
        {Variant(2.675), "0.00", "2.68"},
        {Variant(-0.005), "0.00", "-0.01"},
        {Variant(1234567.891), "#,##0.00", "1,234,567.89"},
        {Variant(std::int16_t{7}), "000", "007"},
        {Variant("12.5"), "0.00", "12.50"},
        {Variant("abc"), "0.00", "abc"},
        {Variant("abc"), "ucase", "ABC"},
        {Variant("ÁRBOL Ñ"), "LCase", "árbol ñ"},
        {Variant(runtime::fromCivil(2014, 3, 4, 15, 5, 9)), "yyyy-mm-dd hh:nn:ss", "2014-03-04 15:05:09"},
        {Variant(), "0.00", ""},
        {Variant::null(), "ucase", ""},
    };
    for (const auto& [value, mask, expected] : cases)
        EXPECT_EQ(applyFieldFormat(value, mask), Variant(expected)) << describe(value) << " " << mask;
}

}  // namespace
}  // namespace modeltest
