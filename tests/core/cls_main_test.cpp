#include "core/cls_main.h"

#include <thread>

#include "core/operations.h"
#include "core/thread_state.h"
#include "platform/automation/error.h"
#include "tests/core/host_fixture.h"

using automation::Variant;
using namespace core;

namespace {

// The host's main form: records what it was asked to open.
class HostForm : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override {
        static const automation::ClassInfo info =
            automation::ClassBuilder<HostForm>("frmTV")
                .method("OpenDocument", {{"Kind", automation::VarType::String}, {"ID", automation::VarType::Long}},
                        automation::VarType::Empty,
                        [](HostForm& f, automation::Args& a) {
                            f.opened.push_back(a.text(0) + " " + std::to_string(a.longValue(1)));
                            return Variant();
                        })
                .build();
        return info;
    }
    std::vector<std::string> opened;
};

class EntryClass : public coretest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        clearOperations();
        seed(R"(
            INSERT INTO engModules (ModuleID, ModuleName, TableName, FieldName) VALUES
                (6, 'Facturas', NULL, NULL), (500, 'Reportes', NULL, NULL), (501, 'Plazos', 'tvTerms', 'TermID');
            INSERT INTO tvInvoices (InvoiceID, Validated) VALUES (12, 0), (15, 1), (20, 0);
        )");
        main = createClsMain();
        main->put("Conn", Variant(automation::ObjectRef(conn)));
    }
    void TearDown() override {
        main.reset();
        clearOperations();
        HostTest::TearDown();
    }

    // Plugs in a recording operation under each name.
    void recordOperations(std::initializer_list<const char*> names) {
        for (const char* name : names)
            provideOperation(name, [this, name](ClsMain&, automation::Args& args) {
                std::string call = name;
                for (std::size_t i = 0; i < args.count(); ++i) call += " " + args.text(i);
                calls.push_back(call);
                return Variant();
            });
    }

    std::string validated() {
        std::string flags;
        auto rs = conn->openRecordset("SELECT Validated FROM tvInvoices ORDER BY InvoiceID");
        for (; !rs->eof(); rs->moveNext()) flags += rs->value(0).toBool() ? '1' : '0';
        return flags;
    }

    void run(const std::string& functionName) { main->callValues("ExecuteFunction", {Variant(functionName)}); }

    std::shared_ptr<ClsMain> main;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(EntryClass, InterfaceMembersInOrder) {
    const std::vector<std::string> expected = {
        "RefreshGrid", "GroupID", "UserID", "ModuleID", "frmTV", "ClientOrderID", "SoftwareVersion", "Conn", "AllIDs",
        "ExecuteFunction", "Hello", "Execute", "Validate", "ConvertClOrdersToInvoice", "ConvertClDeliveriesToInvoice",
        "GetDocNumber2008", "GetNumeric", "GetFormatedNumber", "GetDatePaiement2008", "ConvertSupDeliveriesToInvoice",
        "ConvertClPaymentsToInvoice", "CreateInvoiceBasedOnPayment", "eWalletAddRemove", "ProcessCFD", "SendCFD",
        "RefreshCFDStatusFromServer", "ValidData", "CreateDocumentBasedOnSelectedID", "CreateCFDPDFold",
        "CreateCFDXML", "OpenCFDPDF", "RemoveDocNegativeItems", "InvoicePayment", "GetInterests", "GetRate",
        "ProductPriceChange", "CreateCFDHTML", "GetRateDiarioOficial", "GenerateBankOperationWeekBalance",
        "ValidRFC", "ValidGLN", "ShowCFDErrorMessage", "PrintCFDHTML", "OpenCFD",
        "RefreshCFDStatusFromServerForDocument", "OpenOutlook", "GenerateAccountStatement", "SupplierReorder",
        "OpenSupplierReorder", "DecodeStringBase64", "SincronizarOrdenDeCompra"};
    std::vector<std::string> names;
    for (const auto& m : main->classInfo().members()) names.push_back(m.name);
    EXPECT_EQ(names, expected);

    const auto* sendCfd = main->classInfo().find("SendCFD");
    ASSERT_EQ(sendCfd->params.size(), 3u);
    EXPECT_EQ(sendCfd->params[0].type, automation::VarType::Integer);
    EXPECT_EQ(sendCfd->params[1].type, automation::VarType::Long);
    EXPECT_TRUE(sendCfd->params[2].optional);
    EXPECT_EQ(main->classInfo().find("GetRateDiarioOficial")->result, automation::VarType::Single);
    EXPECT_FALSE(main->classInfo().find("Conn")->call);    // set only
    EXPECT_FALSE(main->classInfo().find("AllIDs")->call);  // set only
}

