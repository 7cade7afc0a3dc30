/*
 * Checks song requests that arrive as JSON and keeps them in an SQLite table. checkRequestBody()
 * turns a body into a NewRequest or an error text; add() and setStatus() then change the table
 * through the one writer connection, in a transaction run by write(). list() borrows a read-only
 * connection from a small pool, so reads do not queue behind the writer's mutex. These three calls
 * take a deadline, which the connection's busy handler obeys while another connection holds a
 * lock; when time runs out they throw StoreBusy.
 */
#include "request_store.h"

#include <ctime>
#include <thread>

#include "text.h"

namespace olvani::net {

// A connection whose busy handler waits, in short steps, until the deadline of the call that
// uses it; the deadline is set by that call.
struct RequestStore::Connection {
    sqlite3* db = nullptr;
    Clock::time_point deadline;

    Connection(const std::string& path, int flags) {
        // SQLite's own locking is off, so a connection may serve only one thread at a time:
        // _writeMutex ensures this for the writer, ReaderLease for the readers.
        if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the message and must be
            // closed; the text is copied before that.
            std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw StoreError("cannot open " + path + ": " + msg);
        }
        // Keeps result codes to the primary ones, which fail() compares with; an extended busy
        // code would otherwise be taken for a general error.
        sqlite3_extended_result_codes(db, 0);
        // SQLite keeps the this pointer, so a Connection must stay at its address; it is not
        // copyable and is held by unique_ptr.
        sqlite3_busy_handler(
            db,
            [](void* self, int attempt) -> int {
                const auto until = static_cast<Connection*>(self)->deadline;
                const auto now = Clock::now();
                // Returning 0 makes SQLite give up with SQLITE_BUSY; 1 makes it try again.
                if (now >= until) return 0;
                // Waits 1, 2, 4, 8 and 16 ms for attempts 0 to 4, then 25 ms each time. The sleep
                // is cut to the time left, so it does not run on past the deadline.
                const auto step = std::chrono::milliseconds(attempt < 5 ? 1 << attempt : 25);
                std::this_thread::sleep_for(std::min<Clock::duration>(step, until - now));
                return 1;
            },
            this);
    }
    ~Connection() { sqlite3_close(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

namespace {

using Clock = RequestStore::Clock;

// Turns a lock that was not released in time into StoreBusy, so callers can tell it from a real
// failure.
[[noreturn]] void fail(sqlite3* db, int rc) {
    const std::string msg = sqlite3_errmsg(db);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw StoreBusy(msg);
    throw StoreError(msg);
}

void exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(db, rc);
}

// Owns a prepared statement and finalizes it on leaving the scope, also when a step throws.
struct Stmt {
    sqlite3* db;
    sqlite3_stmt* st = nullptr;
    Stmt(sqlite3* d, const char* sql) : db(d) {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc != SQLITE_OK) fail(db, rc);
    }
    ~Stmt() { sqlite3_finalize(st); }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, which is needed
    // because a plain string argument becomes a temporary optional that is gone after this call.
    void text(int i, const std::optional<std::string>& v) {
        if (v)
            sqlite3_bind_text(st, i, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, i);
    }
    // One step; throws unless it gives `expected` (SQLITE_ROW or SQLITE_DONE).
    void step(int expected) {
        const int rc = sqlite3_step(st);
        // A row where none was expected, or the reverse, is no SQLite error code, so it is
        // reported as SQLITE_ERROR.
        if (rc != expected) fail(db, rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_ERROR : rc);
    }
};

// Reads one text field. Returns an error text, or empty when the field is fine.
std::string readField(const nlohmann::json& body, const char* key, const char* label, size_t limit,
                      bool required, std::optional<std::string>& out) {
    const auto it = body.find(key);
    // A JSON null counts as absent. An optional field then leaves out unset, which is stored as
    // NULL.
    if (it == body.end() || it->is_null()) {
        if (required) return std::string("Bitte ") + label + " angeben.";
        return {};
    }
    if (!it->is_string()) return std::string(label) + " muss ein Text sein.";
    const std::string v = trimBlank(it->get_ref<const std::string&>());
    // A NUL character would cut the text short wherever it is used as a C string.
    if (v.find('\0') != std::string::npos)
        return std::string(label) + " enthält ungültige Zeichen.";
    // Text of blanks only is treated like a missing field: an error if required, otherwise unset.
    if (v.empty()) {
        if (required) return std::string("Bitte ") + label + " angeben.";
        return {};
    }
    if (codePoints(v) > limit)
        return std::string(label) + " ist zu lang (höchstens " + std::to_string(limit) +
               " Zeichen).";
    out = v;
    return {};
}

// The fixed form with 20 characters fits the buffer and sorts as text in order of time. gmtime_r
// fills a local tm, so threads do not share one.
std::string isoNowUtc() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Reads columns by position, so the SELECT in list() and the RETURNING in add() must keep this
// order.
nlohmann::json rowToJson(sqlite3_stmt* st) {
    auto col = [st](int i) -> nlohmann::json {
        if (sqlite3_column_type(st, i) == SQLITE_NULL) return nullptr;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        // Copies the text, since SQLite's pointer ends with the next step or with the statement.
        // The explicit size does not rely on a terminating zero.
        return std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i)));
    };
    return {{"id", sqlite3_column_int64(st, 0)},
            {"artist", col(1)},
            {"title", col(2)},
            {"requester", col(3)},
            {"message", col(4)},
            {"spotifyUrl", col(5)},
            {"status", col(6)},
            {"createdAt", col(7)}};
}

