// The checks before stamping: each rule against a document that passes every other one.

#include <functional>

#include "cfdi/model/document.h"
#include "cfdi/model/host_services.h"
#include "platform/automation/error.h"
#include "tests/cfdi/model/model_fixture.h"

namespace modeltest {
namespace {

using automation::Variant;
using namespace cfdi::model;

// Builds documents that pass validData, so each rule can be tested by breaking a single field.
class ValidationTest : public ModelTest {
protected:
    // An invoice that passes every rule: issuer, one bank account, one line, Mexican receiver.
    std::shared_ptr<Document> validDocument(std::int32_t type = 5) {
        // The counter gives every document made in one test a distinct ID, since tests make many
        // of them.
        auto d = newDocument("ID" + std::to_string(++made_));
        d->DocumentTypeID = type;
        d->RFCEmisor = "AAA010101AAA";
        d->EmisorDomicilioFiscalCalle = "Reforma";
        d->EmisorDomicilioFiscalNumeroExterior = "10";
        d->EmisorDomicilioFiscalColonia = "Centro";
        d->EmisorDomicilioFiscalMunicipio = "Cuauhtémoc";
        d->EmisorDomicilioFiscalEstado = "DF";
        d->EmisorDomicilioFiscalPais = "MEXICO";
        d->EmisorDomicilioFiscalCodigoPostal = "06600";
        d->EmisorRegimenFiscal = "General";
        d->NombreReceptor = "Cliente SA";
        d->RFCReceptor = "BBB020202BB2";
        d->ReceptorDomicilioFiscalCalle = "Juárez";
        d->ReceptorDomicilioFiscalNumeroExterior = "5";
        d->ReceptorDomicilioFiscalColonia = "Roma";
        d->ReceptorDomicilioFiscalMunicipio = "Cuauhtémoc";
        d->ReceptorDomicilioFiscalEstado = "DF";
        d->ReceptorDomicilioFiscalPais = "MEXICO";
        d->ReceptorDomicilioFiscalCodigoPostal = "06700";
        d->TotalesMoneda = "MXN";
        d->TotalesTotal = 116;
        d->TotalesTotalEnLetra = "CIENTO DIECISEIS PESOS";
        d->FechaExpedicion = "2014-03-04T15:05:09";
        d->TipoDeComprobanteSAT = "ingreso";
        d->TotalesFormaDePago = "PAGO EN UNA SOLA EXHIBICION";
        d->ComprobanteExMetodoDePago = "Efectivo";
        d->LugarExpedicion = "México, D.F.";
        // One complete bank account, so every account rule passes until a case breaks it.
        auto account = d->bankAccounts()->add("ID1");
        account->BankName = "Banco";
        account->AccountNumber = "123";
        account->CLABE = "012345678901234567";
        // One line with unit, description, positive quantity and amount and a 16 tax rate, so
        // every line rule passes.
        auto line = d->documentItems()->add("ID1");
        line->ConceptoDescription = "Producto";
        line->ConceptoUnidadDeMedida = "PIEZA";
        line->ConceptoCantidad = 1;
        line->ConceptoImporte = 100;
        line->ConceptoExImpuestoTasa = 16;
        return d;
    }

private:
    int made_ = 0;
};

// Returns item 1 of the document's lines, the single line validDocument adds.
DocumentItem& line(Document& d) { return *d.documentItems()->item(Variant(1)); }

using Change = std::function<void(Document&)>;
// One case: a label for failures, the change made to a valid document, and the exact text
// validData must return, where "" means the document passes.
struct Rule {
    const char* why;
    Change change;
    const char* message;
};

// Makes a fresh document for each rule, so the change of one rule never leaks into the next, and
// compares validData's full result with the expected message.
void expectRules(std::int32_t type, const std::vector<Rule>& rules,
                 const std::function<std::shared_ptr<Document>(std::int32_t)>& make) {
    for (const auto& rule : rules) {
        auto d = make(type);
        rule.change(*d);
        EXPECT_EQ(d->validData(), rule.message) << "type " << type << ": " << rule.why;
    }
}

// Wraps the body in a lambda over d; bodies that change several fields are written as
// parenthesised comma expressions, so they reach the macro as one argument.
#define ValidationCase(why, body, message) Rule{why, [](Document& d) { body; }, message}

// Built once, on first call, and shared by every type that runs it.
const std::vector<Rule>& commonRules() {
    // Postal codes must be numeric only when the country is exactly "MEXICO", so "Mexico" with
    // letters passes, and surrounding blanks are accepted. Instalment numbers are checked only
    // when FormOfPaymentPartialities is set. Tax rates of 0, 11 and 16 pass, but 15.999 is
    // refused. A document with no lines passes. A newly added empty account is reported by its
    // missing bank name first.
    static const std::vector<Rule> rules{
        ValidationCase("no issuer RFC", d.RFCEmisor = "", "Tiene que especificar el RFC de esta empresa (Emisor)"),
        ValidationCase("no street", d.EmisorDomicilioFiscalCalle = "", "Esta empresa no tiene calle especificada"),
        ValidationCase("no number", d.EmisorDomicilioFiscalNumeroExterior = "", "Esta empresa no tiene número exterior"),
        ValidationCase("no neighbourhood", d.EmisorDomicilioFiscalColonia = "", "Esta empresa no tiene colonia"),
        ValidationCase("no municipality", d.EmisorDomicilioFiscalMunicipio = "", "Esta empresa no tiene municipio"),
        ValidationCase("no state", d.EmisorDomicilioFiscalEstado = "", "Esta empresa no tiene estado"),
        ValidationCase("no postal code", d.EmisorDomicilioFiscalCodigoPostal = "", "Esta empresa no tiene código postal"),
        ValidationCase("letters in a Mexican postal code", d.EmisorDomicilioFiscalCodigoPostal = "A6600",
                       "El código postal de esta empresa tiene que ser numérico"),
        ValidationCase("letters abroad", (d.EmisorDomicilioFiscalPais = "USA", d.EmisorDomicilioFiscalCodigoPostal = "TX 1"), ""),
        ValidationCase("'Mexico' is not MEXICO", (d.EmisorDomicilioFiscalPais = "Mexico", d.EmisorDomicilioFiscalCodigoPostal = "A1"), ""),
        ValidationCase("no regime", d.EmisorRegimenFiscal = "", "Tiene que especificar el régimen fiscal"),
        ValidationCase("no issuer country", d.EmisorDomicilioFiscalPais = "", "Esta empresa no tiene país (pais)"),
        ValidationCase("account without bank", d.bankAccounts()->add("ID2"),
                       "No puede tener cuentas bancarias sin nombre de banco"),
        ValidationCase("account without number", d.bankAccounts()->item(Variant(1))->AccountNumber = "",
                       "No puede tener cuentas bancarias sin número de cuenta"),
        ValidationCase("account without CLABE", d.bankAccounts()->item(Variant(1))->CLABE = "",
                       "No puede tener cuentas bancarias sin CLABE interbancaria"),
        ValidationCase("instalment 0 of 3",
                       (d.FormOfPaymentPartialities = true, d.FormOfPaymentPartialityNbr = 0, d.FormOfPaymentPartialityTotal = 3),
                       "La parcialidad tiene que ser > 0"),
        ValidationCase("instalment 1 of 1",
                       (d.FormOfPaymentPartialities = true, d.FormOfPaymentPartialityNbr = 1, d.FormOfPaymentPartialityTotal = 1),
                       "El número de parcialidades tiene que ser > 1"),
        ValidationCase("instalment 4 of 3",
                       (d.FormOfPaymentPartialities = true, d.FormOfPaymentPartialityNbr = 4, d.FormOfPaymentPartialityTotal = 3),
                       "El número de parcialidad no puede ser superior al total de parcialidades"),
        ValidationCase("instalments off", (d.FormOfPaymentPartialityNbr = 4, d.FormOfPaymentPartialityTotal = 0), ""),
        ValidationCase("no receiver name", d.NombreReceptor = "", "El cliente no tiene razón social"),
        ValidationCase("no receiver RFC", d.RFCReceptor = "", "El cliente no tiene R.F.C."),
        ValidationCase("bad receiver RFC", d.RFCReceptor = "XYZ", "El R.F.C. del cliente no es válido"),
        ValidationCase("no receiver street", d.ReceptorDomicilioFiscalCalle = "", "El cliente no tiene calle"),
        ValidationCase("no receiver number", d.ReceptorDomicilioFiscalNumeroExterior = "", "El cliente no tiene número exterior"),
        ValidationCase("no Mexican neighbourhood", d.ReceptorDomicilioFiscalColonia = "", "El cliente no tiene colonia"),
        ValidationCase("no receiver municipality", d.ReceptorDomicilioFiscalMunicipio = "", "El cliente no tiene municipio"),
        ValidationCase("no receiver state", d.ReceptorDomicilioFiscalEstado = "", "El cliente no tiene estado"),
        ValidationCase("no receiver postal code", d.ReceptorDomicilioFiscalCodigoPostal = "", "El cliente no tiene código postal"),
        ValidationCase("letters in the receiver's postal code", d.ReceptorDomicilioFiscalCodigoPostal = "A6600",
                       "El código postal del cliente tiene que ser numérico"),
        ValidationCase("a decimal point is no postal code", d.ReceptorDomicilioFiscalCodigoPostal = "066.00",
                       "El código postal del cliente tiene que ser numérico"),
        ValidationCase("blanks around a postal code", d.ReceptorDomicilioFiscalCodigoPostal = " 06600 ", ""),
        ValidationCase("no currency", d.TotalesMoneda = "", "El documento no tiene divisa especificada"),
        ValidationCase("zero total", d.TotalesTotal = 0, "El documento no tiene importe"),
        ValidationCase("negative total", d.TotalesTotal = -1, "El documento no tiene importe"),
        ValidationCase("no total in words", d.TotalesTotalEnLetra = "", "El documento no tiene total en letras"),
        // Attributes the CFDI schema requires: refused before the XML is made, the field named.
        ValidationCase("no date", d.FechaExpedicion = "", "El comprobante no tiene fecha de expedición (fecha)"),
        ValidationCase("no voucher type", d.TipoDeComprobanteSAT = " ",
                       "El comprobante no tiene tipo de comprobante (tipoDeComprobante)"),
        ValidationCase("no form of payment", d.TotalesFormaDePago = "",
                       "El comprobante no tiene forma de pago (formaDePago)"),
        ValidationCase("no method of payment", d.ComprobanteExMetodoDePago = "",
                       "El comprobante no tiene método de pago (metodoDePago)"),
        ValidationCase("no place of issue", d.LugarExpedicion = "",
                       "El comprobante no tiene lugar de expedición (LugarExpedicion)"),
        ValidationCase("no unit", line(d).ConceptoUnidadDeMedida = "",
                       "No puede haber partidas sin unidad de medida (unidad) en el detalle del comprobante"),
        ValidationCase("customs number without its date", line(d).ConceptoNumeroDePedimento = "10 47 3807 8003832",
                       "No puede haber partidas con pedimento sin fecha del pedimento (InformacionAduanera fecha) en "
                       "el detalle del comprobante"),
        ValidationCase("no receiver country", d.ReceptorDomicilioFiscalPais = "", "El cliente no tiene país (pais)"),
        ValidationCase("blank description", line(d).ConceptoDescription = "   ",
                       "No puede haber partidas sin descripción en el detalle del comprobante"),
        ValidationCase("negative quantity", line(d).ConceptoCantidad = -1,
                       "El SAT no permite montos negativos en el detalle del comprobante"),
        ValidationCase("IVA 15.999", line(d).ConceptoExImpuestoTasa = 15.999,
                       "IVA incorrecto en el detalle del comprobante"),
        ValidationCase("IVA 0", line(d).ConceptoExImpuestoTasa = 0, ""),
        ValidationCase("IVA 11", line(d).ConceptoExImpuestoTasa = 11, ""),
        ValidationCase("no lines at all", d.documentItems()->remove(Variant(1)), ""),
    };
    return rules;
}

TEST_F(ValidationTest, RulesOfInvoicesAndTheOtherTaxedKinds) {
    auto make = [this](std::int32_t type) { return validDocument(type); };
    // Types 5 to 9 all follow the same common rules; none of them shows a box while validating.
    for (std::int32_t type : {5, 6, 7, 8, 9}) expectRules(type, commonRules(), make);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ValidationTest, RulesThatDifferBetweenInvoicesAndOtherKinds) {
    auto make = [this](std::int32_t type) { return validDocument(type); };
    // For type 5 a zero line amount passes and a foreign receiver may lack a neighbourhood. Any
    // branch field other than the inside number, here the state, counts as naming a branch, which
    // then needs its street.
    expectRules(5,
                {ValidationCase("zero line amount", line(d).ConceptoImporte = 0, ""),
                 ValidationCase("foreign receiver", (d.ReceptorDomicilioFiscalColonia = "", d.ReceptorDomicilioFiscalPais = "USA"), ""),
                 ValidationCase("branch street", d.EmisorDomicilioEmisionEstado = "Jalisco",
                                "La sucursal de emisión no tiene calle asociada"),
                 ValidationCase("only the inside number", d.EmisorDomicilioEmisionNumeroInterior = "4", "")},
                make);
    // For type 6 a zero line amount is refused, an empty country is not treated as foreign so the
    // neighbourhood is still required, and branch fields are ignored.
    expectRules(6,
                {ValidationCase("zero line amount", line(d).ConceptoImporte = 0,
                                "El SAT no permite montos en 0 en el detalle del comprobante"),
                 ValidationCase("foreign receiver", (d.ReceptorDomicilioFiscalColonia = "", d.ReceptorDomicilioFiscalPais = ""),
                                "El cliente no tiene colonia"),
                 ValidationCase("branch ignored", d.EmisorDomicilioEmisionEstado = "Jalisco", "")},
                make);
    // Type 10 passes without a receiver name, RFC or total, but the issuer rules still apply.
    expectRules(10,
                {ValidationCase("donation without receiver", (d.NombreReceptor = "", d.RFCReceptor = "", d.TotalesTotal = 0), ""),
                 ValidationCase("donation still checks the issuer", d.RFCEmisor = "",
                                "Tiene que especificar el RFC de esta empresa (Emisor)")},
                make);
}

// validData does more than check: it writes "N/A" into a foreign receiver's missing neighbourhood
// and then passes.
TEST_F(ValidationTest, ForeignReceiverWithoutNeighbourhoodGetsNA) {
    auto d = validDocument(5);
    d->ReceptorDomicilioFiscalColonia = "";
    d->ReceptorDomicilioFiscalPais = "USA";
    EXPECT_EQ(d->validData(), "");
    EXPECT_EQ(d->ReceptorDomicilioFiscalColonia, "N/A");
}

TEST_F(ValidationTest, BranchRulesWhenTheInvoiceNamesABranch) {
    using Field = std::string Document::*;
    const std::vector<std::pair<Field, const char*>> fields{
        {&Document::EmisorDomicilioEmisionCalle, "La sucursal de emisión no tiene calle asociada"},
        {&Document::EmisorDomicilioEmisionNumeroExterior, "La sucursal de emisión no tiene número exterior"},
        {&Document::EmisorDomicilioEmisionColonia, "La sucursal de emisión no tiene colonia"},
        {&Document::EmisorDomicilioEmisionCodigoPostal, "La sucursal de emisión no tiene código postal"},
        {&Document::EmisorDomicilioEmisionMunicipio, "La sucursal de emisión no tiene Municipio"},
        {&Document::EmisorDomicilioEmisionEstado, "La sucursal de emisión no tiene estado"},
        {&Document::EmisorDomicilioEmisionPais, "La sucursal de emisión no tiene país"},
    };
    // The loop runs one pass more than there are fields. On pass i every branch field except field
    // i is filled, so for example missing = 2 leaves only the neighbourhood empty and expects its
    // message; the last pass fills all seven and expects a pass.
    for (std::size_t missing = 0; missing <= fields.size(); ++missing) {
        auto d = validDocument(5);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (i != missing) (*d).*fields[i].first = "x";
        EXPECT_EQ(d->validData(), missing < fields.size() ? fields[missing].second : "") << missing;
    }
}

TEST_F(ValidationTest, RetailAddendaRules) {
    // A document for the retail receiver whose addenda rules apply: supplier number, a 13-digit
    // GLN and an EAN code on the line.
    auto walmart = [this](std::int32_t type) {
        auto d = validDocument(type);
        d->RFCReceptor = "NWM9709244W4";
        d->ComprobanteExNumeroDeProveedor = "1234";
        d->GLNPrincipal = "7501234567890";
        line(*d).ConceptoExCodigoEAN = "7501234567891";
        return d;
    };
    // The GLN must be exactly 13 digits: 12 digits are refused, and so are letters in the issuer's
    // GLN; every line needs an EAN code.
    expectRules(5,
                {ValidationCase("complete", (void)d, ""),
                 ValidationCase("no GLN", d.GLNPrincipal = "", "El cliente no tiene GLN"),
                 ValidationCase("short GLN", d.GLNPrincipal = "750123456789",
                                "El GLN del cliente no es válido. Tiene que ser 13 caracteres númericos"),
                 ValidationCase("bad issuer GLN", d.GLNExpedicion = "75012345678AB",
                                "El GLN de su empresa no es válido. Tiene que ser 13 caracteres númericos"),
                 ValidationCase("line without EAN", line(d).ConceptoExCodigoEAN = "",
                                "Se tienen que especificar el código EAN en cada línea")},
                walmart);
    // Other kinds carry no addenda.
    expectRules(6, {ValidationCase("no GLN", d.GLNPrincipal = "", "")}, walmart);

    // The second receiver RFC is given in lower case and its rule still applies, so the match
    // ignores case; that receiver also needs the company's collection email.
    auto femsa = [this](std::int32_t type) {
        auto d = validDocument(type);
        d->RFCReceptor = "vme840820rt9";
        d->ComprobanteExNumeroDeProveedor = "77";
        return d;
    };
    expectRules(5,
                {ValidationCase("no collection mail", (void)d,
                                "No se especifico el email de cobranza de esta compañia. Vaya a Herramientas/Información "
                                "compañia para especificarlo"),
                 ValidationCase("collection mail", d.ComprobanteExEmailCobranza = "cobranza@example.com", "")},
                femsa);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ValidationTest, MissingSupplierNumberAsksWhetherToGoOnWithoutAddenda) {
    // An empty value, "0" and "ABC" are all treated as no supplier number.
    for (const char* supplier : {"", "0", "ABC"}) {
        for (bool yes : {true, false}) {
            ui->clearRecords();
            // The queued answer replies to the question box: Yes goes on without addenda and
            // passes, No refuses with the message below.
            ui->queue(yes ? ui::Answer::Yes : ui::Answer::No);
            auto d = validDocument(5);
            d->RFCReceptor = "NWM9709244W4";
            d->ComprobanteExNumeroDeProveedor = supplier;
            // An invalid issuer GLN that would be refused if the addenda rules ran, so the Yes
            // answer passing shows they are skipped.
            d->GLNExpedicion = "bad";  // only looked at for an invoice that carries the addenda
            EXPECT_EQ(d->validData(), yes ? "" : "El comprobante no se ha enviado para permitir la captura del número "
                                                 "de proveedor en la ficha cliente")
                << supplier;
            auto shown = messages();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text,
                      "No se ha especificado el número de proveedor para 'WALMART'. Si desea continuar el "
                      "comprobante se mandara sin addenda. ¿Desea continuar?");
            EXPECT_EQ(shown[0].buttons, ui::Buttons::YesNo);
            EXPECT_EQ(shown[0].icon, ui::Icon::Question);
            EXPECT_EQ(shown[0].title, "Sellaro");
        }
    }
}

TEST_F(ValidationTest, TheComponentsRfcCheckDecides) {
    std::vector<std::string> asked;
    // Replaces the component's RFC check with one that records each RFC it is asked about and
    // accepts only "ÑANDU"; validData passes on that answer and asks exactly once, with the RFC as
    // stored.
    hostServices().validRfc = [&](std::string_view rfc) {
        asked.emplace_back(rfc);
        return rfc == "ÑANDU";
    };
    auto d = validDocument(5);
    d->RFCReceptor = "ÑANDU";
    EXPECT_EQ(d->validData(), "");
    EXPECT_EQ(asked, std::vector<std::string>{"ÑANDU"});
}

// Text bound for the CFDI with a character XML 1.0 cannot carry, or bytes that are not UTF-8
// text (Windows-1252 bytes a SQLite host database kept as given), is refused, the field and the
// character named, on any record of every kind of document: never cut where it stands nor left
// to the XML library's own failure.
TEST_F(ValidationTest, ACharacterTheCfdiCannotCarryIsRefusedNamingTheField) {
    using Change = std::function<void(Document&)>;
    struct Case {
        const char* why;
        Change change;
        const char* message;
    };
    // Control characters are reported as 0x codes, U+FFFF as a code point, and text that is not
    // UTF-8 by its first bad byte. Records are named by kind and position, so the discount that is
    // added becomes "descuento 1". The NUL case passes a length of 18 so the string is not cut at
    // the NUL. The last case must pass.
    const Case cases[] = {
        {"a NUL in a line's description",
         [](Document& d) { line(d).ConceptoDescription = std::string("Tor\0nillo de acero", 18); },
         "El campo ConceptoDescription de la partida 1 tiene un carácter que el CFDI no admite (0x00); corrija el "
         "texto antes de timbrar"},
        {"a vertical tab in the receiver's name", [](Document& d) { d.NombreReceptor = "Cliente\vSA"; },
         "El campo NombreReceptor del documento tiene un carácter que el CFDI no admite (0x0B)"},
        {"an escape in a bank's name", [](Document& d) { d.bankAccounts()->item(Variant(1))->BankName = "Ban\x1B" "co"; },
         "El campo BankName de la cuenta bancaria 1 tiene un carácter que el CFDI no admite (0x1B)"},
        {"U+FFFF in a discount's service",
         [](Document& d) { d.documentDiscounts()->add("IDNew")->TotalDescuentoServicio = "Pronto\xEF\xBF\xBFpago"; },
         "El campo TotalDescuentoServicio del descuento 1 tiene un carácter que el CFDI no admite (U+FFFF)"},
        {"a Windows-1252 letter in a line's description",
         [](Document& d) { line(d).ConceptoDescription = "Cami\xF3n de carga"; },
         "El campo ConceptoDescription de la partida 1 tiene un carácter que el CFDI no admite (byte 0xF3 que no es "
         "texto UTF-8); corrija el texto antes de timbrar"},
        {"a UTF-8 sequence cut at the end of the receiver's name", [](Document& d) { d.NombreReceptor = "Pe\xC3"; },
         "El campo NombreReceptor del documento tiene un carácter que el CFDI no admite (byte 0xC3 que no es texto "
         "UTF-8)"},
        {"a surrogate written as UTF-8 in a bank's name",
         [](Document& d) { d.bankAccounts()->item(Variant(1))->BankName = "Ban\xED\xA0\x80" "co"; },
         "El campo BankName de la cuenta bancaria 1 tiene un carácter que el CFDI no admite (byte 0xED que no es "
         "texto UTF-8)"},
        {"tabs, line breaks and letters beyond ASCII",
         [](Document& d) { d.NombreReceptor = "Peña\tY\r\nHijos ü € \xF0\x9F\x98\x80 \xC2\x81"; }, ""},
    };
    for (std::int32_t type : {5, 6, 10}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(type) + ": " + c.why);
            auto d = validDocument(type);
            c.change(*d);
            const std::string message = d->validData();
            // rfind(message, 0) == 0 tests that the result starts with the expected text, so a
            // case may give only the beginning of a longer message.
            if (*c.message == '\0') EXPECT_EQ(message, "");
            else EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        }
    }
}

