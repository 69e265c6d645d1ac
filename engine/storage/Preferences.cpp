/*
 * Stores ints, floats and strings by key in one SQLite table, and keeps values in memory when the
 * file can't be used. Reads look first at memory_, which holds writes that didn't reach the file,
 * then at copy_, an in-memory image of the table that is reloaded when another connection commits.
 * A write goes to the file first, and on success updates copy_ and drops any older value in
 * memory_. Transact groups writes under one commit and records them in transactionWrites_, so that
 * they can be applied to copy_ after the commit or moved to memory_ after a failure. Open must
 * come before anything can be saved; without it the store works in memory alone.
 */
#include "engine/storage/Preferences.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryPool.h"
#include "engine/storage/Json.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {
namespace {

// The value column has no declared type, so SQLite keeps each value exactly as bound.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL, "
    "value)";

// SQLite binds a null pointer as NULL; an empty text must stay an empty text.
const char* TextOf(std::string_view text) { return text.data() ? text.data() : ""; }

// Covers the values that json::FloatText would all turn into "null", so a printed NaN can be told
// from an infinity.
std::string FloatDumpText(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return json::FloatText(value);
}

// SQLite's memory comes from the engine's memory pool, so the statements a save runs allocate
// nothing once the store has run each of them.
namespace memory {
void* Allocate(int bytes) { return bytes > 0 ? pool::Allocate(static_cast<std::size_t>(bytes)) : nullptr; }
void Free(void* p) { pool::Release(p); }
int Size(void* p) { return static_cast<int>(pool::UsableSize(p)); }

// Follows the realloc contract SQLite expects: a null p is a plain allocation, a size of zero or
// less frees, and a failed growth returns null with the old block still valid.
void* Reallocate(void* p, int bytes) {
    if (!p) return Allocate(bytes);
    if (bytes <= 0) {
        Free(p);
        return nullptr;
    }
    // The pool may hand out more than was asked for, so a block that already has the room stays in
    // place. This covers shrinking as well.
    if (static_cast<std::size_t>(bytes) <= pool::UsableSize(p)) return p;
    void* q = Allocate(bytes);
    if (!q) return nullptr;
    // Copying the whole old block can't overrun q: this point is reached only when bytes is larger
    // than the old usable size.
    std::memcpy(q, p, pool::UsableSize(p));
    Free(p);
    return q;
}

// Tells SQLite the size the pool would really give. The floor of 1 keeps a zero or negative
// request from becoming a huge size_t.
int Roundup(int bytes) { return static_cast<int>(pool::RoundUp(static_cast<std::size_t>(std::max(bytes, 1)))); }
int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

// Once a file is open, a few free blocks of each size up to 1 KB wait for the first save's statements.
void TopUp() { pool::Reserve(1024, 16); }

// Before SQLite's first use in the process; later it keeps the system's allocator.
void Install() {
    // The static runs the configuration once per process, however many files are opened. SQLite
    // refuses the call once it is initialised, and that result is deliberately ignored.
    static const bool installed = [] {
        static const sqlite3_mem_methods methods{Allocate, Free, Reallocate, Size, Roundup, Init, Shutdown, nullptr};
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    }();
    (void)installed;
}
}  // namespace memory

}  // namespace

