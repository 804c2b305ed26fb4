// The driver's --gui mode on the tests' virtual display: the operation's windows shown on the
// desktop and driven through their widgets, booking what the scripted mode books, and leaving
// pictures of the windows in which a person reads the window's own words.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/connection.h"
#include "platform/runtime/format.h"
#include "tests/platform/ui/desktop/x_display.h"
#include "tests/platform/ui/desktop/x_person.h"
#include "tests/support/driver_fixture.h"
#include "tests/tools/command_output.h"
#include "tests/tools/supplier_order_lines.h"

namespace {

namespace stdfs = std::filesystem;

using tools_test::commandOutput;

// Every row of the table as text, without the columns that hold the moment of the run.
std::vector<std::string> rows(const std::string& database, const std::string& table) {
    auto conn = db::Connection::openFile(database);
    std::vector<std::string> result;
    auto rs = conn->openRecordset("SELECT * FROM [" + table + "]");
    for (; !rs->eof(); rs->moveNext()) {
        std::string row;
        for (std::size_t i = 0; i < rs->fieldCount(); ++i)
            if (rs->field(i).name != "Date Creation") row += rs->field(i).name + "=" + rs->value(i).textOr("Null") + ";";
        result.push_back(row);
    }
    return result;
}

class GuiDriver : public driver_support::DriverTest {
protected:
    GuiDriver() : DriverTest("addin-gui") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        ADDIN_REQUIRE_X_DISPLAY();
        for (const auto& database : {scripted(), onDesktop()}) makeDatabase(database);
    }

    static void makeDatabase(const std::string& database) {
        std::filesystem::remove(database);
        const auto created = driver_support::run("new-db --layout ZVK9 --seed " + std::string(ADDIN_SOURCE_DIR) +
                                                 "/tests/fixtures/seed/operations_demo.sql " + database);
        ASSERT_EQ(created.status, 0) << created.out;
        // An account whose name begins another's, listed before it.
        db::Connection::openFile(database)->execute(
            "INSERT INTO tvBankAccounts (AccountID, Currency, AccountName, Bank, InitialBalance) "
            "VALUES (501, 'MXN', 'Cuenta de cheques', 'Banco del Centro', 0)");
    }

    std::string scripted() const { return (folder() / "scripted.db").string(); }
    std::string onDesktop() const { return (folder() / "desktop.db").string(); }
    stdfs::path pictures() const { return folder() / "pictures"; }

    // The payment dialog as the user fills it: 135 received on D-6001, each field typed.
    static std::string payment(const std::string& account = "Cuenta de cheques demo",
                               const std::string& date = "10/12/2026") {
        return "--set AllIDs=6001 --fill frmInvoicePayment.txtAmount=135"
               " --fill 'frmInvoicePayment.cboAccount=" + account + "'"
               " --fill frmInvoicePayment.dtpDateOperation=" + date + " --press frmInvoicePayment.cmdOK"
               " Orrick.clsMain ExecuteFunction InvoicePayment";
    }

    // The bank operations the payment booked, "AccountID DateOperation Amount": those the
    // database of the scripted run, untouched, does not hold.
    std::vector<std::string> booked() const {
        const std::string seeded =
            db::Connection::openFile(scripted())->openRecordset("SELECT MAX(BankOperationID) FROM tvBank")->value(0).textOr();
        auto conn = db::Connection::openFile(onDesktop());
        std::vector<std::string> result;
        auto rs = conn->openRecordset("SELECT AccountID, DateOperation, Amount FROM tvBank WHERE BankOperationID > " +
                                      seeded + " ORDER BY BankOperationID");
        for (; !rs->eof(); rs->moveNext())
            result.push_back(rs->value(0).textOr() + " " + runtime::format(rs->value(1).toDate(), "yyyy-mm-dd") + " " +
                             rs->value(2).textOr());
        return result;
    }
};

TEST_F(GuiDriver, APaymentTypedIntoItsWindowIsBookedAsTheScriptedRunBooksIt) {
    const auto byScript = driver_support::run("--db " + scripted() + " " + payment());
    const auto byDesktop = driver_support::run("--gui --screenshots " + pictures().string() + " --db " + onDesktop() +
                                               " " + payment());
    ASSERT_EQ(byScript.status, 0) << byScript.out;
    ASSERT_EQ(byDesktop.status, 0) << byDesktop.out;
    EXPECT_EQ(byDesktop.out, byScript.out);
    EXPECT_EQ(byDesktop.out, "FORM frmInvoicePayment | Pago de factura | modal\nRefreshGrid=True\n");
    for (const char* table : {"tvBank", "tvInvoices", "tvCreditNotes", "tvCreditNotesItems"})
        EXPECT_EQ(rows(onDesktop(), table), rows(scripted(), table)) << table;
    EXPECT_FALSE(rows(onDesktop(), "tvBank").empty());

    // Shown, then after each of the three fills.
    for (const char* picture : {"frmInvoicePayment-01.png", "frmInvoicePayment-02.png", "frmInvoicePayment-03.png",
                                "frmInvoicePayment-04.png"})
        EXPECT_TRUE(stdfs::exists(pictures() / picture)) << picture;
    EXPECT_FALSE(stdfs::exists(pictures() / "frmInvoicePayment-05.png"));
}

TEST_F(GuiDriver, ThePaymentsDateAndAccountTypedKeyByKeyAreBookedAsTyped) {
    const struct {
        const char* account;
        const char* date;
        std::vector<std::string> booked;  // the interest, then the principal
    } cases[] = {
        {"Cuenta de cheques demo", "10/12/2026", {"6001 2026-12-10 35", "6001 2026-12-10 100"}},
        {"Cuenta de cheques", "5/11/2026", {"501 2026-11-05 35", "501 2026-11-05 100"}},
    };
    for (const auto& c : cases) {
        makeDatabase(onDesktop());  // a fresh one for each
        const auto r = driver_support::run("--gui --db " + onDesktop() + " " + payment(c.account, c.date));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "FORM frmInvoicePayment | Pago de factura | modal\nRefreshGrid=True\n");
        EXPECT_EQ(booked(), c.booked) << c.account << " " << c.date;
    }
}

