// The records of the document model: their fields, what Value answers, the owned collections
// of a document and the members other folders plug in.

#include <set>

#include "cfdi/model/document.h"
#include "cfdi/model/operations.h"
#include "core/operations.h"
#include "platform/automation/error.h"
#include "tests/cfdi/model/model_fixture.h"

namespace modeltest {
namespace {

using automation::Variant;
using automation::VarType;
using namespace cfdi::model;

class RecordsTest : public ModelTest {};

template <class R>
std::vector<std::string> names(bool answered) {
    std::vector<std::string> out;
    for (const auto& f : R::fieldTable())
        if (f.answered == answered) out.push_back(f.name);
    return out;
}

TEST_F(RecordsTest, FieldListsHaveTheInterfaceSizes) {
    EXPECT_EQ(Document::fieldTable().size(), 168u);
    EXPECT_EQ(names<Document>(true).size(), 133u);
    EXPECT_EQ(DocumentItem::fieldTable().size(), 51u);
    EXPECT_EQ(names<DocumentItem>(true).size(), 50u);
    EXPECT_EQ(DocumentDiscount::fieldTable().size(), 6u);
    EXPECT_EQ(names<DocumentDiscount>(true).size(), 5u);
    EXPECT_EQ(BankAccount::fieldTable().size(), 8u);
    EXPECT_EQ(names<BankAccount>(true).size(), 7u);
}

TEST_F(RecordsTest, DocumentValueKeepsStateAndStampFieldsOutOfTheTemplates) {
    const std::vector<std::string> hidden = names<Document>(false);
    const std::set<std::string> expected{
        "Key", "DocumentCFDID", "DocumentID", "DocumentTypeID", "CFDStatusID", "CFDStatusCancelledID",
        "CancelledOn", "PAC", "DateDocument", "Folio", "AddendaContrareciboFecha", "AddendaContrareciboNumero",
        "AddendaNumeroDeDepartamento", "AddendaDiasDePago", "RespuestaDateDocument", "RespuestaDateCancelled",
        "RespuestaMySuiteXML", "RespuestaError", "RespuestaArchivoXML", "RespuestaArchivoHTML",
        "RespuestaMySuiteDocumentoExiste", "RespuestaCFDSello", "RespuestaCFDCadenaOriginal",
        "RespuestaCFDCertificado", "RespuestaCFDAprobacion", "RespuestaCFDIFolioFiscal",
        "RespuestaCFDIFechaCertificacion", "RespuestaCFDINumSerieCertificadoSAT",
        "RespuestaCFDINumSerieCertificadoEmisor", "RespuestaCFDISelloDigitalSAT", "RespuestaCFDISelloDigitalEmisor",
        "RespuestaCFDICadenaOriginal", "RespuestaCFDITimbreImage", "RespuestaCFDIFechaExpedicion", "SolicitudXML"};
    EXPECT_EQ(std::set<std::string>(hidden.begin(), hidden.end()), expected);
    EXPECT_EQ(Document::fieldTable()[163].name, std::string("MostrarDireccionEntrega"));
    EXPECT_EQ(Document::fieldTable()[167].name, std::string("TipoDeComprobanteSAT"));
}

// Writes a value that only this field holds into every field through late binding, then reads
// every answered name back through Value: each name must give its own field.
template <class R>
void expectEachNameAnswersItsOwnField(R& record) {
    const auto& fields = R::fieldTable();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Variant v;
        switch (fields[i].kind) {
            case FieldKind::Text: v = Variant("v" + std::to_string(i)); break;
            case FieldKind::Int16: v = Variant(static_cast<std::int16_t>(i + 1)); break;
            case FieldKind::Long: v = Variant(static_cast<std::int32_t>(1000 + i)); break;
            case FieldKind::Double: v = Variant(i + 0.25); break;
            case FieldKind::Bool: v = Variant(true); break;
            case FieldKind::Date: v = Variant::fromDate(40000.0 + i); break;
            case FieldKind::Optional: v = Variant::fromDate(41000.0 + i); break;
        }
        record.put(fields[i].name, v);
        ASSERT_EQ(record.get(fields[i].name), v) << fields[i].name;
    }
    for (const auto& f : fields) {
        if (!f.answered) continue;
        Variant got = record.value(f.name);
        EXPECT_EQ(got, readField(record, f)) << f.name;
        EXPECT_EQ(got.type(), varType(f.kind)) << f.name;
    }
}

TEST_F(RecordsTest, EveryAnsweredNameGivesItsOwnFieldWithItsOwnType) {
    auto document = newDocument();
    expectEachNameAnswersItsOwnField(*document);
    expectEachNameAnswersItsOwnField(*document->documentItems()->add("ID1"));
    expectEachNameAnswersItsOwnField(*document->documentDiscounts()->add("D1"));
    expectEachNameAnswersItsOwnField(*document->bankAccounts()->add("ID7"));
    EXPECT_TRUE(messages().empty());
}

TEST_F(RecordsTest, ValueMatchesNamesWithoutRegardToLetterCase) {
    auto document = newDocument();
    document->Cliente = "WALMART";
    for (const char* name : {"cliente", "CLIENTE", "Cliente", "cLiEnTe"})
        EXPECT_EQ(call(document, "Value", {Variant(name)}), Variant("WALMART")) << name;
}

TEST_F(RecordsTest, ValueTypesFollowTheFields) {
    auto document = newDocument();
    document->FormOfPaymentPartialities = true;
    document->CantidadCuentas = 2;
    document->TotalesTotal = 1160.5;
    document->Serial = "A";
    EXPECT_EQ(document->value("FormOfPaymentPartialities"), Variant(true));
    EXPECT_EQ(document->value("CantidadCuentas"), Variant(std::int16_t{2}));
    EXPECT_EQ(document->value("TotalesTotal"), Variant(1160.5));
    EXPECT_EQ(document->value("Serial"), Variant("A"));

    auto account = document->bankAccounts()->add("ID3");
    account->AccountID = 3;
    EXPECT_EQ(account->value("AccountID"), Variant(std::int32_t{3}));
    auto line = document->documentItems()->add("ID9");
    line->ConceptoExLineaDeOrdenDeCompra = 4;
    EXPECT_EQ(line->value("ConceptoExLineaDeOrdenDeCompra"), Variant(std::int16_t{4}));
}

TEST_F(RecordsTest, NamesValueDoesNotAnswerShowTheMessageAndGiveEmpty) {
    auto document = newDocument();
    document->Folio = "12";
    document->DocumentID = 7;
    auto line = document->documentItems()->add("ID1");
    auto discount = document->documentDiscounts()->add("D1");
    auto account = document->bankAccounts()->add("A1");
    struct Case {
        automation::ObjectRef record;
        std::string name;
    } cases[] = {{document, "Folio"}, {document, "DocumentID"}, {document, ""},       {document, "DocumentItems"},
                 {line, "Key"},       {discount, "key"},        {account, "Nombre"}, {document, "RespuestaError"}};
    for (const auto& c : cases) {
        ui->clearRecords();
        EXPECT_TRUE(call(c.record, "Value", {Variant(c.name)}).isEmpty()) << c.name;
        auto shown = messages();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].text, "Campo '" + c.name + "' no encontrado");
        EXPECT_EQ(shown[0].icon, ui::Icon::None);
        EXPECT_EQ(shown[0].buttons, ui::Buttons::OK);
        EXPECT_EQ(shown[0].title, "Sellaro");
    }
}

