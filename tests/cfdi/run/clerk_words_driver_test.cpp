// A stamping run that meets the system's failures (a full documents disk, a database another
// desk keeps busy, a setting that is not a date) tells the clerk in Spanish which document it
// could not finish and why; no lower layer's own text and no error reaches the host.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <sstream>
#include <thread>

#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {
namespace {

// The lower layers' own texts that the clerk must never read.
const char* const LowerLayerTexts[] = {"database is locked", "database or disk is full", "Path/File access error",
                                       "Type mismatch", "Disk full", "File not found", "Permission denied"};

std::vector<std::string> boxes(const std::string& out) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("MSGBOX ", 0) == 0) found.push_back(line);
    return found;
}

void expectOnlySpanish(const std::string& out) {
    for (const std::string& box : boxes(out))
        for (const char* text : LowerLayerTexts) EXPECT_EQ(box.find(text), std::string::npos) << box;
    EXPECT_EQ(out.find("\nERROR "), std::string::npos) << out;
    EXPECT_NE(out.rfind("ERROR ", 0), 0u) << out;
}

TEST_F(StampingDriver, ASystemFailureIsToldInSpanishNamingTheDocument) {
    struct Case {
        const char* name;
        std::string extraSql;
        const char* spaceLeft;       // the documents' disk is full (nullptr: it is not)
        bool databaseHeld;           // another desk holds the host's write lock for the whole run
        std::vector<std::string> said;  // fragments of the boxes
    };
    const Case cases[] = {
        {"the documents folder is full", "", "0", false,
         {"No se pudo registrar la solicitud de timbrado del documento 1 en '",
          "El disco de la carpeta «" + documents_.string() + "» está lleno; libere espacio y vuelva a intentar."}},
        // The document cannot be claimed: nothing goes to the PAC.
        {"the database is held past the wait", "", nullptr, true,
         {"Proceso detenido. Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un "
          "momento y vuelva a intentar."}},
        {"the certificate's expiry is not a date",
         "INSERT INTO engParameters (\"Key\", \"Value\") VALUES ('CFDIVigenciaCertificado', 'pronto');", nullptr,
         false,
         {"MSGBOX Recordatorio | information | El parámetro 'CFDIVigenciaCertificado' tiene «pronto», que no es una "
          "fecha (dd/mm/aaaa); corríjalo en la configuración. Mientras tanto no se avisa cuándo vence el certificado.",
          "Documentos timbrados: 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + c.extraSql);
        if (c.spaceLeft) ::setenv("ADDIN_FS_SPACE_LEFT", c.spaceLeft, 1);
        driver_support::Result run;
        {
            std::shared_ptr<db::Connection> desk;
            std::optional<db::Transaction> holding;
            if (c.databaseHeld) {
                desk = db::Connection::openFile(database_);
                holding.emplace(*desk);
            }
            run = olderLayoutCall(SfAccount, "1", {"Timbrar"});
        }
        ::unsetenv("ADDIN_FS_SPACE_LEFT");
        EXPECT_EQ(run.status, 0) << run.out;
        for (const std::string& s : c.said) EXPECT_NE(run.out.find(s), std::string::npos) << s << "\n" << run.out;
        if (c.databaseHeld) EXPECT_TRUE(sf_->stampRequests().empty()) << run.out;
        expectOnlySpanish(run.out);
    }
}

// Another program keeps the host database past the wait for as long as the call runs: locked
// exclusively (a desk whose commit spills its cache, a copy or backup tool), the call meets it at
// its first read; held for writing (another desk saving), at the claim of the first of ten
// invoices. Either way the call waits once and ends with one box in the clerk's words (the run's
// lists the ten invoices it did not stamp); nothing goes to the PAC and nothing is written.
TEST_F(StampingDriver, AHostKeptPastTheWaitEndsTheCallAfterOneWaitWithOneBox) {
    const std::string busy =
        "Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un momento y vuelva a intentar.";
    struct Case {
        const char* held;
        std::string box;
    };
    const Case cases[] = {
        {"BEGIN EXCLUSIVE;", "MSGBOX Sellaro | information | " + busy},
        {"BEGIN IMMEDIATE;", "MSGBOX Procesando CFDI | information | Proceso detenido. " + busy +
                                 "\\n\\nNingun documento procesado.\\n\\nSin procesar (10): ID1, ID2, ID3, ID4, ID5, "
                                 "ID6, ID7, ID8, ID9, ID10\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        SetUp();
        std::string sales;
        for (int id = 1; id <= 10; ++id) sales += invoice(id, "NULL");
        createDatabase("ZVK9", olderLayoutBase(SfAccount) + sales);
        driver_support::Result run;
        {
            auto desk = db::Connection::openFile(database_);
            desk->executeScript(c.held);
            run = olderLayoutCall(SfAccount, "1, 2, 3, 4, 5, 6, 7, 8, 9, 10", {"Timbrar"});
            desk->executeScript("ROLLBACK;");
        }
        EXPECT_EQ(run.status, 0) << run.out;
        // Every box, the run's report too.
        EXPECT_EQ(boxes(run.out), std::vector<std::string>{c.box}) << run.out;
        // One wait: the engine's refusal was met once.
        std::size_t waits = 0;
        for (auto at = run.out.find("(error 3218)"); at != std::string::npos; at = run.out.find("(error 3218)", at + 1))
            ++waits;
        EXPECT_EQ(waits, 1u) << run.out;
        EXPECT_TRUE(sf_->stampRequests().empty()) << run.out;
        EXPECT_EQ(cell("SELECT Count(*) FROM tvInvoices WHERE InvoiceNumber Is Not Null OR CFDStatusID <> 0"),
                  automation::Variant(0));
        EXPECT_EQ(cell("SELECT Count(*) FROM tvInvoicesCFD"), automation::Variant(0));
        expectOnlySpanish(run.out);
    }
}

// A stamp that waits in its record from a desk ended before the store is the first thing a run
// claims: held there by another desk, the run still waits once, and ends with the one box;
// the record stays, and the run after the hold stores that stamp without a second request.
TEST_F(StampingDriver, AHostKeptPastTheWaitAtAWaitingStampEndsTheRunAfterOneWait) {
    std::string sales;
    for (int id = 1; id <= 10; ++id) sales += invoice(id, "NULL");
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + sales);
    ::setenv("ADDIN_FAULT_POINT", "stamp-answered", 1);
    const auto ended = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    ::unsetenv("ADDIN_FAULT_POINT");
    ASSERT_NE(ended.status, 0) << ended.out;
    ASSERT_EQ(sf_->stampRequests().size(), 1u) << ended.out;
    ASSERT_TRUE(stdfs::exists(recordOf(SfAccount, 1)));

    const auto run = olderLayoutCallWhileAnotherDeskWrites(SfAccount, "1, 2, 3, 4, 5, 6, 7, 8, 9, 10", {"Timbrar"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(boxes(run.out),
              std::vector<std::string>{
                  "MSGBOX Procesando CFDI | information | Proceso detenido. Otro usuario está guardando en la base de "
                  "datos y no terminó a tiempo; espere un momento y vuelva a intentar.\\n\\nNingun documento "
                  "procesado.\\n\\nSin procesar (10): ID1, ID2, ID3, ID4, ID5, ID6, ID7, ID8, ID9, ID10\\n"})
        << run.out;
    std::size_t waits = 0;
    for (auto at = run.out.find("(error 3218)"); at != std::string::npos; at = run.out.find("(error 3218)", at + 1))
        ++waits;
    EXPECT_EQ(waits, 1u) << run.out;
    EXPECT_EQ(sf_->stampRequests().size(), 1u) << run.out;
    EXPECT_TRUE(stdfs::exists(recordOf(SfAccount, 1)));
    expectOnlySpanish(run.out);

    const auto after = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    EXPECT_NE(after.out.find("Documentos timbrados: 1"), std::string::npos) << after.out;
    EXPECT_EQ(sf_->stampRequests().size(), 1u) << "no second stamp request";
    EXPECT_EQ(uuidOf(1), sf_->stampRequests()[0].argument);
}

// How many times a run waited out another desk's hold: the engine's refusal was met that often.
std::size_t waitsIn(const std::string& out) {
    std::size_t waits = 0;
    for (const char* number : {"(error 3218)", "(error 3211)"})
        for (auto at = out.find(number); at != std::string::npos; at = out.find(number, at + 1)) ++waits;
    return waits;
}

const std::string Busy =
    "Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un momento y vuelva a intentar.";

// Another program takes the host file whole (its readers kept out too), or another desk its
// write lock, past two waits, just as the first of three invoices has its CFDI built for
// Solución Factible (the build reads the sale again; the record of the request renews the
// desk's claim in the host): the run waits once and stops with its one box, nothing sent and
// nothing stored as the invoice's error (no "Error de generación"). Run again, the three are
// stamped.
TEST_F(StampingDriver, AHostHeldPastTheWaitWhileACfdiIsBuiltStopsTheRunWithItsOneBox) {
    for (const char* begin : {"BEGIN EXCLUSIVE;", "BEGIN IMMEDIATE;"}) {
        SCOPED_TRACE(begin);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + invoice(2, "NULL") + invoice(3, "NULL"));
        const auto run = timbrarWithTheHostTakenAt("stamp-building", begin, SfAccount, "1, 2, 3");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(boxes(run.out), std::vector<std::string>{"MSGBOX Procesando CFDI | information | Proceso detenido. " +
                                                            Busy + "\\n\\nNingun documento procesado.\\n\\nSin "
                                                            "procesar (3): ID1, ID2, ID3\\n"})
            << run.out;
        EXPECT_EQ(waitsIn(run.out), 1u) << run.out;
        EXPECT_TRUE(sf_->stampRequests().empty()) << run.out;
        EXPECT_EQ(cell("SELECT Count(*) FROM tvInvoices WHERE CFDStatusID <> 0 OR CFDStatusError Is Not Null"),
                  automation::Variant(0));
        expectOnlySpanish(run.out);

        const auto again = olderLayoutCall(SfAccount, "1, 2, 3", {"Timbrar"});
        EXPECT_NE(again.out.find("Documentos timbrados: 3"), std::string::npos) << again.out;
    }
}

// Another desk takes the host's write lock as the PAC receives the stamp request, and keeps it
// until the run ends: the PAC's answer is kept in the record, and the run stops at the first
// wait that ends past the time (the claim's renewal after the answer), with its one box telling
// the invoice stamped by the PAC and where its stamp waits; the next run stores that stamp with
// no second request.
TEST_F(StampingDriver, AHostTakenWhileThePacAnswersStopsTheRunOnceTheAnswerIsKept) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") + invoice(2, "NULL"));
    std::promise<void> runOver;
    holdTheDatabaseWhenAStampIsAsked(*sf_, runOver.get_future().share(), "BEGIN IMMEDIATE;");
    const auto run = olderLayoutCall(SfAccount, "1, 2", {"Timbrar"});
    runOver.set_value();
    holder_.join();
    EXPECT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(sf_->stampRequests().size(), 1u) << run.out;
    const std::string uuid = sf_->stampRequests()[0].argument;
    EXPECT_EQ(boxes(run.out),
              std::vector<std::string>{"MSGBOX Procesando CFDI | information | Proceso detenido. " + Busy +
                                       "\\n\\nDocumento 1 (ID1): timbrado por el PAC (UUID " + uuid +
                                       "), sin guardar. La respuesta del PAC quedó en el registro '" +
                                       recordOf(SfAccount, 1).string() +
                                       "'; la próxima ejecución de timbrado o cancelación, de este documento o de "
                                       "otro, guardará ese timbre sin pedirlo de nuevo.\\n\\nSin procesar (1): ID2\\n"})
        << run.out;
    EXPECT_EQ(waitsIn(run.out), 1u) << run.out;
    EXPECT_EQ(uuidOf(1), "");

    sf_->onStampRequest({});
    const auto after = olderLayoutCall(SfAccount, "1, 2", {"Timbrar"});
    EXPECT_NE(after.out.find("Documentos timbrados: 2"), std::string::npos) << after.out;
    EXPECT_EQ(uuidOf(1), uuid) << after.out;
    EXPECT_EQ(sf_->stampRequests().size(), 2u) << "one more, for invoice 2: " << after.out;
}

// Another desk takes the host database, past the wait, once the first invoice's stamp is stored
// and before its files are written (Solución Factible and MySuite's stamp-only service save the
// rest of the answer with them): the run waits once and stops with its one box, which tells that
// invoice as stamped, as its stamp is stored; no box says a save did not end. The next run
// writes its files from its record and asks the PAC nothing more.
TEST_F(StampingDriver, AHostHeldPastTheWaitWhileTheFilesAreWrittenTellsTheStoredStampAsStamped) {
    for (const Pac& pac : {Pac{SfAccount, sf_.get()}, Pac{StampOnlyAccount, mySuite_.get()}}) {
        SCOPED_TRACE(pac.account);
        const auto run = twoInvoicesStampedWithTheHostTakenAt("stamp-stored", "BEGIN IMMEDIATE;", pac.account);
        EXPECT_EQ(run.status, 0) << run.out;
        // The last box: the stand-in services of this fixture leave a QR service out of reach.
        ASSERT_FALSE(boxes(run.out).empty()) << run.out;
        EXPECT_EQ(boxes(run.out).back(), "MSGBOX Procesando CFDI | information | Proceso detenido. " + Busy +
                                             "\\n\\nDocumento 1 (ID1): timbrado\\n\\nSin procesar (1): ID2\\n")
            << run.out;
        EXPECT_EQ(waitsIn(run.out), 1u) << run.out;
        EXPECT_EQ(run.out.find("Guardando"), std::string::npos) << run.out;
        ASSERT_EQ(pac.service->stampRequests().size(), 1u) << run.out;
        EXPECT_EQ(uuidOf(1), pac.service->stampRequests()[0].argument);
        EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID = 1").toLong(), 3);
        EXPECT_TRUE(stdfs::exists(recordOf(pac.account, 1))) << "its files wait in its record";
        expectOnlySpanish(run.out);

        const auto after = olderLayoutCall(pac.account, "1", {"Timbrar"});
        EXPECT_EQ(pac.service->stampRequests().size(), 1u) << after.out;
        EXPECT_NE(after.out.find("(ID1): timbrado anteriormente"), std::string::npos) << after.out;
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1))) << after.out;
        EXPECT_TRUE(stdfs::exists(documentFile("1", "XML"))) << after.out;
    }
}