TEST_F(GuiDriver, ADateWhoseYearTheDatabaseCannotHoldIsRefusedInSpanishAndNothingIsBooked) {
    const auto r = driver_support::run("--gui --db " + onDesktop() + " " + payment("Cuenta de cheques demo", "10/12/0026"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out,
              "FORM frmInvoicePayment | Pago de factura | modal\n"
              "MSGBOX Pago de factura | information | El año 26 de \"10/12/0026\" en \"Fecha\" está fuera de los que "
              "guarda la base de datos (1753 a 9999). Escríbala como dd/mm/aaaa (día, mes y año con sus cuatro cifras).\n"
              "RefreshGrid=False\n");
    EXPECT_TRUE(booked().empty());
    EXPECT_EQ(rows(onDesktop(), "tvCreditNotes"), rows(scripted(), "tvCreditNotes"));
}

TEST_F(GuiDriver, ThePictureOfAWindowReadsInTheWindowsOwnWords) {
    ::setenv("QT_SCALE_FACTOR", "2", 1);  // as large as a screen scaled to 200 % shows it
    const auto r = driver_support::run("--gui --screenshots " + pictures().string() + " --db " + onDesktop() + " " +
                                       payment());
    ::unsetenv("QT_SCALE_FACTOR");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto picture = pictures() / "frmInvoicePayment-04.png";
    ASSERT_TRUE(stdfs::exists(picture));
    const std::string read = commandOutput("OMP_THREAD_LIMIT=1 tesseract " + driver_support::quote(picture.string()) + " stdout 2>/dev/null");
    for (const char* words : {"Pago de factura", "Monto cobrado", "Cuenta", "Fecha", "Aceptar", "Cancelar", "135",
                              "Cuenta de cheques demo", "10/12/2026"})
        EXPECT_NE(read.find(words), std::string::npos) << words << " not read in:\n" << read;
    for (const char* name : {"frmInvoicePayment", "Label1", "Label2", "Label3", "txtAmount", "lblAMountDetail",
                             "cboAccount", "dtpDateOperation", "cmdOK", "cmdCancel"})
        EXPECT_EQ(read.find(name), std::string::npos) << name << " read in:\n" << read;
}

TEST_F(GuiDriver, WithoutADisplayTheGuiModeSaysSo) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                driver_support::quote(driver_support::driverPath()) + " --gui --db " + onDesktop() +
                                " Orrick.clsMain Hello 2>&1; echo \"exit $?\"";
    EXPECT_EQ(commandOutput(command), "ERROR: there is no display to show windows on (DISPLAY is not set)\nexit 1\n");
}

// ---------------------------------------------------------------- typed on the display's keyboard

using x_display::key;
using x_display::pause;
using x_display::typed;

// A run of the driver whose window a person fills at the display's keyboard: what the run
// printed, and why the keys could not be typed (empty once typed).
struct TypedRun {
    std::string out;
    std::string notTyped;
};

// Runs the driver on the display, leaving its windows to the person, who types `keys` into the
// window titled `title`, then does `then` (which says why not, when it could not). Whatever
// happens, the run ends within a minute: keys that could not be typed are followed by Escape, and
// a run still open then is stopped.
TypedRun typedInto(const std::string& arguments, const std::string& title, const std::vector<x_display::Keys>& keys,
                   const std::function<std::string()>& then = {}) {
    auto run = std::async(std::launch::async, [&] {
        return commandOutput("timeout -k 5 60 " + driver_support::quote(driver_support::driverPath()) +
                             " --gui --interactive " + arguments + " 2>&1 </dev/null");
    });
    TypedRun result;
    result.notTyped = x_display::typeInto(title, keys);
    if (result.notTyped.empty() && then) result.notTyped = then();
    if (!result.notTyped.empty()) x_display::typeInto(title, {key("Escape")});
    result.out = run.get();
    return result;
}

class KeyboardDriver : public GuiDriver {
protected:
    // A fresh database for each run.
    void fresh() {
        makeDatabase(onDesktop());
        // Accounts whose names hold capitals after their first letter, accents and spaces; the
        // one whose name holds another's last word listed first.
        db::Connection::openFile(onDesktop())->execute(
            "INSERT INTO tvBankAccounts (AccountID, Currency, AccountName, Bank, InitialBalance) VALUES "
            "(511, 'MXN', 'Banorte Inversión', 'Banorte', 0), (512, 'MXN', 'Nómina Banorte', 'Banorte Nómina', 0), "
            "(513, 'MXN', 'Cuenta BBVA', 'BBVA', 0)");
    }

    std::string value(const std::string& sql) const {
        return db::Connection::openFile(onDesktop())->openRecordset(sql)->value(0).textOr("Null");
    }
};

TEST_F(KeyboardDriver, APaymentIsBookedOnTheAccountTypedWithItsCapitalsAccentsAndPauses) {
    const struct {
        std::vector<x_display::Keys> account;
        const char* date;
        std::vector<std::string> booked;  // the interest, then the principal
    } cases[] = {
        {{typed("Nómina Banorte")}, "10/12/2026", {"512 2026-12-10 35", "512 2026-12-10 100"}},
        {{typed("Cuenta BBVA")}, "10/12/2026", {"513 2026-12-10 35", "513 2026-12-10 100"}},
        {{typed("BBVA")}, "10/12/2026", {"513 2026-12-10 35", "513 2026-12-10 100"}},  // a word of the account
        // A pause of more than a second before the space neither opens the list nor starts over.
        {{typed("Nómina"), pause(1300), typed(" Banorte")}, "5/11/2026", {"512 2026-11-05 35", "512 2026-11-05 100"}},
        {{typed("Cuenta"), pause(1300), typed(" BBVA")}, "5/11/2026", {"513 2026-11-05 35", "513 2026-11-05 100"}},
    };
    for (const auto& c : cases) {
        fresh();
        std::vector<x_display::Keys> keys{typed("135"), key("Tab")};
        keys.insert(keys.end(), c.account.begin(), c.account.end());
        keys.insert(keys.end(), {key("Tab"), typed(c.date), key("Return")});
        const auto r = typedInto("--db " + onDesktop() + " --set AllIDs=6001 Orrick.clsMain ExecuteFunction InvoicePayment",
                                 "Pago de factura", keys);
        ASSERT_EQ(r.notTyped, "");
        EXPECT_EQ(r.out, "FORM frmInvoicePayment | Pago de factura | modal\nRefreshGrid=True\n") << c.booked[0];
        EXPECT_EQ(booked(), c.booked);
    }
}

// Aceptar refuses a text that names no entry, naming the field and the text; the clerk then
// cancels (Escape), and nothing is saved.
struct RefusedText {
    const char* typed;
    const char* refusal;  // the box's line as the run prints it
};