// Owns one database handle and the statements compiled for it, which are prepared once in Open and
// reused by every call. Calls report failure through their result or a flag, and the reason is
// then read with Error().
class Preferences::Connection {
public:
    ~Connection() {
        // Statements go before the handle, because sqlite3_close refuses to close while any is
        // left. Finalizing or closing null does nothing, so a connection that failed halfway
        // through Prepare is cleaned up here too.
        for (sqlite3_stmt* s : {select_, upsert_, erase_, eraseAll_, dump_, begin_, commit_, rollback_, dataVersion_})
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // Null with the reason filled in when the file cannot be used.
    static std::unique_ptr<Connection> Open(const std::filesystem::path& file, int busyTimeoutMs, std::string& reason) {
        std::error_code ec;
        // A bare file name has no parent and needs no folder. A folder that already exists leaves
        // ec clear.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            reason = "cannot create the folder " + file.parent_path().string() + ": " + ec.message();
            return nullptr;
        }
        // Must precede sqlite3_open_v2, which initialises SQLite and so fixes its allocator.
        memory::Install();
        auto c = std::unique_ptr<Connection>(new Connection);
        c->busyTimeoutMs_ = busyTimeoutMs;
        if (sqlite3_open_v2(file.c_str(), &c->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
            !c->Prepare()) {
            // SQLite normally gives a handle even when opening fails, and the message lives in it,
            // so the text is copied before c is destroyed on return. Without a handle the only
            // cause is a failed allocation.
            reason = c->db_ ? sqlite3_errmsg(c->db_) : "out of memory";
            return nullptr;
        }
        memory::TopUp();
        return c;
    }

    // Describes the latest failed call on this connection, so read it before making another one.
    const char* Error() const { return sqlite3_errmsg(db_); }

    // False when the key is absent.
    bool Select(std::string_view key, Value& out, bool& failed) {
        Statement s(select_);
        BindKey(select_, key);
        const int rc = sqlite3_step(select_);
        // Separates "no such key" (SQLITE_DONE) from a real error; both return false.
        failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
        if (rc != SQLITE_ROW) return false;
        Column(select_, 0, out);
        return true;
    }

    // Inserts the key or replaces both its kind and its value, so a key can change from one kind
    // to another.
    bool Upsert(std::string_view key, const Value& value) {
        Statement s(upsert_);
        BindKey(upsert_, key);
        sqlite3_bind_int(upsert_, 2, static_cast<int>(value.kind));
        switch (value.kind) {
            case Kind::Int: sqlite3_bind_int(upsert_, 3, value.i); break;
            case Kind::Float: sqlite3_bind_double(upsert_, 3, value.f); break;  // NaN is kept as NULL
            case Kind::String:
            case Kind::Unreadable:  // never written: sets write the other kinds
                sqlite3_bind_text(upsert_, 3, TextOf(value.s), static_cast<int>(value.s.size()), SQLITE_STATIC);
                break;
        }
        return sqlite3_step(upsert_) == SQLITE_DONE;
    }

    bool Erase(std::string_view key) {
        Statement s(erase_);
        BindKey(erase_, key);
        return sqlite3_step(erase_) == SQLITE_DONE;
    }

    // Moves on whenever another connection commits to the file (not for this connection's own).
    bool DataVersion(long long& out) {
        Statement s(dataVersion_);
        // The version must be copied out before Statement's destructor resets the row.
        if (sqlite3_step(dataVersion_) != SQLITE_ROW) return false;
        out = sqlite3_column_int64(dataVersion_, 0);
        return true;
    }

    bool EraseAll() {
        Statement s(eraseAll_);
        return sqlite3_step(eraseAll_) == SQLITE_DONE;
    }

    // BEGIN IMMEDIATE takes the write lock at once, so no other writer slips in between a
    // transaction's reads and its writes.
    bool Begin() { return Run(begin_); }
    bool Commit() { return Run(commit_); }
    void Rollback() {
        // Some errors make SQLite end the transaction by itself, and a failed BEGIN never started
        // one. In both cases autocommit is on again and a ROLLBACK would only add an error.
        if (!sqlite3_get_autocommit(db_)) Run(rollback_);
    }

    // Calls fn(key, value) for every entry, in key order. False when reading failed.
    template <class Fn>
    bool Each(Fn&& fn) {
        Statement s(dump_);
        int rc;
        Value value;
        while ((rc = sqlite3_step(dump_)) == SQLITE_ROW) {
            // The key view points into SQLite's row and dies at the next step, and value is reused
            // from row to row, so fn must copy what it keeps. Asking for the text before the byte
            // count makes the count that of the UTF-8 text.
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(dump_, 0));
            const std::string_view k(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(dump_, 0)));
            Column(dump_, 1, value);
            fn(k, value);
        }
        return rc == SQLITE_DONE;
    }

