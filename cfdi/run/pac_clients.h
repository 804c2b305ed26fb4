#pragma once
// The run's PAC clients, one of each PAC (cfdi/pac/pac_client.h), and which one serves a
// document, with which account:
// - a lookup goes to the document's own PAC when it has one, else to the account's;
// - a stamp goes to the account's PAC, with the run's account; a document with a record of an
//   earlier request (cfdi/pac/stamp_journal.h) goes back to the PAC that request went to;
// - a cancellation and a file request go to the PAC that stamped the document.
// A request that goes to another PAC than the run's goes with that PAC's account, and the run's
// account is back in place afterwards. When that account cannot be loaded nothing goes out, the
// user is told so and the document stays as it was (a file request raises the reason).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cfdi/model/document.h"
#include "cfdi/pac/pac_client.h"

namespace cfdi::run {

// The client of a PAC (1 MySuite full service, 2 Solución Factible, 3 MySuite stamp-only), or
// none for any other number.
pac::PacClient* pacClient(std::int32_t pac);
// Puts another client in a PAC's place (tests); resetPacClients puts the PACs' own back.
void setPacClient(std::int32_t pac, std::shared_ptr<pac::PacClient> client);
void resetPacClients();

std::int16_t verifyDocument(model::Document& document);
std::int16_t stampDocument(model::Document& document);
// Nothing when no client serves the document's PAC.
std::optional<std::int16_t> cancelDocument(model::Document& document);
// The stamp of a document the host holds as stamped by MySuite's full service without its UUID (a
// run stopped between storing what the lookup found and the stamp), read into the document from
// the PAC that issued it, its files written; true when read, for the caller to store. What fails
// is told; a host out of reach is raised.
bool completeIssuedStamp(model::Document& document);
bool lacksIssuedStamp(const model::Document& document);
// One file ("XML", "PDF", "HTML") of a stamped document from the PAC that stamped it.
void fetchDocumentFile(const std::string& extension, model::Document& document);

// Fills the thread's account settings with the credentials of that PAC (by default the
// account service's GetBusinessEntityInfo); tests replace it.
using PacAccountLoader = std::function<bool(std::int16_t& pac)>;
PacAccountLoader& pacAccountLoader();
bool loadPacAccount(std::int16_t& pac);

}  // namespace cfdi::run
