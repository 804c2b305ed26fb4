// The Sellaro library as the host reaches it: registered, created by program identifier,
// called by member name.
#include <dlfcn.h>

#include <cstdlib>

#include "platform/automation/error.h"
#include "platform/automation/registry.h"
#include "tests/cfdi/cfdi_fixture.h"

namespace cfditest {
namespace {

using automation::Variant;

class SellaroComponentTest : public SellaroTest {
protected:
    void SetUp() override {
        SellaroTest::SetUp();
        ::setenv("ADDIN_REGISTRY", (scratch / "components.reg").c_str(), 1);
        void* library = ::dlopen(SELLARO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        auto registerServer = reinterpret_cast<AddinRegisterFn>(::dlsym(library, "addin_register_server"));
        ASSERT_NE(registerServer, nullptr);
        char error[512] = {};
        ASSERT_EQ(registerServer(error, sizeof error), 0) << error;
    }
    void TearDown() override {
        ::unsetenv("ADDIN_REGISTRY");
        SellaroTest::TearDown();
    }
};

TEST_F(SellaroComponentTest, EntryClassAndModelClassesByProgramIdentifier) {
    auto main = automation::createObject("Sellaro.clsMain");
    EXPECT_EQ(main->classInfo().members().size(), 16u);
    EXPECT_NE(automation::createObject("sellaro.clsbankaccounts"), nullptr);
    // The model's collections are offered for creation; its records are made only by their
    // collection's Add.
    for (const std::string collection : {"clsDocuments", "clsDocumentItems", "clsDocumentDiscounts", "clsBankAccounts"}) {
        auto created = automation::createObject("Sellaro." + collection);
        ASSERT_NE(created, nullptr) << collection;
        EXPECT_EQ(created->classInfo().name(), collection);
    }
    for (const char* record : {"clsDocument", "clsDocumentItem", "clsDocumentDiscount", "clsBankAccount"})
        EXPECT_THROW(automation::createObject(std::string("Sellaro.") + record), automation::AutomationError) << record;
}

TEST_F(SellaroComponentTest, BoxesWithoutTitleOfTheirOwnCarryTheComponentsName) {
    useLayout(Layout::ZVK9);
    seed("INSERT INTO tvInvoices (InvoiceID, Ticket) VALUES (4, 1)");
    auto main = automation::createObject("Sellaro.clsMain");
    main->put("Conn", Variant(database->connection()));
    main->put("CFDIBusinessEntityID", Variant(std::int32_t{1}));
    main->put("SoftwareZVK", Variant("ZVK9"));
    main->put("DocumentTypeID", Variant(std::int16_t{5}));
    main->put("SoftwareVersion", Variant("TV2.5.9"));
    main->put("AllIDs", Variant("4"));
    main->callValues("ExecuteFunction", {Variant("ProcessCFD")});
    EXPECT_EQ(shown(), (std::vector<Shown>{{"Sellaro", "No se pueden procesar notas de venta. Verifique los documentos "
                                                       "seleccionados y vuelva a intentar."}}));
}

}  // namespace
}  // namespace cfditest
