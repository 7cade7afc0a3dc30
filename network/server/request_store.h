// Song requests in SQLite (WAL mode, parameterised statements only). Thread-safe.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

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

// Validates a decoded POST body: artist, title and requester non-blank texts after trimming,
// message and spotifyUrl texts or null; every field within its limit.
RequestCheck checkRequestBody(const nlohmann::json& body);

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RequestStore {
public:
    explicit RequestStore(const std::string& path);
    ~RequestStore();
    RequestStore(const RequestStore&) = delete;
    RequestStore& operator=(const RequestStore&) = delete;

    // Stores a new pending request and returns it as the API shows it.
    nlohmann::json add(const NewRequest& r);
    // Newest first, at most limit entries.
    nlohmann::json list(int limit);
    // Sets the status of request id; false when there is no such request.
    bool setStatus(int64_t id, const std::string& status);

    static bool isValidStatus(const std::string& status);

private:
    nlohmann::json rowToJson(sqlite3_stmt* st) const;
    void exec(const char* sql);

    sqlite3* _db = nullptr;
    std::mutex _mutex;
};

}  // namespace olvani::net