TEST_F(RecordsTest, NewDocumentHoldsEmptyValues) {
    auto document = newDocument("ID57");
    EXPECT_EQ(document->Key, "ID57");
    EXPECT_EQ(document->RFCEmisor, "");
    EXPECT_EQ(document->TotalesTotal, 0.0);
    EXPECT_FALSE(document->FormOfPaymentPartialities);
    EXPECT_EQ(document->DateDocument.serial, 0.0);
    EXPECT_TRUE(document->CancelledOn.isEmpty());
    document->put("CancelledOn", Variant::null());
    EXPECT_TRUE(document->get("CancelledOn").isNull());
}

TEST_F(RecordsTest, CollectionPropertiesAreKeptUntilReplaced) {
    auto document = newDocument();
    const Variant first = document->get("DocumentItems");
    EXPECT_EQ(first, document->get("DocumentItems"));
    EXPECT_EQ(call(first.toObject(), "Count"), Variant(std::int32_t{0}));

    document->put("DocumentItems", Variant(automation::ObjectRef()));
    const Variant fresh = document->get("DocumentItems");
    EXPECT_NE(fresh, first);

    auto mine = std::make_shared<BankAccounts>();
    mine->add("ID1");
    document->put("BankAccounts", Variant(mine));
    EXPECT_EQ(document->bankAccounts(), mine);
    EXPECT_THROW(document->put("DocumentDiscounts", Variant(mine)), automation::AutomationError);
}