// A customs date the host typed as text that does not read as a date is refused by the same
// rule for every PAC and every kind of document, naming the field and its value; a real date in
// the schema's form passes.
TEST_F(ValidationTest, ACustomsDateThatIsNoDateIsRefusedNamingItsValue) {
    // "2026-02-30" is refused although it has the right form, so the date must also exist;
    // "02/11/2026" is refused for its form.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-11-02", ""},
        {"pendiente", "El campo ConceptoFechaDePedimento de la partida 1 vale 'pendiente', que no es una fecha "
                      "(InformacionAduanera fecha, de la forma aaaa-mm-dd); corrija la fecha antes de timbrar"},
        {"2026-02-30", "El campo ConceptoFechaDePedimento de la partida 1 vale '2026-02-30', que no es una fecha"},
        {"02/11/2026", "El campo ConceptoFechaDePedimento de la partida 1 vale '02/11/2026', que no es una fecha"},
    };
    for (std::int32_t type : {5, 6, 10}) {
        for (const auto& [date, message] : cases) {
            SCOPED_TRACE(std::to_string(type) + ": " + date);
            auto d = validDocument(type);
            // A customs number is set so the line carries customs information whose date is
            // checked; each case then supplies that date.
            line(*d).ConceptoNumeroDePedimento = "16 47 3807 6000123";
            line(*d).ConceptoFechaDePedimento = date;
            const std::string said = d->validData();
            if (*message == '\0') EXPECT_EQ(said, "");
            else EXPECT_EQ(said.rfind(message, 0), 0u) << said;
        }
    }
}

