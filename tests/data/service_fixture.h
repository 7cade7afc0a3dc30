// Shared by the service tests: a loopback server with the three documents, a
// service pointed at it with short time-outs, a settable clock and a fake
// native preference store.
#pragma once

#include "data/live_radio_service.h"
#include "data/local_prefs.h"
#include "data/method_channel.h"
#include "fixtures.h"
#include "test_http_server.h"

#include <QFuture>
#include <QHash>
#include <QTest>
#include <QVariantMap>

#include <memory>

namespace olvani::testing {

using namespace std::chrono_literals;

// Builds the surroundings of a service test and runs a real LiveRadioService in them over HTTP.
// setUp installs the preference store, starts the server, loads its three answers and then creates
// the service, which needs the server's address. A test goes on by changing answers or the clock
// and waiting for the service's futures with finish. The clock callback and the preference handler
// hold pointers into the fixture, so it must stay in place and outlive their use.
inline const QByteArray stationsPath = "/fm/api/stations";
inline const QByteArray schedulePath = "/fm/api/schedule";
inline const QByteArray statusesPath = "/api/stream/statuses";

// Waits for a future on the event loop; false when it did not finish in time.
template <typename T>
bool finish(QFuture<T> future, int timeoutMs = 5000) {
    // Waiting this way keeps events running, which the server and the service in this same thread
    // need to make progress.
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// An in-memory native side for the preferences.
struct FakePrefs {
    QHash<QString, QString> stored;
    int writes = 0;
    // Answers the channel's other methods; without it they count as "prefSet".
    MethodChannel::Handler otherMethods;

    void install() {
        MethodChannel::setNativeHandler(
            MethodChannel::permissions, [this](const QString& method, const QVariant& argument) {
                // Reads and writes of preferences stay with this store even when a test supplies
                // otherMethods.
                if (otherMethods && method != u"prefGet" && method != u"prefSet")
                    return otherMethods(method, argument);
                const QVariantMap args = argument.toMap();
                const QString key = args.value(QStringLiteral("key")).toString();
                // An unknown key answers with an invalid QVariant, which differs from a stored
                // empty string.
                if (method == u"prefGet")
                    return MethodChannel::reply(stored.contains(key) ? QVariant(stored.value(key))
                                                                     : QVariant());
                // Counts calls, so writing an unchanged value adds one too.
                ++writes;
                stored.insert(key, args.value(QStringLiteral("value")).toString());
                return MethodChannel::reply();
            });
    }
};

struct ServiceFixture {
    TestHttpServer server;
    QDateTime clock = QDateTime(QDate(2026, 12, 14), QTime(21, 30));  // a Monday
    // Members are destroyed in reverse order, so the service goes before the clock and server it
    // uses.
    std::unique_ptr<LiveRadioService> service;
    FakePrefs prefs;

    // The one-hour default keeps the periodic poll out of a short test. On false the service is
    // still null.
    bool setUp(std::chrono::milliseconds pollPeriod = 1h) {
        LocalPrefs::resetForTesting();
        prefs.install();
        if (!server.listen()) return false;
        server.setResponse(stationsPath,
                           ScriptedResponse::json(fixture(QStringLiteral("stations.json"))));
        server.setResponse(schedulePath,
                           ScriptedResponse::json(fixture(QStringLiteral("schedule.json"))));
        server.setResponse(statusesPath,
                           ScriptedResponse::json(fixture(QStringLiteral("statuses.json"))));
        service = makeService(pollPeriod);
        return true;
    }

    // Can be called again for a second service on the same server, clock and preferences.
    std::unique_ptr<LiveRadioService> makeService(std::chrono::milliseconds pollPeriod = 1h) {
        LiveRadioConfig config;
        config.apiBaseUrl = server.baseUrl();
        config.streamBaseUrl = server.baseUrl() + QStringLiteral("/");
        config.stationsTimeout = 1500ms;
        config.scheduleTimeout = 1500ms;
        config.statusesTimeout = 1500ms;
        config.pollPeriod = pollPeriod;
        config.maxBodyBytes = 256 * 1024;
        config.clock = [this] { return clock; };
        return std::make_unique<LiveRadioService>(config);
    }

    // Statuses for pop and rock only, with these listener counts.
    static ScriptedResponse statuses(qint64 pop, qint64 rock) {
        return ScriptedResponse::json(
            QStringLiteral(R"({"pop":{"listeners":%1,"artist":"Miles","title":"So What"},
            "rock":{"listeners":%2,"title":"Song"}})")
                .arg(pop)
                .arg(rock)
                .toUtf8());
    }

    static ScriptedResponse track(const QString& artist, const QString& title,
                                  const QString& streamTitle = {}) {
        QByteArray body = "{\"pop\":{\"listeners\":1";
        auto add = [&body](const char* key, const QString& value) {
            // A null text leaves the key out, while an empty one is sent as "".
            if (value.isNull()) return;
            QString escaped = value;
            // Backslashes must be doubled first; done later, this would also double those added
            // for quotes, tabs and line breaks.
            escaped.replace(u'\\', QStringLiteral("\\\\"))
                .replace(u'"', QStringLiteral("\\\""))
                .replace(u'\t', QStringLiteral("\\t"))
                .replace(u'\n', QStringLiteral("\\n"));
            body += ",\"" + QByteArray(key) + "\":\"" + escaped.toUtf8() + "\"";
        };
        add("artist", artist);
        add("title", title);
        add("stream_title", streamTitle);
        body += "}}";
        return ScriptedResponse::json(body);
    }
};

}  // namespace olvani::testing
