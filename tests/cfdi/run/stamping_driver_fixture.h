#pragma once
// The stamping roads as the host calls them: the host driver on a fixture database, with the
// account service and both certification providers stood in for on 127.0.0.1, over HTTPS, and
// a throwaway seal key. Each test gets a documents folder and a database of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/connection.h"
#include "tests/cfdi/standin_services.h"
#include "tests/platform/crypto/test_credentials.h"
#include "tests/support/driver.h"
#include "tests/support/workspace.h"
#include "tools/standins/account_service/account_service.h"
#include "tools/standins/pac_services/pac_services.h"

namespace stampingdriver {

namespace stdfs = std::filesystem;
using standins::PacService;
using standins::StampAnswer;

inline constexpr const char* FullServiceAccount = "9";  // the account's PAC is MySuite's full service
inline constexpr const char* SfAccount = "7";           // the account's PAC is Solución Factible
inline constexpr const char* StampOnlyAccount = "8";    // the account's PAC is MySuite's stamp-only service
inline constexpr const char* FullServiceRequestor = "11111111-2222-3333-4444-000000000001";
inline constexpr const char* StampOnlyRequestor = "11111111-2222-3333-4444-000000000003";
inline constexpr const char* StampOnlyRfc = "SOL010101AA1";

std::string fixture(const std::string& relative);
// The key password as the host keeps it: the scheme configured for the tests shifts each code
// by one.
std::string scrambled(const std::string& password);
// A text as an SQL literal.
std::string quoted(const std::string& text);
// A file's whole text; "" when it cannot be read.
std::string readText(const stdfs::path& file);
// The UUIDs a PAC stand-in's log shows for stamp requests ("<operation> <account...> <UUID>").
std::vector<std::string> stampedUuidsInLog(const stdfs::path& log);
// The message boxes a run's output shows, its final report aside, one line each.
std::vector<std::string> boxesShown(const std::string& out);

class StampingDriver : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        workspace_.emplace("sellaro-stamping");
        ASSERT_EQ(workspace_->registration().status, 0) << workspace_->registration().out;

        const std::string common = "Requestor=" + std::string(FullServiceRequestor) +
                                   "|User=demo|RFC=AAA010101AAA|TestMode=False|CFDI=True|CFDMailProcessError=e@example.test|";
        // The PACs receive passwords and keys, the account service gives them: all are served over
        // HTTPS only.
        const std::string certificate = fixture("tests/platform/http/fixtures/loopback_cert.pem");
        const std::string key = fixture("tests/platform/http/fixtures/loopback_key.pem");
        accounts_ = std::make_unique<standins::AccountService>(
            std::map<std::string, std::string>{
                {FullServiceAccount, "PAC=1|" + common}, {SfAccount, "PAC=2|" + common}, {StampOnlyAccount, "PAC=3|" + common}},
            certificate, key);
        accounts_->start();
        sf_ = std::make_unique<PacService>(PacService::Protocol::SolucionFactible, certificate, key);
        sf_->start();
        mySuite_ = std::make_unique<PacService>(PacService::Protocol::MySuite, certificate, key);
        mySuite_->start();

