/*
 * Accepts TCP connections, parses the HTTP requests that arrive on them and answers through the
 * handlers of a route table. HttpServer owns one Core, whose I/O context, worker pool and limits
 * are shared by its listeners and connections. listen() arms accept(), which turns a new socket
 * into a Session; the Session goes through readHeader, readBody if there is a body, dispatch and
 * send, then back to readHeader while the connection is kept alive. A Session has no owner besides
 * the callbacks that hold it, so it ends when no operation is pending. Call listen() for the
 * listeners first, then start(), and stop() from a thread outside both pools.
 */
#include "http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <cstdio>
#include <future>
#include <thread>

namespace olvani::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// The -1 lets decodeUrl test a digit before it uses the value; "c" gives 'c' - 'a' + 10 = 12.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; with form, "+" is a space. A "%" not followed by two hex digits stays.
std::string decodeUrl(std::string_view s, bool form) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // i + 2 must be a valid index, so a "%4" at the end is copied as it stands. "%41" has size
        // 3 and passes with i = 0: 4 * 16 + 1 = 65, the letter A.
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            // Skips the two digits, so the decoded character is not examined again: "%2541"
            // becomes "%41", not "A".
            i += 2;
        } else {
            out += form && s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

// Copies nothing: the view is valid only as long as the message it points into.
std::string_view toStd(beast::string_view s) {
    return {s.data(), s.size()};
}

// Pending accepts and sessions keep references to a Listener, so it must not move in memory; this
// is why Core holds it through a unique_ptr.
struct Listener {
    std::string name;
    std::shared_ptr<const HttpRoutes> routes;
    tcp::acceptor acceptor;
    asio::steady_timer retry;  // pauses accepting after a failure (out of descriptors)
};

// Everything the connections share. Members are destroyed in reverse order: the worker pool
// and the listeners before the I/O context, the counters after it.
struct Core {
    HttpLimits limits;
    HttpHooks hooks;
    // Sessions come and go on different I/O threads, hence atomic.
    std::atomic<size_t> connections{0};
    asio::io_context io;
    std::vector<std::unique_ptr<Listener>> listeners;
    // Empty until start(); dispatch() uses it unchecked, which holds because no callback runs
    // before the I/O threads exist.
    std::optional<asio::thread_pool> workers;
    // Without this guard run() would return, and its thread end, as soon as the context had
    // nothing pending.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    std::vector<std::thread> threads;

    // Called on I/O threads and on worker threads, so the errorPage hook must stand concurrent
    // calls. Without a hook the answer has a status and no body.
    HttpResponse errorResponse(int status) const {
        HttpResponse res;
        res.status = status;
        if (hooks.errorPage) hooks.errorPage(res);
        return res;
    }
};

// One client connection. Every callback runs on the connection's strand; a handler on the
// worker pool gets a copy of the request and posts its answer back to the strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    // The buffer may grow to twice the header limit and carries body data as well. If the client
    // is already gone, remote_endpoint fails and _remote stays empty.
    Session(tcp::socket socket, Core& core, const Listener& listener)
        : _stream(std::move(socket)),
          _core(core),
          _listener(listener),
          _buffer(2 * core.limits.maxHeader) {
        ++_core.connections;
        beast::error_code ec;
        const auto peer = _stream.socket().remote_endpoint(ec);
        if (!ec) _remote = peer.address().to_string();
    }
    // Balances the increment in the constructor and frees a place under maxConnections.
    ~Session() { --_core.connections; }

    // Needs a shared_ptr owner already, so it cannot be part of the constructor. The dispatch
    // moves the work onto the strand.
    void start() {
        asio::dispatch(_stream.get_executor(), [self = shared_from_this()] { self->readHeader(); });
    }

private:
    const HttpLimits& limits() const { return _core.limits; }

    void readHeader() {
        // A parser handles one message, so each request gets a new one. _buffer is kept, since it
        // may already hold the beginning of the next request.
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(limits().maxHeader));
        _parser->body_limit(limits().maxBody);
        // Set once for the whole header, not per read, so slow bytes do not extend it. On a
        // kept-alive connection it also limits the idle time between two requests.
        _stream.expires_after(limits().headerDeadline);
        http::async_read_header(
            _stream, _buffer, *_parser,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec) {
        if (ec) return refuse(ec);
        _arrived = Clock::now();
        // No body follows, as with a plain GET, so there is nothing more to read.
        if (_parser->is_done()) return dispatch();
        // Such a client holds its body back until it gets this interim answer; reading straight on
        // could leave both sides waiting.
        if (beast::iequals(_parser->get()[http::field::expect], "100-continue")) {
            // Static because the buffer passed to async_write must stay valid until the write
            // completes.
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            _stream.expires_after(limits().writeDeadline);
            asio::async_write(_stream, asio::buffer(kContinue.data(), kContinue.size()),
                              [self = shared_from_this()](beast::error_code ec, size_t) {
                                  if (ec) return self->close();
                                  self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody() {
        // Replaces the deadline of the phase before and covers the whole body, however many reads
        // it takes.
        _stream.expires_after(limits().bodyDeadline);
        http::async_read(_stream, _buffer, *_parser,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             if (ec) return self->refuse(ec);
                             self->dispatch();
                         });
    }

    // A request that failed to arrive: answered when it was too large or malformed, dropped
    // when the client went away or ran out of time.
    void refuse(beast::error_code ec) {
        // Stays 0 for errors that get no answer, such as a timeout, a reset or a client that
        // closed an idle connection.
        int status = 0;
        // Decides which part was too large: a full buffer means 431 before the header is complete
        // and 413 after it. It also tells whether method and target can be taken from the parser.
        const bool headerDone = _parser->is_header_done();
        if (ec == http::error::header_limit)
            status = requestLineTooLong() ? 414 : 431;
        else if (ec == http::error::body_limit)
            status = 413;
        else if (ec == http::error::buffer_overflow)
            status = headerDone ? 413 : 431;
        else if (ec.category() == http::make_error_code(http::error::bad_method).category() &&
                 ec != http::error::end_of_stream && ec != http::error::partial_message)
            status = 400;
        if (status == 0) return close();

        HttpRequest req;
        req.listener = _listener.name;
        req.remoteAddr = _remote;
        req.method = headerDone ? std::string(toStd(_parser->get().method_string())) : "-";
        req.path = headerDone ? std::string(toStd(_parser->get().target())) : "-";
        _version = headerDone ? _parser->get().version() : 11;
        // An earlier HEAD request on this connection may have left this true, and send() would
        // then strip the body of the error page.
        _head = false;
        HttpResponse res = _core.errorResponse(status);
        send(req, res, true);
    }

    // After a header that is too long: true when not even the request line ended within the
    // limit (414), false when the fields made it too long (431). The parser knows the target
    // once it has read the request line.
    bool requestLineTooLong() const { return _parser->get().target().empty(); }

    void dispatch() {
        auto& msg = _parser->get();
        HttpRequest req;
        req.listener = _listener.name;
        req.method = std::string(toStd(msg.method_string()));
        // A view into the parser's message, which the next readHeader() replaces; what the request
        // keeps of it is therefore copied.
        const std::string_view target = toStd(msg.target());
        const auto q = target.find('?');
        // The split comes before the decoding, so an encoded "%3F" stays part of the path and does
        // not start a query. Without "?" q is npos and substr takes the whole target.
        req.path = decodeUrl(target.substr(0, q), false);
        if (q != std::string_view::npos) req.query = std::string(target.substr(q + 1));
        req.body = std::move(msg.body());
        req.remoteAddr = _remote;
        req.arrived = _arrived;
        _version = msg.version();
        _head = msg.method() == http::verb::head;
        // With keepAliveMax = 100 the 99th request still gives 99 < 100, and the 100th makes this
        // false, so its answer closes the connection.
        _keepAlive = msg.keep_alive() && ++_served < limits().keepAliveMax;

        std::string allowed;
        const HttpRoutes::Route* route = _listener.routes->find(req.method, req.path, allowed);
        if (!route) {
            // find() leaves allowed empty only when no route has the path; otherwise the path
            // exists and just the method is wrong.
            HttpResponse res = _core.errorResponse(allowed.empty() ? 404 : 405);
            if (!allowed.empty()) res.headers.emplace_back("Allow", allowed);
            return send(req, res, false);
        }
        // Runs right here on the I/O thread, which serves no other connection until the handler
        // returns.
        if (route->work == HttpWork::Inline) {
            HttpResponse res = run(*route, req);
            return send(req, res, false);
        }
        // self keeps the session alive while the handler works, and the route pointer stays valid
        // because the listener holds its table. The session starts no read or write meanwhile, so
        // the stream deadlines do not limit the handler.
        asio::post(*_core.workers, [self = shared_from_this(), route, req = std::move(req)]() {
            HttpResponse res = self->run(*route, req);
            // The stream may only be touched on its strand, so the worker hands the answer back
            // and does not write it itself.
            asio::post(self->_stream.get_executor(),
                       [self, req = std::move(req), res = std::move(res)]() mutable {
                           self->send(req, res, false);
                       });
        });
    }

    // Runs a handler; an exception becomes a 500 answer. Thread-safe.
    HttpResponse run(const HttpRoutes::Route& route, const HttpRequest& req) const {
        HttpResponse res;
        try {
            route.handler(req, res);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "handler error on %s %s: %s\n", loggable(req.method).c_str(),
                         loggable(req.path).c_str(), e.what());
            // Replaces the whole response, so nothing the handler had filled in before it threw
            // reaches the client.
            res = _core.errorResponse(500);
        }
        return res;
    }

    // Writes the answer. refused: the request was not read to its end, so the connection
    // closes after the answer, reading away what the client still sends for a while.
    void send(const HttpRequest& req, HttpResponse& res, bool refused) {
        // Must come before the body is moved out below, or the hook would see an empty body.
        if (_core.hooks.log) _core.hooks.log(req, res);
        // A member and not a local, because the message must live until the asynchronous write has
        // finished.
        _res.emplace();
        auto& m = *_res;
        m.version(_version);
        m.result(static_cast<unsigned>(res.status));
        if (!res.contentType.empty()) m.set(http::field::content_type, res.contentType);
        for (const auto& [name, value] : res.headers) m.set(name, value);
        m.keep_alive(_keepAlive && !refused);
        m.body() = std::move(res.body);
        // Sets the length field from the body, so it has to follow the body's assignment and
        // precede the clearing for HEAD.
        m.prepare_payload();
        if (_head) m.body().clear();  // the length of what GET would send stays in the header
        _stream.expires_after(limits().writeDeadline);
        http::async_write(_stream, m,
                          [self = shared_from_this(), keep = m.keep_alive(), refused](
                              beast::error_code ec, size_t) {
                              if (ec) return self->close();
                              if (refused) return self->linger();
                              if (!keep) return self->close();
                              // Starts the next read only after the answer is written, so
                              // pipelined requests are answered one at a time and in order.
                              self->readHeader();
                          });
    }

    // Closing with unread input could make the system send a reset, which may destroy the answer
    // before the client has read it. Ending only the sending side tells the client the answer is
    // complete while the input is still read.
    void linger() {
        beast::error_code ec;
        _stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        _buffer.clear();
        _buffer.shrink_to_fit();
        _drain = std::make_unique<std::array<char, 16384>>();
        _drained = 0;
        // Set once for the whole drain; drain() does not renew it, so a client that keeps sending
        // cannot prolong it.
        _stream.expires_after(limits().lingerTime);
        drain();
    }

    void drain() {
        _stream.async_read_some(asio::buffer(*_drain),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    self->_drained += n;
                                    // With the default of 65536 bytes, four full reads of 16384
                                    // reach the limit without exceeding it; the next byte closes
                                    // the connection. End of input and the deadline arrive here as
                                    // ec.
                                    if (ec || self->_drained > self->limits().lingerBytes)
                                        return self->close();
                                    self->drain();
                                });
    }

    // Starts no further operation, so the session is destroyed once the last callback holding it
    // is gone.
    void close() {
        beast::error_code ec;
        _stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        _stream.close();
    }

    beast::tcp_stream _stream;
    // Outlives the session: callbacks left in the I/O context are destroyed with it, while the
    // rest of Core above it still exists.
    Core& _core;
    const Listener& _listener;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::optional<http::response<http::string_body>> _res;
    std::unique_ptr<std::array<char, 16384>> _drain;
    size_t _drained = 0;
    std::string _remote;
    Clock::time_point _arrived;
    // Major times ten plus minor, so 11 is HTTP/1.1; an answer repeats the version of its request.
    unsigned _version = 11;
    unsigned _served = 0;
    bool _head = false;
    bool _keepAlive = false;
};

// Handles one connection and then arms itself again, so one accept is pending per listener. The
// new strand becomes the executor of the socket and later of its session.
void accept(Core& core, Listener& l) {
    l.acceptor.async_accept(asio::make_strand(core.io),
                            [&core, &l](beast::error_code ec, tcp::socket socket) {
                                // stop() has closed the acceptor; returning without a new accept
                                // ends the loop.
                                if (ec == asio::error::operation_aborted || !l.acceptor.is_open())
                                    return;
                                if (ec) {
                                    // Out of descriptors or memory: try again shortly instead of
                                    // spinning.
                                    l.retry.expires_after(std::chrono::milliseconds(50));
                                    l.retry.async_wait([&core, &l](beast::error_code e) {
                                        // A cancelled timer reports an error, so a listener that
                                        // is being closed does not start accepting again.
                                        if (!e) accept(core, l);
                                    });
                                    return;
                                }
                                // Above the limit the connection is still accepted and closed at
                                // once, so the client gets a quick end and does not wait in the
                                // backlog.
                                if (core.connections.load() >= core.limits.maxConnections) {
                                    socket.close(ec);
                                } else {
                                    // Sends small answers at once and does not hold them back to
                                    // fill a packet.
                                    socket.set_option(tcp::no_delay(true), ec);
                                    std::make_shared<Session>(std::move(socket), core, l)->start();
                                }
                                accept(core, l);
                            });
}

}  // namespace

