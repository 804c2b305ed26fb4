// The conversions as a scripted host runs them: the host driver on a database file holding the
// conversion data set, one call per run, reading the documents it is asked to open.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/db/connection.h"
#include "tests/support/driver_fixture.h"

namespace {

// How many times a run waited for the database past the wait, by its diagnostic log: for the
// write lock another desk held (error 3218), or for a read another desk kept open (error 3211).
int waits(const std::string& out) {
    int count = 0;
    for (const char* number : {"(error 3218)", "(error 3211)"})
        for (std::size_t at = out.find(number); at != std::string::npos; at = out.find(number, at + 1)) ++count;
    return count;
}

// What the host sees of a run: its boxes, the documents it opens and RefreshGrid.
std::string shown(const std::string& out) {
    std::string lines;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        if (line.starts_with("MSGBOX ") || line.starts_with("RefreshGrid=") || line.starts_with("OpenDocument "))
            lines += line + "\n";
        at = end + 1;
    }
    return lines;
}

class ConversionDriver : public driver_support::DriverTest {
protected:
    ConversionDriver() : DriverTest("conversion-driver") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        createDatabase();
    }

    // The conversion data set in a database of its own, in place of any the test had.
    void createDatabase() const {
        std::filesystem::remove(database());
        const auto seeds = std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/seed/";
        const auto created = run("new-db --layout ZVK9 --seed " + seeds + "conversion_demo.sql --seed " + seeds +
                                 "conversion_cases.sql " + database());
        ASSERT_EQ(created.status, 0) << created.out;
    }

    driver_support::Result run(const std::string& arguments) const { return driver_support::run(arguments); }

    // The driver's arguments for a conversion of the selection in the module's list.
    std::string conversionCall(int moduleId, const std::string& allIds, const std::string& function) const {
        return "--db " + database() + " --set ModuleID=" + std::to_string(moduleId) + " --set 'AllIDs=" + allIds +
               "' Orrick.clsMain ExecuteFunction " + function;
    }

    std::string convert(int moduleId, const std::string& allIds, const std::string& function) const {
        const auto r = run(conversionCall(moduleId, allIds, function));
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }

    std::string database() const { return (folder() / "host.db").string(); }

    // Payments 9103 to 9106, copies of 9101: with 9101 and 9102, six payments to select.
    void addPayments() const {
        db::Connection::openFile(database())->executeScript(R"(
            INSERT INTO tvBank (BankOperationID, AccountID, DateOperation, PaymentTypeID, ClientID, OrderID, Amount,
                                CurrencyAmount, ActionID, BaseCurrency, BaseCurrencyRate, AmountBaseCurrency,
                                CurrencyBank, RateBank, AmountBank)
            SELECT BankOperationID + n, AccountID, DateOperation, PaymentTypeID, ClientID, OrderID, Amount,
                   CurrencyAmount, ActionID, BaseCurrency, BaseCurrencyRate, AmountBaseCurrency, CurrencyBank,
                   RateBank, AmountBank
            FROM tvBank, (SELECT 2 AS n UNION SELECT 3 UNION SELECT 4 UNION SELECT 5) WHERE BankOperationID = 9101;
        )");
    }
    static constexpr const char* SixPayments = "9101, 9102, 9103, 9104, 9105, 9106";
    // The lead of the box of a run that gave documents up, and the documents of the note
    // conversion and of the six payments when the first invoice failed as it was written: the
    // rest are given up for the same cause without being tried.
    static constexpr const char* GivenUp =
        "MSGBOX Orrick | information | No se facturaron estos documentos; no se guardó nada de sus facturas:\\n";
    static constexpr const char* NotesAfterTheFirstInvoice =
        "- la remisión 7001, la remisión 7002, la remisión 7004 (factura del cliente 501)\\n- la remisión 7003\\n";
    static constexpr const char* PaymentsAfterTheFirstInvoice =
        "- el pago 9101 (factura del pago 9101)\\n"
        "- el pago 9102, el pago 9103, el pago 9104, el pago 9105, el pago 9106\\n";

    // A value of the database the driver wrote.
    automation::Variant value(const std::string& sql) const {
        return db::Connection::openFile(database())->scalar(sql);
    }
    automation::Variant invoiceOf(int clientId, const std::string& column) const {
        return value("SELECT [" + column + "] FROM tvInvoices WHERE ClientID=" + std::to_string(clientId));
    }
};

