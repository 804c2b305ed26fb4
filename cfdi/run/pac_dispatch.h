#pragma once
// Which PAC client serves a document. The clients live in their own folders; whoever builds the
// component with them fills this table when it loads (a client that is not there raises "La
// operación <name> no está disponible" when a document needs it), so the run builds and is
// tested without them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cfdi/model/document.h"

namespace cfdi::run {

// Each client returns 1 done, 0 not done, a negative number for an error at a stage.
using PacClient = std::function<std::int16_t(model::Document&)>;

struct PacClients {
    PacClient mySuiteVerificar;    // PAC 1: looks the document up, takes it over when found
    PacClient mySuiteTimbrar;      // PAC 1
    PacClient sfTimbrar;           // PAC 2
    PacClient mySuiteSoloTimbrar;  // PAC 3
    PacClient mySuiteCancelar;     // PAC 1
    PacClient sfCancelar;          // PAC 2 (a stamp-only document is never handed to it)
    // PAC 1: downloads the document's file of that extension ("XML", "PDF", "HTML").
    std::function<std::string(const std::string& extension, model::Document&)> mySuiteObtenerArchivo;
};

PacClients& pacClients();
void resetPacClients();

// The document's own PAC when it has one, else the account's: a lookup only at PAC 1.
std::int16_t verifyDocument(model::Document& document);
// Always the account's PAC.
std::int16_t stampDocument(model::Document& document);
// The document's own PAC when it has one, else the account's; nullopt when no client serves it.
// A stamp-only (PAC 3) document is refused with a message and left as it was. The cancellation
// runs with that PAC's account, and the run's account is back in place afterwards.
std::optional<std::int16_t> cancelDocument(model::Document& document);

// Fills the thread's account settings with the credentials of that PAC (by default the
// account service's GetBusinessEntityInfo); tests replace it.
using PacAccountLoader = std::function<bool(std::int16_t& pac)>;
PacAccountLoader& pacAccountLoader();
bool loadPacAccount(std::int16_t& pac);

// The named client, or the "not available" error.
std::int16_t callPacClient(const PacClient& client, const char* name, model::Document& document);

}  // namespace cfdi::run