TEST_F(EntryClass, InstanceValuesAndPerThreadValues) {
    EXPECT_EQ(main->get("RefreshGrid"), Variant(false));
    main->put("ModuleID", Variant("6"));  // the host's text converted to the declared type
    main->put("UserID", Variant(7));
    EXPECT_EQ(main->get("ModuleID"), Variant(6));
    EXPECT_EQ(main->moduleId(), 6);
    EXPECT_EQ(main->userId(), 7);
    EXPECT_THROW(main->get("AllIDs"), automation::AutomationError);

    main->put("SoftwareVersion", Variant("Host 9.1"));
    auto later = createClsMain();  // a later instance on the same thread shares the per-thread values
    EXPECT_EQ(later->get("SoftwareVersion"), Variant("Host 9.1"));
    EXPECT_EQ(later->get("ModuleID"), Variant(0));
    EXPECT_EQ(threadState().conn, conn);

    std::string elsewhere = "unset";
    std::thread([&] { elsewhere = createClsMain()->get("SoftwareVersion").toText(); }).join();
    EXPECT_EQ(elsewhere, "");

    EXPECT_THROW(main->put("Conn", Variant(automation::ObjectRef(std::make_shared<HostForm>()))),
                 automation::AutomationError);
    main->put("Conn", Variant(automation::ObjectRef()));
    EXPECT_EQ(threadState().conn, nullptr);
}

TEST_F(EntryClass, ValidateTogglesTheSelection) {
    main->setModuleId(6);
    main->put("AllIDs", Variant("12, 15"));
    run("Validate");
    EXPECT_EQ(validated(), "100");
    EXPECT_TRUE(main->refreshGrid());
    EXPECT_EQ(scalar("SELECT TableName & '.' & FieldName FROM engModules WHERE ModuleID=6"), Variant("tvInvoices.InvoiceID"));
    EXPECT_TRUE(ui->messages().empty());

    main->put("AllIDs", Variant("20,20"));  // toggled twice
    main->validate();
    EXPECT_EQ(validated(), "100");
}

TEST_F(EntryClass, ExecuteFunctionNamesAreExact) {
    main->setModuleId(6);
    main->put("AllIDs", Variant("12"));
    for (const char* name : {"validate", " Validate", "Validate ", "VALIDATE", "Hello", "SendCFD", "", "Unknown"})
        run(name);
    EXPECT_EQ(validated(), "010");
    EXPECT_FALSE(main->refreshGrid());
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(EntryClass, MalformedSelectionRunsNothing) {
    main->setModuleId(6);
    for (const char* allIds : {"12,,15", "12, abc", "12) OR (1=1"}) {
        main->put("AllIDs", Variant(allIds));
        main->validate();
    }
    EXPECT_EQ(validated(), "010");
    EXPECT_FALSE(main->refreshGrid());
    const auto shown = ui->messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].icon, ui::Icon::Information);
    EXPECT_EQ(shown[0].title, "Orrick");
    EXPECT_NE(shown[0].text.find("12,,15"), std::string::npos) << shown[0].text;
}

TEST_F(EntryClass, EmptySelectionTogglesNothing) {
    main->setModuleId(6);
    main->validate();
    EXPECT_EQ(validated(), "010");
    EXPECT_TRUE(main->refreshGrid());
}

TEST_F(EntryClass, ModuleWithoutNames) {
    main->setModuleId(500);
    main->put("AllIDs", Variant("12"));
    run("Validate");
    EXPECT_FALSE(main->refreshGrid());
    ASSERT_EQ(ui->messages().size(), 1u);
    const auto m = ui->messages()[0];
    EXPECT_EQ(m.text, "Tiene que especificar el nombre de la tabla y del llave primaria para el ModuleID 500 en la tabla engModules");
    EXPECT_EQ(m.icon, ui::Icon::Information);
    EXPECT_EQ(m.buttons, ui::Buttons::OK);
    EXPECT_EQ(m.title, "Orrick");
}

