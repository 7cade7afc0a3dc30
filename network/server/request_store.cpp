#include "request_store.h"

#include <ctime>

namespace olvani::net {
namespace {

std::string trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Reads one text field. Returns an error text, or empty when the field is fine.
std::string readField(const nlohmann::json& body, const char* key, const char* label, size_t limit,
                      bool required, std::optional<std::string>& out) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        if (required) return std::string("Bitte ") + label + " angeben.";
        return {};
    }
    if (!it->is_string()) return std::string(label) + " muss ein Text sein.";
    const std::string v = trim(it->get<std::string>());
    if (v.find('\0') != std::string::npos)
        return std::string(label) + " enthält ungültige Zeichen.";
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

std::string isoNowUtc() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

struct Stmt {
    sqlite3_stmt* st = nullptr;
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw StoreError(sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(st); }
    void text(int i, const std::optional<std::string>& v) {
        if (v)
            sqlite3_bind_text(st, i, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, i);
    }
};

}  // namespace

RequestCheck checkRequestBody(const nlohmann::json& body) {
    RequestCheck result;
    if (!body.is_object()) {
        result.error = "Ungültige Anfrage: ein JSON-Objekt wird erwartet.";
        return result;
    }
    std::optional<std::string> artist, title, requester, message, spotify;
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
    result.request = NewRequest{*artist, *title, *requester, message, spotify};
    return result;
}

RequestStore::RequestStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string msg = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw StoreError("cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(_db, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec(
        "CREATE TABLE IF NOT EXISTS requests ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " artist TEXT NOT NULL, title TEXT NOT NULL, requester TEXT NOT NULL,"
        " message TEXT, spotify_url TEXT,"
        " status TEXT NOT NULL DEFAULT 'pending'"
        "  CHECK (status IN ('pending','approved','denied','played')),"
        " created_at TEXT NOT NULL)");
}

RequestStore::~RequestStore() {
    sqlite3_close(_db);
}

void RequestStore::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown";
        sqlite3_free(err);
        throw StoreError(msg);
    }
}

bool RequestStore::isValidStatus(const std::string& s) {
    return s == "pending" || s == "approved" || s == "denied" || s == "played";
}

nlohmann::json RequestStore::rowToJson(sqlite3_stmt* st) const {
    auto col = [st](int i) -> nlohmann::json {
        if (sqlite3_column_type(st, i) == SQLITE_NULL) return nullptr;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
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

nlohmann::json RequestStore::add(const NewRequest& r) {
    std::lock_guard lock(_mutex);
    Stmt st(_db,
            "INSERT INTO requests (artist, title, requester, message, spotify_url, status, "
            "created_at) VALUES (?1, ?2, ?3, ?4, ?5, 'pending', ?6) RETURNING id, artist, title, "
            "requester, message, spotify_url, status, created_at");
    st.text(1, r.artist);
    st.text(2, r.title);
    st.text(3, r.requester);
    st.text(4, r.message);
    st.text(5, r.spotifyUrl);
    st.text(6, isoNowUtc());
    if (sqlite3_step(st.st) != SQLITE_ROW) throw StoreError(sqlite3_errmsg(_db));
    nlohmann::json row = rowToJson(st.st);
    if (sqlite3_step(st.st) != SQLITE_DONE) throw StoreError(sqlite3_errmsg(_db));
    return row;
}

nlohmann::json RequestStore::list(int limit) {
    std::lock_guard lock(_mutex);
    Stmt st(_db,
            "SELECT id, artist, title, requester, message, spotify_url, status, created_at "
            "FROM requests ORDER BY id DESC LIMIT ?1");
    sqlite3_bind_int(st.st, 1, limit);
    nlohmann::json out = nlohmann::json::array();
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) out.push_back(rowToJson(st.st));
    if (rc != SQLITE_DONE) throw StoreError(sqlite3_errmsg(_db));
    return out;
}

bool RequestStore::setStatus(int64_t id, const std::string& status) {
    if (!isValidStatus(status)) throw StoreError("unknown status " + status);
    std::lock_guard lock(_mutex);
    Stmt st(_db, "UPDATE requests SET status = ?1 WHERE id = ?2");
    st.text(1, status);
    sqlite3_bind_int64(st.st, 2, id);
    if (sqlite3_step(st.st) != SQLITE_DONE) throw StoreError(sqlite3_errmsg(_db));
    return sqlite3_changes(_db) > 0;
}

}  // namespace olvani::net
