// Sellaro.clsMain: its member table, the host context its properties write, ExecuteFunction.
#include "cfdi/cls_main.h"
#include "cfdi/operations.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"
#include "tests/cfdi/entry_fixture.h"

namespace cfditest {
namespace {

using automation::Variant;
using V = automation::VarType;

class ClsMainTest : public EntryTest {};

TEST_F(ClsMainTest, MembersInInterfaceOrderWithTheirTypes) {
    struct Expected {
        const char* name;
        bool property;
        V type;
        std::vector<V> params;
    };
    const V S = V::String;
    const Expected expected[] = {
        {"Conn", true, V::Object, {}},
        {"CFDIBusinessEntityID", true, V::Long, {}},
        {"DocumentTypeID", true, V::Integer, {}},
        {"SoftwareZVK", true, S, {}},
        {"SoftwareVersion", true, S, {}},
        {"RFC", true, S, {}},
        {"AllIDs", true, S, {}},
        {"ShowMsg", true, V::Boolean, {}},
        {"Timbrar", false, V::Empty, {}},
        {"CancelarYTimbrar", false, V::Empty, {}},
        {"MostrarError", false, V::Empty, {}},
        {"EnviarCFDPorMail", false, V::Empty, {}},
        {"AbrirDocumento", false, V::Empty, {S}},
        {"SFGenerarManifiesto", false, V::Boolean, {S, S, S, S, S, S, S, S, S, S}},
        {"SFEnviarManifiesto", false, V::Boolean, {}},
        {"ExecuteFunction", false, V::Empty, {S}},
    };
    const auto& members = cfdi::createClsMain()->classInfo().members();
    ASSERT_EQ(members.size(), std::size(expected));
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto& m = members[i];
        const auto& e = expected[i];
        EXPECT_EQ(m.name, e.name) << i;
        EXPECT_EQ(m.isProperty, e.property) << e.name;
        EXPECT_EQ(m.result, e.type) << e.name;
        std::vector<V> params;
        for (const auto& p : m.params) {
            params.push_back(p.type);
            EXPECT_FALSE(p.optional) << e.name;
        }
        EXPECT_EQ(params, e.params) << e.name;
        // The properties are write-only.
        if (e.property) {
            EXPECT_FALSE(m.call) << e.name;
            EXPECT_TRUE(m.put) << e.name;
        }
    }
}

TEST_F(ClsMainTest, PropertiesWriteTheThreadsHostContext) {
    useLayout(Layout::ZVK9);
    auto main = cfdi::createClsMain();
    main->put("Conn", Variant(database->connection()));
    main->put("CFDIBusinessEntityID", Variant("77"));
    main->put("DocumentTypeID", Variant(std::int32_t{8}));
    main->put("SoftwareVersion", Variant("QN1.2.3"));
    main->put("RFC", Variant("AAA010101AA1"));
    main->put("AllIDs", Variant("3, 4"));
    main->put("ShowMsg", Variant(false));

    const auto& host = cfdi::hostContext();
    EXPECT_EQ(host.conn, database->connection());
    EXPECT_EQ(host.cfdiBusinessEntityId, 77);
    EXPECT_EQ(host.documentTypeId, 8);
    EXPECT_EQ(host.softwareVersion, "QN1.2.3");
    EXPECT_EQ(host.rfc, "AAA010101AA1");
    EXPECT_EQ(host.allIds, "3, 4");
    EXPECT_FALSE(host.showMsg);
    EXPECT_THROW(main->get("AllIDs"), automation::AutomationError);

    // A second instance on the thread sees the same context, with ShowMsg back at true.
    auto second = cfdi::createClsMain();
    EXPECT_EQ(cfdi::hostContext().allIds, "3, 4");
    EXPECT_TRUE(cfdi::hostContext().showMsg);

    main->put("Conn", Variant());
    EXPECT_EQ(cfdi::hostContext().conn, nullptr);
    EXPECT_THROW(main->put("Conn", Variant(cfdi::createClsMain())), automation::AutomationError);
}

TEST_F(ClsMainTest, SoftwareZvkChoosesTheLayout) {
    auto main = cfdi::createClsMain();
    EXPECT_EQ(cfdi::hostContext().dataStructureVersion, 0);
    const std::pair<const char*, std::int32_t> cases[] = {{"ZVK9", 9}, {"zvk9", 10}, {"", 10}, {"QN", 10}, {"ZVK9 ", 10}};
    for (const auto& [text, version] : cases) {
        main->put("SoftwareZVK", Variant(text));
        EXPECT_EQ(cfdi::hostContext().dataStructureVersion, version) << "'" << text << "'";
    }
}

TEST_F(ClsMainTest, ExecuteFunctionRunsTheOperationOfAnExactName) {
    readyOlderLayout("45");
    stored = {{45, 3}};
    auto main = cfdi::createClsMain();
    auto run = [&](const char* name) { main->callValues("ExecuteFunction", {Variant(name)}); };

    for (const char* ignored : {"processcfd", "Timbrar", "CREATECFDPDF", ""}) run(ignored);
    EXPECT_TRUE(loads.empty());

    run("ProcessCFD");
    EXPECT_EQ(runs.size(), 1u);
    run("CreateCFDPDF");
    run("CreateCFDXML");
    run("CreateCFDHTML");
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::int32_t>>{{"PDF", 45}, {"XML", 45}, {"HTML", 45}}));
    run("SendMail");
    EXPECT_EQ(mailed.size(), 1u);
    run("CancelarYTimbrar");
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(saved, std::vector<std::int32_t>{45});

    seed("INSERT INTO tvCreditNotes (CreditNoteID, CFDStatusID) VALUES (45, 3)");
    cfdi::hostContext().allIds = "45";
    run("ShowCFDErrorMessage");
    EXPECT_EQ(messageTexts().back(), "Este documento no tiene mensaje de error asociado");
}

TEST_F(ClsMainTest, ExecuteFunctionClearsRunCancelledAndLetsErrorsThrough) {
    readyOlderLayout("45");
    cfdi::threadState().runCancelled = true;
    cfdi::provideOperation(cfdi::hooks::ProcessDocuments, [](automation::Args&) -> Variant {
        EXPECT_FALSE(cfdi::threadState().runCancelled);
        automation::raise(automation::errors::ObjectError + 9, "el proceso falló");
    });
    auto main = cfdi::createClsMain();
    try {
        main->callValues("ExecuteFunction", {Variant("ProcessCFD")});
        FAIL() << "no error";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.description(), "el proceso falló");
    }
    // Only ExecuteFunction clears it: a direct call finds it as the last run left it.
    cfdi::threadState().runCancelled = true;
    cfdi::provideOperation(cfdi::hooks::ProcessDocuments, [](automation::Args&) {
        EXPECT_TRUE(cfdi::threadState().runCancelled);
        return Variant(false);
    });
    main->callValues("Timbrar", {});
}

}  // namespace
}  // namespace cfditest
