#pragma once
// Sellaro's per-thread state: one copy per thread, shared by every `Sellaro.clsMain` created on
// it and kept while the component stays loaded (releasing an instance clears nothing). The host
// fills the host context through the entry class's properties; the account settings come from
// the CFDI account service before each run; the after-run options from the host's settings at
// the start of each stamping run.

#include <cstdint>
#include <string>

#include "platform/db/connection.h"

namespace cfdi {

// Values of `DataStructureVersion`.
inline constexpr std::int32_t OlderLayout = 9;   // "ZVK9": tv* tables, engParameters
inline constexpr std::int32_t NewerLayout = 10;  // "QN": docDocument, engParameter

struct HostContext {
    // The host's open connection (`Conn`); never closed or released by the component.
    db::ConnectionRef conn;
    // The entity's account id at the CFDI account service; in the older layout the request
    // checks fill a 0 from the setting "BusinessEntityID".
    std::int32_t cfdiBusinessEntityId = 0;
    // The kind of the selected documents, 5 to 10; the older layout's invoice rule turns 5 into
    // 10 for a selection of donation receipts.
    std::int32_t documentTypeId = 0;
    // 9 or 10 once the host set `SoftwareZVK`, 0 before.
    std::int32_t dataStructureVersion = 0;
    // The calling product and its version: "TV", "PM" or "QN" and three dot-separated numbers.
    std::string softwareVersion;
    // The issuer's RFC as the host gave it; filled by the file naming when empty. The names of
    // a document's files carry it, so no account of the service ever replaces it: a file a run
    // wrote is found by every later call, which fetches no account.
    std::string rfc;
    // The selected host ids as the host gave them (unchecked): see core/selection.h.
    std::string allIds;
    // Whether the run's final report and the PAC clients' error boxes are shown.
    bool showMsg = true;
};

// The account settings from the CFDI account service (a field an answer leaves out keeps what
// an earlier answer put there).
struct ServiceAccount {
    std::int32_t pac = 0;  // 1 MySuite full service, 2 Solución Factible, 3 MySuite stamp-only
    // The RFC MySuite knows the account by: the answer's, or the stamp-only account's for PAC 3;
    // empty when the last answer gave none (the host's then stands for it, see accountRfc).
    std::string rfc;
    std::string requestor;
    std::string pacUser;
    std::string pacPassword;  // a secret: never logged or shown
    bool cfdi = false;
    bool testMode = false;
    bool modeKnown = false;  // an answer of the service was read on the thread: testMode is the account's
    std::string cfdMailProcessError;  // recipients of error reports, ";"-separated
    bool useFallbackServer = false;
    std::string client;  // nothing sets it
};

// What a stamping run does with each document it ends with: set at the start of Timbrar.
struct AfterProcessOptions {
    bool openPdfAfterRun = false;
    bool openHtmlAfterRun = false;
    bool openXmlAfterRun = false;
    bool mailAfterRun = false;
    bool attachPdf = false;
    bool attachHtml = false;
    bool attachXml = false;
};

struct ThreadState {
    HostContext host;
    ServiceAccount account;
    // Set by the progress window's Cancel button; cleared only by ExecuteFunction.
    bool runCancelled = false;
    AfterProcessOptions afterRun;
};

ThreadState& threadState();
HostContext& hostContext();
ServiceAccount& serviceAccount();

// The RFC requests to the account's PAC go under: the account's own, else the host's.
const std::string& accountRfc();

// The host connection of the context; null when the host gave none.
db::Connection* hostConnection();

bool isOlderLayout();

}  // namespace cfdi