TEST_F(KeyboardDriver, AnAccountTypedThatNamesNoneIsRefusedAndNothingIsBooked) {
    const RefusedText cases[] = {
        {"Cuenta en pesos",
         "MSGBOX Pago de factura | information | \"Cuenta en pesos\" no está en la lista \"Cuenta\": escriba el nombre "
         "de una de sus entradas o elíjala en la lista.\n"},
        {"Banorte Dólares",
         "MSGBOX Pago de factura | information | \"Banorte Dólares\" no está en la lista \"Cuenta\": escriba el nombre "
         "de una de sus entradas o elíjala en la lista.\n"},
        {"Cuenta de ch",
         "MSGBOX Pago de factura | information | \"Cuenta de ch\" puede ser \"Cuenta de cheques\" o \"Cuenta de "
         "cheques demo\" en la lista \"Cuenta\": escriba más de su nombre o elija la entrada en la lista.\n"},
    };
    for (const auto& c : cases) {
        fresh();
        const auto r = typedInto("--db " + onDesktop() + " --answer OK --set AllIDs=6001 Orrick.clsMain ExecuteFunction "
                                 "InvoicePayment",
                                 "Pago de factura",
                                 {typed("135"), key("Tab"), typed(c.typed), key("Tab"), typed("10/12/2026"),
                                  key("Return"), pause(1500), key("Escape")});
        ASSERT_EQ(r.notTyped, "");
        EXPECT_EQ(r.out, "FORM frmInvoicePayment | Pago de factura | modal\n" + std::string(c.refusal) +
                             "RefreshGrid=False\n");
        EXPECT_TRUE(booked().empty()) << c.typed;
        EXPECT_EQ(value("SELECT Count(*) FROM tvCreditNotes WHERE CreditNoteID > 6002"), "0") << c.typed;
    }
}

TEST_F(KeyboardDriver, EWalletPointsGoTheWayTypedAndAnActionNamedByNoneIsRefused) {
    const struct {
        const char* action;
        const char* credit;  // what the client's movement holds (the side not written stays 0); nullptr:
        const char* debit;   // refused, nothing written
    } cases[] = {
        {"Añadir Puntos", "50", "0"},
        {"añadir", "50", "0"},
        {"Quitar puntos", "0", "50"},
        {"quitar", "0", "50"},
        {"restar", nullptr, nullptr},
        {"agregar", nullptr, nullptr},
    };
    const std::string caption = "Añadir/Quitar puntos Monedero electrónico";
    for (const auto& c : cases) {
        fresh();
        const auto r = typedInto("--db " + onDesktop() + " --answer OK --set ModuleID=6001 --set AllIDs=6001 --set UserID=7 "
                                 "Orrick.clsMain ExecuteFunction eWalletAddRemove",
                                 caption,
                                 {typed(c.action), key("Tab"), typed("50"), key("Tab"), typed("Promoción"),
                                  key("Return"), pause(1500), key("Escape")});
        ASSERT_EQ(r.notTyped, "");
        if (!c.credit) {
            EXPECT_EQ(r.out, "FORM frmeWallet | " + caption + " | modal\nMSGBOX " + caption + " | information | \"" +
                                 c.action + "\" no está en la lista \"Acción\": escriba el nombre de una de sus entradas "
                                 "o elíjala en la lista.\nRefreshGrid=False\n");
            EXPECT_EQ(value("SELECT Count(*) FROM engeWallet"), "0") << c.action;
            continue;
        }
        EXPECT_EQ(r.out, "FORM frmeWallet | " + caption + " | modal\nRefreshGrid=True\n") << c.action;
        EXPECT_EQ(value("SELECT Count(*) FROM engeWallet"), "1") << c.action;
        EXPECT_EQ(value("SELECT Credit FROM engeWallet WHERE ClientID = 6001"), c.credit) << c.action;
        EXPECT_EQ(value("SELECT Debit FROM engeWallet WHERE ClientID = 6001"), c.debit) << c.action;
    }
}

TEST_F(KeyboardDriver, ThePriceTypedIsThePriceChangedAndNoOtherAndTheBoxNamesIt) {
    const struct {
        const char* price;
        const char* changed;  // "CostPrice PriceList EbusinessPromotionPrice" of product 6001 after
        const char* box;      // the line of the box that ends the run
    } cases[] = {
        {"P. Promo", "12.5 25 11", "Se cambió el precio P. Promo de 1 producto."},
        {"Promo", "12.5 25 11", "Se cambió el precio P. Promo de 1 producto."},  // a word of the entry
        {"P. P", "12.5 25 11", "Se cambió el precio P. Promo de 1 producto."},
        {"Lista", "12.5 12.5 22", "Se cambió el precio P. Lista de 1 producto."},
        {"costo", "6.25 25 22", "Se cambió el precio Costo de 1 producto."},
        // Refused at Aceptar, naming the field and the text; the clerk cancels and nothing changes.
        {"Mayoreo", "12.5 25 22",
         "\"Mayoreo\" no está en la lista \"Precio\": escriba el nombre de una de sus entradas o elíjala en la lista."},
        {"P", "12.5 25 22",
         "\"P\" puede ser \"P. Lista\" o \"P. Promo\" en la lista \"Precio\": escriba más de su nombre o elija la "
         "entrada en la lista."},
    };
    for (const auto& c : cases) {
        fresh();
        // The percentage first (its 100 taken back key by key), then the price, as the window's
        // tab order goes.
        const auto r = typedInto("--db " + onDesktop() + " --set AllIDs=6001 --answer OK "
                                 "Orrick.clsMain ExecuteFunction ProductPriceChange",
                                 "Cambio masivo de precios",
                                 {key("BackSpace"), key("BackSpace"), key("BackSpace"), typed("50"), key("Tab"),
                                  typed(c.price), key("Return"), pause(1500), key("Escape")});
        ASSERT_EQ(r.notTyped, "");
        EXPECT_NE(r.out.find("MSGBOX Cambio masivo de precios | information | " + std::string(c.box) + "\n"),
                  std::string::npos)
            << c.price << ": " << r.out;
        EXPECT_EQ(value("SELECT printf('%g %g %g', CostPrice, PriceList, EbusinessPromotionPrice) FROM tvStock "
                        "WHERE StockID = 6001"),
                  c.changed)
            << c.price;
    }
}