        std::ofstream(folder() / "Sellaro.conf")
            << cfditest::standInServices(accounts_->address(), sf_->address())
            << "MySuiteProductionAddress=" << mySuite_->address() << "\n"
            << "MySuiteTestAddress=" << mySuite_->address() << "\n"
            << "MySuiteNamespaceDomain=mysuite.standin.test\n"
            << "MySuiteProductionRequestor=" << FullServiceRequestor << "\n"
            << "MySuiteStampOnlyRequestor=" << StampOnlyRequestor << "\n"
            << "MySuiteStampOnlyRFC=" << StampOnlyRfc << "\n"
            << "DBPasswordShift=1\nDBPasswordBlankCode=0\n";
        ::setenv("ADDIN_CONFIG_DIR", folder().c_str(), 1);
        ::setenv("ADDIN_HTTP_CA_BUNDLE", certificate.c_str(), 1);
        ::setenv("ADDIN_OPENER", "true", 1);
    }

    static void TearDownTestSuite() {
        mySuite_.reset();
        sf_.reset();
        accounts_.reset();
        for (const char* name : {"ADDIN_CONFIG_DIR", "ADDIN_HTTP_CA_BUNDLE", "ADDIN_OPENER"}) ::unsetenv(name);
        workspace_.reset();
    }

    void TearDown() override {
        if (holder_.joinable()) holder_.join();
    }

    void SetUp() override {
        if (holder_.joinable()) holder_.join();
        for (PacService* pac : {sf_.get(), mySuite_.get()}) {
            pac->clearRequests();
            pac->forgetDocuments();
            pac->setStampAnswers({StampAnswer::Success});
            pac->onStampRequest({});
            pac->onStampAnswer({});
            pac->refuseLookups(false);
            pac->refuseConnections(false);
        }
        accounts_->failSettingsFrom(0, 0);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        documents_ = folder() / (name + "-cfd");
        stdfs::remove_all(documents_);
        stdfs::create_directories(documents_);
        database_ = (folder() / (name + ".db")).string();
        stdfs::remove(database_);
    }

    // The issuer, its seal files and the settings of a host database of the older layout.
    std::string olderLayoutBase(const std::string& entity) const {
        const auto& credentials = crypto_test::credentials();
        return "INSERT INTO engParameters (\"Key\", \"Value\") VALUES ('CFDDocumentsPath', " +
               quoted(documents_.string() + "/") + "), ('CFDArchivoCER', " + quoted(credentials.certificateDer.string()) +
               "), ('CFDArchivoKEY', " + quoted(credentials.keyDer.string()) + "), ('CFDCertificatePassword', " +
               quoted(scrambled(credentials.password)) + "), ('BusinessEntityID', '" + entity + "');" +
               issuer(entity) +
               "INSERT INTO tvClients (ClientID, Name, VAT, Email) VALUES (3, 'Cliente Uno', 'BBB020202BB2', "
               "'cliente@example.test');";
    }

    static std::string issuer(const std::string& entity) {
        return "INSERT INTO vwCFDDatosEmisor (BusinessEntityID, noCertificado, RFCEmisor, RazonSocialEmisor, "
               "EmisorDomicilioFiscalCalle, EmisorDomicilioFiscalNumeroExterior, EmisorDomicilioFiscalColonia, "
               "EmisorDomicilioFiscalMunicipio, EmisorDomicilioFiscalEstado, EmisorDomicilioFiscalPais, "
               "EmisorDomicilioFiscalCodigoPostal, EmisorRegimenFiscal) VALUES (" + entity +
               ", '" + crypto_test::credentials().number + "', 'AAA010101AAA', 'Empresa Demo SA de CV', 'Av. Reforma', "
               "'100', 'Centro', 'Cuauhtemoc', 'CDMX', 'Mexico', '06000', 'General de Ley');";
    }

    // An invoice of the older layout with the host's figures and its receiver; `number` NULL
    // leaves it to be numbered. Its lines are added apart (invoiceLine).
    static std::string invoiceHeader(int id, const std::string& number, const std::string& currency,
                                     const std::string& rate, const std::string& subTotal, const std::string& total,
                                     const std::string& inWords) {
        const std::string n = std::to_string(id);
        return "INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber, ClientID, \"Date Invoice\", "
               "Currency, Rate, \"Sub Total\", Total, \"Total letter\") VALUES (" + n + ", " + number +
               ", 'A', 3, '2026-12-14 10:00:00', " + quoted(currency) + ", " + rate + ", " + subTotal + ", " + total +
               ", " + quoted(inWords) + ");"
               "INSERT INTO tvCFDDocumentData (DocumentTable, DocumentID, LugarExpedicion, TipoDeComprobanteSAT, "
               "RFCReceptor, NombreReceptor, ReceptorDomicilioFiscalCalle, ReceptorDomicilioFiscalNumeroExterior, "
               "ReceptorDomicilioFiscalColonia, ReceptorDomicilioFiscalMunicipio, ReceptorDomicilioFiscalEstado, "
               "ReceptorDomicilioFiscalPais, ReceptorDomicilioFiscalCodigoPostal, MetodoDePago, "
               "FormOfPaymentPartialities) VALUES ('tvInvoices', " + n +
               ", 'Guadalajara, Jalisco', 'ingreso', 'BBB020202BB2', 'Cliente Uno', 'Calle 1', '7', 'Americana', "
               "'Zapopan', 'Jalisco', 'Mexico', '45000', 'Transferencia', 0);";
    }
    // A line at 16 % of VAT; `description` as an SQL expression.
    static std::string invoiceLine(int invoice, int number, const std::string& quantity, const std::string& price,
                                   const std::string& total, const std::string& description = "'Tornillo'") {
        return "INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, Quantity, Unit, \"Price Unit\", Total, VATPerc, "
               "Description) VALUES (" + std::to_string(invoice) + ", " + std::to_string(number) + ", " + quantity +
               ", 'PIEZA', " + price + ", " + total + ", 16, " + description + ");";
    }
    // One invoice of the older layout with one line of 100 at 16 %, its own sale: the line names
    // the invoice (two sales never make the same CFDI).
    static std::string invoice(int id, const std::string& number, const std::string& extra = "") {
        return invoiceHeader(id, number, "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)") +
               invoiceLine(id, 1, "1", "100", "100", "'Tornillo " + std::to_string(id) + "'") + extra;
    }

    // Invoices 1 to 3, the second with a line whose VAT rate is no number.
    static std::string threeInvoicesTheSecondWithAVatRateThatIsNoNumber() {
        return invoice(1, "NULL") +
               invoice(2, "NULL", "UPDATE tvInvoicesItems SET VATPerc='dieciseis' WHERE InvoiceID=2;") +
               invoice(3, "NULL");
    }

    // Invoice 1, number 5, stamped by MySuite and marked for cancellation.
    static std::string mySuiteInvoiceToCancel() {
        return invoice(1, "'5'",
                       "UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0, DocumentCFDID=5001, "
                       "DateCancel='2026-12-14 09:00:00' WHERE InvoiceID=1;"
                       "INSERT INTO tvInvoicesCFD (InvoiceID, CFDIFolioFiscal, PAC) VALUES "
                       "(1, '6F7E2C1A-0B3D-4E5F-8A9B-1C2D3E4F5A6B', 1);");
    }

    // The issuer (entity 70, its seal files) and the documents folder of a host database of the
    // newer layout, named without its final separator.
    std::string newerLayoutBase(const std::string& account, const std::string& keyFile = "") const {
        const auto& credentials = crypto_test::credentials();
        return "INSERT INTO engParameter (\"Key\", \"Value\") VALUES ('CFDDocumentsPath', " +
               quoted(documents_.string()) +
               ");"
               "INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CFDBusinessEntityID, CFDCertified, "
               "CFDKey, CFDPassword) VALUES (70, 'Empresa Demo SA de CV', " + account + ", " +
               quoted(credentials.certificateDer.string()) + ", " +
               quoted(keyFile.empty() ? credentials.keyDer.string() : keyFile) + ", " +
               quoted(scrambled(credentials.password)) + ");" + issuer("70");
    }
    // A sale of the newer layout, to be numbered, with the host's own figures and `lines`.
    static std::string newerSale(int id, const std::string& currency, const std::string& rate,
                                 const std::string& subTotal, const std::string& total, const std::string& inWords,
                                 const std::string& lines) {
        const std::string n = std::to_string(id);
        return "INSERT INTO docDocument (DocumentID, ModuleID, BusinessEntityID, FolioPrefix, DateDocument) VALUES (" +
               n + ", 21, 70, 'A', '2026-12-14 10:00:00');"
               "INSERT INTO docDocumentCFDData (DocumentID, TotalesMoneda, TotalesTipoDeCambioVenta, TotalesSubTotal, "
               "TotalesTotal, TotalesTotalEnLetra, LugarExpedicion, TipoDeComprobanteSAT, RFCReceptor, NombreReceptor, "
               "ReceptorDomicilioFiscalCalle, ReceptorDomicilioFiscalNumeroExterior, ReceptorDomicilioFiscalColonia, "
               "ReceptorDomicilioFiscalMunicipio, ReceptorDomicilioFiscalEstado, ReceptorDomicilioFiscalPais, "
               "ReceptorDomicilioFiscalCodigoPostal, MetodoDePago) VALUES (" + n + ", " + quoted(currency) + ", " +
               rate + ", " + subTotal + ", " + total + ", " + quoted(inWords) +
               ", 'Guadalajara, Jalisco', 'ingreso', 'BBB020202BB2', 'Cliente Uno', 'Calle 1', '7', 'Americana', "
               "'Zapopan', 'Jalisco', 'Mexico', '45000', 'Transferencia');" + lines;
    }
    // A line of the newer layout at 16 % of VAT and `local` % of local tax; `extra` names more
    // columns and `values` gives them.
    static std::string newerLine(int document, int number, const std::string& quantity, const std::string& price,
                                 const std::string& amount, const std::string& local = "0",
                                 const std::string& extra = "", const std::string& values = "") {
        return "INSERT INTO docDocumentItem (DocumentID, LineNumber, Quantity, Unit, Description, UnitPrice, Amount, "
               "VATPerc, LocalTransferredPerc" + extra + ") VALUES (" + std::to_string(document) + ", " +
               std::to_string(number) + ", " + quantity + ", 'PIEZA', 'Tornillo', " + price + ", " + amount + ", 16, " +
               local + values + ");";
    }
    driver_support::Result newerLayoutCall(const std::string& account, const std::string& ids,
                                           const std::vector<std::string>& call = {"Timbrar"},
                                           const std::vector<std::string>& environment = {}) const {
        return sellaro({"SoftwareZVK=QN", "SoftwareVersion=QN3.1.0", "DocumentTypeID=5",
                        "CFDIBusinessEntityID=" + account, "AllIDs=" + ids},
                       call, environment);
    }
    // A file of a document of the newer layout: its name carries the issuer's RFC, whichever PAC
    // stamped it, and no receiver.
    stdfs::path newerFile(const std::string& folio, const std::string& extension) const {
        return documents_ / ("AAA010101AAA_FACTURA_CFDi-A" + folio + "_." + extension);
    }
    void createDatabase(const std::string& layout, const std::string& seedSql) {
        const stdfs::path seedFile = folder() / "seed.sql";
        std::ofstream(seedFile) << seedSql;
        const auto created = driver_support::run({"new-db", "--layout", layout, "--seed", seedFile.string(), database_});
        ASSERT_EQ(created.status, 0) << created.out;
    }

    // One call of the host on Sellaro's entry class; `environment` adds variables to that run's
    // process ("NAME=value").
    driver_support::Result sellaro(const std::vector<std::string>& settings, const std::vector<std::string>& call,
                                   const std::vector<std::string>& environment = {}) const {
        std::vector<std::string> words{"--db", database_};
        for (const auto& s : settings) {
            words.push_back("--set");
            words.push_back(s);
        }
        words.push_back("Sellaro.clsMain");
        words.insert(words.end(), call.begin(), call.end());
        if (callLimitSeconds > 0) return driver_support::runWithin(callLimitSeconds, environment, words);
        return environment.empty() ? driver_support::run(words) : driver_support::run(environment, words);
    }

    driver_support::Result olderLayoutCall(const std::string& entity, const std::vector<std::string>& environment,
                                           const std::string& ids, const std::vector<std::string>& call) const {
        return sellaro({"SoftwareZVK=ZVK9", "SoftwareVersion=TV2.5.9", "DocumentTypeID=5", "CFDIBusinessEntityID=" + entity,
                        "AllIDs=" + ids},
                       call, environment);
    }
    driver_support::Result olderLayoutCall(const std::string& entity, const std::string& ids,
                                           const std::vector<std::string>& call) const {
        return olderLayoutCall(entity, {}, ids, call);
    }

    // The same call made while another desk holds the host database's write lock throughout.
    driver_support::Result olderLayoutCallWhileAnotherDeskWrites(const std::string& entity, const std::string& ids,
                                                                 const std::vector<std::string>& call) const {
        auto desk = db::Connection::openFile(database_);
        desk->executeScript("BEGIN IMMEDIATE;");
        auto run = olderLayoutCall(entity, ids, call);
        desk->executeScript("ROLLBACK;");
        return run;
    }

    // A Timbrar of the older layout held at a fault point of the stamping (cfdi/pac/fault_point.h,
    // paused there: tests/support/fault_points.md) while another desk takes the host database
    // with `begin`; the run goes on at once and the desk keeps it past two waits (12 s), or
    // until the run ends, then lets it go: a run that waited twice met it held both times.
    driver_support::Result timbrarWithTheHostTakenAt(const char* point, const char* begin, const std::string& entity,
                                                     const std::string& ids) const {
        constexpr auto held = std::chrono::seconds(12);
        const stdfs::path pause = database_ + ".paused";
        stdfs::remove(pause);
        auto run = std::async(std::launch::async, [&] {
            return olderLayoutCall(entity, {std::string("ADDIN_FAULT_POINT=") + point, "ADDIN_FAULT_PAUSE=" + pause.string()},
                                   ids, {"Timbrar"});
        });
        while (!stdfs::exists(pause) && run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        }
        if (!stdfs::exists(pause)) {
            ADD_FAILURE() << "the run never came to " << point;
            return run.get();
        }
        auto desk = db::Connection::openFile(database_);
        desk->executeScript(begin);
        stdfs::remove(pause);
        run.wait_for(held);
        desk->executeScript("ROLLBACK;");
        desk->close();
        return run.get();
    }

    // The report's count of a document whose request got no answer: to be confirmed with MySuite's
    // full service, which may still issue it; an error with the PACs that stamp as they answer.
    static std::string unansweredCount(const std::string& account) {
        return account == FullServiceAccount ? "Documentos por confirmar con el PAC: " : "Documentos con Error: ";
    }

    // The same for invoices 1 and 2 of the account in a host database of their own.
    driver_support::Result twoInvoicesStampedWithTheHostTakenAt(const char* point, const char* begin,
                                                                const std::string& entity) {
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(entity) + invoice(1, "NULL") + invoice(2, "NULL"));
        return timbrarWithTheHostTakenAt(point, begin, entity, "1, 2");
    }

    // The environment of a desk whose documents folder is a network share with `fault`
    // (tests/support/share_shim.cpp: locks-hidden, locks-refused or links-refused).
    std::vector<std::string> onShare(const std::string& fault) const {
        return {"LD_PRELOAD=" ADDIN_SHARE_SHIM, "ADDIN_SHARE_FAULT=" + fault, "ADDIN_SHARE_FOLDER=" + documents_.string()};
    }

    automation::Variant cell(const std::string& sql) const {
        auto conn = db::Connection::openFile(database_);
        const automation::Variant value = conn->scalar(sql);
        conn->close();
        return value;
    }
    void execute(const std::string& sql) const {
        auto conn = db::Connection::openFile(database_);
        conn->executeScript(sql);
        conn->close();
    }

    // The clerk corrects the price of the invoice's line: the host's total goes from 116 to 3016.
    void editTheSale(int invoice) const {
        const std::string id = std::to_string(invoice);
        execute("UPDATE tvInvoicesItems SET \"Price Unit\"=2600, Total=2600 WHERE InvoiceID=" + id + ";"
                "UPDATE tvInvoices SET \"Sub Total\"=2600, Total=3016, \"Total letter\"='(TRES MIL DIECISEIS PESOS "
                "00/100 M.N.)' WHERE InvoiceID=" + id + ";");
    }

    std::string uuidOf(int invoice) const {
        return cell("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID=" + std::to_string(invoice)).textOr("");
    }
    // A file of an invoice of the older layout: its name carries the issuer's RFC, whichever
    // PAC stamped it.
    stdfs::path documentFile(const std::string& number, const std::string& extension) const {
        return documents_ / ("AAA010101AAA_FACTURA_CFDi-A" + number + "_BBB020202BB2." + extension);
    }

    // The stamped CFDI of an invoice as written into the documents folder: what the PAC received,
    // its stamp added in the complement.
    std::string stampedCfdi(int invoice) const {
        const std::string number = cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=" +
                                        std::to_string(invoice)).textOr("");
        const stdfs::path file = documentFile(number, "XML");
        if (stdfs::is_regular_file(file)) return readText(file);
        ADD_FAILURE() << "no stamped XML for invoice " << invoice;
        return {};
    }
    // The stamped CFDI of a document of the newer layout.
    std::string newerCfdi(int document) const {
        const std::string folio =
            cell("SELECT Folio FROM docDocument WHERE DocumentID=" + std::to_string(document)).textOr("");
        const stdfs::path file = newerFile(folio, "XML");
        if (stdfs::is_regular_file(file)) return readText(file);
        ADD_FAILURE() << "no stamped XML for document " << document;
        return {};
    }
    // The text of every stamped XML file of the documents folder.
    std::vector<std::string> stampedCfdis() const {
        std::vector<std::string> found;
        for (const auto& entry : stdfs::directory_iterator(documents_))
            if (entry.path().extension() == ".XML") found.push_back(readText(entry.path()));
        return found;
    }

    struct Pac {
        const char* account;
        PacService* service;
    };
    // Solución Factible and MySuite's stamp-only service take a CFDI sealed here, MySuite's full
    // service the native invoice.
    std::vector<Pac> everyPac() const {
        return {{SfAccount, sf_.get()}, {StampOnlyAccount, mySuite_.get()}, {FullServiceAccount, mySuite_.get()}};
    }

    // The record of an invoice of the company whose account is `entity`.
    stdfs::path recordOf(const std::string& entity, int invoice) const {
        return documents_ / ("SolicitudTimbre_" + entity + "_5_" + std::to_string(invoice) + ".txt");
    }

    // Another program takes the host database (`begin`: "BEGIN EXCLUSIVE;" keeps readers out
    // too, "BEGIN IMMEDIATE;" is a writer's lock) as the stamp request arrives (the PAC answers
    // once it holds it), and lets it go when `release` is ready.
    void holdTheDatabaseWhenAStampIsAsked(PacService& pac, std::shared_future<void> release,
                                          const char* begin = "BEGIN EXCLUSIVE;") {
        pac.onStampRequest([this, release, begin] {
            auto taken = std::make_shared<std::promise<void>>();
            auto held = taken->get_future();
            holder_ = std::thread([this, release, taken, begin] {
                auto conn = db::Connection::openFile(database_);
                conn->executeScript(begin);
                taken->set_value();
                release.wait();
                conn->executeScript("COMMIT;");
                conn->close();
            });
            held.wait();
        });
    }
    // Ready once the PAC receives its first stamp request (later ones change nothing).
    static std::shared_future<void> firstStampRequest(PacService& pac) {
        auto asked = std::make_shared<std::promise<void>>();
        pac.onStampRequest([asked] {
            try {
                asked->set_value();
            } catch (const std::future_error&) {
            }
        });
        return asked->get_future().share();
    }
    static std::shared_future<void> after(std::chrono::milliseconds wait) {
        return std::async(std::launch::async, [wait] { std::this_thread::sleep_for(wait); }).share();
    }

    static const stdfs::path& folder() { return workspace_->folder(); }

    static std::optional<driver_support::Workspace> workspace_;
    static std::unique_ptr<standins::AccountService> accounts_;
    static std::unique_ptr<PacService> sf_;
    static std::unique_ptr<PacService> mySuite_;
    stdfs::path documents_;
    std::string database_;
    std::thread holder_;

public:
    // A limit on each call of the driver, for runs that could hang (0: none).
    int callLimitSeconds = 0;
};


}  // namespace stampingdriver
