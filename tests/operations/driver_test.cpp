// The operations as a scripted host runs them: the host driver on a database file holding the
// operations' data set, one call per run; the public classes are created through the registry.

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "tests/operations/standin/central_services.h"
#include "tests/support/driver_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace {

class OperationsDriver : public driver_support::DriverTest {
protected:
    OperationsDriver() : DriverTest("operations-driver") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        const auto seeds = std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/seed/";
        const auto created = run("new-db --layout ZVK9 --seed " + seeds + "operations_demo.sql --seed " + seeds +
                                 "payment_refusals.sql " + database());
        ASSERT_EQ(created.status, 0) << created.out;
    }

    driver_support::Result run(const std::string& arguments) const { return driver_support::run(arguments); }

    std::string onDatabase(const std::string& arguments) const {
        const auto r = run("--db " + database() + " " + arguments);
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }

    std::string database() const { return (folder() / "host.db").string(); }

    automation::Variant value(const std::string& sql) const {
        return db::Connection::openFile(database())->scalar(sql);
    }

    // The payment dialog filled as the user fills it.
    std::string pay(const std::string& invoiceId, const std::string& amount) const {
        return onDatabase("--set AllIDs=" + invoiceId + " --fill frmInvoicePayment.txtAmount=" + amount +
                          " --fill 'frmInvoicePayment.cboAccount=Cuenta de cheques demo'"
                          " --fill frmInvoicePayment.dtpDateOperation=2026-12-10 --press frmInvoicePayment.cmdOK"
                          " Orrick.clsMain ExecuteFunction InvoicePayment");
    }
};

// The central catalog out of reach: the error the host gets keeps its number and says in
// Spanish which server could not be reached; the transfer library's own text stays in the log.
TEST_F(OperationsDriver, AnUnreachableCatalogIsToldInSpanish) {
    db::Connection::openFile(database())
        ->execute("UPDATE engParameters SET [Value] = 'http://127.0.0.1:1/catalogo' WHERE [Key] = 'URLCentralCatalog'");
    const auto r = run("--db " + database() + " --set ModuleID=6004 --set AllIDs=6001 Orrick.clsMain ExecuteFunction "
                       "SincronizarOrdenDeCompra");
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ERROR -2147012867: No se pudo comunicar con el servidor «127.0.0.1:1»: no aceptó la "
                         "conexión o no está en línea."),
              std::string::npos)
        << r.out;
}

TEST_F(OperationsDriver, OperationsAndPublicClassesAreReachedByName) {
    EXPECT_EQ(onDatabase("Orrick.clsMain GetRate MXN USD"), "17.25\nRefreshGrid=False\n");
    EXPECT_EQ(onDatabase("--set ModuleID=6002 --set 'AllIDs=6001, 6003' Orrick.clsMain ExecuteFunction SupplierReorder"),
              "FORM frmSupplierReorder | Productos por ordenar | modeless\nRefreshGrid=True\n");
    // Unanswered, the payment dialog is closed and nothing is booked.
    EXPECT_EQ(onDatabase("--set AllIDs=6001 Orrick.clsMain ExecuteFunction InvoicePayment"),
              "FORM frmInvoicePayment | Pago de factura | modal\nRefreshGrid=False\n");
    // The host's 0 for a grid without a selected row opens no dialog on an invoice 0.
    EXPECT_EQ(onDatabase("--set AllIDs=0 Orrick.clsMain ExecuteFunction InvoicePayment"),
              "MSGBOX Pago de factura | information | Tiene que seleccionar una factura en la lista\n"
              "RefreshGrid=False\n");

    for (const char* creatable : {"Orrick.clsProducts", "Orrick.clsDocuments", "Orrick.clsDocumentItems"}) {
        const auto created = run(std::string(creatable) + " Count");
        EXPECT_EQ(created.status, 0) << created.out;
        EXPECT_EQ(created.out, "0\n") << creatable;
    }
    // The records only come from their collections.
    for (const char* record : {"Orrick.clsProduct", "Orrick.clsDocument", "Orrick.clsDocumentItem"})
        EXPECT_NE(run(std::string(record) + " Key").status, 0) << record;
}