std::string loggable(std::string_view s) {
    std::string out;
    // The limit counts input bytes; an escaped one takes four characters in the result, so a
    // newline becomes \x0a and the record stays on one line. unsigned char matters: as negative
    // values, UTF-8 bytes would fall below 0x20 and be escaped too.
    for (unsigned char c : s.substr(0, 200)) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > 200) out += "...";
    return out;
}

// Splits at "&" and "=" first and decodes afterwards, so an encoded "%26" inside a value does not
// cut it. For "a=1&a=2" the name a gives "1"; a name without "=" gives an empty string, not
// nullopt.
std::optional<std::string> HttpRequest::param(std::string_view name) const {
    const std::string_view q = query;
    size_t pos = 0;
    while (pos <= q.size()) {
        size_t amp = q.find('&', pos);
        if (amp == std::string_view::npos) amp = q.size();
        const std::string_view pair = q.substr(pos, amp - pos);
        const auto eq = pair.find('=');
        if (!pair.empty() && decodeUrl(pair.substr(0, eq), true) == name)
            return eq == std::string_view::npos ? std::string()
                                                : decodeUrl(pair.substr(eq + 1), true);
        // For the last pair amp is q.size(), so pos passes the end and the loop stops; an empty
        // query ends after one empty pair.
        pos = amp + 1;
    }
    return std::nullopt;
}