// A selection is toggled all together or not at all: whatever stops one row (a column the
// table lacks, a row the database refuses, a full disk) leaves every row as it was, and one box,
// shown once the write lock is given back, names the rows.
TEST_F(EntryClass, ValidateTogglesAllOrNothing) {
    struct Case {
        const char* name;
        std::int32_t module;
        const char* allIds;
        const char* setup;  // SQLite's own SQL
        const char* told;   // in the box besides the rows
        const char* rows;
    };
    const Case cases[] = {
        {"a table without the flag", 501, "1, 2", "", "Validated", "(1, 2)"},
        {"a row the database refuses", 6, "12, 15, 20",
         "CREATE TRIGGER refuse BEFORE UPDATE OF Validated ON tvInvoices WHEN NEW.InvoiceID = 20 "
         "BEGIN SELECT RAISE(ABORT, 'registro protegido'); END;",
         "registro protegido", "(12, 15, 20)"},
        // The second row's write needs room the database no longer has.
        {"a full disk", 6, "20, 12",
         "CREATE TABLE filler (b BLOB); PRAGMA max_page_count = 2000;"
         "CREATE TRIGGER fill AFTER UPDATE OF Validated ON tvInvoices WHEN NEW.InvoiceID = 12 "
         "BEGIN INSERT INTO filler VALUES (zeroblob(12000000)); END;",
         "está lleno", "(12, 20)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        conn->executeScript(c.setup);
        const auto& transactions = watchTransactionsAtMessages();
        main->setModuleId(c.module);
        main->put("AllIDs", Variant(c.allIds));
        run("Validate");
        EXPECT_EQ(validated(), "010");
        EXPECT_FALSE(main->refreshGrid());
        const auto shown = messageTexts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(std::string("ninguno de los registros seleccionados ") + c.rows), std::string::npos)
            << shown[0];
        EXPECT_NE(shown[0].find(c.told), std::string::npos) << shown[0];
        EXPECT_EQ(transactions, std::vector<int>{0});
        EXPECT_EQ(conn->transactionLevel(), 0);
    }
}

TEST_F(EntryClass, DispatchToPluggedInOperations) {
    recordOperations({"ConvertClOrdersToInvoice", "ProcessCFD", "CreateDocumentBasedOnSelectedID", "CreateCFDHTML",
                      "SincronizarOrdenDeCompra", "CreateCFDXML"});
    run("ConvertClOrdersToInvoice");
    run("ProcessCFD");
    run("CreateCFDPDF");
    run("CreateCFDXML");  // the file of the selection, never the member CreateCFDXML
    run("CreateCFDHTML");  // setting absent
    setParameter("CFDHTMLCustomFormat", " 1");
    run("CreateCFDHTML");
    setParameter("CFDHTMLCustomFormat", "1");
    run("CreateCFDHTML");
    run("SincronizarOrdenDeCompra");
    const std::vector<std::string> expected = {
        "ConvertClOrdersToInvoice", "ProcessCFD", "CreateDocumentBasedOnSelectedID PDF",
        "CreateDocumentBasedOnSelectedID XML", "CreateDocumentBasedOnSelectedID HTML",
        "CreateDocumentBasedOnSelectedID HTML", "CreateCFDHTML", "SincronizarOrdenDeCompra"};
    EXPECT_EQ(calls, expected);

    calls.clear();
    recordOperations({"SendCFD"});
    EXPECT_THROW(main->callValues("SendCFD", {Variant(5)}), automation::AutomationError);  // DocumentID missing
    main->callValues("SendCFD", {Variant("5"), Variant(12), Variant(true)});  // converted to the declared types
    EXPECT_EQ(calls, std::vector<std::string>{"SendCFD 5 12 True"});
}