// Idle read-only connections kept for the next reads.
constexpr size_t kIdleReaders = 8;

}  // namespace

RequestCheck checkRequestBody(const nlohmann::json& body) {
    RequestCheck result;
    if (!body.is_object()) {
        result.error = "Ungültige Anfrage: ein JSON-Objekt wird erwartet.";
        return result;
    }
    std::optional<std::string> artist, title, requester, message, spotify;
    // The list is built completely before the loop starts, so the five fields are read in this
    // order and the first error is the one reported.
    for (auto e : {readField(body, "artist", "Künstler", kMaxArtist, true, artist),
                   readField(body, "title", "Titel", kMaxTitle, true, title),
                   readField(body, "requester", "Dein Name", kMaxRequester, true, requester),
                   readField(body, "message", "Nachricht", kMaxMessage, false, message),
                   readField(body, "spotifyUrl", "Spotify-Link", kMaxSpotifyUrl, false, spotify)}) {
        if (!e.empty()) {
            result.error = e;
            return result;
        }
    }
    // Dereferencing is valid here: a required field that stayed unset has produced an error above.
    result.request = NewRequest{*artist, *title, *requester, message, spotify};
    return result;
}

// A read-only connection taken from the pool for one call and given back after it.
class RequestStore::ReaderLease {
public:
    ReaderLease(RequestStore& store, Clock::time_point deadline) : _store(store) {
        {
            // The lock covers only the pool; opening a new connection below happens outside it and
            // does not hold up other readers.
            std::lock_guard lock(store._readersMutex);
            if (!store._idleReaders.empty()) {
                _conn = std::move(store._idleReaders.back());
                store._idleReaders.pop_back();
            }
        }
        // The pool does not limit the number of readers. Ten reads at once use ten connections, of
        // which eight are kept afterwards and two closed.
        if (!_conn) _conn = std::make_unique<Connection>(store._path, SQLITE_OPEN_READONLY);
        // Set anew for each lease, because a pooled connection still has the deadline of its last
        // call.
        _conn->deadline = deadline;
    }
    ~ReaderLease() {
        std::lock_guard lock(_store._readersMutex);
        if (_store._idleReaders.size() < kIdleReaders)
            _store._idleReaders.push_back(std::move(_conn));
    }
    sqlite3* db() const { return _conn->db; }

private:
    RequestStore& _store;
    std::unique_ptr<Connection> _conn;
};

RequestStore::RequestStore(const std::string& path) : _path(path) {
    _writer = std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Needed before the first statement: with the default value the busy handler would give up at
    // once on a locked database.
    _writer->deadline = Clock::now() + std::chrono::seconds(10);
    // In this mode readers and a writer do not block each other, which suits the separate read
    // connections.
    exec(_writer->db, "PRAGMA journal_mode=WAL");
    // A request answered 201 is on disk, not only in the operating system's cache.
    exec(_writer->db, "PRAGMA synchronous=FULL");
    exec(_writer->db,
         "CREATE TABLE IF NOT EXISTS requests ("
         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " artist TEXT NOT NULL, title TEXT NOT NULL, requester TEXT NOT NULL,"
         " message TEXT, spotify_url TEXT,"
         " status TEXT NOT NULL DEFAULT 'pending'"
         "  CHECK (status IN ('pending','approved','denied','played')),"
         " created_at TEXT NOT NULL)");
}