// The list opened (Alt+Down) before the clerk types: the keys go to the reading of the closed
// field, never to a search of the list's own that picks another entry; blanks at the ends of the
// text are no part of it. What names no entry is refused at Aceptar and nothing is saved.
TEST_F(KeyboardDriver, ThePriceTypedIntoTheOpenedListIsThePriceTheClosedFieldTakes) {
    const struct {
        std::vector<x_display::Keys> price;
        const char* changed;  // "CostPrice PriceList EbusinessPromotionPrice" of product 6001 after
        const char* box;
    } cases[] = {
        {{key("Alt+Down"), pause(500), typed("Promo")}, "12.5 25 11", "Se cambió el precio P. Promo de 1 producto."},
        {{key("Alt+Down"), pause(500), typed("Lista")}, "12.5 12.5 22", "Se cambió el precio P. Lista de 1 producto."},
        {{key("Alt+Down"), pause(500), typed("Promo ")}, "12.5 25 11", "Se cambió el precio P. Promo de 1 producto."},
        {{typed("Promo ")}, "12.5 25 11", "Se cambió el precio P. Promo de 1 producto."},
        {{key("Alt+Down"), pause(500), typed("Mayoreo")}, "12.5 25 22",
         "\"Mayoreo\" no está en la lista \"Precio\": escriba el nombre de una de sus entradas o elíjala en la lista."},
    };
    for (const auto& c : cases) {
        fresh();
        std::vector<x_display::Keys> keys{key("BackSpace"), key("BackSpace"), key("BackSpace"), typed("50"), key("Tab")};
        keys.insert(keys.end(), c.price.begin(), c.price.end());
        keys.insert(keys.end(), {key("Return"), pause(1500), key("Escape")});
        const auto r = typedInto("--db " + onDesktop() + " --set AllIDs=6001 --answer OK "
                                 "Orrick.clsMain ExecuteFunction ProductPriceChange",
                                 "Cambio masivo de precios", keys);
        ASSERT_EQ(r.notTyped, "");
        EXPECT_NE(r.out.find("MSGBOX Cambio masivo de precios | information | " + std::string(c.box) + "\n"),
                  std::string::npos)
            << c.changed << ": " << r.out;
        EXPECT_EQ(value("SELECT printf('%g %g %g', CostPrice, PriceList, EbusinessPromotionPrice) FROM tvStock "
                        "WHERE StockID = 6001"),
                  c.changed)
            << r.out;
    }
}

TEST_F(KeyboardDriver, TheAccountTypedIntoTheOpenedListIsTheAccountBookedOn) {
    const struct {
        std::vector<x_display::Keys> account;
        std::vector<std::string> booked;  // the interest, then the principal; none when refused
    } cases[] = {
        {{key("Alt+Down"), pause(500), typed("BBVA")}, {"513 2026-12-10 35", "513 2026-12-10 100"}},
        {{key("Alt+Down"), pause(500), typed("Cuenta BBVA ")}, {"513 2026-12-10 35", "513 2026-12-10 100"}},
        {{typed("Cuenta BBVA ")}, {"513 2026-12-10 35", "513 2026-12-10 100"}},
        {{key("Alt+Down"), pause(500), typed("Cuenta en pesos")}, {}},
    };
    for (const auto& c : cases) {
        fresh();
        std::vector<x_display::Keys> keys{typed("135"), key("Tab")};
        keys.insert(keys.end(), c.account.begin(), c.account.end());
        keys.insert(keys.end(), {key("Tab"), typed("10/12/2026"), key("Return"), pause(1500), key("Escape")});
        const auto r = typedInto("--db " + onDesktop() + " --answer OK --set AllIDs=6001 Orrick.clsMain ExecuteFunction "
                                 "InvoicePayment",
                                 "Pago de factura", keys);
        ASSERT_EQ(r.notTyped, "");
        EXPECT_EQ(booked(), c.booked) << r.out;
        if (c.booked.empty())
            EXPECT_EQ(r.out, "FORM frmInvoicePayment | Pago de factura | modal\nMSGBOX Pago de factura | information | "
                             "\"Cuenta en pesos\" no está en la lista \"Cuenta\": escriba el nombre de una de sus entradas "
                             "o elíjala en la lista.\nRefreshGrid=False\n");
    }
}

TEST_F(KeyboardDriver, TheActionTypedIntoTheOpenedListIsTheWayThePointsGo) {
    const std::string caption = "Añadir/Quitar puntos Monedero electrónico";
    const struct {
        std::vector<x_display::Keys> action;
        const char* movement;  // "Credit Debit" of the client's movement; nullptr: refused, none written
    } cases[] = {
        {{key("Alt+Down"), pause(500), typed("restar")}, nullptr},
        {{key("Alt+Down"), pause(500), typed("quitar")}, "0 50"},
        {{key("Alt+Down"), pause(500), typed("Añadir puntos ")}, "50 0"},
        {{typed("Añadir puntos ")}, "50 0"},
    };
    for (const auto& c : cases) {
        fresh();
        std::vector<x_display::Keys> keys = c.action;
        keys.insert(keys.end(), {key("Tab"), typed("50"), key("Tab"), typed("Promoción"), key("Return"), pause(1500),
                                 key("Escape")});
        const auto r = typedInto("--db " + onDesktop() + " --answer OK --set ModuleID=6001 --set AllIDs=6001 --set UserID=7 "
                                 "Orrick.clsMain ExecuteFunction eWalletAddRemove",
                                 caption, keys);
        ASSERT_EQ(r.notTyped, "");
        if (!c.movement) {
            EXPECT_EQ(r.out, "FORM frmeWallet | " + caption + " | modal\nMSGBOX " + caption + " | information | "
                             "\"restar\" no está en la lista \"Acción\": escriba el nombre de una de sus entradas o "
                             "elíjala en la lista.\nRefreshGrid=False\n");
            EXPECT_EQ(value("SELECT Count(*) FROM engeWallet"), "0");
            continue;
        }
        EXPECT_EQ(value("SELECT Count(*) FROM engeWallet"), "1") << r.out;
        EXPECT_EQ(value("SELECT printf('%g %g', ifnull(Credit, 0), ifnull(Debit, 0)) FROM engeWallet"), c.movement)
            << r.out;
    }
}