private:
    // Resets a statement when a call is done with it, so no read stays open between calls.
    struct Statement {
        sqlite3_stmt* s;
        explicit Statement(sqlite3_stmt* st) : s(st) {}
        ~Statement() {
            sqlite3_reset(s);
            // Keys and texts are bound as SQLITE_STATIC, meaning SQLite holds the caller's
            // pointers. Clearing them here keeps a statement from pointing at text that is gone
            // after the call.
            sqlite3_clear_bindings(s);
        }
    };

    Connection() = default;

    bool Run(sqlite3_stmt* statement) {
        Statement s(statement);
        return sqlite3_step(statement) == SQLITE_DONE;
    }

    int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

    // WAL lets the two games read while one writes; FULL makes each commit durable.
    int Configure() {
        // The journal mode is recorded in the file, but synchronous belongs to the connection and
        // has to be set at each opening. All three steps can be repeated harmlessly, which the
        // retry loop relies on.
        int rc = Exec("PRAGMA journal_mode=WAL");
        if (rc == SQLITE_OK) rc = Exec("PRAGMA synchronous=FULL");
        if (rc == SQLITE_OK) rc = Exec(kSchema);
        return rc;
    }

    // Two processes opening a fresh file at once can see the lock taken without the busy handler
    // being asked (switching the journal mode, creating the table); those steps are retried.
    bool ConfigureWhenFree() {
        // The deadline is checked only between attempts, and an attempt may itself wait in the
        // busy handler, so the total wait can exceed busyTimeoutMs_.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs_);
        for (;;) {
            // Prepare turned on extended result codes, whose low byte is the basic code:
            // SQLITE_BUSY_RECOVERY is 261, and 261 & 0xff is 5, SQLITE_BUSY. Without the mask such
            // cases would not be retried.
            const int rc = Configure() & 0xff;
            if (rc == SQLITE_OK) return true;
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The persistent flag tells SQLite that the statement will be kept for long, so it is sparing
    // with its small fast-memory area.
    bool PrepareOne(const char* sql, sqlite3_stmt*& out) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &out, nullptr) == SQLITE_OK;
    }

    bool Prepare() {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, busyTimeoutMs_);
        // Configuration comes first because the statements below can't compile until the entries
        // table exists. The chain stops at the first failure, leaving its message for Open to
        // report.
        return ConfigureWhenFree() && PrepareOne("SELECT kind, value FROM entries WHERE key = ?1", select_) &&
               PrepareOne(
                   "INSERT INTO entries (key, kind, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                   upsert_) &&
               PrepareOne("DELETE FROM entries WHERE key = ?1", erase_) &&
               PrepareOne("DELETE FROM entries", eraseAll_) &&
               PrepareOne("SELECT key, kind, value FROM entries ORDER BY key", dump_) &&
               PrepareOne("BEGIN IMMEDIATE", begin_) && PrepareOne("COMMIT", commit_) &&
               PrepareOne("ROLLBACK", rollback_) && PrepareOne("PRAGMA data_version", dataVersion_);
    }

    static void BindKey(sqlite3_stmt* s, std::string_view key) {
        sqlite3_bind_text(s, 1, TextOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    // Reads columns (kind, value) starting at first. A value that doesn't fit its recorded kind
    // (or an unknown kind) reads as Kind::Unreadable, holding the value as SQLite prints it.
    static void Column(sqlite3_stmt* s, int first, Value& out) {
        // A mismatch is kept as text instead of being dropped: an Int row holding 3000000000
        // doesn't fit an int and becomes Unreadable with the text "3000000000".
        if (!ColumnOfItsKind(s, first, out)) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, first + 1));
            out.kind = Kind::Unreadable;
            out.s.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, first + 1)));
        }
    }

    static bool ColumnOfItsKind(sqlite3_stmt* s, int first, Value& out) {
        // The type is taken before any text is asked for, since sqlite3_column_text may convert
        // the value and leave its type undefined.
        const int type = sqlite3_column_type(s, first + 1);
        switch (sqlite3_column_int(s, first)) {
            case static_cast<int>(Kind::Int): {
                if (type != SQLITE_INTEGER) return false;
                const std::int64_t v = sqlite3_column_int64(s, first + 1);
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
                out.kind = Kind::Int;
                out.i = static_cast<int>(v);
                return true;
            }
            case static_cast<int>(Kind::Float):
                // NULL is how SQLite stores a bound NaN, so it reads back as NaN. Integers are
                // accepted too: a stored 3 reads as 3.0f.
                if (type != SQLITE_FLOAT && type != SQLITE_INTEGER && type != SQLITE_NULL) return false;
                out.kind = Kind::Float;
                out.f = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                            : static_cast<float>(sqlite3_column_double(s, first + 1));
                return true;
            case static_cast<int>(Kind::String): {
                if (type != SQLITE_TEXT) return false;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, first + 1));
                out.kind = Kind::String;
                out.s.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, first + 1)));
                return true;
            }
            default: return false;
        }
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    sqlite3_stmt* dump_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    // Milliseconds. Open replaces this before Prepare, which uses it for both the busy handler and
    // the retry deadline.
    int busyTimeoutMs_ = 5000;
    sqlite3_stmt* dataVersion_ = nullptr;
};

