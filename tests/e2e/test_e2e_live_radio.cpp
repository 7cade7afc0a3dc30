// End to end: the live radio service against the local radio network
// (network/olvani-network) started on free loopback ports: start-up selection,
// two polls with a growing trend, and listener totals that match Icecast's own.
#include "data/live_radio_service.h"
#include "data/local_prefs.h"
#include "data/method_channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace olvani;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Ports that were free a moment ago (never the network's defaults).
QList<quint16> freePorts(int n) {
    // The servers keep listening until the function returns, so the system cannot hand out the
    // same port twice. Returning closes them all, which frees the ports for the network.
    QList<std::shared_ptr<QTcpServer>> held;
    QList<quint16> ports;
    while (ports.size() < n) {
        auto server = std::make_shared<QTcpServer>();
        if (!server->listen(QHostAddress::LocalHost, 0)) continue;
        const quint16 port = server->serverPort();
        held.append(server);
        // A port from 18470 to 18472 is held but not returned: if 18471 comes up, it stays
        // occupied and the next round gets a different one.
        if (port < 18470 || port > 18472) ports.append(port);
    }
    return ports;
}

// Fetches a document synchronously on the event loop; an empty value on failure.
QJsonDocument fetchJson(QNetworkAccessManager& nam, const QString& url) {
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url)));
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !done.wait(10000)) return {};
    // The deletion waits for the event loop, so the reply can still be read in the lines below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) return {};
    return QJsonDocument::fromJson(reply->readAll());
}

// Icecast's own count of listeners over all its sources.
qint64 icecastListeners(QNetworkAccessManager& nam, quint16 port) {
    const QJsonDocument doc = fetchJson(nam, u"http://127.0.0.1:%1/status-json.xsl"_s.arg(port));
    const QJsonValue source = doc.object().value(u"icestats"_s).toObject().value(u"source"_s);
    // A single source may come as a plain object instead of an array, so it is wrapped to be
    // counted the same way. Two sources with 1 and 0 listeners give 1; a missing source or a
    // failed fetch gives 0.
    const QJsonArray sources = source.isArray() ? source.toArray() : QJsonArray{source};
    qint64 total = 0;
    for (const QJsonValue& s : sources) total += s.toObject().value(u"listeners"_s).toInteger();
    return total;
}

}  // namespace

