#include "platform/db/core.h"

#include <algorithm>

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/db/recordset_state.h"

namespace db {

using automation::Variant;

ConnectionCore::ConnectionCore(std::string dataSource) : dataSource_(std::move(dataSource)) {}

ConnectionCore::~ConnectionCore() = default;

void ConnectionCore::close() noexcept {
    if (!isOpen()) return;
    // Closing a set detaches it; work on a copy.
    const std::vector<RecordsetState*> open = recordsets_;
    for (RecordsetState* s : open) s->closeNow();
    recordsets_.clear();
    frames_.clear();
    closeEngine();  // an open transaction is rolled back
}

std::shared_ptr<Recordset> ConnectionCore::makeRecordset(std::unique_ptr<RecordsetState> state) {
    attach(state.get());
    return std::shared_ptr<Recordset>(new Recordset(std::move(state)));
}

// ---- frames ----

void ConnectionCore::forgetEndedTransaction() {
    if (isOpen() && transactionEnded()) frames_.clear();
}

int ConnectionCore::beginFrame(bool user, std::string_view lockScope) {
    if (!isOpen()) automation::raise(errors::ObjectClosed, "Operation is not allowed when the object is closed.");
    forgetEndedTransaction();
    const int id = nextFrame_++;
    writeLockScope_ = lockScope;
    openSavepoint(static_cast<int>(frames_.size()) + 1, frames_.empty());
    frames_.push_back({id, user, false});
    return id;
}

void ConnectionCore::releaseFrame(int id) {
    if (!isOpen()) return;
    forgetEndedTransaction();
    auto it = std::find_if(frames_.begin(), frames_.end(), [id](const Frame& f) { return f.id == id; });
    if (it == frames_.end()) return;  // already merged into an outer frame, or rolled back
    if (it->user || std::next(it) == frames_.end()) {
        releaseSavepoint(static_cast<int>(it - frames_.begin()) + 1, it == frames_.begin());
        frames_.erase(it, frames_.end());
    } else {
        it->ended = true;
    }
    releaseEndedFrames();
}

void ConnectionCore::releaseEndedFrames() {
    while (!frames_.empty() && frames_.back().ended) {
        const int depth = static_cast<int>(frames_.size());
        frames_.pop_back();
        releaseSavepoint(depth, frames_.empty());
    }
}

void ConnectionCore::commitUserFrame() {
    forgetEndedTransaction();
    auto it = std::find_if(frames_.rbegin(), frames_.rend(), [](const Frame& f) { return f.user; });
    if (it == frames_.rend()) automation::raise(errors::NoTransaction, "No transaction is active.");
    releaseFrame(it->id);
}

void ConnectionCore::rollbackUserFrame() {
    forgetEndedTransaction();
    auto it = std::find_if(frames_.rbegin(), frames_.rend(), [](const Frame& f) { return f.user; });
    if (it == frames_.rend()) automation::raise(errors::NoTransaction, "No transaction is active.");
    const auto first = std::prev(it.base());
    const int depth = static_cast<int>(first - frames_.begin()) + 1;
    const bool outermost = first == frames_.begin();
    frames_.erase(first, frames_.end());
    rollbackSavepoint(depth, outermost);
    releaseEndedFrames();
}

int ConnectionCore::userLevel() const {
    return static_cast<int>(std::count_if(frames_.begin(), frames_.end(), [](const Frame& f) { return f.user; }));
}

// ---- rows by identity ----
// The identity is bound as an integer: a server engine compares a key with a float by a scan.

long ConnectionCore::updateRow(const std::string& table, std::int64_t rowid, const std::vector<std::string>& columns,
                               const std::vector<Variant>& values) {
    std::string sql = "UPDATE " + quote(table) + " SET ";
    for (std::size_t k = 0; k < columns.size(); ++k) sql += (k ? ", " : "") + quote(columns[k]) + " = ?";
    sql += " WHERE " + rowIdentity(table) + " = ?";
    std::vector<Variant> params = values;
    params.push_back(Variant(rowid));
    return runOnColumns(sql, params, table, columns);
}

void ConnectionCore::restoreRow(const std::string& table, std::int64_t rowid, const std::vector<std::string>& columns,
                                const std::vector<Variant>& values) {
    std::string list, marks;
    for (const std::string& c : columns) {
        list += quote(c) + ", ";
        marks += "?, ";
    }
    std::vector<Variant> params = values;
    params.push_back(Variant(rowid));
    runOnColumns("INSERT INTO " + quote(table) + " (" + list + rowIdentity(table) + ") VALUES (" + marks + "?)", params,
                 table, columns);
}

void ConnectionCore::deleteRow(const std::string& table, std::int64_t rowid) {
    runOnColumns("DELETE FROM " + quote(table) + " WHERE " + rowIdentity(table) + " = ?", {Variant(rowid)}, table, {});
}

void ConnectionCore::attach(RecordsetState* s) { recordsets_.push_back(s); }

void ConnectionCore::detach(RecordsetState* s) noexcept {
    recordsets_.erase(std::remove(recordsets_.begin(), recordsets_.end(), s), recordsets_.end());
}

}  // namespace db