Preferences& Preferences::Instance() {
    static Preferences instance;
    return instance;
}

// Room for a saved record, so reading or writing one allocates nothing once the store runs.
constexpr std::size_t kRecordRoom = 1024;

Preferences::Preferences() {
    // Receives the row when Find has to query the file directly; written_ is the matching buffer
    // for SetString. Reusing them keeps their string storage.
    selected_.s.reserve(kRecordRoom);
    written_.s.reserve(kRecordRoom);
    transactionWrites_.resize(2);  // a record and the one saved with it
    for (auto& [key, value] : transactionWrites_) value.s.reserve(kRecordRoom);
}
Preferences::~Preferences() = default;

bool Preferences::Open(const std::filesystem::path& file) {
    Close();
    // Kept even when opening fails. An empty file_ means memory was the choice, while a set file_
    // with no db_ means saving was wanted and writes count as failed.
    file_ = file;
    std::string reason;
    db_ = Connection::Open(file, busyTimeoutMs_, reason);
    if (!db_) {
        openFailure_ = "cannot open " + file.string() + ": " + reason;
        log::Error("Preferences: {}; running on defaults in memory", openFailure_);
    }
    return db_ != nullptr;
}

void Preferences::Close() {
    db_.reset();
    file_.clear();
    // Values that never reached a file are discarded here, so they don't leak into the next file
    // opened.
    memory_.clear();
    copy_.clear();
    // -1 marks copy_ as not valid, which makes the next read load the table.
    copyVersion_ = -1;
    lastError_.clear();
    failedWrites_ = 0;
    firstWriteFailure_.clear();
    openFailure_.clear();
}

bool Preferences::IsOpen() const { return db_ != nullptr; }

const std::filesystem::path& Preferences::File() const { return file_; }

std::filesystem::path Preferences::DefaultPath() {
    // A non-empty variable replaces the whole path, file name included.
    if (const char* prefs = std::getenv("TWINRUN_PREFS"); prefs && *prefs) return prefs;
    return DataFolder() / "prefs.sqlite";
}

std::filesystem::path Preferences::DataFolder() {
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is ignored, as if unset. With no usable HOME either, base stays
    // empty and the result is the relative path "twinrun".
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && std::filesystem::path(data).is_absolute()) base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    return base / "twinrun";
}

// Makes copy_ match the file, at the cost of one small query when nothing has changed. False means
// copy_ can't be used and the caller must ask the file.
bool Preferences::RefreshCopy() const {
    long long version = 0;
    // The version is read before the rows. If another process commits in between, the rows are
    // newer than the recorded version, and the next call simply loads them again.
    if (!db_->DataVersion(version)) return false;
    if (version == copyVersion_) return true;
    copy_.clear();
    copyVersion_ = -1;
    if (!db_->Each([&](std::string_view k, const Value& v) { copy_.insert_or_assign(std::string(k), v); })) {
        copy_.clear();
        return false;
    }
    copyVersion_ = version;
    return true;
}

// The result points into memory_, copy_ or selected_, so it holds only until the next call that
// reads or changes the store. Null means absent or unreadable from the file.
const Preferences::Value* Preferences::Find(std::string_view key) const {
    // A transaction reads the file as it is now.
    if (!memory_.empty() && !(InTransaction() && db_ && !transactionFailed_)) {
        if (auto it = memory_.find(key); it != memory_.end()) return &it->second;
    }
    if (!db_) return nullptr;
    // Inside a transaction copy_ is bypassed, because it doesn't have the transaction's own writes
    // until the commit; the query below sees them.
    if (!InTransaction() && RefreshCopy()) {
        auto it = copy_.find(key);
        return it == copy_.end() ? nullptr : &it->second;
    }
    bool failed = false;
    const bool found = db_->Select(key, selected_, failed);
    if (failed) log::Error("Preferences: cannot read \"{}\" from {}: {}", key, file_.string(), db_->Error());
    return found ? &selected_ : nullptr;
}

