#include "tests/cfdi/loader/loader_fixture.h"

#include "cfdi/loader/load.h"
#include "cfdi/model/host_services.h"
#include "cfdi/model/operations.h"
#include "core/component.h"
#include "platform/locale/locale.h"
#include "platform/runtime/date.h"

namespace loadertest {

LoaderTest::LoaderTest(db::fixtures::Layout layout) : layout_(layout) {}

void LoaderTest::SetUp() {
    // The loader moves figures towards targets: a step that never reaches its target fails the
    // test instead of hanging the suite.
    watchdog_ = std::make_unique<test_support::Watchdog>(std::chrono::seconds(300));
    ui = std::make_shared<ui::ScriptedUi>();
    ui::installForThread(ui);
    locale::setCurrent(locale::mexicanSpanish());
    core::setComponentName("Sellaro");
    runtime::setClock([] { return runtime::fromCivil(2014, 3, 4, 15, 5, 9); });
    db = std::make_unique<db::fixtures::TestDatabase>(layout_);
    // The issuer's view belongs to the entry-class folder's block of the schema; a schema
    // without it gets the same columns here.
    if (!db->conn().hasTable("vwCFDDatosEmisor")) {
        db->conn().executeScript(
            "CREATE TABLE vwCFDDatosEmisor (BusinessEntityID INTEGER, noCertificado TEXT, RFCEmisor TEXT, "
            "RazonSocialEmisor TEXT, EmisorDomicilioFiscalCalle TEXT, EmisorDomicilioFiscalNumeroExterior TEXT, "
            "EmisorDomicilioFiscalNumeroInterior TEXT, EmisorDomicilioFiscalColonia TEXT, "
            "EmisorDomicilioFiscalMunicipio TEXT, EmisorDomicilioFiscalEstado TEXT, EmisorDomicilioFiscalPais TEXT, "
            "EmisorDomicilioFiscalCodigoPostal TEXT, EmisorRegimenFiscal TEXT, ComprobanteExEmailContacto1 TEXT, "
            "GLNExpedicion TEXT)");
    }
    cfdi::model::resetHostServices();
    cfdi::model::clearModelOperations();
    auto& host = cfdi::model::hostServices();
    host.connection = [this] { return db->connection().get(); };
    host.dataStructureVersion = [this] { return newer() ? 10 : 9; };
    host.cfdiBusinessEntityId = [] { return 77; };
    host.showProcessStep = [this](int value) { processSteps.push_back(value); };
    host.showProcessText = [this](std::string_view text) { processTexts.emplace_back(text); };
    host.setProcessMaximum = [this](int maximum) { processMaximum = maximum; };
    host.getDocumentCfdId = [this](std::int32_t id) {
        cfdIdRequests.push_back(id);
        return 5000 + id;
    };
}

void LoaderTest::TearDown() {
    cfdi::model::resetHostServices();
    cfdi::model::clearModelOperations();
    runtime::resetClock();
    ui::installForThread(nullptr);
    db.reset();
    watchdog_.reset();
}

void LoaderTest::setParameter(const std::string& key, const Variant& value) {
    db->insert(newer() ? "engParameter" : "engParameters", {{"Key", Variant(key)}, {"Value", value}});
}

void LoaderTest::addIssuer(long businessEntityId) {
    db->insert("vwCFDDatosEmisor", {{"BusinessEntityID", Variant(businessEntityId)},
                                    {"noCertificado", Variant("00001000000201234567")},
                                    {"RFCEmisor", Variant("ABC-010203 XY9")},
                                    {"RazonSocialEmisor", Variant("Emisora del Norte")},
                                    {"EmisorDomicilioFiscalCalle", Variant("Hidalgo")},
                                    {"EmisorDomicilioFiscalMunicipio", Variant("Monterrey")},
                                    {"EmisorDomicilioFiscalEstado", Variant("Nuevo León")},
                                    {"EmisorDomicilioFiscalCodigoPostal", Variant("64000")},
                                    {"EmisorDomicilioFiscalPais", Variant("MEXICO")},
                                    {"EmisorRegimenFiscal", Variant("General")},
                                    {"ComprobanteExEmailContacto1", Variant("ventas@emisora.test")},
                                    {"GLNExpedicion", Variant("7501234567890")}});
}

std::shared_ptr<cfdi::model::Documents> LoaderTest::load(std::int16_t type, const Variant& ids, bool getDocumentId) {
    auto documents = std::make_shared<cfdi::model::Documents>();
    cfdi::loader::load(*documents, type, ids, Variant(newer() ? 10 : 9), getDocumentId);
    return documents;
}

std::shared_ptr<cfdi::model::Document> LoaderTest::only(const cfdi::model::Documents& documents) const {
    EXPECT_EQ(documents.count(), 1);
    return documents.count() > 0 ? documents.item(Variant(1)) : nullptr;
}

std::vector<std::string> LoaderTest::messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : ui->messages()) texts.push_back(m.text);
    return texts;
}

std::vector<std::string> LoaderTest::messageTitles() const {
    std::vector<std::string> titles;
    for (const auto& m : ui->messages()) titles.push_back(m.title);
    return titles;
}

}  // namespace loadertest