// Every box that takes a number reads it by the one rule: the host's decimal point, thousands
// only in groups of three. Anything else is refused as the clerk leaves the box and again at
// Aceptar, naming the box, and nothing is saved.
TEST_F(KeyboardDriver, ANumberThatIsNoneIsRefusedInEveryBoxAndNothingIsSaved) {
    const std::string wallet = "Añadir/Quitar puntos Monedero electrónico";
    const struct {
        std::string arguments, window;
        std::vector<x_display::Keys> toTheBox;
        const char* typed;
        const char* field;
        const char* saved;  // what the run leaves in the database
        const char* query;
    } cases[] = {
        {"--set AllIDs=6001 Orrick.clsMain ExecuteFunction ProductPriceChange", "Cambio masivo de precios",
         {key("BackSpace"), key("BackSpace"), key("BackSpace")}, "110,5", "Porcentaje", "12.5 25 22",
         "SELECT printf('%g %g %g', CostPrice, PriceList, EbusinessPromotionPrice) FROM tvStock WHERE StockID = 6001"},
        {"--set AllIDs=6001 Orrick.clsMain ExecuteFunction ProductPriceChange", "Cambio masivo de precios",
         {key("BackSpace"), key("BackSpace"), key("BackSpace")}, "5,0", "Porcentaje", "12.5 25 22",
         "SELECT printf('%g %g %g', CostPrice, PriceList, EbusinessPromotionPrice) FROM tvStock WHERE StockID = 6001"},
        {"--set AllIDs=6001 Orrick.clsMain ExecuteFunction InvoicePayment", "Pago de factura", {}, "100,5",
         "Monto cobrado", "0", "SELECT Count(*) FROM tvCreditNotes WHERE CreditNoteID > 6002"},
        {"--set ModuleID=6001 --set AllIDs=6001 --set UserID=7 Orrick.clsMain ExecuteFunction eWalletAddRemove", wallet,
         {key("Tab")}, "2,5", "Puntos", "0", "SELECT Count(*) FROM engeWallet"},
    };
    for (const auto& c : cases) {
        fresh();
        std::vector<x_display::Keys> keys = c.toTheBox;
        keys.insert(keys.end(), {typed(c.typed), key("Tab"), pause(1500), key("Return"), pause(1500), key("Escape")});
        const auto r = typedInto("--db " + onDesktop() + " --answer OK --answer OK " + c.arguments, c.window, keys);
        ASSERT_EQ(r.notTyped, "");
        const std::string refusal = "MSGBOX " + c.window + " | information | \"" + c.typed + "\" en \"" + c.field +
                                    "\" no es un número; escriba la cantidad en cifras, por ejemplo 10 o 2.5; la coma "
                                    "solo separa los miles, de tres en tres cifras, como en 1,500.\n";
        EXPECT_NE(r.out.find(refusal + refusal + "RefreshGrid=False\n"), std::string::npos) << c.typed << ": " << r.out;
        EXPECT_EQ(value(c.query), c.saved) << c.typed;
        if (c.window == "Pago de factura") {
            EXPECT_TRUE(booked().empty());
        }
    }

    // Thousands grouped by three are a number.
    fresh();
    const auto r = typedInto("--db " + onDesktop() + " --set ModuleID=6001 --set AllIDs=6001 --set UserID=7 "
                             "Orrick.clsMain ExecuteFunction eWalletAddRemove",
                             wallet, {key("Tab"), typed("1,500"), key("Tab"), typed("Promoción"), key("Return")});
    ASSERT_EQ(r.notTyped, "");
    EXPECT_EQ(value("SELECT printf('%g', Credit) FROM engeWallet"), "1500") << r.out;
}

// ---------------------------------------------------------------- an opened list, step by step

// One thing the clerk does, then what the test reads of it.
struct Step {
    std::function<std::string()> act;  // why it could not be done; empty once done
    std::function<void()> look;        // a second after the act; nothing when empty
};

Step keys(std::vector<x_display::Keys> typed, std::function<void()> look = {}) {
    return {[typed = std::move(typed)] { return x_display::typeKeys(typed); }, std::move(look)};
}

// The list that has the focus opened as the clerk opens it: by a key, or its arrow clicked where
// the clerk sees the list framed by the focus.
Step opened(const std::string& way, const std::string& window) {
    if (way != "arrow") return keys({key(way), pause(500)});
    return {[window] {
                x_display::Area list;
                if (auto why = x_display::focusFrame(window, list); !why.empty()) return why;
                if (auto why = x_display::clickAt(list.x + list.width - 10, list.y + list.height / 2); !why.empty())
                    return why;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                return std::string();
            },
            {}};
}

// Runs the driver on the display, leaving its windows to the person, who does the steps in the
// window titled `title`, in turn (see typedInto).
TypedRun steppedInto(const std::string& arguments, const std::string& title, const std::vector<Step>& steps) {
    return typedInto(arguments, title, {}, [&] {
        for (const Step& step : steps) {
            if (auto why = step.act(); !why.empty()) return why;
            if (!step.look) continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            step.look();
        }
        return std::string();
    });
}

class OpenedList : public KeyboardDriver {
protected:
    static constexpr const char* Payment = "Pago de factura";
    static constexpr const char* PriceChange = "Cambio masivo de precios";
    static constexpr const char* Wallet = "Añadir/Quitar puntos Monedero electrónico";

    std::string payment() const {
        return "--db " + onDesktop() + " --set AllIDs=6001 Orrick.clsMain ExecuteFunction InvoicePayment";
    }
    std::string priceChange() const {
        return "--db " + onDesktop() + " --answer OK --set AllIDs=6001 Orrick.clsMain ExecuteFunction ProductPriceChange";
    }
    std::string wallet() const {
        return "--db " + onDesktop() + " --set ModuleID=6001 --set AllIDs=6001 --set UserID=7 Orrick.clsMain "
               "ExecuteFunction eWalletAddRemove";
    }
    std::string prices() const {
        return value("SELECT printf('%g %g %g', CostPrice, PriceList, EbusinessPromotionPrice) FROM tvStock "
                     "WHERE StockID = 6001");
    }
    std::string walletMovements() const {
        return value("SELECT ifnull(group_concat(printf('%g %g %s', Credit, Debit, Description), '; '), '') "
                     "FROM engeWallet");
    }
    // What a look after a key of the opened list finds: the window still open, nothing saved.
    std::function<void()> stillOpenWithNothingSaved(const char* window) {
        return [this, window] {
            EXPECT_TRUE(x_display::windowShown(window)) << window << " closed";
            EXPECT_TRUE(booked().empty());
            EXPECT_EQ(prices(), "12.5 25 22");
            EXPECT_EQ(walletMovements(), "");
        };
    }
};

const char* const OpeningWays[] = {"Alt+Down", "F4", "arrow"};

// The account picked in the opened list with Enter is the field's entry, and the window stays
// for the date; Aceptar then books the amount, the account and the date the clerk gave.
TEST_F(OpenedList, EnterPicksTheAccountAndOnlyAceptarBooksThePayment) {
    for (const std::string way : OpeningWays) {
        SCOPED_TRACE(way);
        fresh();
        const auto r = steppedInto(payment(), Payment,
                                   {keys({typed("135"), key("Tab"), pause(500)}), opened(way, Payment),
                                    keys({key("End"), key("Up"), key("Return")}, stillOpenWithNothingSaved(Payment)),
                                    keys({key("Tab"), typed("10/12/2026"), key("Return")})});
        ASSERT_EQ(r.notTyped, "");
        EXPECT_EQ(r.out, "FORM frmInvoicePayment | Pago de factura | modal\nRefreshGrid=True\n");
        // The accounts go by their banks: the last but one is Nómina Banorte.
        EXPECT_EQ(booked(), (std::vector<std::string>{"512 2026-12-10 35", "512 2026-12-10 100"}));
    }
}

