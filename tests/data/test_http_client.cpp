// The HTTP client against a real loopback server: success codes, total
// time-out, body cap, dropped connections, no cookies.
#include "data/http_client.h"
#include "test_http_server.h"

#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTest>

using namespace olvani;
using namespace olvani::testing;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(olvani::HttpResult::Outcome)
Q_DECLARE_METATYPE(olvani::testing::ScriptedResponse)

namespace {
HttpResult await(QFuture<HttpResult> future, int timeoutMs = 5000) {
    QFutureWatcher<HttpResult> watcher;
    QSignalSpy done(&watcher, &QFutureWatcher<HttpResult>::finished);
    watcher.setFuture(future);
    if (!future.isFinished()) [&] { QVERIFY(done.wait(timeoutMs)); }();
    if (!future.isFinished() || future.resultCount() == 0) return {};
    return future.result();
}
}  // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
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
        QTest::newRow("201 when 200 is asked") << ScriptedResponse::json("{}", 201) << ok200
                                               << O::otherStatus << 201 << QByteArray("{}");
        QTest::newRow("201 exactly") << ScriptedResponse::json("{}", 201) << QList<int>{201}
                                     << O::success << 201 << QByteArray("{}");
        QTest::newRow("503 keeps its body")
            << ScriptedResponse::json("{\"error\":\"x\"}", 503) << ok200 << O::otherStatus << 503
            << QByteArray("{\"error\":\"x\"}");
        QTest::newRow("404") << ScriptedResponse::json("", 404) << ok200 << O::otherStatus << 404
                             << QByteArray();
        ScriptedResponse dropped = ScriptedResponse::json(QByteArray(4000, 'x'));
        dropped.dropAfterBodyBytes = 100;
        QTest::newRow("closed mid-body") << dropped << ok200 << O::failed << 200 << QByteArray();
        QTest::newRow("body over the cap") << ScriptedResponse::json(QByteArray(70000, ' '))
                                           << ok200 << O::failed << 200 << QByteArray();
        QTest::newRow("error body over the cap")
            << ScriptedResponse::json(QByteArray(70000, ' '), 500) << ok200 << O::failed << 500
            << QByteArray();
        ScriptedResponse unannounced = ScriptedResponse::json(QByteArray(70000, ' '));
        unannounced.announceLength = false;
        QTest::newRow("over the cap, no length announced")
            << unannounced << ok200 << O::failed << 200 << QByteArray();
        unannounced.body = "[1,2]";
        QTest::newRow("no length announced")
            << unannounced << ok200 << O::success << 200 << QByteArray("[1,2]");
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
        options.maxBodyBytes = 65536;
        const HttpResult result =
            await(client.get(QUrl(server.baseUrl() + QStringLiteral("/doc")), options));
        QTEST(result.outcome, "outcome");
        QTEST(result.status, "status");
        QTEST(result.body, "body");
        QCOMPARE(result.error.isEmpty(), result.outcome != HttpResult::Outcome::failed);
    }

    // The time-out counts the whole exchange, not only silence on the wire.
    void totalTimeout() {
        TestHttpServer server;
        QVERIFY(server.listen());
        ScriptedResponse slow = ScriptedResponse::json("[]");
        slow.delay = 2s;
        server.setResponse("/slow", slow);
        ScriptedResponse silent;
        silent.hang = true;
        server.setResponse("/hang", silent);
        HttpClient client;
        HttpRequestOptions options;
        options.timeout = 150ms;
        for (const char* path : {"/slow", "/hang"}) {
            const HttpResult r =
                await(client.get(QUrl(server.baseUrl() + QString::fromLatin1(path)), options));
            QCOMPARE(r.outcome, HttpResult::Outcome::failed);
            QVERIFY2(r.error.contains(QStringLiteral("time-out")), qPrintable(r.error));
        }
    }

    void connectionRefused() {
        quint16 port = 0;
        {
            TestHttpServer gone;
            QVERIFY(gone.listen());
            port = gone.port();
        }
        HttpClient client;
        const HttpResult r =
            await(client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port))));
        QCOMPARE(r.outcome, HttpResult::Outcome::failed);
        QVERIFY(!r.error.isEmpty());
    }

    // Cookies a server sets are neither kept nor sent back; we add no headers of our own.
    void noCookiesNoExtraHeaders() {
        TestHttpServer server;
        QVERIFY(server.listen());
        ScriptedResponse withCookie = ScriptedResponse::json("{}");
        withCookie.headers = {{"Set-Cookie", "session=abc; Path=/"}};
        server.setResponse("/a", withCookie);
        HttpClient client;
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
        QVERIFY(arrived.wait(2000));
        delete client;
        QVERIFY(f.isFinished());
        QVERIFY(f.isCanceled());
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
