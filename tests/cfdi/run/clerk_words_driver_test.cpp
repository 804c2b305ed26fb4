// A stamping run that meets the system's failures (a full documents disk, a database another
// desk keeps busy, a setting that is not a date) tells the clerk in Spanish which document it
// could not finish and why; no lower layer's own text and no error reaches the host.

#include <chrono>
#include <cstdlib>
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
         {"Documento 1: Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un momento y "
          "vuelva a intentar."}},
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

}  // namespace
}  // namespace stampingdriver
