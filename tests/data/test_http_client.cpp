// The HTTP client against a real loopback server: success codes, total
// time-out (and how precisely it ends), body cap, dropped connections, content
// and framing errors, redirects, TLS, connection reuse, proxies from the
// environment, no cookies.
#include "data/http_client.h"
#include "data/http_response.h"
#include "test_http_server.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

using namespace olvani;
using namespace olvani::testing;
using namespace std::chrono_literals;

// Runs HttpClient against scripted local servers, and feeds HttpResponseReader directly, to check
// the outcome, status, body and error text of answers. The helpers ahead of the class build
// compressed, chunked and TLS material and turn a future into a result. A typical test starts a
// TestHttpServer, assigns a response to a path, sends a request and hands the future to await,
// which keeps the event loop running meanwhile. Table-driven tests get their rows from the _data
// method of the same name. Proxy variables are state shared by the whole process, so they are
// cleared at the start and again after use.
Q_DECLARE_METATYPE(olvani::HttpResult::Outcome)
Q_DECLARE_METATYPE(olvani::testing::ScriptedResponse)

namespace {
// Waits for the future while events are still processed, since calling result() on an unfinished
// one would block this thread. The spy is attached before setFuture, so the finished signal cannot
// be missed. A time-out, or a future that ended without a result as a cancelled one does, gives a
// default-constructed HttpResult.
HttpResult await(QFuture<HttpResult> future, int timeoutMs = 5000) {
    QFutureWatcher<HttpResult> watcher;
    QSignalSpy done(&watcher, &QFutureWatcher<HttpResult>::finished);
    watcher.setFuture(future);
    // On failure QVERIFY executes a bare return, which does not compile in a function that returns
    // a value; the void lambda gives it a place. It leaves only the lambda, so the next line has
    // to deal with the unfinished future.
    if (!future.isFinished()) [&] { QVERIFY(done.wait(timeoutMs)); }();
    if (!future.isFinished() || future.resultCount() == 0) return {};
    return future.result();
}

// `repeat` copies of `data`, gzip-compressed, without holding them all in memory.
QByteArray gzip(const QByteArray& data, int repeat = 1) {
    // Zero-initialising leaves the allocator fields null, which makes zlib use its own defaults.
    z_stream z{};
    // Adding 16 to the window bits selects the gzip wrapper, with its header and checksum trailer,
    // instead of the zlib one.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    char buffer[16384];
    for (int i = 0; i < repeat; ++i) {
        // zlib declares its input pointer without const, but deflate only reads from it.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        z.avail_in = uInt(data.size());
        // Only the last copy finishes the stream. With repeat = 64 the copies 0 to 62 pass
        // Z_NO_FLUSH and copy 63 passes Z_FINISH; with repeat = 0 the loop is skipped and the
        // result is empty.
        const int flush = i + 1 == repeat ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // A completely filled buffer may mean that more output is pending, so deflate is called
        // again. When finishing, the loop also goes on until Z_STREAM_END, otherwise the end of
        // the stream and its trailer could be missing.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            result = deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    deflateEnd(&z);
    return out;
}

// Works on a copy and replaces its whole header list, so headers set earlier on the response are
// lost and all wanted ones belong in one call.
ScriptedResponse withHeaders(ScriptedResponse r, QList<std::pair<QByteArray, QByteArray>> h) {
    r.headers = std::move(h);
    return r;
}

// Only labels the bytes as gzip and does not compress them, which lets a row pass cut-off or
// invalid data.
ScriptedResponse gzipped(const QByteArray& compressed, int status = 200) {
    return withHeaders(ScriptedResponse::json(compressed, status), {{"Content-Encoding", "gzip"}});
}

// A body framed in chunks by hand ("3\r\nabc\r\n0\r\n\r\n"), the close after it.
ScriptedResponse chunked(const QByteArray& framed, bool gzip = false) {
    ScriptedResponse r = ScriptedResponse::json(framed);
    // A chunked body marks its own end, so no length is announced beside it.
    r.announceLength = false;
    r.headers = {{"Transfer-Encoding", "chunked"}};
    // The flag adds the header only. The caller compresses first and chunks the result, because
    // the transfer framing lies outside the content coding.
    if (gzip) r.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    return r;
}

// A self-signed certificate for `name` ("IP:127.0.0.1") in `dir` (cert.pem, key.pem) and
// the server side's TLS configuration with it; false when the test cannot go on (skipped
// without openssl or a TLS back end for the test server).
bool makeCertificate(const QTemporaryDir& dir, const QString& name, QSslConfiguration* server) {
    // qSkip and qFail are called as functions here because the QSKIP and QFAIL macros contain a
    // bare return, which a bool function cannot have. They record the verdict, and the false
    // result tells the caller to leave the test.
    if (!QSslSocket::supportsSsl()) {
        QTest::qSkip("no TLS back end for the test server", __FILE__, __LINE__);
        return false;
    }
    QProcess openssl;
    // The relative names key.pem and cert.pem below are resolved against this directory, so the
    // files go away with the temporary directory.
    openssl.setWorkingDirectory(dir.path());
    // The key is left unencrypted by -nodes, so it can be loaded without a passphrase. The name
    // goes into subjectAltName, which is where it is looked up when the certificate is checked
    // against the host.
    openssl.start(u"openssl"_qs,
                  {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"ec"_qs, u"-pkeyopt"_qs,
                   u"ec_paramgen_curve:prime256v1"_qs, u"-nodes"_qs, u"-days"_qs, u"1"_qs,
                   u"-subj"_qs, u"/CN=Olvani test"_qs, u"-addext"_qs, u"subjectAltName="_qs + name,
                   u"-keyout"_qs, u"key.pem"_qs, u"-out"_qs, u"cert.pem"_qs});
    if (!openssl.waitForStarted()) {
        QTest::qSkip("openssl is needed to make a test certificate", __FILE__, __LINE__);
        return false;
    }
    // A missing openssl skips the test above, while one that runs and fails, or leaves no readable
    // files, counts as a test failure below.
    const bool made = openssl.waitForFinished() && openssl.exitCode() == 0;
    const auto certificates = QSslCertificate::fromPath(dir.filePath(u"cert.pem"_qs));
    QFile keyFile(dir.filePath(u"key.pem"_qs));
    if (!made || certificates.size() != 1 || !keyFile.open(QIODevice::ReadOnly)) {
        QTest::qFail("openssl made no certificate", __FILE__, __LINE__);
        return false;
    }
    *server = QSslConfiguration::defaultConfiguration();
    // The certificate is self-signed, so the same cert.pem serves as the server's identity here
    // and as the trusted authority when a test gives it to the client.
    server->setLocalCertificate(certificates.first());
    // The algorithm has to match the ec key requested above; with another one the PEM data would
    // load as a null key.
    server->setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    return true;
}

// Writes each part as its length in hexadecimal, the bytes and a line end. The 29-byte JSON of
// contentErrors_data in parts of 5 gives five chunks of 5 and one of 4. The size must be positive,
// or the loop would not advance; empty data yields only the last chunk.
QByteArray inChunks(const QByteArray& data, qsizetype size) {
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); i += size) {
        const QByteArray part = data.mid(i, size);
        out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    // The zero-size chunk ends the data, and the blank line after it ends the empty trailer. Both
    // are needed for a complete body.
    return out + "0\r\n\r\n";
}
}  // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    // Only the proxies a test sets are in effect.
    void initTestCase() {
        // Runs once before the first test. A proxy inherited from the developer's shell could
        // otherwise divert the requests meant for the local servers, or an inherited exemption
        // could change the proxy test.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }

    // The success codes decide between success and otherStatus, and both keep the body. A failed
    // call keeps the status already received but expects an empty body.
    void outcomes_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QList<int>>("successCodes");
        QTest::addColumn<HttpResult::Outcome>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        using O = HttpResult::Outcome;
        const QList<int> ok200{200};
        QTest::newRow("200") << ScriptedResponse::json("[1]") << ok200 << O::success << 200
                             << QByteArray("[1]");
        // Success is not the whole 2xx range: a 201 is otherStatus when only 200 is listed.
        QTest::newRow("201 when 200 is asked") << ScriptedResponse::json("{}", 201) << ok200
                                               << O::otherStatus << 201 << QByteArray("{}");
        QTest::newRow("201 exactly") << ScriptedResponse::json("{}", 201) << QList<int>{201}
                                     << O::success << 201 << QByteArray("{}");
        QTest::newRow("503 keeps its body")
            << ScriptedResponse::json("{\"error\":\"x\"}", 503) << ok200 << O::otherStatus << 503
            << QByteArray("{\"error\":\"x\"}");
        QTest::newRow("404") << ScriptedResponse::json("", 404) << ok200 << O::otherStatus << 404
                             << QByteArray();
        // The length of 4000 is announced but the connection closes after 100 bytes. The status
        // line did arrive, so 200 is still reported while the partial body is dropped.
        ScriptedResponse dropped = ScriptedResponse::json(QByteArray(4000, 'x'));
        dropped.dropAfterBodyBytes = 100;
        QTest::newRow("closed mid-body") << dropped << ok200 << O::failed << 200 << QByteArray();
        QTest::newRow("body over the cap") << ScriptedResponse::json(QByteArray(70000, ' '))
                                           << ok200 << O::failed << 200 << QByteArray();
        // The cap is judged before the status, so an oversized 500 is failed and not otherStatus.
        QTest::newRow("error body over the cap")
            << ScriptedResponse::json(QByteArray(70000, ' '), 500) << ok200 << O::failed << 500
            << QByteArray();
        // Without an announced length the excess cannot be seen from the headers; the bytes have
        // to be counted as they arrive.
        ScriptedResponse unannounced = ScriptedResponse::json(QByteArray(70000, ' '));
        unannounced.announceLength = false;
        QTest::newRow("over the cap, no length announced")
            << unannounced << ok200 << O::failed << 200 << QByteArray();
        // Adding a row copied the response, so changing the body here leaves the previous row
        // intact. The length stays unannounced, and the close of the connection ends the body.
        unannounced.body = "[1,2]";
        QTest::newRow("no length announced")
            << unannounced << ok200 << O::success << 200 << QByteArray("[1,2]");
        // The cap is inclusive: exactly 65536 bytes pass.
        QTest::newRow("body at the cap") << ScriptedResponse::json(QByteArray(65536, ' ')) << ok200
                                         << O::success << 200 << QByteArray(65536, ' ');
    }
    void outcomes() {
        QFETCH(ScriptedResponse, response);
        QFETCH(QList<int>, successCodes);
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setResponse("/doc", response);
        HttpClient client;
        HttpRequestOptions options;
        options.successCodes = successCodes;
        // The rows are written for this value: 65536 bytes must pass and 70000 must fail.
        options.maxBodyBytes = 65536;
        const HttpResult result =
            await(client.get(QUrl(server.baseUrl() + QStringLiteral("/doc")), options));
        QTEST(result.outcome, "outcome");
        QTEST(result.status, "status");
        QTEST(result.body, "body");
        // An error text is present exactly when the outcome is failed; an unexpected status alone
        // sets none.
        QCOMPARE(result.error.isEmpty(), result.outcome != HttpResult::Outcome::failed);
    }

    // Answers whose content or framing does not add up fail the call, whatever their
    // status; the cap counts the body as inflated. Valid compressed and chunked bodies pass.
    void contentErrors_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QByteArray>("body");    // of a success
        QTest::addColumn<QString>("errorPart");  // of a failure; empty: a success
        const QByteArray json = "[{\"id\":\"jazz\"},{\"id\":\"rock\"}]";
        const QByteArray packed = gzip(json);
        QTest::newRow("gzip") << gzipped(packed) << json << QString();
        // Chunks of 7 bytes split the compressed stream at arbitrary places, so it has to be
        // inflated across chunk borders.
        QTest::newRow("gzip in chunks") << chunked(inChunks(packed, 7), true) << json << QString();
        // 64 copies of 1024 blanks inflate to exactly 65536 bytes, the largest body allowed.
        QTest::newRow("gzip at the cap")
            << gzipped(gzip(QByteArray(1024, ' '), 64)) << QByteArray(65536, ' ') << QString();
        // 64 MiB of blanks in 64 KiB: far past the cap once inflated.
        QTest::newRow("gzip over the cap")
            << gzipped(gzip(QByteArray(1 << 20, ' '), 64)) << QByteArray() << u"larger than"_qs;
        QTest::newRow("chunked gzip over the cap")
            << chunked(inChunks(gzip(QByteArray(1 << 20, ' '), 8), 4096), true) << QByteArray()
            << u"larger than"_qs;
        QTest::newRow("invalid gzip")
            << gzipped("this is not gzip at all") << QByteArray() << u"invalid gzip"_qs;
        QTest::newRow("invalid gzip on a 500")
            << gzipped("garbage", 500) << QByteArray() << u"invalid gzip"_qs;
        // The gzip trailer is 8 bytes long, so removing 9 also takes the last byte of the
        // compressed data.
        QTest::newRow("gzip cut off")
            << gzipped(packed.left(packed.size() - 9)) << QByteArray() << u"cut off"_qs;
        // Further data after a gzip stream is acceptable only as another gzip member, and these
        // bytes do not start with a gzip header.
        QTest::newRow("junk after the gzip data")
            << gzipped(packed + "junk") << QByteArray() << u"invalid gzip"_qs;
        QTest::newRow("unsupported coding")
            << withHeaders(ScriptedResponse::json(json), {{"Content-Encoding", "br"}})
            << QByteArray() << u"unsupported content coding"_qs;
        QTest::newRow("chunked") << chunked(inChunks(json, 5)) << json << QString();
        // The extension after the semicolon and the trailer field are both legal and must not end
        // up in the body, which is just the 3 bytes of the chunk.
        QTest::newRow("chunk extension and trailer")
            << chunked("3;name=x\r\nabc\r\n0\r\nX-Checksum: 1\r\n\r\n") << QByteArray("abc")
            << QString();
        // Chunk sizes are hexadecimal, so "10" promises 16 bytes, of which only 2 come before the
        // connection closes.
        QTest::newRow("chunked cut off in a chunk")
            << chunked("3\r\n[1,\r\n10\r\n2]") << QByteArray() << u"cut off"_qs;
        // Both chunks are whole and join to the valid JSON [1,2], so only the missing zero-size
        // chunk reveals that the answer is incomplete.
        QTest::newRow("chunked cut off between chunks")
            << chunked("3\r\n[1,\r\n2\r\n2]\r\n") << QByteArray() << u"cut off"_qs;
        // The zero-size chunk is there, but the blank line that closes the trailer is not.
        QTest::newRow("chunked cut off after the last chunk")
            << chunked("2\r\n[]\r\n0\r\n") << QByteArray() << u"cut off"_qs;
        QTest::newRow("malformed chunk size")
            << chunked("3\r\n[1,\r\nzz\r\n2]\r\n0\r\n\r\n") << QByteArray() << u"chunked"_qs;
        // After the 3 bytes "[1," a line end is due, but "2]" follows.
        QTest::newRow("chunk longer than its size")
            << chunked("3\r\n[1,2]\r\n0\r\n\r\n") << QByteArray() << u"chunked"_qs;
        // The size is too large for a signed 64-bit count; letting it wrap round would yield a
        // wrong length.
        QTest::newRow("chunk size overflows")
            << chunked("fffffffffffffffff\r\nx\r\n0\r\n\r\n") << QByteArray() << u"chunked"_qs;
        // A size consists of hexadecimal digits only, but a general number parser would accept the
        // sign.
        QTest::newRow("negative chunk size")
            << chunked("-3\r\nabc\r\n0\r\n\r\n") << QByteArray() << u"chunked"_qs;
        // Eight chunks of 8192 bytes fill the cap of 65536 exactly, and the ninth with the
        // remaining 4464 goes past it.
        QTest::newRow("chunked over the cap")
            << chunked(inChunks(QByteArray(70000, ' '), 8192)) << QByteArray() << u"larger than"_qs;
        // The body has 3 bytes and this header says 2. Lengths that disagree leave it open where
        // the body ends, so the answer is refused instead of one being chosen.
        ScriptedResponse conflicting = ScriptedResponse::json("[1]");
        conflicting.headers = {{"Content-Length", "2"}};
        QTest::newRow("two different lengths")
            << conflicting << QByteArray() << u"invalid Content-Length"_qs;
    }
    void contentErrors() {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, errorPart);
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setResponse("/doc", response);
        HttpClient client;
        HttpRequestOptions options;
        options.maxBodyBytes = 65536;
        const HttpResult r =
            await(client.get(QUrl(server.baseUrl() + QStringLiteral("/doc")), options));
        // An empty errorPart marks a row that must succeed. The branch is needed because every
        // string contains the empty one, so the check below would accept any error.
        if (errorPart.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.error));
            QTEST(r.body, "body");
        } else {
            QCOMPARE(r.outcome, HttpResult::Outcome::failed);
            QVERIFY2(r.error.contains(errorPart), qPrintable(r.error));
            // The status survives the failure: the row with invalid gzip on a 500 expects failed
            // together with 500.
            QCOMPARE(r.status, response.status);
            QVERIFY(r.body.isEmpty());
        }
    }

    // The reader's own verdicts on what the transport hands it, the body one byte at a time:
    // inflating across any split, the end of the compressed stream, the head's fields.
    void readerByteByByte_data() {
        // The head is given line by line, with or without its line end, and an empty line closes
        // it. The reader has to treat both forms alike.
        QTest::addColumn<QList<QByteArray>>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");  // of a success
        QTest::addColumn<QString>("errorPart");    // of a failure; empty: a success
        const QByteArray json = "[{\"id\":\"jazz\"}]";
        const QByteArray packed = gzip(json);
        const QList<QByteArray> gz{"HTTP/1.1 200 OK\r\n", "Content-Encoding: gzip\r\n", "\r\n"};
        QTest::newRow("gzip") << gz << packed << json << QString();
        // A gzip body may consist of several members one after the other, and their contents are
        // joined.
        QTest::newRow("two gzip members") << gz << packed + packed << json + json << QString();
        // The blank line after the 100 ends only the interim head. The status and coding of the
        // second head are the ones that count.
        QTest::newRow("interim answer first")
            << QList<QByteArray>{"HTTP/1.1 100 Continue", "", "HTTP/1.1 200 OK",
                                 "content-encoding: gzip", ""}
            << packed << json << QString();
        // The HTTP/2 status line has no reason phrase. qCompress puts a 4-byte length before its
        // zlib stream, and mid(4) removes it to leave what HTTP calls deflate.
        QTest::newRow("HTTP/2 head, deflate")
            << QList<QByteArray>{"HTTP/2 200", "content-encoding: deflate", ""}
            << QByteArray(qCompress(json).mid(4)) << json << QString();
        // A repeated length is harmless as long as the values agree; the row "lengths disagree" is
        // the counterpart.
        QTest::newRow("same length twice")
            << QList<QByteArray>{"HTTP/1.1 200 OK", "Content-Length: 3", "Content-Length: 3", ""}
            << QByteArray("[1]") << QByteArray("[1]") << QString();
        // Only the last 4 bytes of the trailer are missing here, so all the content has been
        // inflated and the answer must still be refused.
        QTest::newRow("gzip cut off")
            << gz << packed.left(packed.size() - 4) << QByteArray() << u"cut off"_qs;
        QTest::newRow("junk after gzip")
            << gz << packed + "junk" << QByteArray() << u"invalid gzip"_qs;
        // Unlike gzip, a zlib stream has no further members, so even one extra byte is an error
        // with its own wording.
        QTest::newRow("junk after deflate")
            << QList<QByteArray>{"HTTP/1.1 200 OK", "Content-Encoding: deflate", ""}
            << QByteArray(qCompress(json).mid(4) + "x") << QByteArray() << u"after the end"_qs;
        QTest::newRow("lengths disagree")
            << QList<QByteArray>{"HTTP/1.1 200 OK", "Content-Length: 3", "Content-Length: 2", ""}
            << QByteArray("[1]") << QByteArray() << u"invalid Content-Length"_qs;
        QTest::newRow("two codings")
            << QList<QByteArray>{"HTTP/1.1 200 OK", "Content-Encoding: gzip, gzip", ""} << packed
            << QByteArray() << u"unsupported content coding"_qs;
        // 65 x 1024 = 66560 bytes, 1024 more than the reader's cap of 65536.
        QTest::newRow("inflates past the cap")
            << gz << gzip(QByteArray(1024, ' '), 65) << QByteArray() << u"larger than"_qs;
        QTest::newRow("no status line")
            << QList<QByteArray>{"Content-Length: 3", ""} << QByteArray("[1]") << QByteArray()
            << u"not an HTTP response"_qs;
    }
    void readerByteByByte() {
        QFETCH(QList<QByteArray>, head);
        QFETCH(QByteArray, body);
        QFETCH(QString, errorPart);
        HttpResponseReader reader(65536);
        for (const QByteArray& line : head) reader.headerLine(line);
        // The loop does not stop when the reader fails early, so the reader must tolerate further
        // bytes and remain failed.
        for (qsizetype i = 0; i < body.size(); ++i) reader.body(QByteArrayView(body).sliced(i, 1));
        reader.headerLine("X-Trailer: after a chunked body\r\n");  // ignored
        // Only the end of the input shows that a stream was cut off, so the state is read after
        // this call.
        reader.finish();
        if (errorPart.isEmpty()) {
            QVERIFY2(reader.state() == HttpResponseReader::State::complete,
                     qPrintable(reader.error()));
            QTEST(reader.bodyBytes(), "expected");
        } else {
            QVERIFY(reader.state() == HttpResponseReader::State::failed);
            QVERIFY2(reader.error().contains(errorPart), qPrintable(reader.error()));
            QVERIFY(reader.bodyBytes().isEmpty());
        }
    }

    // Redirects are followed (a POST answered with 303 goes on as a GET), but not forever.
    void redirects() {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setResponse("/doc", ScriptedResponse::json("[1]"));
        const auto to = [](const QByteArray& where, int status) {
            return withHeaders(ScriptedResponse::json("", status), {{"Location", where}});
        };
        server.setResponse("/moved", to("/doc", 302));
        // The query string tells the request that follows the form apart from the earlier one to
        // /doc. The absolute address also covers the other form of Location, as /moved uses a bare
        // path.
        server.setResponse("/form", to(server.baseUrl().toUtf8() + "/doc?from=form", 303));
        server.setResponse("/loop", to("/loop", 302));
        HttpClient client;
        const HttpResult moved = await(client.get(QUrl(server.baseUrl() + u"/moved"_qs)));
        QVERIFY2(moved.ok(), qPrintable(moved.error));
        QCOMPARE(moved.body, QByteArray("[1]"));

        HttpRequestOptions json;
        json.contentType = "application/json";
        const HttpResult posted =
            await(client.post(QUrl(server.baseUrl() + u"/form"_qs), "{}", json));
        QVERIFY2(posted.ok(), qPrintable(posted.error));
        // Requests are recorded in order of arrival, so the last one is the request sent after the
        // 303.
        const ReceivedRequest& followed = server.requests().constLast();
        QCOMPARE(followed.method, QByteArray("GET"));
        QCOMPARE(followed.path, QByteArray("/doc?from=form"));
        // The change to GET has to drop the content type along with the body it described.
        QVERIFY(followed.body.isEmpty() && !followed.hasHeader("content-type"));

        const HttpResult loop = await(client.get(QUrl(server.baseUrl() + u"/loop"_qs)));
        QCOMPARE(loop.outcome, HttpResult::Outcome::failed);
        QVERIFY2(loop.error.contains(u"redirects"_qs), qPrintable(loop.error));
    }

    // TLS verification is on: an HTTPS answer counts only from a server whose certificate a
    // trusted authority signed for the name asked for.
    void tlsVerification_data() {
        QTest::addColumn<QString>("certifiedName");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("ok");
        // The server is reached by its address, so the certificate must name that IP. The second
        // row breaks only the trust and the third only the name, which shows that each check works
        // by itself.
        QTest::newRow("trusted, right name") << u"IP:127.0.0.1"_qs << true << true;
        QTest::newRow("self-signed, not trusted") << u"IP:127.0.0.1"_qs << false << false;
        QTest::newRow("trusted, other name") << u"DNS:radio.example"_qs << true << false;
    }
    void tlsVerification() {
        QFETCH(QString, certifiedName);
        QFETCH(bool, trusted);
        QTemporaryDir dir;
        QSslConfiguration serverSide;
        // The helper has already recorded a skip or a failure, so leaving is enough.
        if (!makeCertificate(dir, certifiedName, &serverSide)) return;

        TestHttpServer server;
        QVERIFY(server.listenTls(serverSide));
        server.setResponse("/doc", ScriptedResponse::json("[1]"));
        HttpClient client;
        // Not trusted: the system's store, which has never heard of this authority.
        if (trusted) client.setCaCertificatesFile(dir.filePath(u"cert.pem"_qs));
        const HttpResult r = await(client.get(QUrl(server.baseUrl() + u"/doc"_qs)));
        QTEST(r.ok(), "ok");
        if (r.ok()) {
            QCOMPARE(r.body, QByteArray("[1]"));
        } else {
            QCOMPARE(r.outcome, HttpResult::Outcome::failed);
            QVERIFY(server.requests().isEmpty());  // nothing was sent to an unverified peer
        }
    }

    // A redirect from HTTPS never leads to plain HTTP, where anyone on the way could answer.
    void httpsNeverRedirectsToHttp() {
        QTemporaryDir dir;
        QSslConfiguration serverSide;
        if (!makeCertificate(dir, u"IP:127.0.0.1"_qs, &serverSide)) return;
        TestHttpServer plain;
        QVERIFY(plain.listen());
        plain.setResponse("/doc", ScriptedResponse::json("[1]"));
        TestHttpServer secure;
        QVERIFY(secure.listenTls(serverSide));
        secure.setResponse("/down", withHeaders(ScriptedResponse::json("", 302),
                                                {{"Location", plain.baseUrl().toUtf8() + "/doc"}}));
        // The counterpart to /down: the same kind of redirect, but to an HTTPS address. It shows
        // that the refusal depends on the target's scheme and not on redirects over TLS in
        // general.
        secure.setResponse("/up", withHeaders(ScriptedResponse::json("", 302),
                                              {{"Location", secure.baseUrl().toUtf8() + "/doc"}}));
        // The body differs from the plain server's [1], so it shows which server answered.
        secure.setResponse("/doc", ScriptedResponse::json("[2]"));
        HttpClient client;
        client.setCaCertificatesFile(dir.filePath(u"cert.pem"_qs));
        const HttpResult down = await(client.get(QUrl(secure.baseUrl() + u"/down"_qs)));
        QCOMPARE(down.outcome, HttpResult::Outcome::failed);
        QVERIFY2(down.error.contains(u"refused a redirect"_qs), qPrintable(down.error));
        // The redirect must be refused before anything is sent, not after the plain answer has
        // come in.
        QVERIFY(plain.requests().isEmpty());
        const HttpResult up = await(client.get(QUrl(secure.baseUrl() + u"/up"_qs)));
        QVERIFY2(up.ok(), qPrintable(up.error));
        QCOMPARE(up.body, QByteArray("[2]"));
    }

    // The time-out counts the whole exchange, not only silence on the wire.
    void totalTimeout() {
        TestHttpServer server;
        QVERIFY(server.listen());
        ScriptedResponse slow = ScriptedResponse::json("[]");
        // Far longer than the 150 ms time-out, so the answer cannot arrive first even on a slow
        // machine.
        slow.delay = 2s;
        server.setResponse("/slow", slow);
        ScriptedResponse silent;
        silent.hang = true;
        server.setResponse("/hang", silent);
        HttpClient client;
        HttpRequestOptions options;
        options.timeout = 150ms;
        // Both paths use the same client, so the second round also shows that it still works after
        // a request that timed out.
        for (const char* path : {"/slow", "/hang"}) {
            const HttpResult r =
                await(client.get(QUrl(server.baseUrl() + QString::fromLatin1(path)), options));
            QCOMPARE(r.outcome, HttpResult::Outcome::failed);
            QVERIFY2(r.error.contains(QStringLiteral("time-out")), qPrintable(r.error));
        }
    }

    // A time-out ends the call when it is due, not up to a timer's slack early or late.
    void timeoutPrecision_data() {
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("300 ms") << 300;
        QTest::newRow("1 s") << 1000;
    }
    void timeoutPrecision() {
        QFETCH(int, timeoutMs);
        TestHttpServer server;
        QVERIFY(server.listen());
        ScriptedResponse silent;
        silent.hang = true;
        server.setResponse("/hang", silent);
        HttpClient client;
        HttpRequestOptions options;
        options.timeout = std::chrono::milliseconds(timeoutMs);
        QElapsedTimer clock;
        // Started before the request is made, so the setup of the call counts towards the measured
        // time.
        clock.start();
        QFutureWatcher<HttpResult> watcher;
        qint64 endedAfter = -1;
        // The time is taken in the finished handler itself; read after the polling wait below, it
        // would include the polling interval. -1 means that the call has not ended yet.
        connect(&watcher, &QFutureWatcher<HttpResult>::finished, this,
                [&] { endedAfter = clock.elapsed(); });
        watcher.setFuture(client.get(QUrl(server.baseUrl() + u"/hang"_qs), options));
        // The generous limit lets a late end be measured and reported with its time by the check
        // below.
        QTRY_VERIFY_WITH_TIMEOUT(endedAfter >= 0, timeoutMs + 5000);
        QVERIFY2(watcher.result().error.contains(u"time-out"_qs),
                 qPrintable(watcher.result().error));
        qInfo() << "ended after" << endedAfter << "ms";
        // For the 300 ms row the call has to end between 300 and 350 ms.
        QVERIFY2(endedAfter >= timeoutMs && endedAfter <= timeoutMs + 50,
                 qPrintable(QStringLiteral("ended after %1 ms").arg(endedAfter)));
    }

    // Requests to one server share a connection, across clients of the same thread too; one
    // that the server closed while idle is replaced, and the request still succeeds.
    void connectionReuse() {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setKeepAlive(true);
        server.setResponse("/doc", ScriptedResponse::json("[1]"));
        const QUrl doc(server.baseUrl() + u"/doc"_qs);
        HttpClient first;
        HttpClient second;
        // The order first, second, first covers reuse between two clients as well as a return to
        // the earlier one: three hits over a single connection.
        for (HttpClient* client : {&first, &second, &first}) {
            const HttpResult r = await(client->get(doc));
            QVERIFY2(r.ok(), qPrintable(r.error));
        }
        QCOMPARE(server.hits("/doc"), 3);
        QCOMPARE(server.connections(), 1);

        server.dropAllConnections();  // as a server does with an idle connection
        // Gives the event loop time to carry out the closing before the next request.
        QTest::qWait(50);
        const HttpResult again = await(first.get(doc));
        QVERIFY2(again.ok(), qPrintable(again.error));
        // The count covers all connections so far: the dropped one and its replacement. A third
        // would mean an extra attempt.
        QCOMPARE(server.connections(), 2);
    }

    // The proxy of the environment is used, and no_proxy exempts a host from it.
    void proxyFromEnvironment_data() {
        // An empty value leaves no_proxy unset. The exempted host stands second in its list, so
        // the whole list has to be searched and not just its first entry.
        QTest::addColumn<QByteArray>("noProxy");
        QTest::addColumn<bool>("viaProxy");
        QTest::newRow("proxy") << QByteArray() << true;
        QTest::newRow("host exempted") << QByteArray("radio.example,127.0.0.1") << false;
        QTest::newRow("other host exempted") << QByteArray("radio.example") << true;
    }
    void proxyFromEnvironment() {
        QFETCH(QByteArray, noProxy);
        QFETCH(bool, viaProxy);
        TestHttpServer origin;
        QVERIFY(origin.listen());
        origin.setResponse("/doc", ScriptedResponse::json("[\"origin\"]"));
        TestHttpServer proxy;
        QVERIFY(proxy.listen());
        proxy.setResponse("/doc", ScriptedResponse::json("[\"proxy\"]"));
        // Set before the client is created, so the variables are in place whenever it reads them.
        qputenv("http_proxy", proxy.baseUrl().toUtf8());
        if (!noProxy.isEmpty()) qputenv("no_proxy", noProxy);
        HttpClient client;
        const HttpResult r = await(client.get(QUrl(origin.baseUrl() + u"/doc?x=1"_qs)));
        // The variables are removed before the first check, because a failing QVERIFY leaves the
        // function at once and would leave the proxy set for the tests that follow.
        qunsetenv("http_proxy");
        qunsetenv("no_proxy");
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.body, viaProxy ? QByteArray("[\"proxy\"]") : QByteArray("[\"origin\"]"));
        if (viaProxy) {
            QCOMPARE(proxy.requests().size(), 1);
            // A proxy is sent the whole URL as the request target, not just the path, since it
            // needs to know which server is meant.
            QCOMPARE(proxy.requests().constFirst().target, origin.baseUrl().toUtf8() + "/doc?x=1");
            QVERIFY(origin.requests().isEmpty());
        } else {
            QVERIFY(proxy.requests().isEmpty());
        }
    }

    void connectionRefused() {
        quint16 port = 0;
        {
            // The inner scope destroys the server again, which leaves a port number that was just
            // free to use and that nobody listens on any more.
            TestHttpServer gone;
            QVERIFY(gone.listen());
            port = gone.port();
        }
        HttpClient client;
        const HttpResult r =
            await(client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port))));
        QCOMPARE(r.outcome, HttpResult::Outcome::failed);
        QVERIFY(!r.error.isEmpty());
        // A scheme other than HTTP must also end in a failed result with a text, not in a future
        // that stays open.
        const HttpResult other = await(client.get(QUrl(u"ftp://127.0.0.1/x"_qs)));
        QCOMPARE(other.outcome, HttpResult::Outcome::failed);
        QVERIFY(!other.error.isEmpty());
    }

    // Cookies a server sets are neither kept nor sent back; we add no headers of our own.
    void noCookiesNoExtraHeaders() {
        TestHttpServer server;
        QVERIFY(server.listen());
        ScriptedResponse withCookie = ScriptedResponse::json("{}");
        withCookie.headers = {{"Set-Cookie", "session=abc; Path=/"}};
        server.setResponse("/a", withCookie);
        HttpClient client;
        // The first answer sets a cookie valid for every path, so the second request would carry
        // it if the client had kept it.
        await(client.get(QUrl(server.baseUrl() + QStringLiteral("/a"))));
        await(client.get(QUrl(server.baseUrl() + QStringLiteral("/a"))));
        QCOMPARE(server.requests().size(), 2);
        for (const ReceivedRequest& r : server.requests()) {
            QVERIFY(!r.hasHeader("cookie"));
            QVERIFY(!r.hasHeader("authorization"));
            QVERIFY(!r.hasHeader("content-type"));
        }
    }

    void postSendsBodyAndType() {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setResponse("/fm/api/requests", ScriptedResponse::json("{}", 201));
        HttpClient client;
        HttpRequestOptions options;
        // The server answers 201, which would be otherStatus if only 200 were listed.
        options.successCodes = {201};
        options.contentType = "application/json";
        const HttpResult r = await(client.post(
            QUrl(server.baseUrl() + QStringLiteral("/fm/api/requests")), "{\"a\":1}", options));
        QVERIFY(r.ok());
        QCOMPARE(server.requests().constFirst().method, QByteArray("POST"));
        QCOMPARE(server.requests().constFirst().body, QByteArray("{\"a\":1}"));
        QCOMPARE(server.requests().constFirst().header("content-type"),
                 QByteArray("application/json"));
    }

    // Destroying the client with a request under way ends its future, cancelled.
    void clientDestroyedMidRequest() {
        TestHttpServer server;
        QVERIFY(server.listen());
        ScriptedResponse silent;
        silent.hang = true;
        server.setResponse("/hang", silent);
        auto* client = new HttpClient;
        QFuture<HttpResult> f = client->get(QUrl(server.baseUrl() + QStringLiteral("/hang")));
        QSignalSpy arrived(&server, &TestHttpServer::requestReceived);
        // Waits until the request has reached the server, so the client is destroyed while it is
        // truly under way. As the server does not answer, nothing else ends the future in the
        // meantime.
        QVERIFY(arrived.wait(2000));
        delete client;
        // Checked without returning to the event loop, so the destructor itself has to finish the
        // future and may not leave that to a later event.
        QVERIFY(f.isFinished());
        QVERIFY(f.isCanceled());
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