TEST_F(EntryClass, OperationsNotBuiltYetSaySo) {
    const auto description = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), OperationNotAvailable);
            return e.description();
        }
        return std::string("no error");
    };
    EXPECT_EQ(description([&] { run("ConvertClOrdersToInvoice"); }),
              "La operación ConvertClOrdersToInvoice no está disponible");
    EXPECT_EQ(description([&] { run("CreateCFDPDF"); }),
              "La operación CreateDocumentBasedOnSelectedID no está disponible");
    EXPECT_EQ(description([&] { main->callValues("GetRate", {Variant("USD"), Variant("MXN")}); }),
              "La operación GetRate no está disponible");
}

TEST_F(EntryClass, HelpersThroughTheInterface) {
    EXPECT_EQ(main->callValues("ValidRFC", {Variant("GODE-561231-GR8")}), Variant(true));
    EXPECT_EQ(main->callValues("ValidGLN", {Variant("750123456789")}), Variant(false));
    EXPECT_EQ(main->callValues("DecodeStringBase64", {Variant("YWJj")}), Variant("abc"));
    EXPECT_THROW(main->callValues("DecodeStringBase64", {Variant("YWJ")}), automation::AutomationError);
    EXPECT_EQ(main->callValues("GetNumeric", {Variant("A-0012"), Variant("3")}), Variant(12));
    EXPECT_EQ(main->callValues("GetFormatedNumber", {Variant("YYMM-NNN"), Variant("2611-045"), Variant(46)}),
              Variant("2612-046"));
    setParameter("FormatInvoiceNbr", "A-NNNN");
    seed("INSERT INTO tvInvoices (InvoiceNumber, SeriesInvoiceNumber) VALUES ('A-0041', 'B');");
    EXPECT_EQ(main->callValues("GetDocNumber2008", {Variant("Invoice")}), Variant("A-0001"));
    EXPECT_EQ(main->callValues("GetDocNumber2008", {Variant("Invoice"), Variant("B")}), Variant("A-0042"));
    auto other = coretest::newHostDatabase();
    EXPECT_EQ(main->callValues("GetDocNumber2008", {Variant("Invoice"), Variant("B"), Variant(automation::ObjectRef(other))}),
              Variant("1"));
    seed("INSERT INTO tvDuedatePaiement VALUES (1, 1, 30, 1);");
    EXPECT_EQ(main->callValues("GetDatePaiement2008", {Variant("15/03/2026"), Variant(1)}),
              Variant(runtime::fromCivil(2026, 4, 30)));
}

TEST_F(EntryClass, ExecuteShowsTheRawSelection) {
    main->put("AllIDs", Variant("12, x"));
    run("Execute");
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text, "12, x");
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::None);
    EXPECT_EQ(ui->messages()[0].buttons, ui::Buttons::OK);
    EXPECT_EQ(ui->messages()[0].title, "Orrick");
}

TEST_F(EntryClass, OpenDocumentCallsTheHostByName) {
    EXPECT_THROW(main->openDocument("Invoice", 12), automation::AutomationError);  // frmTV not set
    auto form = std::make_shared<HostForm>();
    main->put("frmTV", Variant(automation::ObjectRef(form)));
    main->openDocument("Invoice", 12);
    main->openDocument("SupplierInvoice", 3);
    EXPECT_EQ(form->opened, (std::vector<std::string>{"Invoice 12", "SupplierInvoice 3"}));
    main->setFrmTV(std::make_shared<ClsMain>());  // an object without OpenDocument
    EXPECT_THROW(main->openDocument("Invoice", 12), automation::AutomationError);
}

TEST_F(EntryClass, ReleaseClosesTheCfdServerConnection) {
    auto server = db::Connection::open(db::ConnectionDescription::parse(":memory:"));
    threadState().cfdServerConnection = {true, server};
    auto other = createClsMain();
    other.reset();
    EXPECT_FALSE(server->isOpen());
    EXPECT_FALSE(threadState().cfdServerConnection.present);
    EXPECT_TRUE(conn->isOpen());  // the host's connection is the host's
    // A failed open left no connection: release empties the slot all the same.
    threadState().cfdServerConnection = {true, nullptr};
    createClsMain().reset();
    EXPECT_FALSE(threadState().cfdServerConnection.present);
}
