#include "cfdi/run/document_claim.h"

#include <chrono>
#include <thread>

#include "cfdi/document_files.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/run/document_tables.h"
#include "cfdi/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "platform/ui/ui.h"

namespace cfdi::run {

namespace {

using namespace std::chrono_literals;

// How long a desk waits for another that works on the same document: a lookup, a stamp request
// and the store take less in the common case; a desk that waits for its answer longer leaves the
// document to the other.
constexpr auto OtherDeskWait = 30s;
constexpr auto Poll = 200ms;

std::int16_t statusOf(const automation::Variant& value) {
    return value.isEmptyOrNull() ? std::int16_t{0} : static_cast<std::int16_t>(core::toNumber(value));
}

}  // namespace

FoundRow FoundRow::of(const model::Document& document) {
    return {true, document.CFDStatusID, document.CFDStatusCancelledID};
}

DocumentClaim::DocumentClaim(const model::Document& document) {
    const auto file = pac::stampRecordFile(document);
    const auto giveUp = std::chrono::steady_clock::now() + OtherDeskWait;
    while (!tryOnce(document)) {
        if (std::chrono::steady_clock::now() >= giveUp) return;
        do {
            ui::doEvents();
            std::this_thread::sleep_for(Poll);
        } while (pac::stampRecordHeldElsewhere(file) && std::chrono::steady_clock::now() < giveUp);
    }
}

DocumentClaim::~DocumentClaim() = default;

void DocumentClaim::release() const {
    if (record_) record_->release();
}

void DocumentClaim::hostOutOfReach(const std::exception& failure) const {
    if (record_) record_->hostOutOfReach(failure);
}

// Under the host's write lock: no other desk stores a stamp or claims the document between what
// is read here and the claim.
bool DocumentClaim::tryOnce(const model::Document& document) {
    db::Connection* conn = hostConnection();
    if (!conn) throw automation::AutomationError(automation::errors::ObjectError, "No hay conexión con la base de datos");
    db::Transaction lock(*conn);
    const std::int32_t key = hostDocumentId(document.DocumentID);
    const DocumentTables tables = documentTables(hostContext().dataStructureVersion, document.DocumentTypeID);
    auto row = conn->openRecordset(tables.documentRowQuery + std::to_string(key));
    found_ = FoundRow{};
    if (!row->eof()) {
        found_ = {true, statusOf(row->value("CFDStatusID")), statusOf(row->value("CFDStatusCancelledID"))};
        number_ = row->value("Serial").textOr("") + row->value("Folio").textOr("");
    }
    row->close();
    if (found_.status == model::StampedStatus) {
        auto cfd = conn->openRecordset(tables.cfdRowQuery + std::to_string(key));
        uuid_ = cfd->eof() ? std::string() : cfd->value("CFDIFolioFiscal").textOr("");
        cfd->close();
        state_ = State::StampedElsewhere;
        return true;
    }
    record_ = pac::claimStampRecord(pac::stampRecordFile(document));
    // The claim written in the host database with the row read; or, left to another desk, what
    // this desk saw of that desk's claim.
    lock.commit();
    if (!record_) return false;
    state_ = State::Claimed;
    return true;
}

}  // namespace cfdi::run
