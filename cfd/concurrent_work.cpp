#include "cfd/concurrent_work.h"

#include <string>

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/ui/message_box.h"

namespace cfd {

namespace {

thread_local ConcurrentWorkNotice* current = nullptr;

constexpr std::size_t NamedAtMost = 10;

void tell(const std::vector<std::int32_t>& documents) {
    std::string ids;
    for (std::size_t i = 0; i < documents.size() && i < NamedAtMost; ++i)
        ids += (i == 0 ? "" : ", ") + std::to_string(documents[i]);
    if (documents.size() > NamedAtMost) ids += " y " + std::to_string(documents.size() - NamedAtMost) + " más";
    const std::string what = documents.size() == 1 ? "el documento ID " : "los documentos ID ";
    ui::inform("Otro usuario estaba procesando al mismo tiempo " + what + ids +
                   ", que no se procesaron en esta ocasión. Vuelva a intentarlo cuando termine.",
               "Facturación electrónica");
}

}  // namespace

ConcurrentWorkNotice::ConcurrentWorkNotice() : outer_(current) { current = this; }

ConcurrentWorkNotice::~ConcurrentWorkNotice() {
    current = outer_;
    if (documents_.empty()) return;
    try {
        if (outer_)
            outer_->documents_.insert(outer_->documents_.end(), documents_.begin(), documents_.end());
        else
            tell(documents_);
    } catch (...) {
        // A presenter that fails while the call ends has nothing more to show.
    }
}

void noteHeldByAnotherRun(std::int32_t documentId) {
    if (!current) return tell({documentId});
    for (const std::int32_t id : current->documents_)
        if (id == documentId) return;
    current->documents_.push_back(documentId);
}

bool isLockedByAnother(const std::exception& failure) {
    const auto* error = dynamic_cast<const automation::AutomationError*>(&failure);
    return error && error->number() == db::errors::Locked;
}

}  // namespace cfd