TEST_F(ConversionDriver, EachConversionOpensItsInvoicesAndRefreshesTheList) {
    EXPECT_EQ(convert(201, "5003, 5001, 5002", "ConvertClOrdersToInvoice"),
              "OpenDocument Invoice 1\nOpenDocument Invoice 2\nRefreshGrid=True\n");
    EXPECT_EQ(convert(202, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice"),
              "OpenDocument Invoice 3\nOpenDocument Invoice 4\nRefreshGrid=True\n");
    EXPECT_EQ(convert(202, "7003", "ConvertClDeliveriesToInvoice"),
              "MSGBOX Orrick | information | Estas remisiones ya están facturadas y no se facturan de nuevo: 7003\n"
              "RefreshGrid=True\n");
    EXPECT_EQ(convert(203, "9001, 9002", "ConvertSupDeliveriesToInvoice"),
              "OpenDocument SupplierInvoice 1\nRefreshGrid=True\n");
    EXPECT_EQ(convert(204, "9101, 9102", "ConvertClPaymentsToInvoice"),
              "OpenDocument Invoice 5\nOpenDocument Invoice 6\nRefreshGrid=True\n");
}

// Run on a host without the translation rows for one hundred and one million.
TEST_F(ConversionDriver, InvoicesAreWordedInTheirCurrencyFromTheSummedTotal) {
    EXPECT_EQ(convert(201, "5011, 5012, 5021, 5022, 5023, 5024, 5025, 5026, 5027, 5028, 5029, 5030",
                      "ConvertClOrdersToInvoice"),
              "OpenDocument Invoice 1\nOpenDocument Invoice 2\nOpenDocument Invoice 3\nOpenDocument Invoice 4\n"
              "OpenDocument Invoice 5\nOpenDocument Invoice 6\nRefreshGrid=True\n");
    EXPECT_EQ(invoiceOf(511, "Currency"), automation::Variant("USD"));
    EXPECT_EQ(invoiceOf(511, "Total letter").textOr(), "(DOSCIENTOS TREINTA Y DOS Dolares 00/100 USD)");
    const std::pair<int, const char*> words[] = {
        {521, "(CIEN PESOS 00/100 M.N.)"},
        {522, "(CIEN PESOS 50/100 M.N.)"},
        {523, "(UN MILLÓN PESOS 00/100 M.N.)"},
        {524, "(UN BILLÓN PESOS 00/100 M.N.)"},
        {525, "(NOVECIENTOS NOVENTA Y NUEVE BILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE "
              "MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE PESOS 75/100 M.N.)"}};
    for (const auto& [client, expected] : words)
        EXPECT_EQ(invoiceOf(client, "Total letter").textOr(), expected) << client;
}

TEST_F(ConversionDriver, ABadDueDateRuleLeavesTheDateEmptyAndTheInvoiceWritten) {
    EXPECT_EQ(convert(201, "5013", "ConvertClOrdersToInvoice"),
              "MSGBOX Orrick | information | No se pudo calcular la fecha de vencimiento; las facturas se guardaron "
              "sin ella.\\nLa condición de vencimiento 509 tiene el periodo 4, que no es 1 (días), 2 (semanas) ni 3 "
              "(meses); corríjala en las condiciones de pago y vuelva a intentar.\n"
              "OpenDocument Invoice 1\nRefreshGrid=True\n");
    EXPECT_EQ(invoiceOf(512, "InvoiceNumber"), automation::Variant("FAC-0001"));
    EXPECT_TRUE(invoiceOf(512, "PaiementDueDate").isNull());
}

TEST_F(ConversionDriver, APaymentIsInvoicedOnce) {
    EXPECT_EQ(convert(204, "9101", "ConvertClPaymentsToInvoice"), "OpenDocument Invoice 1\nRefreshGrid=True\n");
    EXPECT_EQ(convert(204, "9101, 9102", "ConvertClPaymentsToInvoice"),
              "OpenDocument Invoice 2\n"
              "MSGBOX Orrick | information | Estos pagos ya están facturados y no se facturan de nuevo: 9101\n"
              "RefreshGrid=True\n");
    const auto r = run("--db " + database() + " Orrick.clsMain CreateInvoiceBasedOnPayment 9101");
    EXPECT_EQ(r.out, "MSGBOX Orrick | information | Estos pagos ya están facturados y no se facturan de nuevo: 9101\n"
                     "RefreshGrid=True\n");
    EXPECT_EQ(value("SELECT Count(*) FROM tvInvoices"), automation::Variant(2));
    EXPECT_EQ(value("SELECT InvoiceID FROM tvBank WHERE BankOperationID = 9101"), automation::Variant(1));
}

// The host deletes an invoice by marking it: its notes and its payment are free to be invoiced
// again; a note of an invoice that is not deleted is still named.
TEST_F(ConversionDriver, NotesAndAPaymentOfADeletedInvoiceConvertAgain) {
    EXPECT_EQ(convert(202, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice"),
              "OpenDocument Invoice 1\nOpenDocument Invoice 2\nRefreshGrid=True\n");
    EXPECT_EQ(convert(204, "9101", "ConvertClPaymentsToInvoice"), "OpenDocument Invoice 3\nRefreshGrid=True\n");
    db::Connection::openFile(database())->execute("UPDATE tvInvoices SET Deleted=1 WHERE InvoiceID IN (1, 3)");

    EXPECT_EQ(convert(202, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice"),
              "OpenDocument Invoice 4\n"
              "MSGBOX Orrick | information | Estas remisiones ya están facturadas y no se facturan de nuevo: 7003\n"
              "RefreshGrid=True\n");
    const auto r = run("--db " + database() + " Orrick.clsMain CreateInvoiceBasedOnPayment 9101");
    EXPECT_EQ(r.out, "OpenDocument Invoice 5\nRefreshGrid=True\n");
    EXPECT_EQ(value("SELECT InvoiceID FROM tvBank WHERE BankOperationID = 9101"), automation::Variant(5));
    EXPECT_EQ(value("SELECT Count(*) FROM tvClientOrderSendingNote WHERE InvoiceIDGlobalized = 4"),
              automation::Variant(3));
}

// The host deletes a supplier invoice by marking it as well: its notes are free again.
TEST_F(ConversionDriver, NotesOfADeletedSupplierInvoiceConvertAgain) {
    EXPECT_EQ(convert(203, "9001, 9002", "ConvertSupDeliveriesToInvoice"),
              "OpenDocument SupplierInvoice 1\nRefreshGrid=True\n");
    db::Connection::openFile(database())->execute("UPDATE tvSupplierInvoice SET Deleted=1 WHERE InvoiceID = 1");
    EXPECT_EQ(convert(203, "9001, 9002", "ConvertSupDeliveriesToInvoice"),
              "OpenDocument SupplierInvoice 2\nRefreshGrid=True\n");
    EXPECT_EQ(value("SELECT Count(*) FROM tvSupplierOrdersendingNote WHERE InvoiceIDGlobalized = 2"),
              automation::Variant(2));
}

// Two users convert the same documents at the same moment: a payment, a client's note, a
// supplier's notes. The test holds the database's write lock while both start, so that both
// have read the documents before either may write: one run makes the invoice, the other waits
// for it and names the documents as invoiced.
TEST_F(ConversionDriver, TwoConversionsOfTheSameDocumentsAtOnceMakeOneInvoice) {
    struct Case {
        int module;
        const char* ids;
        const char* function;
        const char* invoiced;     // the message of the run that comes second
        const char* opened;       // the invoice the first run opens
        const char* invoices;     // the invoices' table
        const char* documents;    // the documents' table, their key and their mark of the invoice
    };
    const Case cases[] = {
        {204, "9101", "ConvertClPaymentsToInvoice", "Estos pagos ya están facturados y no se facturan de nuevo: 9101",
         "OpenDocument Invoice 1", "tvInvoices", "tvBank WHERE InvoiceID = 1 AND BankOperationID"},
        {202, "7003", "ConvertClDeliveriesToInvoice",
         "Estas remisiones ya están facturadas y no se facturan de nuevo: 7003", "OpenDocument Invoice 1", "tvInvoices",
         "tvClientOrderSendingNote WHERE InvoiceIDGlobalized = 1 AND SendingNoteID"},
        {203, "9001, 9002", "ConvertSupDeliveriesToInvoice",
         "Estas remisiones ya están facturadas y no se facturan de nuevo: 9001, 9002", "OpenDocument SupplierInvoice 1",
         "tvSupplierInvoice", "tvSupplierOrdersendingNote WHERE InvoiceIDGlobalized = 1 AND SendingNoteID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        createDatabase();
        const std::string call = "--db " + database() + " --set ModuleID=" + std::to_string(c.module) +
                                 " --set 'AllIDs=" + c.ids + "' Orrick.clsMain ExecuteFunction " + c.function;
        std::future<driver_support::Result> first, second;
        {
            auto holder = db::Connection::openFile(database());
            db::Transaction held(*holder);
            first = std::async(std::launch::async, [&] { return run(call); });
            second = std::async(std::launch::async, [&] { return run(call); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        std::vector<std::string> outputs{first.get().out, second.get().out};
        std::sort(outputs.begin(), outputs.end());
        EXPECT_EQ(outputs, (std::vector<std::string>{
                               "MSGBOX Orrick | information | " + std::string(c.invoiced) + "\nRefreshGrid=True\n",
                               std::string(c.opened) + "\nRefreshGrid=True\n"}));
        EXPECT_EQ(value(std::string("SELECT Count(*) FROM ") + c.invoices), automation::Variant(1));
        // Every document selected is marked with that one invoice.
        const auto selected = static_cast<long>(std::count(c.ids, c.ids + std::strlen(c.ids), ',') + 1);
        EXPECT_EQ(value(std::string("SELECT Count(*) FROM ") + c.documents + " IN (" + c.ids + ")").toLong(), selected);
    }
}

// Another desk keeps the database past the wait of the run, for as long as the run lasts: it
// holds the write lock (saving), or keeps a read open (a report walking the rows), which holds up
// the commit of the first invoice. Either way the run waits once (the diagnostic log shows the
// one wait), gives up what is still to come without trying it, and names every document it did
// not invoice in one box that says what the other desk is doing; nothing is written.
TEST_F(ConversionDriver, ADatabaseKeptPastTheWaitIsWaitedForOnceAndNamedInOneBox) {
    addPayments();
    const std::string saving = "Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un "
                               "momento y vuelva a intentar.";
    const std::string reading = "Otro usuario está usando la base de datos (una consulta o un informe abierto) y no "
                                "la dejó libre a tiempo para guardar; espere a que termine y vuelva a intentar.";
    const std::string lead = GivenUp;
    const struct {
        const char* what;
        bool readOpen;  // else the write lock is held
        int module;
        std::string ids;
        const char* function;
        std::string box;
    } cases[] = {
        {"notes, lock held", false, 202, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice",
         lead + "- la remisión 7001, la remisión 7002, la remisión 7004\\n- la remisión 7003\\n" + saving},
        {"notes, read open", true, 202, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice",
         lead + NotesAfterTheFirstInvoice + reading},
        {"payments, lock held", false, 204, SixPayments, "ConvertClPaymentsToInvoice",
         lead + "- el pago 9101, el pago 9102, el pago 9103, el pago 9104, el pago 9105, el pago 9106\\n" + saving},
        {"payments, read open", true, 204, SixPayments, "ConvertClPaymentsToInvoice",
         lead + PaymentsAfterTheFirstInvoice + reading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver_support::Result result;
        {
            auto desk = db::Connection::openFile(database());
            std::unique_ptr<db::Transaction> holding;
            std::unique_ptr<db::RowReader> read;
            if (c.readOpen) {
                read = desk->readRows("SELECT * FROM tvBank");
                ASSERT_TRUE(read->next());
            } else {
                holding = std::make_unique<db::Transaction>(*desk);
            }
            result = run(conversionCall(c.module, c.ids, c.function));
        }
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(waits(result.out), 1) << result.out;
        EXPECT_EQ(shown(result.out), c.box + "\nRefreshGrid=False\n") << result.out;
        EXPECT_EQ(value("SELECT Count(*) FROM tvInvoices"), automation::Variant(0));
        EXPECT_EQ(value("SELECT Count(*) FROM tvBank WHERE InvoiceID Is Not Null"), automation::Variant(0));
        EXPECT_EQ(value("SELECT Count(*) FROM tvClientOrderSendingNote WHERE InvoiceIDGlobalized Is Not Null"),
                  automation::Variant(0));
    }
}

// Another program keeps the host file locked exclusively for as long as the run lasts (a desk
// whose commit spills its cache, a copy or backup tool): readers are kept out too, so the run
// meets it at its first read. It waits once, says so in one box in the clerk's words, and writes
// nothing.
TEST_F(ConversionDriver, AHostFileLockedExclusivelyIsWaitedForOnceAndToldInOneBox) {
    addPayments();
    const std::string saving = "Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un "
                               "momento y vuelva a intentar.";
    const struct {
        int module;
        std::string ids;
        const char* function;
    } cases[] = {{204, SixPayments, "ConvertClPaymentsToInvoice"},
                 {202, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        driver_support::Result result;
        {
            auto desk = db::Connection::openFile(database());
            desk->executeScript("BEGIN EXCLUSIVE");
            result = run(conversionCall(c.module, c.ids, c.function));
            desk->executeScript("ROLLBACK");
        }
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(waits(result.out), 1) << result.out;
        EXPECT_EQ(shown(result.out), "MSGBOX Orrick | information | " + saving + "\nRefreshGrid=False\n")
            << result.out;
        EXPECT_EQ(value("SELECT Count(*) FROM tvInvoices"), automation::Variant(0));
        EXPECT_EQ(value("SELECT Count(*) FROM tvBank WHERE InvoiceID Is Not Null"), automation::Variant(0));
        EXPECT_EQ(value("SELECT Count(*) FROM tvClientOrderSendingNote WHERE InvoiceIDGlobalized Is Not Null"),
                  automation::Variant(0));
    }
}

// A host file that cannot be written (read-only, or on a read-only share): a note conversion and
// the six payments each end with one box, in the clerk's words, naming the file, after trying
// the first invoice only; nothing is saved.
TEST_F(ConversionDriver, AHostFileThatCannotBeWrittenIsNamedInOneBoxAndNothingIsSaved) {
    addPayments();
    driver_support::makeReadOnly(database());
    const std::string readOnly = "No se puede escribir en la base de datos «" + database() +
                                 "»: el archivo, su carpeta o la unidad compartida en que está es de solo lectura. "
                                 "Pida al administrador permiso de escritura y vuelva a intentar.";
    const struct {
        int module;
        std::string ids;
        const char* function;
        const char* documents;
    } cases[] = {{202, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice", NotesAfterTheFirstInvoice},
                 {204, SixPayments, "ConvertClPaymentsToInvoice", PaymentsAfterTheFirstInvoice}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        const auto result = driver_support::runAsOrdinaryUser(conversionCall(c.module, c.ids, c.function));
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(shown(result.out), GivenUp + std::string(c.documents) + readOnly + "\nRefreshGrid=False\n")
            << result.out;
    }
    EXPECT_EQ(value("SELECT Count(*) FROM tvInvoices"), automation::Variant(0));
    EXPECT_EQ(value("SELECT Count(*) FROM tvBank WHERE InvoiceID Is Not Null"), automation::Variant(0));
    EXPECT_EQ(value("SELECT Count(*) FROM tvClientOrderSendingNote WHERE InvoiceIDGlobalized Is Not Null"),
              automation::Variant(0));
}

// The disk or the share fails one read of the host file: of the page that holds the modules'
// names (the run's first read), or of the one that holds the selected notes: the conversion tells
// the file it could not read, in the clerk's words, and writes nothing; no damaged database, no
// missing module names. Of the invoices' page, met as the first note is checked: the run gives
// up from there, as at a host held past the wait, and one box names the file and every note it
// did not invoice. The same call run again converts.
TEST_F(ConversionDriver, AReadOfTheHostFileThatFailsIsToldAsThatFileAndNothingIsWritten) {
    const std::string unreadable =
        "No se pudo leer ni escribir el archivo «" + database() + "»; revise el disco y la carpeta y vuelva a intentar.";
    const struct {
        const char* table;
        std::string shown;
        long invoices;
    } cases[] = {
        {"engModules", "MSGBOX Orrick | information | " + unreadable + "\nRefreshGrid=False\n", 0},
        {"tvClientOrderSendingNote",
         "MSGBOX Orrick | information | No se pudieron leer los documentos seleccionados; no se facturó "
         "ninguno.\\n" + unreadable + "\nRefreshGrid=False\n",
         0},
        {"tvInvoices",
         std::string(GivenUp) +
             "- la remisión 7001, la remisión 7002, la remisión 7004\\n- la remisión 7003 (factura del cliente "
             "502)\\n" + unreadable + "\nRefreshGrid=False\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        createDatabase();
        const long long page =
            value("SELECT rootpage FROM sqlite_master WHERE name = '" + std::string(c.table) + "'").toLong();
        const auto result = driver_support::run(driver_support::oneReadOfPageFailing(database(), page),
                                                {"--db", database(), "--set", "ModuleID=202", "--set",
                                                 "AllIDs=7001, 7002, 7003, 7004", "Orrick.clsMain", "ExecuteFunction",
                                                 "ConvertClDeliveriesToInvoice"});
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(shown(result.out), c.shown) << result.out;
        EXPECT_EQ(value("SELECT Count(*) FROM tvInvoices").toLong(), c.invoices);
        EXPECT_EQ(value("SELECT Count(*) FROM tvClientOrderSendingNote WHERE InvoiceIDGlobalized Is Not Null AND "
                        "SendingNoteID In (7001, 7002, 7004)"),
                  automation::Variant(0));
    }
    convert(202, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice");
    EXPECT_GT(value("SELECT Count(*) FROM tvInvoices").toLong(), 0);
}


// A host file damaged on disk (a page that is no page of a table), read with no read failing: the
// damage is told once, in Spanish, naming the file and what the clerk must do, never in the
// engine's English nor as a module whose table is not named; nothing is written.
TEST_F(ConversionDriver, AHostFileDamagedOnDiskIsToldOnceAsDamageAndNothingIsWritten) {
    createDatabase();
    const long long page = value("SELECT rootpage FROM sqlite_master WHERE name = 'engModules'").toLong();
    const long long pageSize = value("PRAGMA page_size").toLong();
    {
        std::fstream file(database(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp((page - 1) * pageSize);
        file.put(static_cast<char>(0x7F));  // no kind of b-tree page
    }
    const auto result = driver_support::run({"--db", database(), "--set", "ModuleID=202", "--set",
                                             "AllIDs=7001, 7002, 7003, 7004", "Orrick.clsMain", "ExecuteFunction",
                                             "ConvertClDeliveriesToInvoice"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(shown(result.out),
              "MSGBOX Orrick | information | La base de datos «" + database() +
                  "» está dañada y no se puede leer. No la use: avise al administrador para que la repare o la "
                  "restaure de una copia de seguridad.\nRefreshGrid=False\n")
        << result.out;
    EXPECT_EQ(value("SELECT Count(*) FROM tvInvoices").toLong(), 0);
}

// The disk or the share fails one read of the host file, each in turn of every one a conversion
// makes (the host opening its database, the module's names, the selection, the marks, the
// numbering, the due date, the lines, the commit): the failure is told once, as the file that
// could not be read, in Spanish; the box names what was not invoiced, never a due date left out
// of invoices that were not saved nor a number that could not be had; what was saved is opened.
// Run again without the fault, the same call invoices the rest (the conversions that mark what
// they invoiced), so that together the two runs invoice what one run without a fault does.
TEST_F(ConversionDriver, EveryReadOfTheHostFileThatFailsIsToldOnceAndTheRestIsConvertedNextTime) {
    const struct {
        int module;
        const char* ids;
        const char* function;
    } conversions[] = {
        {202, "7001, 7002, 7003, 7004", "ConvertClDeliveriesToInvoice"},
        {203, "9001, 9002", "ConvertSupDeliveriesToInvoice"},
        {204, "9101, 9102", "ConvertClPaymentsToInvoice"},
    };
    const auto opened = [](const std::string& out) {
        int count = 0;
        for (std::size_t at = out.find("OpenDocument "); at != std::string::npos; at = out.find("OpenDocument ", at + 1))
            ++count;
        return count;
    };
    const std::string mark = database() + ".failed";
    for (const auto& c : conversions) {
        SCOPED_TRACE(c.function);
        createDatabase();
        const std::string pristine = database() + ".pristine";
        std::filesystem::copy_file(database(), pristine, std::filesystem::copy_options::overwrite_existing);
        const int all = opened(convert(c.module, c.ids, c.function));
        ASSERT_GT(all, 0);
        for (long long number = 1;; ++number) {
            SCOPED_TRACE("read " + std::to_string(number));
            ASSERT_LT(number, 1000) << "the run never got past its last read";
            std::filesystem::copy_file(pristine, database(), std::filesystem::copy_options::overwrite_existing);
            std::filesystem::remove(mark);
            const auto result = driver_support::run(
                driver_support::oneCallOfTheFileFailing(database(), false, number, mark),
                {"--db", database(), "--set", "ModuleID=" + std::to_string(c.module), "--set",
                 std::string("AllIDs=") + c.ids, "Orrick.clsMain", "ExecuteFunction", c.function});
            if (!std::filesystem::exists(mark)) break;

            EXPECT_EQ(driver_support::shownLinesNaming(result.out, database()).size(), 1u) << result.out;
            for (const char* falseWord : {"fecha de vencimiento", "siguiente número de factura", "Tiene que especificar",
                                          "No se pudo comprobar"})
                EXPECT_EQ(result.out.find(falseWord), std::string::npos) << falseWord << "\n" << result.out;
            const auto again = convert(c.module, c.ids, c.function);
            EXPECT_EQ(opened(result.out) + opened(again), all) << result.out << again;
            if (HasFailure()) return;
        }
    }
}

}  // namespace