// One network process is started for the whole class, and its ports are handed to the test through
// the members. The temporary folder is declared before the process, so it is destroyed after it.
class TestE2eLiveRadio : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(_tmp.isValid());
        const QList<quint16> ports = freePorts(3);
        _apiPort = ports[0];
        _streamPort = ports[1];
        _icecastPort = ports[2];
        _ready = _tmp.filePath(u"ready"_s);
        _network.setProcessChannelMode(QProcess::MergedChannels);
        // With merged channels both outputs land in this file, so nothing has to read a pipe while
        // the network runs, and the log is at hand if the start fails.
        _network.setStandardOutputFile(_tmp.filePath(u"network.log"_s));
        _network.start(QStringLiteral(OLVANI_NETWORK_COMMAND),
                       {u"--build-dir"_s, QStringLiteral(OLVANI_BUILD_DIR), u"--api-port"_s,
                        QString::number(_apiPort), u"--stream-port"_s, QString::number(_streamPort),
                        u"--icecast-port"_s, QString::number(_icecastPort), u"--runtime-dir"_s,
                        _tmp.filePath(u"rt"_s), u"--ready-file"_s, _ready});
        QVERIFY2(_network.waitForStarted(5000), qPrintable(_network.errorString()));
        // The wait also ends when the process exits, so that a failed start is reported at once
        // and not after 90 seconds. Its result alone therefore does not mean ready; the file is
        // checked again below.
        const bool ready = QTest::qWaitFor(
            [&] { return QFile::exists(_ready) || _network.state() == QProcess::NotRunning; },
            90000);
        if (!ready || !QFile::exists(_ready)) {
            QFile log(_tmp.filePath(u"network.log"_s));
            log.open(QIODevice::ReadOnly);
            // Only the last 3000 bytes of the log go into the failure message.
            QFAIL(qPrintable(u"the local network did not get ready:\n"_s +
                             QString::fromUtf8(log.readAll().right(3000))));
        }
    }

    void cleanupTestCase() {
        if (_network.state() != QProcess::NotRunning) {
            _network.terminate();  // SIGTERM: the network stops all of its parts
            if (!_network.waitForFinished(30000)) {
                _network.kill();
                _network.waitForFinished(5000);
            }
        }
    }

    void startPollAndMatchIcecast() {
        LocalPrefs::resetForTesting();
        MethodChannel::setNativeHandler(MethodChannel::permissions, {});  // memory only

        LiveRadioConfig config;
        config.apiBaseUrl = u"http://127.0.0.1:%1"_s.arg(_apiPort);
        config.streamBaseUrl = u"http://127.0.0.1:%1"_s.arg(_streamPort);
        config.pollPeriod = 1s;  // short period instead of 15 s
        LiveRadioService service(config);
        service.setIsPlaying(true);
        QFuture<void> started = service.start();
        // Waits by running the event loop, which the service's network replies need; blocking on
        // the future here would keep them from arriving.
        QVERIFY(QTest::qWaitFor([&] { return started.isFinished(); }, 30000));

        QVERIFY(!service.loading());
        QVERIFY(!service.stations().isEmpty());
        // No favourite stored: the first available station is selected.
        QString firstPlayable;
        for (const Station& s : service.stations()) {
            if (s.availability == Availability::available) {
                firstPlayable = s.id;
                break;
            }
        }
        QCOMPARE(service.selectedId(), OptText(firstPlayable));
        QVERIFY(service.statusesLoaded());
        QVERIFY(service.statusOf(firstPlayable).has_value());
        QVERIFY(!service.schedule().isEmpty());
        QVERIFY(service.currentShow() || service.nextShow());

        // Two more polls from the timer: every live station's trend grows.
        const qsizetype before = service.trendOf(firstPlayable).size();
        // Start-up has already recorded one point, so the check below waits for at least three. At
        // one poll a second that takes about two seconds; "at least" allows for further polls
        // passing between two looks.
        QCOMPARE(before, 1);
        QTRY_VERIFY_WITH_TIMEOUT(service.trendOf(firstPlayable).size() >= before + 2, 15000);

        // One listener on the selected station's stream; the totals follow Icecast.
        QNetworkAccessManager nam;
        const QString streamUrl = service.selected()->streamUrl;
        QNetworkReply* listener = nam.get(QNetworkRequest(QUrl(streamUrl)));
        // The stream has no end, so its data is read and thrown away as it comes; otherwise it
        // would pile up in the reply for as long as the listener is connected.
        connect(listener, &QNetworkReply::readyRead, listener, [listener] { listener->readAll(); });
        // Icecast is asked first, to show that the connection counts there; the service only
        // learns of it with a later poll, so its total gets a wait of its own. The expected 1 is
        // this test's own connection.
        QTRY_COMPARE_WITH_TIMEOUT(icecastListeners(nam, _icecastPort), qint64(1), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(service.totalListeners(), qint64(1), 15000);
        QCOMPARE(service.statusOf(firstPlayable)->listeners, 1);
        QCOMPARE(service.totalListeners(), icecastListeners(nam, _icecastPort));

        // Dropping the connection checks the way down as well: the total has to return to 0
        // through polling, and the newest trend point has to show it too.
        listener->abort();
        QTRY_COMPARE_WITH_TIMEOUT(service.totalListeners(), qint64(0), 20000);
        QCOMPARE(service.totalListeners(), icecastListeners(nam, _icecastPort));
        QVERIFY(service.trendOf(firstPlayable).last().listeners == 0);
        service.dispose();
    }

private:
    QTemporaryDir _tmp;
    QProcess _network;
    QString _ready;
    quint16 _apiPort = 0;
    quint16 _streamPort = 0;
    quint16 _icecastPort = 0;
};

QTEST_GUILESS_MAIN(TestE2eLiveRadio)
#include "test_e2e_live_radio.moc"
