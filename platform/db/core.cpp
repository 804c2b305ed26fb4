#include "platform/db/core.h"

#include <algorithm>
#include <cctype>

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/db/recordset_state.h"
#include "platform/db/sql_tokens.h"
#include "platform/db/values.h"

namespace db {

using automation::Variant;

// ---- Statement ----

Statement::Statement(ConnectionCore& core, std::string_view sql) : core_(core) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(core.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, &tail) != SQLITE_OK)
        core.fail();
    if (!stmt_) automation::raise(errors::DatabaseError, "The statement is empty.");
    const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
    for (char c : rest) {
        if (!std::isspace(static_cast<unsigned char>(c)) && c != ';') {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            automation::raise(errors::DatabaseError, "Characters found after end of SQL statement.");
        }
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bind(const std::vector<Variant>& params) {
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (expected != static_cast<int>(params.size()))
        automation::raise(errors::DatabaseError, "The statement has " + std::to_string(expected) +
                                                     " parameter(s) and " + std::to_string(params.size()) +
                                                     " value(s) were given.");
    for (std::size_t i = 0; i < params.size(); ++i) detail::bindValue(stmt_, static_cast<int>(i + 1), params[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    core_.fail();
}

// ---- ConnectionCore ----

ConnectionCore::ConnectionCore(sqlite3* db, std::string dataSource) : db_(db), dataSource_(std::move(dataSource)) {}

ConnectionCore::~ConnectionCore() { close(); }

void ConnectionCore::close() noexcept {
    if (!db_) return;
    // Closing a set detaches it; work on a copy.
    const std::vector<RecordsetState*> open = recordsets_;
    for (RecordsetState* s : open) s->closeNow();
    recordsets_.clear();
    frames_.clear();
    sqlite3_close_v2(db_);  // an open transaction is rolled back
    db_ = nullptr;
}

sqlite3* ConnectionCore::handle() const {
    if (!db_) automation::raise(errors::ObjectClosed, "Operation is not allowed when the object is closed.");
    return db_;
}

void ConnectionCore::fail() const {
    automation::raise(errors::DatabaseError, db_ ? sqlite3_errmsg(db_) : "The database is closed.");
}

long ConnectionCore::run(std::string_view sql, const std::vector<Variant>& params) {
    Statement st(*this, sql);
    st.bind(params);
    while (st.step()) {
    }
    return sqlite3_column_count(st.get()) == 0 ? static_cast<long>(sqlite3_changes(db_)) : 0;
}

void ConnectionCore::script(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(handle(), text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string description = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        automation::raise(errors::DatabaseError, description);
    }
}

int ConnectionCore::beginFrame(bool user) {
    // An engine error may have rolled the whole transaction back: the frames went with it.
    if (sqlite3_get_autocommit(handle())) frames_.clear();
    const int id = nextFrame_++;
    run("SAVEPOINT " + savepointName(id));
    frames_.push_back({id, user, false});
    return id;
}

void ConnectionCore::releaseFrame(int id) {
    if (!db_) return;
    if (sqlite3_get_autocommit(db_)) frames_.clear();
    auto it = std::find_if(frames_.begin(), frames_.end(), [id](const Frame& f) { return f.id == id; });
    if (it == frames_.end()) return;  // already merged into an outer frame, or rolled back
    if (it->user || std::next(it) == frames_.end()) {
        run("RELEASE " + savepointName(id));
        frames_.erase(it, frames_.end());
    } else {
        it->ended = true;
    }
    releaseEndedFrames();
}

void ConnectionCore::releaseEndedFrames() {
    while (!frames_.empty() && frames_.back().ended) {
        const int id = frames_.back().id;
        frames_.pop_back();
        run("RELEASE " + savepointName(id));
    }
}

void ConnectionCore::commitUserFrame() {
    if (db_ && sqlite3_get_autocommit(db_)) frames_.clear();
    auto it = std::find_if(frames_.rbegin(), frames_.rend(), [](const Frame& f) { return f.user; });
    if (it == frames_.rend()) automation::raise(errors::NoTransaction, "No transaction is active.");
    releaseFrame(it->id);
}

void ConnectionCore::rollbackUserFrame() {
    if (db_ && sqlite3_get_autocommit(db_)) frames_.clear();
    auto it = std::find_if(frames_.rbegin(), frames_.rend(), [](const Frame& f) { return f.user; });
    if (it == frames_.rend()) automation::raise(errors::NoTransaction, "No transaction is active.");
    const int id = it->id;
    run("ROLLBACK TO " + savepointName(id));
    run("RELEASE " + savepointName(id));
    frames_.erase(std::prev(it.base()), frames_.end());
    releaseEndedFrames();
}

int ConnectionCore::userLevel() const {
    return static_cast<int>(std::count_if(frames_.begin(), frames_.end(), [](const Frame& f) { return f.user; }));
}

std::optional<std::vector<ColumnInfo>> ConnectionCore::tableColumns(std::string_view table) const {
    auto* self = const_cast<ConnectionCore*>(this);
    {
        Statement st(*self, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
        st.bind({Variant(std::string(table))});
        if (!st.step()) return std::nullopt;
    }
    Statement st(*self, "PRAGMA table_info(" + detail::quoteIdentifier(table) + ")");
    std::vector<ColumnInfo> columns;
    int pkColumns = 0;
    while (st.step()) {
        ColumnInfo c;
        auto textAt = [&](int i) {
            const unsigned char* p = sqlite3_column_text(st.get(), i);
            return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
        };
        c.name = textAt(1);
        c.declaredType = textAt(2);
        c.notNull = sqlite3_column_int(st.get(), 3) != 0;
        c.hasDefault = sqlite3_column_type(st.get(), 4) != SQLITE_NULL;
        if (sqlite3_column_int(st.get(), 5) > 0) {
            ++pkColumns;
            std::string upper = c.declaredType;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
            c.rowidAlias = upper == "INTEGER";
        }
        columns.push_back(std::move(c));
    }
    if (pkColumns != 1)
        for (ColumnInfo& c : columns) c.rowidAlias = false;
    return columns;
}

bool ConnectionCore::hasTable(std::string_view name) const {
    auto* self = const_cast<ConnectionCore*>(this);
    Statement st(*self, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE");
    st.bind({Variant(std::string(name))});
    return st.step();
}

void ConnectionCore::attach(RecordsetState* s) { recordsets_.push_back(s); }

void ConnectionCore::detach(RecordsetState* s) noexcept {
    recordsets_.erase(std::remove(recordsets_.begin(), recordsets_.end(), s), recordsets_.end());
}

}  // namespace db