void Preferences::CopyWritten(std::string_view key, const Value& value) {
    // Without a valid copy there is nothing to update, as the next read loads the whole table.
    // With one, this is needed because the data version doesn't move for this connection's own
    // commits.
    if (copyVersion_ < 0) return;
    if (auto it = copy_.find(key); it != copy_.end()) it->second = value;
    else copy_.emplace(std::string(key), value);
}

void Preferences::ForgetInMemory(std::string_view key) {
    if (memory_.empty()) return;
    // Find looks in memory_ first, so an entry left here would hide the value just saved.
    if (auto it = memory_.find(key); it != memory_.end()) memory_.erase(it);
}

void Preferences::NoteFailedWrite(std::string_view reason) {
    // Counts every failure but keeps the first reason, as later ones may only follow from it.
    if (failedWrites_++ == 0) firstWriteFailure_ = reason;
}

void Preferences::Write(std::string_view key, const Value& value) {
    if (InTransaction()) {
        // The vector keeps its slots between transactions and transactionWriteCount_ tells how
        // many are in use, so assigning into an old slot reuses its strings.
        if (transactionWriteCount_ < transactionWrites_.size()) {
            auto& [k, v] = transactionWrites_[transactionWriteCount_];
            k.assign(key);
            v = value;
        } else {
            transactionWrites_.emplace_back(std::string(key), value);
        }
        ++transactionWriteCount_;
        // After the first failure nothing more is sent to the file, but writes are still recorded
        // above so that Transact can keep them all in memory.
        if (db_ && !transactionFailed_ && !db_->Upsert(key, value)) {
            transactionFailed_ = true;
            lastError_ = db_->Error();
        }
        if (!db_) memory_.insert_or_assign(std::string(key), value);
        return;
    }
    // Outside a transaction each upsert commits by itself, so memory_ and copy_ can be updated at
    // once.
    if (db_ && db_->Upsert(key, value)) {
        lastError_.clear();
        ForgetInMemory(key);
        CopyWritten(key, value);
        return;
    }
    if (db_) {
        lastError_ = db_->Error();
        log::Error("Preferences: cannot write \"{}\" to {}: {}; kept in memory", key, file_.string(), lastError_);
        NoteFailedWrite(lastError_);
    } else if (!file_.empty()) {
        NoteFailedWrite(openFailure_);
    }
    memory_.insert_or_assign(std::string(key), value);
}

bool Preferences::Transact(const std::function<void()>& body) {
    // A nested call joins the outer transaction. Its true means only that no failure is flagged
    // yet, since the commit is still to come.
    if (InTransaction()) {
        body();
        return !transactionFailed_;
    }
    transactionDepth_ = 1;
    transactionFailed_ = false;
    transactionWriteCount_ = 0;
    // The body runs even when BEGIN fails: its writes are recorded and end up in memory_.
    if (db_ && !db_->Begin()) {
        transactionFailed_ = true;
        lastError_ = db_->Error();
    }
    body();
    if (db_ && !transactionFailed_ && !db_->Commit()) {
        transactionFailed_ = true;
        lastError_ = db_->Error();
    }
    transactionDepth_ = 0;
    // Only the count is cleared; the recorded writes stay in their slots and are used below.
    const std::size_t writes = std::exchange(transactionWriteCount_, 0);
    // With no database, Write has already put the values in memory_. That is a success only when
    // no file was asked for, and otherwise counts as one failed write however many there were.
    if (!db_) {
        if (!file_.empty() && writes > 0) NoteFailedWrite(openFailure_);
        return file_.empty();
    }
    if (!transactionFailed_) {
        // A transaction that wrote nothing proves nothing about saving, so it leaves an earlier
        // error in place.
        if (writes > 0) lastError_.clear();
        // Applied in the order written, so a key set to 1 and then to 2 ends as 2, as in the file.
        for (std::size_t i = 0; i < writes; ++i) {
            const auto& [key, value] = transactionWrites_[i];
            ForgetInMemory(key);
            CopyWritten(key, value);
        }
        return true;
    }
    // The error text was copied into lastError_ at the point of failure, so the rollback can't
    // replace it.
    db_->Rollback();
    log::Error("Preferences: cannot save to {}: {}; kept in memory", file_.string(), lastError_);
    NoteFailedWrite(lastError_);
    for (std::size_t i = 0; i < writes; ++i)
        memory_.insert_or_assign(transactionWrites_[i].first, transactionWrites_[i].second);
    return false;
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const Value* v = Find(key);
    // A Float is not converted, even when whole: a stored 2.0f gives defaultValue.
    return v && v->kind == Kind::Int ? v->i : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const Value* v = Find(key);
    if (!v) return defaultValue;
    if (v->kind == Kind::Float) return v->f;
    // Ints beyond 24 bits may round: 16777217 becomes 16777216.0f.
    if (v->kind == Kind::Int) return static_cast<float>(v->i);
    return defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = Find(key);
    return v && v->kind == Kind::String ? v->s : std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int value) { Write(key, Value{Kind::Int, value, 0, {}}); }