TEST_F(RecordsTest, DocumentMembersFollowTheFieldsInSlotOrder) {
    const auto& members = newDocument()->classInfo().members();
    ASSERT_EQ(members.size(), 168u + 3u + 11u);
    std::vector<std::string> tail;
    for (std::size_t i = 168; i < members.size(); ++i) tail.push_back(members[i].name);
    EXPECT_EQ(tail, (std::vector<std::string>{"DocumentItems", "DocumentDiscounts", "BankAccounts", "Value", "GetXML",
                                              "Save", "SetDocumentStatus", "ValidData", "SendByMail",
                                              "ConvertirXMLAnexo20", "ReportErrorByMail", "GetNextFolio",
                                              "GetQRCode", "CanCancel"}));
}

TEST_F(RecordsTest, MembersOfOtherFoldersRaiseUntilPluggedIn) {
    auto document = newDocument();
    for (const char* member : PluggedDocumentMembers) {
        try {
            call(document, member);
            ADD_FAILURE() << member;
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), core::OperationNotAvailable);
            EXPECT_EQ(e.description(), std::string("La operación ") + member + " no está disponible");
        }
    }

    Variant seenForce;
    provideDocumentOperation("SendByMail", [&](Document& self, automation::Args& a) {
        seenForce = a.valueOr(0, Variant("omitted"));
        return Variant(self.DocumentID == 7);
    });
    document->DocumentID = 7;
    EXPECT_EQ(call(document, "SendByMail", {Variant(true)}), Variant(true));
    EXPECT_EQ(seenForce, Variant(true));
    EXPECT_EQ(call(document, "SendByMail"), Variant(true));
    EXPECT_EQ(seenForce, Variant("omitted"));
    EXPECT_TRUE(document->sendByMail(false));
    EXPECT_EQ(seenForce, Variant(false));
}

TEST_F(RecordsTest, RetailCustomersByReceiverTaxId) {
    const std::pair<const char*, const char*> cases[] = {
        {"TSO991022PB6", "SORIANA"}, {"nwm9709244w4", "WALMART"}, {"VME840820RT9", "FEMSA"},
        {"VME640813HF6", "VW"},      {"AAA010101AAA", ""},        {"", ""},
        {" NWM9709244W4", ""}};
    for (const auto& [rfc, customer] : cases) EXPECT_EQ(retailCustomer(rfc), customer) << rfc;
}

TEST_F(RecordsTest, QrTextCarriesTaxIdsTotalAndFiscalFolio) {
    auto document = newDocument();
    document->RFCEmisor = "AAA010101AAA";
    document->RFCReceptor = "BBB020202BB2";
    const std::pair<double, const char*> totals[] = {{1234.5, "0000001234.500000"},
                                                     {0.0000005, "0000000000.000001"},
                                                     {12345678901.25, "12345678901.250000"},
                                                     {99.9999995, "0000000100.000000"}};
    for (const auto& [total, text] : totals) {
        document->TotalesTotal = total;
        EXPECT_EQ(document->qrText(), std::string("?re=AAA010101AAA&rr=BBB020202BB2&tt=") + text + "&id=") << total;
    }
    document->RespuestaCFDIFolioFiscal = "6F3E0A2B-1C4D-4E5F-8A9B-0C1D2E3F4A5B";
    EXPECT_EQ(document->qrText().substr(document->qrText().find("&id=")), "&id=6F3E0A2B-1C4D-4E5F-8A9B-0C1D2E3F4A5B");
}

}  // namespace
}  // namespace modeltest