// Another program keeps the host file locked whole past the wait as the PAC's stamp arrives: the
// stamp cannot be stored, and the run stops with its one box (no critical "no quedó guardado"),
// which tells the invoice stamped by the PAC and its stamp kept for the next run. The next run
// stores that stamp without a second request.
TEST_F(StampingDriver, AStampThatCannotBeStoredPastTheWaitIsToldInTheRunsOneBoxAndStoredNextRun) {
    for (const Pac& pac : everyPac()) {
        SCOPED_TRACE(pac.account);
        const auto run = twoInvoicesStampedWithTheHostTakenAt("stamp-answered", "BEGIN EXCLUSIVE;", pac.account);
        EXPECT_EQ(run.status, 0) << run.out;
        ASSERT_EQ(pac.service->stampRequests().size(), 1u) << run.out;
        const std::string uuid = pac.service->stampRequests()[0].argument;
        EXPECT_EQ(boxes(run.out),
                  std::vector<std::string>{
                      "MSGBOX Procesando CFDI | information | Proceso detenido. " + Busy +
                      "\\n\\nDocumento 1 (ID1): timbrado por el PAC (UUID " + uuid +
                      "), sin guardar. La respuesta del PAC quedó en el registro '" +
                      recordOf(pac.account, 1).string() +
                      "'; la próxima ejecución de timbrado o cancelación, de este documento o de otro, guardará ese "
                      "timbre sin pedirlo de nuevo.\\n\\nSin procesar (1): ID2\\n"})
            << run.out;
        EXPECT_EQ(waitsIn(run.out), 1u) << run.out;
        EXPECT_EQ(uuidOf(1), "");
        EXPECT_TRUE(stdfs::exists(recordOf(pac.account, 1)));
        expectOnlySpanish(run.out);

        const auto after = olderLayoutCall(pac.account, "2", {"Timbrar"});
        EXPECT_EQ(uuidOf(1), uuid) << after.out;
        EXPECT_EQ(pac.service->stampRequests().size(), 2u) << "one more, for invoice 2: " << after.out;
        EXPECT_FALSE(stdfs::exists(recordOf(pac.account, 1))) << after.out;
    }
}