// Defined here, where Connection is a complete type that unique_ptr can delete.
RequestStore::~RequestStore() = default;

bool RequestStore::isValidStatus(const std::string& s) {
    // The same four words stand in the table's CHECK constraint; change both together.
    return s == "pending" || s == "approved" || s == "denied" || s == "played";
}

// Runs body(db) in one write transaction on the writer connection. Waits for the connection
// and for the database's write lock until the deadline, then gives up with StoreBusy.
template <class F>
auto RequestStore::write(Clock::time_point deadline, F&& body) {
    // Waits for other threads of this process; the busy handler then waits for other connections,
    // up to the same deadline.
    std::unique_lock lock(_writeMutex, deadline);
    if (!lock.owns_lock()) throw StoreBusy("the writer connection stayed busy");
    sqlite3* db = _writer->db;
    _writer->deadline = deadline;
    // Takes the write lock right away, so waiting happens before body runs and not in the middle
    // of its work. It stands outside the try because a failed BEGIN leaves nothing to roll back.
    exec(db, "BEGIN IMMEDIATE");
    try {
        auto result = body(db);
        // The statements made in body are finalized by now, since they ended with its scope.
        exec(db, "COMMIT");
        return result;
    } catch (...) {
        // After some errors SQLite has already rolled back by itself; autocommit is then on again
        // and a second ROLLBACK would fail. The original exception goes on to the caller.
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

nlohmann::json RequestStore::add(const NewRequest& r, Clock::time_point deadline) {
    return write(deadline, [&](sqlite3* db) {
        Stmt st(db,
                "INSERT INTO requests (artist, title, requester, message, spotify_url, status, "
                "created_at) VALUES (?1, ?2, ?3, ?4, ?5, 'pending', ?6) RETURNING id, artist, "
                "title, requester, message, spotify_url, status, created_at");
        st.text(1, r.artist);
        st.text(2, r.title);
        st.text(3, r.requester);
        st.text(4, r.message);
        st.text(5, r.spotifyUrl);
        st.text(6, isoNowUtc());
        // The first step inserts and returns the stored row with its new id. It is converted
        // before the second step, which completes the statement and ends the row.
        st.step(SQLITE_ROW);
        nlohmann::json row = rowToJson(st.st);
        st.step(SQLITE_DONE);
        return row;
    });
}

nlohmann::json RequestStore::list(int limit, Clock::time_point deadline) {
    // Declared before the statement, so it is destroyed after it and the connection returns to the
    // pool with no open statement.
    ReaderLease reader(*this, deadline);
    Stmt st(reader.db(),
            "SELECT id, artist, title, requester, message, spotify_url, status, created_at "
            "FROM requests ORDER BY id DESC LIMIT ?1");
    // SQLite takes a negative limit as no limit; 0 gives an empty array.
    sqlite3_bind_int(st.st, 1, limit);
    nlohmann::json out = nlohmann::json::array();
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) out.push_back(rowToJson(st.st));
    // An error midway discards the rows read so far, so a caller does not take a partial list for
    // a complete one.
    if (rc != SQLITE_DONE) fail(reader.db(), rc);
    return out;
}

bool RequestStore::setStatus(int64_t id, const std::string& status, Clock::time_point deadline) {
    // Rejected before the writer is locked, so a wrong word does not wait for the database.
    if (!isValidStatus(status)) throw StoreError("unknown status " + status);
    return write(deadline, [&](sqlite3* db) {
        Stmt st(db, "UPDATE requests SET status = ?1 WHERE id = ?2");
        st.text(1, status);
        sqlite3_bind_int64(st.st, 2, id);
        st.step(SQLITE_DONE);
        // Counts the rows matched by the id, even if the status was the same before; false
        // therefore means that the id does not exist.
        return sqlite3_changes(db) > 0;
    });
}

}  // namespace olvani::net