void Preferences::SetFloat(std::string_view key, float value) { Write(key, Value{Kind::Float, 0, value, {}}); }
void Preferences::SetString(std::string_view key, std::string_view value) {
    // Goes through the reused buffer, so a string that fits its storage needs no allocation at
    // this step.
    written_.kind = Kind::String;
    written_.s.assign(value);
    Write(key, written_);
}

// True for an Unreadable value as well, although the typed getters then give their defaults.
bool Preferences::HasKey(std::string_view key) const { return Find(key) != nullptr; }

namespace {

// An int 2 prints as "2" and a float 2.0f as "2.0". Strings and unreadable values are s itself,
// taken by value so that Dump can move it in.
std::string PrintedText(Preferences::Kind kind, int i, float f, std::string s) {
    switch (kind) {
        case Preferences::Kind::Int: return std::to_string(i);
        case Preferences::Kind::Float: return FloatDumpText(f);
        case Preferences::Kind::String:
        case Preferences::Kind::Unreadable: break;
    }
    return s;
}

}  // namespace

// Unlike the typed getters this answers for any kind, so an unreadable value can still be shown.
std::optional<std::string> Preferences::GetText(std::string_view key) const {
    const Value* v = Find(key);
    if (!v) return std::nullopt;
    return PrintedText(v->kind, v->i, v->f, v->s);
}

// Avoids the copy GetString makes, but the pointer has the short life of Find's result: copy the
// string before using the store again.
const std::string* Preferences::FindString(std::string_view key) const {
    const Value* v = Find(key);
    return v && v->kind == Kind::String ? &v->s : nullptr;
}

bool Preferences::IsString(std::string_view key) const {
    const Value* v = Find(key);
    return v && v->kind == Kind::String;
}

void Preferences::DeleteKey(std::string_view key) {
    ForgetInMemory(key);
    if (!db_) return;
    // Removed by hand because this connection's own delete doesn't change the data version and so
    // would not trigger a reload.
    if (auto it = copy_.find(key); it != copy_.end()) copy_.erase(it);
    if (db_->Erase(key)) return lastError_.clear();
    copyVersion_ = -1;  // the file kept it: read it again
    lastError_ = db_->Error();
    log::Error("Preferences: cannot delete \"{}\" from {}: {}", key, file_.string(), lastError_);
}

void Preferences::DeleteAll() {
    memory_.clear();
    // On success the empty copy matches the emptied file, so copyVersion_ can stay as it is.
    copy_.clear();
    if (!db_) return;
    if (db_->EraseAll()) return lastError_.clear();
    // The entries are still in the file, so the emptied copy must be loaded again.
    copyVersion_ = -1;
    lastError_ = db_->Error();
    log::Error("Preferences: cannot clear {}: {}", file_.string(), lastError_);
}

std::vector<Preferences::Entry> Preferences::Dump() const {
    std::map<std::string, Value, std::less<>> all;
    // Reads the table itself, not copy_. If reading stops partway, the rows already seen are still
    // listed.
    if (db_ && !db_->Each([&](std::string_view key, const Value& v) { all.insert_or_assign(std::string(key), v); }))
        log::Error("Preferences: cannot read {}: {}", file_.string(), db_->Error());
    // Laid over the file's rows, so an unsaved value wins: with a = 1 in the file and a = 2 in
    // memory, a is listed once, as 2.
    for (const auto& [key, v] : memory_) all.insert_or_assign(key, v);

    std::vector<Entry> entries;
    entries.reserve(all.size());
    for (auto& [key, v] : all) {
        entries.push_back({key, v.kind, PrintedText(v.kind, v.i, v.f, std::move(v.s))});
    }
    return entries;
}

}  // namespace engine
