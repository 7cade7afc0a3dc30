// Song requests in SQLite (WAL mode, parameterised statements only). Thread-safe.
//
// One writer connection and a pool of read-only connections: in WAL mode a read never waits
// for a write, in this process or another. Every call carries a deadline; a call that cannot
// get its lock by then fails with StoreBusy and leaves nothing behind, so a caller can tell
// its client "not stored" while the client still listens.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace olvani::net {

struct NewRequest {
    std::string artist;
    std::string title;
    std::string requester;
    std::optional<std::string> message;
    std::optional<std::string> spotifyUrl;
};

// Outcome of checking a POST body: either a request or a German message for the listener.
struct RequestCheck {
    std::optional<NewRequest> request;
    std::string error;
};

// Limits on the fields, in characters (Unicode code points).
inline constexpr size_t kMaxArtist = 200;
inline constexpr size_t kMaxTitle = 200;
inline constexpr size_t kMaxRequester = 80;
inline constexpr size_t kMaxMessage = 500;
inline constexpr size_t kMaxSpotifyUrl = 300;

// Validates a decoded POST body: artist, title and requester non-blank texts after trimming
// (Unicode blanks, see trimBlank), message and spotifyUrl texts or null; every field within
// its limit. Fields are stored trimmed; an optional field that is blank is stored as null.
RequestCheck checkRequestBody(const nlohmann::json& body);

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database stayed locked (by another writer, here or in another process) until the
// call's deadline. Nothing was changed.
class StoreBusy : public StoreError {
public:
    using StoreError::StoreError;
};

class RequestStore {
public:
    using Clock = std::chrono::steady_clock;

    explicit RequestStore(const std::string& path);
    ~RequestStore();
    RequestStore(const RequestStore&) = delete;
    RequestStore& operator=(const RequestStore&) = delete;

    // Stores a new pending request and returns it as the API shows it. Either the row is
    // committed when this returns, or it throws and the row was never stored.
    nlohmann::json add(const NewRequest& r, Clock::time_point deadline);
    // Newest first, at most limit entries.
    nlohmann::json list(int limit, Clock::time_point deadline);
    // Sets the status of request id; false when there is no such request.
    bool setStatus(int64_t id, const std::string& status, Clock::time_point deadline);

    static bool isValidStatus(const std::string& status);

private:
    struct Connection;
    class ReaderLease;
    template <class F>
    auto write(Clock::time_point deadline, F&& body);

    const std::string _path;
    std::unique_ptr<Connection> _writer;
    std::timed_mutex _writeMutex;
    std::mutex _readersMutex;
    std::vector<std::unique_ptr<Connection>> _idleReaders;
};

}  // namespace olvani::net