// The price picked in its opened list leaves the window to the clerk, who picks the rounding in
// its own list too; the prices change only at Aceptar, and as both lists say.
TEST_F(OpenedList, EnterPicksThePriceAndTheRoundingAndOnlyAceptarChangesThePrice) {
    for (const std::string way : OpeningWays) {
        SCOPED_TRACE(way);
        fresh();
        const auto r = steppedInto(
            priceChange(), PriceChange,
            {keys({key("BackSpace"), key("BackSpace"), key("BackSpace"), typed("110"), key("Tab"), pause(500)}),
             opened(way, PriceChange), keys({key("Down"), key("Return")}, stillOpenWithNothingSaved(PriceChange)),
             // Past Aceptar and Cancelar to the rounding.
             keys({key("Tab"), key("Tab"), key("Tab"), key("Alt+Down"), pause(500), key("Down"), key("Return")},
                  stillOpenWithNothingSaved(PriceChange)),
             keys({key("Return")})});
        ASSERT_EQ(r.notTyped, "");
        EXPECT_EQ(r.out, "FORM frmProductPriceChange | Cambio masivo de precios | modal\n"
                         "MSGBOX Cambio masivo de precios | information | Se cambió el precio P. Lista de 1 producto.\n"
                         "RefreshGrid=True\n");
        EXPECT_EQ(prices(), "12.5 27.5862 22");  // 25 and 10 %, to the whole peso with VAT: 32 / 1.16
    }
}

// The action picked in its opened list after the points leaves the window for the description,
// which is saved with them at Aceptar.
TEST_F(OpenedList, EnterPicksTheActionAndOnlyAceptarSavesThePointsWithTheirDescription) {
    for (const std::string way : OpeningWays) {
        SCOPED_TRACE(way);
        fresh();
        // The window opens in the action's list: the points first, then back to it.
        const auto r = steppedInto(wallet(), Wallet,
                                   {keys({key("Tab"), typed("50"), key("Shift+Tab"), pause(500)}), opened(way, Wallet),
                                    keys({key("Down"), key("Return")}, stillOpenWithNothingSaved(Wallet)),
                                    keys({key("Tab"), key("Tab"), typed("Promoción"), key("Return")})});
        ASSERT_EQ(r.notTyped, "");
        EXPECT_EQ(r.out, "FORM frmeWallet | " + std::string(Wallet) + " | modal\nRefreshGrid=True\n");
        EXPECT_EQ(walletMovements(), "0 50 Promoción");
    }
}