// The disk or the share fails one read, or one write, of the host file, each in turn of every one
// a Timbrar of one invoice makes (the host opening its database, the claim, the build and seal,
// the record's renewal, the store, the files, the second save), on Solución Factible and on
// MySuite's full service fetching back an invoice it had issued already (its lookup's store, its
// files): the failure is told once, as the file that could not be read or written, in the host's
// own words at the open, in the call's box at its first read, and otherwise in the run's stop
// box, which tells the invoice as it stands (stamped when stored, the PAC's stamp waiting when
// not, not done when nothing was sent); nothing is stored as the invoice's error and no box
// speaks of a save or a seal. Run again without the fault, the invoice is stored whole, its UUID
// and XML with it, with the one stamp the PAC gave.
TEST_F(StampingDriver, AReadOrWriteOfTheHostFileThatFailsStopsTheRunTellingWhatWasDone) {
    const std::string allowed[] = {"MSGBOX Sellaro | information | ",
                                   "MSGBOX Procesando CFDI | information | Proceso detenido. ",
                                   "MSGBOX Obteniendo variables globales | information | ", "ERROR 3043: "};
    const struct {
        const char* account;
        PacService* pac;
        bool issuedBefore;
    } roads[] = {{SfAccount, sf_.get(), false}, {FullServiceAccount, mySuite_.get(), true}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.account);
        SetUp();
        createDatabase("ZVK9", olderLayoutBase(road.account) + invoice(1, "NULL"));
        const stdfs::path pristine = database_ + ".pristine";
        stdfs::copy_file(database_, pristine, stdfs::copy_options::overwrite_existing);
        std::string issued;  // the UUID the PAC gave before the runs below
        if (road.issuedBefore) {
            const auto first = olderLayoutCall(road.account, "1", {"Timbrar"});
            issued = cell("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID = 1").textOr("");
            ASSERT_FALSE(issued.empty()) << first.out;
        }
        const std::string mark = database_ + ".failed";
        for (const bool write : {false, true}) {
            for (long long number = 1;; ++number) {
                SCOPED_TRACE((write ? "write " : "read ") + std::to_string(number));
                ASSERT_LT(number, 1000) << "the run never got past its last read";
                stdfs::copy_file(pristine, database_, stdfs::copy_options::overwrite_existing);
                stdfs::remove_all(documents_);
                stdfs::create_directories(documents_);
                stdfs::remove(mark);
                road.pac->clearRequests();
                const auto run = olderLayoutCall(
                    road.account, driver_support::oneCallOfTheFileFailing(database_, write, number, mark), "1",
                    {"Timbrar"});
                if (!stdfs::exists(mark)) break;  // past the run's last one

                const auto told = driver_support::shownLinesNaming(run.out, database_);
                EXPECT_LE(told.size(), 1u) << run.out;
                for (const std::string& line : told)
                    EXPECT_TRUE(std::any_of(std::begin(allowed), std::end(allowed),
                                            [&](const std::string& a) { return line.starts_with(a); }))
                        << line;
                for (const char* word : {"Guardando documento", "Error al generar Anexo20", "con error", "(UUID )",
                                          "(solo timbrado)"})
                    EXPECT_EQ(run.out.find(word), std::string::npos) << word << "\n" << run.out;
                EXPECT_EQ(cell("SELECT Count(*) FROM tvInvoices WHERE CFDStatusID = -1 OR CFDStatusError Is Not Null"),
                          automation::Variant(0))
                    << run.out;
                const bool stored =
                    cell("SELECT Coalesce(CFDStatusID, 0) FROM tvInvoices WHERE InvoiceID = 1").toLong() == 3;
                const bool withItsUuid =
                    !cell("SELECT Coalesce(CFDIFolioFiscal, '') FROM tvInvoicesCFD WHERE InvoiceID = 1").textOr("").empty();
                if (stored && !withItsUuid) {
                    // Stored as issued by its batch and serial, its stamp waiting with the PAC.
                    EXPECT_NE(run.out.find("(ID1): timbrado por el PAC"), std::string::npos) << run.out;
                    EXPECT_NE(run.out.find("sin guardar. MySuite lo tiene emitido: la próxima vez que se timbre"),
                              std::string::npos)
                        << run.out;
                } else if (stored) {
                    EXPECT_NE(run.out.find("(ID1): timbrado\\n"), std::string::npos) << run.out;
                } else if (run.out.find("(ID1): timbrado por el PAC (UUID ") != std::string::npos) {
                    EXPECT_TRUE(stdfs::exists(recordOf(road.account, 1))) << run.out;
                } else if (!road.issuedBefore) {
                    EXPECT_TRUE(road.pac->stampRequests().empty()) << run.out;
                }

                const auto again = olderLayoutCall(road.account, "1", {"Timbrar"});
                EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID = 1").toLong(), 3) << again.out;
                const std::string uuid = cell("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID = 1").textOr("");
                EXPECT_FALSE(uuid.empty()) << run.out << again.out;
                if (road.issuedBefore) EXPECT_EQ(uuid, issued) << run.out << again.out;
                EXPECT_NE(cell("SELECT Coalesce(Length(CFDFileXML), 0) FROM tvInvoicesCFD WHERE InvoiceID = 1").toLong(), 0)
                    << run.out << again.out;
                EXPECT_EQ(road.pac->stampRequests().size(), road.issuedBefore ? 0u : 1u) << run.out << again.out;
                if (HasFailure()) return;
            }
        }
    }
}