// The loader's refusal of figures that do not add up is the document's: no kind is stamped
// with it, whatever else holds.
TEST_F(ValidationTest, AmountsTheLoaderRefusedRefuseTheDocument) {
    const std::string why = "Los importes del documento no cuadran: su total es 35.00, pero su subtotal 30.09 más "
                            "impuestos trasladados (4.81) menos impuestos retenidos (0.00) da 34.90";
    for (std::int32_t type : {5, 6, 10}) {
        auto d = validDocument(type);
        // Stores the loader's refusal on the document; validData returns it verbatim when no rule
        // of the kind fails.
        d->refuseAmounts(why);
        EXPECT_EQ(d->validData(), why) << type;
        // A rule of the kind still speaks first.
        d->RFCEmisor = "";
        // Once a kind's rule fails, its message replaces the stored refusal.
        EXPECT_EQ(d->validData(), "Tiene que especificar el RFC de esta empresa (Emisor)") << type;
    }
}

TEST_F(ValidationTest, ACheckThatCannotFinishDoesNotPassTheDocument) {
    // The check raises instead of answering, and validData returns the error's text, so a check
    // that cannot finish refuses the document.
    hostServices().validRfc = [](std::string_view) -> bool {
        automation::raise(automation::errors::ObjectError, "servicio caído");
    };
    auto d = validDocument(5);
    EXPECT_EQ(d->validData(), "servicio caído");
}

}  // namespace
}  // namespace modeltest