// May move the stored routes and so invalidate pointers returned by find(); fill the table before
// it serves requests.
void HttpRoutes::add(std::string method, std::string path, HttpHandler handler, HttpWork work) {
    _routes.push_back({std::move(method), std::move(path), std::move(handler), work});
}

const HttpRoutes::Route* HttpRoutes::find(std::string_view method, std::string_view path,
                                          std::string& allowed) const {
    allowed.clear();
    const std::string_view wanted = method == "HEAD" ? "GET" : method;
    const Route* hit = nullptr;
    // Goes on after a hit so that allowed becomes complete: GET and POST on one path give "GET,
    // HEAD, POST". If a method and path were added twice, the later entry wins.
    for (const auto& r : _routes) {
        if (r.path != path) continue;
        if (!allowed.empty()) allowed += ", ";
        allowed += r.method;
        if (r.method == "GET") allowed += ", HEAD";
        if (r.method == wanted) hit = &r;
    }
    return hit;
}

// Keeps the Asio and Beast types out of the header.
struct HttpServer::State {
    Core core;
};

HttpServer::HttpServer(HttpLimits limits, HttpHooks hooks) : _state(std::make_unique<State>()) {
    _state->core.limits = limits;
    _state->core.hooks = std::move(hooks);
}

HttpServer::~HttpServer() {
    // Does nothing when stop() has already run or the server was never started.
    stop();
}

