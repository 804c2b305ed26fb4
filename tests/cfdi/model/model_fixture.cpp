#include "tests/cfdi/model/model_fixture.h"

#include "cfdi/model/host_services.h"
#include "cfdi/model/operations.h"
#include "core/component.h"
#include "platform/locale/locale.h"

namespace modeltest {

void ModelTest::SetUp() {
    ui = std::make_shared<ui::ScriptedUi>();
    ui::installForThread(ui);
    locale::setCurrent(locale::mexicanSpanish());
    core::setComponentName("Sellaro");
    cfdi::model::resetHostServices();
    cfdi::model::clearModelOperations();
    documents = std::make_shared<cfdi::model::Documents>();
}

void ModelTest::TearDown() {
    documents.reset();
    cfdi::model::resetHostServices();
    cfdi::model::clearModelOperations();
    ui::installForThread(nullptr);
}

std::vector<std::string> ModelTest::messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : ui->messages()) texts.push_back(m.text);
    return texts;
}

std::shared_ptr<cfdi::model::Document> ModelTest::newDocument(const std::string& key) {
    return documents->add(key);
}

automation::Variant call(const automation::ObjectRef& object, std::string_view member,
                         std::vector<automation::Variant> args) {
    return object->invoke(member, automation::CallKind::Method, args);
}

}  // namespace modeltest
