// A small event-driven HTTP/1.1 server for the loopback listeners of the local network.
//
// A few I/O threads serve every connection through epoll (Boost.Asio/Beast); a slow or idle
// client costs a socket and a few hundred bytes, never a thread. Every phase of a request has
// a total deadline: the header must be complete within HttpLimits::headerDeadline of the
// moment the server starts waiting for it, however slowly it trickles in, else the connection
// is dropped. Header and body sizes are capped (the body cap counts the payload of a chunked
// body too); what lies beyond a cap is answered 431/414/413 and read away into a fixed buffer
// for a bounded time before the connection closes. Handlers that may block (a database, an
// upstream server) run on a separate worker pool, so they never hold up the I/O threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace olvani::net {

struct HttpRequest {
    std::string_view listener;  // the name the listener was opened with
    std::string method;         // as sent (a GET route answers HEAD too)
    std::string path;           // percent-decoded, without the query
    std::string query;          // raw, without "?"
    std::string body;
    std::string remoteAddr;
    std::chrono::steady_clock::time_point arrived;  // when the header was complete

    // First value of a query parameter, form-decoded ("+" is a space); nullopt when absent.
    std::optional<std::string> param(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra header fields
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

// Where a handler runs: on the I/O thread (fast, never blocks) or on the worker pool.
enum class HttpWork { Inline, Blocking };

// The routes of one listener: exact paths, each with its methods. A known path asked with
// another method is answered 405 with an Allow field; an unknown path 404. A GET route also
// answers HEAD.
class HttpRoutes {
public:
    void add(std::string method, std::string path, HttpHandler handler,
             HttpWork work = HttpWork::Inline);

    struct Route {
        std::string method;
        std::string path;
        HttpHandler handler;
        HttpWork work;
    };
    // The route for method and path, or nullptr; allowed lists the path's methods (empty for
    // an unknown path).
    const Route* find(std::string_view method, std::string_view path, std::string& allowed) const;

private:
    std::vector<Route> _routes;
};

struct HttpLimits {
    size_t maxBody = 16 * 1024;
    size_t maxHeader = 8 * 1024;  // request line and every field together
    std::chrono::milliseconds headerDeadline{10000};
    std::chrono::milliseconds bodyDeadline{10000};
    std::chrono::milliseconds writeDeadline{10000};
    // After refusing a request whose rest is still coming, read it away for at most this long
    // and this many bytes so that the client sees the answer and not a reset.
    std::chrono::milliseconds lingerTime{2000};
    size_t lingerBytes = 64 * 1024;
    unsigned keepAliveMax = 100;   // requests per connection
    size_t maxConnections = 8192;  // both listeners together; beyond it new ones are closed
    int ioThreads = 2;
    int workerThreads = 16;
};

struct HttpHooks {
    // Called once for every answered request (the access log); from any thread.
    std::function<void(const HttpRequest&, const HttpResponse&)> log;
    // Fills the body of an error the server answers by itself (response.status is set: 400,
    // 404, 405, 413, 414, 431 or 500 for a handler that threw).
    std::function<void(HttpResponse&)> errorPage;
};

// s for a log line: control characters escaped, at most 200 bytes.
std::string loggable(std::string_view s);

class HttpServer {
public:
    HttpServer(HttpLimits limits, HttpHooks hooks);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Opens a listener; false when the address cannot be bound (port in use).
    bool listen(const std::string& name, const std::string& host, int port,
                std::shared_ptr<const HttpRoutes> routes);
    // Starts the I/O threads and the worker pool; returns at once.
    void start();
    // Closes the listeners, lets running handlers finish, and stops every thread.
    void stop();

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace olvani::net