// An invoice MySuite's full service issued, which the host holds as stamped by its batch and
// serial alone (a run stopped between storing what the lookup found and the stamp): while MySuite
// cannot be reached, Timbrar tells that once and writes nothing; once it can, Timbrar stores the
// stamp MySuite issued, whole, and writes its files, asking for no new stamp.
TEST_F(StampingDriver, AFullServiceInvoiceStoredWithoutItsStampGetsItFromMySuiteAtTheNextRun) {
    createDatabase("ZVK9", olderLayoutBase(FullServiceAccount) + invoice(1, "NULL"));
    const auto first = olderLayoutCall(FullServiceAccount, "1", {"Timbrar"});
    const std::string issued = cell("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID = 1").textOr("");
    ASSERT_FALSE(issued.empty()) << first.out;
    execute("DELETE FROM tvInvoicesCFD WHERE InvoiceID = 1; INSERT INTO tvInvoicesCFD (InvoiceID, PAC) VALUES (1, 1);");
    stdfs::remove_all(documents_);
    stdfs::create_directories(documents_);
    mySuite_->clearRequests();

    mySuite_->refuseConnections(true);
    const auto away = olderLayoutCall(FullServiceAccount, "1", {"Timbrar"});
    mySuite_->refuseConnections(false);
    EXPECT_EQ(boxesShown(away.out).size(), 1u) << away.out;
    EXPECT_NE(away.out.find("MSGBOX Error del Webservice de MySuite"), std::string::npos) << away.out;
    EXPECT_TRUE(cell("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID = 1").isNull()) << away.out;
    EXPECT_NE(away.out.find("(ID1): timbrado anteriormente; su timbre aún no está guardado: se pedirá de nuevo a "
                            "MySuite la próxima vez que se timbre"),
              std::string::npos)
        << away.out;

    const auto back = olderLayoutCall(FullServiceAccount, "1", {"Timbrar"});
    EXPECT_EQ(boxesShown(back.out), std::vector<std::string>{}) << back.out;
    EXPECT_NE(back.out.find("(ID1): timbrado anteriormente"), std::string::npos) << back.out;
    EXPECT_EQ(cell("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID = 1").textOr(""), issued) << back.out;
    EXPECT_FALSE(cell("SELECT CFDISelloDigitalSAT FROM tvInvoicesCFD WHERE InvoiceID = 1").textOr("").empty());
    EXPECT_NE(cell("SELECT Coalesce(Length(CFDFileXML), 0) FROM tvInvoicesCFD WHERE InvoiceID = 1").toLong(), 0);
    ASSERT_EQ(stampedCfdis().size(), 1u);
    EXPECT_NE(stampedCfdis()[0].find(issued), std::string::npos);
    EXPECT_TRUE(mySuite_->stampRequests().empty());
}

}  // namespace
}  // namespace stampingdriver
