// What the entry-class folder plugs into the document model, as the model (and the loader, which
// does its clsDocuments.Load) reaches it.
#include "cfdi/model/host_services.h"
#include "cfdi/status_window.h"
#include "platform/ui/controls.h"
#include "tests/cfdi/cfdi_fixture.h"

namespace cfditest {
namespace {

class ModelServicesTest : public SellaroTest {
protected:
    void TearDown() override {
        cfdi::unloadStatusWindow();
        SellaroTest::TearDown();
    }
};

TEST_F(ModelServicesTest, ProcessRowIsTheProgressWindows) {
    cfdi::model::showProcessText("Generando consulta...");
    cfdi::model::setProcessMaximum(4);
    cfdi::model::showProcessText("Documento 2 de 4");
    cfdi::model::showProcessStep(2);
    auto window = cfdi::statusWindow();
    EXPECT_EQ(window->label("lblStatusProcess").caption(), "Documento 2 de 4");
    EXPECT_EQ(window->progressBar("pgbStatusProcess").max(), 4);
    EXPECT_EQ(window->progressBar("pgbStatusProcess").value(), 2);
    // The documents row is the run's own.
    EXPECT_EQ(window->label("lblStatusDocuments").caption(), "");
}

}  // namespace
}  // namespace cfditest