// Escape closes the opened list keeping the entry the field had; F4, Alt+Up and Alt+Down take the
// entry it highlights. The window stays with nothing saved, and Aceptar then saves what the
// clerk finished.
TEST_F(OpenedList, EscapeF4AltUpAndAltDownCloseTheListAndLeaveTheWindowOpen) {
    const struct {
        const char* window;
        std::vector<x_display::Keys> before;  // up to the list
        const char* move;                     // in the opened list, to the entry beside the field's
        const char* closing;
        std::vector<x_display::Keys> after;
        std::function<void()> saved;
    } cases[] = {
        {Payment, {typed("135"), key("Tab"), typed("BBVA")}, "Up", "Escape", {key("Tab"), typed("10/12/2026"), key("Return")},
         [this] { EXPECT_EQ(booked(), (std::vector<std::string>{"513 2026-12-10 35", "513 2026-12-10 100"})); }},
        {Payment, {typed("135"), key("Tab"), typed("BBVA")}, "Up", "F4", {key("Tab"), typed("10/12/2026"), key("Return")},
         [this] { EXPECT_EQ(booked(), (std::vector<std::string>{"512 2026-12-10 35", "512 2026-12-10 100"})); }},
        {Payment, {typed("135"), key("Tab"), typed("BBVA")}, "Up", "Alt+Up", {key("Tab"), typed("10/12/2026"), key("Return")},
         [this] { EXPECT_EQ(booked(), (std::vector<std::string>{"512 2026-12-10 35", "512 2026-12-10 100"})); }},
        {Payment, {typed("135"), key("Tab"), typed("BBVA")}, "Up", "Alt+Down", {key("Tab"), typed("10/12/2026"), key("Return")},
         [this] { EXPECT_EQ(booked(), (std::vector<std::string>{"512 2026-12-10 35", "512 2026-12-10 100"})); }},
        {PriceChange, {key("BackSpace"), key("BackSpace"), key("BackSpace"), typed("110"), key("Tab")}, "Down", "Escape",
         {key("Return")}, [this] { EXPECT_EQ(prices(), "13.75 25 22"); }},
        {PriceChange, {key("BackSpace"), key("BackSpace"), key("BackSpace"), typed("110"), key("Tab")}, "Down", "Alt+Up",
         {key("Return")}, [this] { EXPECT_EQ(prices(), "12.5 27.5 22"); }},
        {Wallet, {key("Tab"), typed("50"), key("Shift+Tab")}, "Down", "Escape",
         {key("Tab"), key("Tab"), typed("Promoción"), key("Return")},
         [this] { EXPECT_EQ(walletMovements(), "50 0 Promoción"); }},
        {Wallet, {key("Tab"), typed("50"), key("Shift+Tab")}, "Down", "F4",
         {key("Tab"), key("Tab"), typed("Promoción"), key("Return")},
         [this] { EXPECT_EQ(walletMovements(), "0 50 Promoción"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + ", " + c.closing);
        fresh();
        const std::string window = c.window;
        const std::string arguments = window == Payment ? payment() : window == PriceChange ? priceChange() : wallet();
        std::vector<x_display::Keys> toTheList = c.before;
        toTheList.insert(toTheList.end(), {pause(300), key("Alt+Down"), pause(500), key(c.move), key(c.closing)});
        const auto r = steppedInto(arguments, c.window,
                                   {keys(toTheList, stillOpenWithNothingSaved(c.window)), keys(c.after)});
        ASSERT_EQ(r.notTyped, "");
        EXPECT_NE(r.out.find("RefreshGrid=True"), std::string::npos) << r.out;
        c.saved();
    }
}

// Scrolling the payment window with the wheel over the account's list, the focus in the date,
// leaves the account the clerk chose; in the list, the wheel turns it.
TEST_F(OpenedList, TheWheelOverTheAccountTurnsItOnlyWhileItHasTheFocus) {
    for (const bool inTheList : {false, true}) {
        SCOPED_TRACE(inTheList ? "in the list" : "in the date");
        fresh();
        x_display::Area list;
        auto wheel = [&] { return x_display::wheelAt(list.x + list.width / 2, list.y + list.height / 2, -1); };
        const auto r = steppedInto(
            payment(), Payment,
            {keys({typed("135"), key("Tab"), pause(500)}),
             {[&] { return x_display::focusFrame(Payment, list); }, {}},
             keys(inTheList ? std::vector<x_display::Keys>{typed("BBVA"), pause(500)}
                            : std::vector<x_display::Keys>{typed("BBVA"), key("Tab"), pause(500)}),
             {wheel, {}},
             keys(inTheList ? std::vector<x_display::Keys>{pause(500), key("Tab"), typed("10/12/2026"), key("Return")}
                            : std::vector<x_display::Keys>{pause(500), typed("10/12/2026"), key("Return")})});
        ASSERT_EQ(r.notTyped, "");
        EXPECT_EQ(r.out, "FORM frmInvoicePayment | Pago de factura | modal\nRefreshGrid=True\n");
        const std::string account = inTheList ? "512" : "513";
        EXPECT_EQ(booked(), (std::vector<std::string>{account + " 2026-12-10 35", account + " 2026-12-10 100"}));
    }
}

// A reorder window on an empty work table, with a supplier whose name begins as the preset
// one's and one the toolkit's own type-ahead reached after a pause.
class ReorderKeyboard : public KeyboardDriver {
protected:
    void SetUp() override {
        KeyboardDriver::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        withSuppliers();
    }

    void withSuppliers() {
        fresh();
        auto conn = db::Connection::openFile(onDesktop());
        conn->execute("INSERT INTO tvSuppliers (SupplierID, Supplier, Deleted) VALUES (611, 'Papelera del Sur', 0), "
                      "(612, 'Representaciones Norte', 0)");
        conn->execute(
            "INSERT INTO tvStockSupplier (StockSupplierID, StockID, SupplierID, CostPrice, RefSupplier) VALUES "
            "(6611, 6001, 611, 13, 'PS-CUA100'), (6612, 6001, 612, 14, 'RN-CUA100')");
    }

    // The row of product 6001 added (its supplier preset to Papelera del Norte), then the
    // Cantidad cell reached. A cell takes what was typed into it once the program has gone back
    // to its events, which a person leaves it time for.
    static std::vector<x_display::Keys> addedRowsQuantity() {
        return {key("Down"), typed("6001"), key("Return"), pause(500), key("Right"), key("Right"), key("Right"),
                key("Right")};
    }

    // The order lines written, "StockID Description Quantity [Price Unit] SupplierID".
    std::vector<std::string> ordered() const { return tools_test::supplierOrderLines(onDesktop()); }
};

// The supplier typed into its cell a key every 0.6 s, as a clerk hunting for the letters does.
TEST_F(ReorderKeyboard, TheSupplierTypedSlowlyIntoItsCellIsTheSupplierOrderedFrom) {
    std::vector<x_display::Keys> keys = addedRowsQuantity();
    keys.insert(keys.end(), {typed("40"), key("Return"), pause(500), key("Right")});
    for (const char letter : std::string("Papelera del Sur")) keys.insert(keys.end(), {typed(std::string(1, letter)), pause(600)});
    keys.push_back(key("Return"));
    const auto r = typedInto("--db " + onDesktop() + " Orrick.clsMain ExecuteFunction OpenSupplierReorder",
                             "Productos por ordenar", keys,
                             [] { return x_display::clickWord("Productos por ordenar", "Generar"); });
    ASSERT_EQ(r.notTyped, "");
    EXPECT_NE(r.out.find("OpenDocument SupplierOrder"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("MSGBOX"), std::string::npos) << r.out;
    EXPECT_EQ(ordered(), std::vector<std::string>{"6001 Cuaderno profesional 40 13 611"});
}

// Each quantity that is not one is refused as the clerk leaves the cell, naming the row and
// the column, and again by Generar Compras, which orders nothing; the quantity the clerk then
// types is the one ordered.
TEST_F(ReorderKeyboard, AQuantityThatIsNoNumberIsRefusedAndNothingIsOrderedForIt) {
    std::vector<x_display::Keys> keys = addedRowsQuantity();
    for (const char* quantity : {"diez", "-5"})
        keys.insert(keys.end(), {typed(quantity), key("Return"), pause(1500)});
    // Emptied: F2 opens the cell with its text, which the clerk takes back key by key.
    keys.insert(keys.end(), {key("F2"), key("End"), key("BackSpace"), key("BackSpace"), key("BackSpace"), key("Return"),
                             pause(1500)});
    const std::string window = "Productos por ordenar";
    const auto r = typedInto(
        "--db " + onDesktop() + " --answer OK --answer OK --answer OK --answer OK Orrick.clsMain ExecuteFunction "
        "OpenSupplierReorder",
        window, keys, [&] {
            if (auto why = x_display::clickWord(window, "Generar"); !why.empty()) return why;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            if (!ordered().empty()) return std::string("ordered after a refused quantity");
            if (auto why = x_display::typeInto(window, {typed("12"), key("Return"), pause(500)}); !why.empty()) return why;
            return x_display::clickWord(window, "Generar");
        });
    ASSERT_EQ(r.notTyped, "");
    const std::string tail = "; escriba la cantidad en cifras, por ejemplo 10 o 2.5.\n";
    const std::string expected =
        "FORM frmSupplierReorder | Productos por ordenar | modeless\nRefreshGrid=False\n"
        "MSGBOX Productos por ordenar | information | Fila 1, columna Cantidad: \"diez\" no es un número" + tail +
        "MSGBOX Productos por ordenar | information | Fila 1, columna Cantidad: -5 es menor que 0; escriba una cantidad "
        "de 0 o más.\n"
        "MSGBOX Productos por ordenar | information | Fila 1, columna Cantidad: está vacía" + tail +
        "MSGBOX Orden de compra | information | Fila 1, columna Cantidad: está vacía" + tail;
    EXPECT_EQ(r.out.substr(0, expected.size()), expected) << r.out;
    EXPECT_NE(r.out.find("OpenDocument SupplierOrder"), std::string::npos) << r.out;
    EXPECT_EQ(ordered(), std::vector<std::string>{"6001 Cuaderno profesional 12 12.5 6001"});
}
// A supplier typed that names several or none is refused as the clerk leaves the cell, with
// Enter as with Tab, and again by Generar Compras; nothing is ordered until the cell names one.
TEST_F(ReorderKeyboard, ASupplierTypedThatNamesNoneOrSeveralIsRefusedHoweverTheCellIsLeft) {
    const struct {
        const char* supplier;
        const char* leave;
        const char* refusal;
    } cases[] = {
        {"papelera", "Return",
         "\"papelera\" puede ser \"Papelera del Sur\" o \"Papelera del Norte\" en la lista \"Proveedor\": escriba más "
         "de su nombre o elija la entrada en la lista."},
        {"papelera", "Tab",
         "\"papelera\" puede ser \"Papelera del Sur\" o \"Papelera del Norte\" en la lista \"Proveedor\": escriba más "
         "de su nombre o elija la entrada en la lista."},
        // A supplier no longer in use is not in the list.
        {"Proveedor dado", "Return",
         "\"Proveedor dado\" no está en la lista \"Proveedor\": escriba el nombre de una de sus entradas o elíjala en "
         "la lista."},
    };
    const std::string window = "Productos por ordenar";
    for (const auto& c : cases) {
        withSuppliers();
        std::vector<x_display::Keys> keys = addedRowsQuantity();
        keys.insert(keys.end(), {typed("40"), key("Return"), pause(500), key("Right"), typed(c.supplier), key(c.leave),
                                 pause(1500)});
        const auto r = typedInto(
            "--db " + onDesktop() + " --answer OK --answer OK Orrick.clsMain ExecuteFunction OpenSupplierReorder", window,
            keys, [&] {
                if (auto why = x_display::clickWord(window, "Generar"); !why.empty()) return why;
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                if (!ordered().empty()) return std::string("ordered from a supplier the clerk did not name");
                // Back to the supplier's cell (Tab left it for the new row), and a supplier named.
                if (auto why = x_display::typeInto(window, {key("Up"), key("End"), typed("sur"), key("Return"), pause(500)});
                    !why.empty())
                    return why;
                return x_display::clickWord(window, "Generar");
            });
        ASSERT_EQ(r.notTyped, "") << c.supplier << " " << c.leave;
        const std::string expected = "FORM frmSupplierReorder | Productos por ordenar | modeless\nRefreshGrid=False\n"
                                     "MSGBOX Productos por ordenar | information | Fila 1: " + std::string(c.refusal) +
                                     "\nMSGBOX Orden de compra | information | Fila 1: " + c.refusal + "\n";
        EXPECT_EQ(r.out.substr(0, expected.size()), expected) << c.leave << ": " << r.out;
        EXPECT_NE(r.out.find("OpenDocument SupplierOrder"), std::string::npos) << r.out;
        EXPECT_EQ(ordered(), std::vector<std::string>{"6001 Cuaderno profesional 40 13 611"}) << c.supplier << " " << c.leave;
    }
}

// The supplier's list opened in its cell (F2, then Alt+Down) and the supplier typed a key every
// 0.6 s: the supplier ordered from is the one typed, as in the closed cell.
TEST_F(ReorderKeyboard, TheSupplierTypedIntoTheOpenedListOfItsCellIsTheSupplierOrderedFrom) {
    std::vector<x_display::Keys> keys = addedRowsQuantity();
    keys.insert(keys.end(), {typed("40"), key("Return"), pause(500), key("Right"), key("F2"), key("Alt+Down"), pause(500)});
    for (const char letter : std::string("Papelera del Sur")) keys.insert(keys.end(), {typed(std::string(1, letter)), pause(600)});
    keys.push_back(key("Return"));
    const auto r = typedInto("--db " + onDesktop() + " Orrick.clsMain ExecuteFunction OpenSupplierReorder",
                             "Productos por ordenar", keys,
                             [] { return x_display::clickWord("Productos por ordenar", "Generar"); });
    ASSERT_EQ(r.notTyped, "");
    EXPECT_NE(r.out.find("OpenDocument SupplierOrder"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("MSGBOX"), std::string::npos) << r.out;
    EXPECT_EQ(ordered(), std::vector<std::string>{"6001 Cuaderno profesional 40 13 611"});
}

// Two active suppliers bear one name: the one picked from the opened list of the cell (Enter
// takes it and leaves the cell open, a second Enter hands it to the grid) is the one ordered
// from, never refused as ambiguous.
TEST_F(ReorderKeyboard, ANamesakeSupplierPickedFromTheListOfItsCellIsTheSupplierOrderedFrom) {
    auto conn = db::Connection::openFile(onDesktop());
    conn->execute("INSERT INTO tvSuppliers (SupplierID, Supplier, Deleted) VALUES (7613, 'Papelera del Sur', 0)");
    conn->execute("INSERT INTO tvStockSupplier (StockSupplierID, StockID, SupplierID, CostPrice, RefSupplier) VALUES "
                  "(7613, 6001, 7613, 15, 'PS2-CUA100')");
    conn.reset();
    std::vector<x_display::Keys> keys = addedRowsQuantity();
    // The list goes by the suppliers' numbers: the last is the namesake listed second.
    keys.insert(keys.end(), {typed("40"), key("Return"), pause(500), key("Right"), key("F2"), key("Alt+Down"), pause(500),
                             key("End"), key("Return"), pause(500), key("Return"), pause(500)});
    const auto r = typedInto("--db " + onDesktop() + " Orrick.clsMain ExecuteFunction OpenSupplierReorder",
                             "Productos por ordenar", keys,
                             [] { return x_display::clickWord("Productos por ordenar", "Generar"); });
    ASSERT_EQ(r.notTyped, "");
    EXPECT_EQ(r.out.find("MSGBOX"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("OpenDocument SupplierOrder"), std::string::npos) << r.out;
    EXPECT_EQ(ordered(), std::vector<std::string>{"6001 Cuaderno profesional 40 15 7613"});
}

// Delete on the quantity cell empties it for the clerk to type anew and leaves the row, whose
// quantity, thousands grouped by three, is ordered as typed.
TEST_F(ReorderKeyboard, ADeleteOnAQuantityCellLeavesTheRowAndItsNewQuantityIsOrdered) {
    std::vector<x_display::Keys> keys = addedRowsQuantity();
    keys.insert(keys.end(), {typed("40"), key("Return"), pause(500), key("Delete"), pause(300), typed("1,500"),
                             key("Return"), pause(500)});
    const auto r = typedInto("--db " + onDesktop() + " Orrick.clsMain ExecuteFunction OpenSupplierReorder",
                             "Productos por ordenar", keys,
                             [] { return x_display::clickWord("Productos por ordenar", "Generar"); });
    ASSERT_EQ(r.notTyped, "");
    EXPECT_EQ(r.out.find("MSGBOX"), std::string::npos) << r.out;
    EXPECT_EQ(ordered(), std::vector<std::string>{"6001 Cuaderno profesional 1500 12.5 6001"});
}

}  // namespace