bool HttpServer::listen(const std::string& name, const std::string& host, int port,
                        std::shared_ptr<const HttpRoutes> routes) {
    Core& core = _state->core;
    beast::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) return false;
    auto l = std::make_unique<Listener>(
        Listener{name, std::move(routes), tcp::acceptor(core.io), asio::steady_timer(core.io)});
    // The cast does not check the range; the caller must pass a valid port.
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    // The steps build on each other, and ec keeps the first failure because later steps are
    // skipped. On failure the Listener is destroyed, which closes the socket.
    l->acceptor.open(endpoint.protocol(), ec);
    if (!ec) l->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) l->acceptor.bind(endpoint, ec);
    if (!ec) l->acceptor.listen(1024, ec);
    if (ec) return false;
    // The reference stays valid after the move below, as only the pointer moves. The handler does
    // not run until start() provides threads.
    accept(core, *l);
    core.listeners.push_back(std::move(l));
    return true;
}

void HttpServer::start() {
    Core& core = _state->core;
    // The pool must exist before the first I/O thread, which may dispatch a request to it at once.
    core.workers.emplace(static_cast<size_t>(core.limits.workerThreads));
    core.keepRunning.emplace(core.io.get_executor());
    for (int i = 0; i < core.limits.ioThreads; ++i)
        core.threads.emplace_back([&core] { core.io.run(); });
}

void HttpServer::stop() {
    Core& core = _state->core;
    // Not started or already stopped. Without an I/O thread the wait below would not end.
    if (core.threads.empty()) return;
    // The acceptors belong to the I/O threads; close them there.
    std::promise<void> closed;
    asio::post(core.io, [&core, &closed] {
        beast::error_code ec;
        for (auto& l : core.listeners) {
            l->acceptor.close(ec);
            l->retry.cancel();
        }
        closed.set_value();
    });
    // The posted task refers to the local promise, so this function must not go on before it has
    // run.
    closed.get_future().wait();
    // Comes before the I/O context stops, so the I/O threads still run while the remaining
    // handlers finish and post their answers.
    if (core.workers) core.workers->join();
    core.keepRunning.reset();
    // Makes run() return without waiting for connections that are still open; otherwise an idle
    // client would delay the joins until its deadline.
    core.io.stop();
    for (auto& t : core.threads) t.join();
    core.threads.clear();
}

}  // namespace olvani::net