std::string corpusFile(const std::string& name) {
    std::ifstream in(std::string(ADDIN_SOURCE_DIR) + "/fuzz/corpus/xml_document/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A service description built of nested entities (a few hundred bytes that expand into
// gigabytes) is refused for its document type declaration before it is parsed.
TEST_F(OperationsDriver, NestedEntityServiceDescriptionIsRefused) {
    const std::string description = corpusFile("nested_entities.xml");
    ASSERT_FALSE(description.empty());
    httplib::Server server;
    const auto answer = [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(description, "text/xml");
    };
    server.Get(".*", answer);
    server.Post(".*", answer);
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });

    ::setenv("ADDIN_ORRICK_CENTRALBANKHOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    const auto r = run("--db " + database() + " Orrick.clsMain GetRateDiarioOficial USD");
    ::unsetenv("ADDIN_ORRICK_CENTRALBANKHOST");
    server.stop();
    serving.join();
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("No se pudo consultar el tipo de cambio al banco central: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("El documento trae una declaración de tipo de documento (DOCTYPE)"), std::string::npos)
        << r.out;
}

// The central bank's answer of 106 kB whose one entity is referenced 2,000 times (it would
// expand to 200 MB, and more at every read) is refused before it is parsed: no rate, and the
// message says why.
TEST_F(OperationsDriver, AnAnswerOfOneEntityManyTimesIsRefused) {
    opstest::CentralServices services;
    services.setRatesBody(corpusFile("single_entity_answer.xml"));
    services.start();
    ::setenv("ADDIN_ORRICK_CENTRALBANKHOST", services.host().c_str(), 1);
    const auto r = run("--db " + database() + " Orrick.clsMain GetRateDiarioOficial USD");
    ::unsetenv("ADDIN_ORRICK_CENTRALBANKHOST");
    EXPECT_EQ(services.rateCalls(), 1);
    EXPECT_NE(r.status, 0) << r.out.substr(0, 500);
    // The refusal's own words go to the log; the host reads the clerk's.
    EXPECT_NE(("\n" + r.out).find("\nERROR "), std::string::npos) << r.out.substr(0, 500);
    EXPECT_NE(r.out.find(": No se pudo consultar el tipo de cambio al banco central: "), std::string::npos)
        << r.out.substr(0, 500);
    EXPECT_NE(r.out.find("El documento trae una declaración de tipo de documento (DOCTYPE), que ninguna respuesta de "
                         "un servicio trae: no se lee"),
              std::string::npos)
        << r.out.substr(0, 500);
    EXPECT_LT(r.out.size(), 1000u);

    // The same service answering as it should gives its rate.
    services.setRatesBody("");
    ::setenv("ADDIN_ORRICK_CENTRALBANKHOST", services.host().c_str(), 1);
    EXPECT_EQ(onDatabase("Orrick.clsMain GetRateDiarioOficial USD"), "17.4572\nRefreshGrid=False\n");
    ::unsetenv("ADDIN_ORRICK_CENTRALBANKHOST");
}

TEST_F(OperationsDriver, APaymentIsBookedWholeOrNotAtAll) {
    // The database refuses the principal bank row of D-6001: its interest note and the interest's
    // bank row go back with it, and the invoice stays unpaid.
    EXPECT_EQ(pay("6001", "1195"),
              "FORM frmInvoicePayment | Pago de factura | modal\n"
              "MSGBOX Pago de factura | information | No se registró el pago de la factura D-6001; no se guardó nada de "
              "él.\\n"
              "pago principal rechazado\nRefreshGrid=False\n");
    EXPECT_EQ(value("SELECT Count(*) FROM tvCreditNotes"), automation::Variant(0));
    EXPECT_EQ(value("SELECT Count(*) FROM tvBank WHERE InvoiceID = 6001 OR CreditNoteID IS NOT NULL"),
              automation::Variant(0));
    EXPECT_EQ(value("SELECT Paid FROM tvInvoices WHERE InvoiceID = 6001"), automation::Variant(0.0));
    EXPECT_EQ(value("SELECT Balance FROM tvInvoices WHERE InvoiceID = 6001"), automation::Variant(1160.0));

    // A euro invoice, and no rate for the euro: nothing is booked and the currency is named.
    EXPECT_EQ(pay("6101", "580"),
              "FORM frmInvoicePayment | Pago de factura | modal\n"
              "MSGBOX Pago de factura | information | La moneda \"EUR\" de la factura no tiene tipo de cambio en el "
              "catálogo de monedas; no se registró el pago.\nRefreshGrid=False\n");
    EXPECT_EQ(value("SELECT Count(*) FROM tvBank WHERE InvoiceID = 6101"), automation::Variant(0));
    EXPECT_EQ(value("SELECT Balance FROM tvInvoices WHERE InvoiceID = 6101"), automation::Variant(580.0));

    // Paid only in interest, D-6001 takes its charge note and the interest's bank row.
    EXPECT_EQ(pay("6001", "35"), "FORM frmInvoicePayment | Pago de factura | modal\nRefreshGrid=True\n");
    EXPECT_EQ(value("SELECT Count(*) FROM tvCreditNotes"), automation::Variant(1));
    EXPECT_EQ(value("SELECT Count(*) FROM tvBank WHERE ActionID = 3 AND CreditNoteID IS NOT NULL"),
              automation::Variant(1));
}

// The selection goes through the one check: "6000.6" is not invoice 6001.
TEST_F(OperationsDriver, APaymentOfASelectionThatIsNotOneWholeNumberIsRefused) {
    EXPECT_EQ(pay("6000.6", "1195"),
              "MSGBOX Pago de factura | information | La selección de registros no es válida: \"6000.6\". Debe ser "
              "una lista de números enteros separados por comas.\nRefreshGrid=False\n");
    EXPECT_EQ(value("SELECT Count(*) FROM tvBank WHERE InvoiceID = 6001 OR CreditNoteID IS NOT NULL"),
              automation::Variant(0));
}

// An invoice, a bank account or a base-currency setting without a currency is named as what
// lacks it.
TEST_F(OperationsDriver, AMissingCurrencyIsNamedByWhatLacksIt) {
    db::Connection::openFile(database())->execute("UPDATE tvBankAccounts SET Currency = Null WHERE AccountID = 6001");
    EXPECT_EQ(pay("6001", "1195"),
              "FORM frmInvoicePayment | Pago de factura | modal\n"
              "MSGBOX Pago de factura | information | La cuenta bancaria no tiene moneda; no se registró el pago.\n"
              "RefreshGrid=False\n");
    db::Connection::openFile(database())->execute("DELETE FROM engParameters WHERE [Key] = 'Currency'");
    EXPECT_EQ(pay("6001", "1195"),
              "FORM frmInvoicePayment | Pago de factura | modal\n"
              "MSGBOX Pago de factura | information | No está configurada la moneda base (parámetro \"Currency\"); "
              "no se registró el pago.\nRefreshGrid=False\n");
    EXPECT_EQ(value("SELECT Count(*) FROM tvBank WHERE InvoiceID = 6001"), automation::Variant(0));
}

// A price change that changes no price says so.
TEST_F(OperationsDriver, APriceChangeThatChangesNothingSaysSo) {
    EXPECT_EQ(onDatabase("--set 'AllIDs=6001' --fill frmProductPriceChange.txtPricePerc=100 "
                         "--press frmProductPriceChange.cmdOK Orrick.clsMain ExecuteFunction ProductPriceChange"),
              "FORM frmProductPriceChange | Cambio masivo de precios | modal\n"
              "MSGBOX Cambio masivo de precios | information | No cambió ningún precio Costo.\\n1 producto quedó sin "
              "cambio:\\nCuaderno profesional (el precio queda igual)\nRefreshGrid=True\n");
    EXPECT_EQ(value("SELECT CostPrice FROM tvStock WHERE StockID = 6001"), automation::Variant(12.5));
}

// The driver's fills type a list's text as a clerk does: a word of an entry names it; a text
// that names none is refused by Aceptar, and nothing changes.
TEST_F(OperationsDriver, AListFilledByItsTextIsReadAsTheClerksTyping) {
    const std::string fill = "--set 'AllIDs=6001' --answer OK --fill frmProductPriceChange.txtPricePerc=50 "
                             "--fill 'frmProductPriceChange.cboPriceType=";
    const std::string press = "' --press frmProductPriceChange.cmdOK --press frmProductPriceChange.cmdCancel "
                              "Orrick.clsMain ExecuteFunction ProductPriceChange";
    EXPECT_EQ(onDatabase(fill + "Mayoreo" + press),
              "FORM frmProductPriceChange | Cambio masivo de precios | modal\n"
              "MSGBOX Cambio masivo de precios | information | \"Mayoreo\" no está en la lista \"Precio\": escriba el "
              "nombre de una de sus entradas o elíjala en la lista.\nRefreshGrid=False\n");
    EXPECT_EQ(value("SELECT printf('%g %g %g', CostPrice, PriceList, EbusinessPromotionPrice) FROM tvStock "
                    "WHERE StockID = 6001"),
              automation::Variant("12.5 25 22"));
    EXPECT_EQ(onDatabase(fill + "Promo" + press),
              "FORM frmProductPriceChange | Cambio masivo de precios | modal\n"
              "MSGBOX Cambio masivo de precios | information | Se cambió el precio P. Promo de 1 producto.\n"
              "RefreshGrid=True\n");
    EXPECT_EQ(value("SELECT printf('%g %g %g', CostPrice, PriceList, EbusinessPromotionPrice) FROM tvStock "
                    "WHERE StockID = 6001"),
              automation::Variant("12.5 25 11"));
}

// The driver's fills type a number as a clerk does: every box that takes one reads it by the same
// rule, thousands grouped by three; a comma that groups no thousands makes no number, refused
// by Aceptar naming the box, and nothing is saved.
TEST_F(OperationsDriver, ANumberFilledIsReadByTheOneRuleOfEveryBox) {
    const std::string wallet = "--set ModuleID=6001 --set AllIDs=6001 --set UserID=7 --answer OK --fill frmeWallet.txtAmount=";
    const std::string walletEnd = " --press frmeWallet.cmdOK --press frmeWallet.cmdCancel Orrick.clsMain ExecuteFunction "
                                  "eWalletAddRemove";
    const std::string price = "--set AllIDs=6001 --answer OK --fill frmProductPriceChange.txtPricePerc=";
    const std::string priceEnd = " --press frmProductPriceChange.cmdOK --press frmProductPriceChange.cmdCancel "
                                 "Orrick.clsMain ExecuteFunction ProductPriceChange";
    const std::string pay = "--set AllIDs=6001 --answer OK --fill frmInvoicePayment.txtAmount=";
    const std::string payEnd = " --fill 'frmInvoicePayment.cboAccount=Cuenta de cheques demo' --fill "
                               "frmInvoicePayment.dtpDateOperation=2026-12-10 --press frmInvoicePayment.cmdOK --press "
                               "frmInvoicePayment.cmdCancel Orrick.clsMain ExecuteFunction InvoicePayment";
    const std::string comma = "; escriba la cantidad en cifras, por ejemplo 10 o 2.5; la coma solo separa los miles, de "
                              "tres en tres cifras, como en 1,500.\nRefreshGrid=False\n";
    const std::string walletRows = "SELECT ifnull(group_concat(printf('%g', Credit)), 'none') FROM engeWallet";
    const std::string costs = "SELECT printf('%g', CostPrice) FROM tvStock WHERE StockID = 6001";
    const std::string payments = "SELECT Count(*) FROM tvBank WHERE InvoiceID = 6001";
    const std::string paid = value(payments).textOr();
    const struct {
        std::string arguments;
        std::string out;  // its end
        std::string query;
        std::string saved;
    } cases[] = {
        {wallet + "2,5" + walletEnd,
         "MSGBOX Añadir/Quitar puntos Monedero electrónico | information | \"2,5\" en \"Puntos\" no es un número" + comma, walletRows, "none"},
        {price + "110,5" + priceEnd,
         "MSGBOX Cambio masivo de precios | information | \"110,5\" en \"Porcentaje\" no es un número" + comma, costs,
         "12.5"},
        {price + "5,0" + priceEnd,
         "MSGBOX Cambio masivo de precios | information | \"5,0\" en \"Porcentaje\" no es un número" + comma, costs,
         "12.5"},
        {pay + "100,5" + payEnd, "MSGBOX Pago de factura | information | \"100,5\" en \"Monto cobrado\" no es un número" + comma,
         payments, paid},
        // Thousands grouped by three are a number.
        {wallet + "1,500" + walletEnd, "RefreshGrid=True\n", walletRows, "1500"},
        {price + "1,000" + priceEnd, "RefreshGrid=True\n", costs, "125"},
    };
    for (const auto& c : cases) {
        const std::string out = onDatabase(c.arguments);
        EXPECT_TRUE(out.ends_with(c.out)) << out;
        EXPECT_EQ(value(c.query).textOr(), c.saved) << c.arguments;
    }
}

// Another desk holds the host's write lock while a payment, a price change, an e-wallet entry
// and a weekly balance rebuild run (each in a driver process of its own, all at once). Held 3 s,
// each waits and is saved in that run; held 10 s, past the wait, each says once, in Spanish,
// what it did not save and why, and nothing of it is saved.
TEST_F(OperationsDriver, WritesWaitForAnotherDesksLockAndGiveUpInOneSpanishMessage) {
    struct Operation {
        const char* name;
        std::string arguments;
        std::string saved;  // a count that the operation raises from 0
        std::string notSaved;
    };
    const std::vector<Operation> operations{
        {"payment",
         "--set AllIDs=6001 --fill frmInvoicePayment.txtAmount=35 --fill 'frmInvoicePayment.cboAccount=Cuenta de "
         "cheques demo' --fill frmInvoicePayment.dtpDateOperation=2026-12-10 --press frmInvoicePayment.cmdOK "
         "Orrick.clsMain ExecuteFunction InvoicePayment",
         "SELECT Count(*) FROM tvCreditNotes",
         "MSGBOX Pago de factura | information | No se registró el pago de la factura D-6001; no se guardó nada de "
         "él.\\n"},
        {"price change",
         "--set 'AllIDs=6001' --fill frmProductPriceChange.txtPricePerc=110 --press frmProductPriceChange.cmdOK "
         "Orrick.clsMain ExecuteFunction ProductPriceChange",
         "SELECT Count(*) FROM tvStock WHERE StockID = 6001 AND CostPrice <> 12.5",
         "MSGBOX Cambio masivo de precios | information | No se pudieron cambiar los precios; ningún precio "
         "cambió.\\n"},
        {"e-wallet entry",
         "--set ModuleID=6001 --set 'AllIDs=6001' --fill frmeWallet.txtAmount=50 --fill frmeWallet.Text2=Promoción "
         "--press frmeWallet.cmdOK Orrick.clsMain ExecuteFunction eWalletAddRemove",
         "SELECT Count(*) FROM engeWallet",
         "MSGBOX Monedero electrónico | information | No se pudieron registrar los puntos; no se guardó ningún "
         "movimiento.\\n"},
        {"weekly balance",
         "Orrick.clsMain ExecuteFunction GenerateBankOperationWeekBalance",
         "SELECT Count(*) FROM tvBankOperationWeekBalanceTMP",
         "MSGBOX Genración de balance semanal | information | No se generó el balance semanal; la tabla de "
         "balances quedó como estaba.\\n"},
    };
    const std::string busy = "Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un "
                             "momento y vuelva a intentar.";
    // Runs every operation at once while another connection holds the write lock that long.
    const auto runWhileHeld = [&](std::chrono::seconds held) {
        std::vector<std::future<driver_support::Result>> runs;
        {
            auto desk = db::Connection::openFile(database());
            db::Transaction holding(*desk);
            for (const Operation& o : operations)
                runs.push_back(std::async(std::launch::async, [&] { return run("--db " + database() + " " + o.arguments); }));
            std::this_thread::sleep_for(held);
        }
        std::vector<std::string> outputs;
        for (auto& r : runs) outputs.push_back(r.get().out);
        return outputs;
    };

    const auto refused = runWhileHeld(std::chrono::seconds(10));
    for (std::size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(operations[i].name);
        const std::string& out = refused[i];
        EXPECT_NE(out.find(operations[i].notSaved + busy + "\n"), std::string::npos) << out;
        // One box; the engine's own text goes only to the diagnostic log.
        std::size_t boxes = 0;
        for (std::size_t at = out.find("MSGBOX "); at != std::string::npos; at = out.find("MSGBOX ", at + 1)) ++boxes;
        EXPECT_EQ(boxes, 1u) << out;
        EXPECT_EQ(value(operations[i].saved), automation::Variant(0)) << out;
    }

    const auto saved = runWhileHeld(std::chrono::seconds(3));
    for (std::size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(operations[i].name);
        EXPECT_EQ(saved[i].find(busy), std::string::npos) << saved[i];
        EXPECT_GT(value(operations[i].saved).toLong(), 0) << saved[i];
    }
}

// Another program keeps the host file locked whole (BEGIN EXCLUSIVE) past the wait, readers
// too: the reorder meets the lock at its first read, waits once and says so in one box; no window
// opens and the work table keeps what it held. Under a desk's write lock it reads, and its one box
// says the list was not prepared.
TEST_F(OperationsDriver, ASupplierReorderUnderAHostHeldPastTheWaitSaysSoInOneBoxAndWritesNothing) {
    db::Connection::openFile(database())
        ->execute("INSERT INTO tvSupplierReorder (StockID, QtyToOrder) VALUES (6002, 7)");
    const std::string busy = "Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un "
                             "momento y vuelva a intentar.";
    const struct {
        const char* begin;
        std::string shown;
    } cases[] = {
        {"BEGIN EXCLUSIVE", "MSGBOX Orrick | information | " + busy + "\nRefreshGrid=False\n"},
        {"BEGIN IMMEDIATE", "MSGBOX Productos por ordenar | information | No se pudo preparar la lista de productos "
                            "por ordenar; no cambió nada.\\n" + busy + "\nRefreshGrid=False\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.begin);
        driver_support::Result result;
        {
            auto desk = db::Connection::openFile(database());
            desk->executeScript(c.begin);
            result = run("--db " + database() +
                         " --set ModuleID=6002 --set 'AllIDs=6001, 6003' Orrick.clsMain ExecuteFunction SupplierReorder");
            desk->executeScript("ROLLBACK");
        }
        EXPECT_EQ(result.status, 0) << result.out;
        std::string shown;
        std::size_t waits = 0;
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("MSGBOX ") || line.starts_with("FORM ") || line.starts_with("RefreshGrid="))
                shown += line + "\n";
            if (line.find("(error 3218)") != std::string::npos) ++waits;
        }
        EXPECT_EQ(shown, c.shown) << result.out;
        EXPECT_EQ(waits, 1u) << result.out;
        EXPECT_EQ(value("SELECT Count(*) FROM tvSupplierReorder"), automation::Variant(1));
        EXPECT_EQ(value("SELECT QtyToOrder FROM tvSupplierReorder WHERE StockID = 6002").toLong(), 7);
    }
}

}  // namespace
