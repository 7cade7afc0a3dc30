// LocalPrefs over the permissions channel, its memory fallback, and the
// runner's preferences file.
#include "data/local_prefs.h"
#include "data/method_channel.h"
#include "native_prefs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace olvani;
using namespace Qt::StringLiterals;

namespace {
template <typename T>
T now(QFuture<T> f) {
    // Channel handlers here answer at once; the futures are finished already.
    [&] { QVERIFY(f.isFinished()); }();
    return f.result();
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}
}  // namespace

class TestLocalPrefs : public QObject {
    Q_OBJECT
private slots:
    void init() {
        LocalPrefs::resetForTesting();
        QVERIFY(_config.isValid());
        qputenv("XDG_CONFIG_HOME", _config.path().toUtf8());
        QDir(_config.path()).removeRecursively();
        QDir().mkpath(_config.path());
    }
    void cleanup() { MethodChannel::setNativeHandler(MethodChannel::permissions, {}); }

    void missingNativeSideFallsBackToMemory() {
        QCOMPARE(now(LocalPrefs::get(QStringLiteral("favouriteStation"))), OptText());
        // The failed call switched to memory: the value lives for this process only.
        LocalPrefs::set(QStringLiteral("favouriteStation"), QStringLiteral("jazz"))
            .waitForFinished();
        QCOMPARE(now(LocalPrefs::get(QStringLiteral("favouriteStation"))), OptText(u"jazz"_s));
        // A native side appearing later is not asked again.
        int calls = 0;
        MethodChannel::setNativeHandler(MethodChannel::permissions,
                                        [&calls](const QString&, const QVariant&) {
                                            ++calls;
                                            return MethodChannel::reply(QStringLiteral("x"));
                                        });
        QCOMPARE(now(LocalPrefs::get(QStringLiteral("other"))), OptText());
        QCOMPARE(calls, 0);
    }

    void failingCallSwitchesToMemory() {
        int calls = 0;
        MethodChannel::setNativeHandler(MethodChannel::permissions,
                                        [&calls](const QString&, const QVariant&) {
                                            ++calls;
                                            return MethodChannel::error(u"io"_s, u"disk full"_s);
                                        });
        LocalPrefs::set(u"a"_s, u"1"_s).waitForFinished();
        QCOMPARE(calls, 1);
        QCOMPARE(now(LocalPrefs::get(u"a"_s)), OptText(u"1"_s));
        QCOMPARE(now(LocalPrefs::get(u"b"_s)), OptText());
        QCOMPARE(calls, 1);
    }

    void storedThroughTheRunnerAndReadBackNextRun() {
        native::installPermissionsChannel();
        QCOMPARE(now(LocalPrefs::get(u"favouriteStation"_s)), OptText());
        LocalPrefs::set(u"favouriteStation"_s, u"lounge"_s).waitForFinished();
        LocalPrefs::set(u"notifDialogShown"_s, u"1"_s).waitForFinished();
        const QString file = _config.path() + u"/olvani-fm/prefs.json"_s;
        QVERIFY(QFile::exists(file));

        // A new process: fresh memory, fresh store reading the same file.
        LocalPrefs::resetForTesting();
        native::installPermissionsChannel();
        QCOMPARE(now(LocalPrefs::get(u"favouriteStation"_s)), OptText(u"lounge"_s));
        QCOMPARE(now(LocalPrefs::get(u"notifDialogShown"_s)), OptText(u"1"_s));
        LocalPrefs::set(u"favouriteStation"_s, QString()).waitForFinished();
        LocalPrefs::resetForTesting();
        native::installPermissionsChannel();
        QCOMPARE(now(LocalPrefs::get(u"favouriteStation"_s)), OptText(QString()));
    }

    void corruptFileIsMovedAsideAndReadsEmpty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("{\"favouriteStation\":\"jaz");
        QTest::newRow("not an object") << QByteArray("[\"favouriteStation\"]");
        QTest::newRow("binary") << QByteArray("\x00\xff\x10", 3);
    }
    void corruptFileIsMovedAsideAndReadsEmpty() {
        QFETCH(QByteArray, content);
        const QString dir = _config.path() + u"/olvani-fm"_s;
        QDir().mkpath(dir);
        QFile file(dir + u"/prefs.json"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        native::PrefsStore store(dir);
        QCOMPARE(store.value(u"favouriteStation"_s), std::optional<QString>());
        const QStringList files = filesIn(dir);
        QCOMPARE(files.size(), 1);
        QVERIFY2(files.first().startsWith(u"prefs.json.corrupt-"_s), qPrintable(files.join(u',')));
        QFile aside(dir + u'/' + files.first());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);  // the damaged data is kept, not overwritten

        QVERIFY(store.setValue(u"favouriteStation"_s, u"rock"_s));
        QCOMPARE(native::PrefsStore(dir).value(u"favouriteStation"_s), u"rock"_s);
    }

    // Values of other kinds in the file are ignored; their neighbours survive.
    void foreignValuesIgnored() {
        const QString dir = _config.path() + u"/olvani-fm"_s;
        QDir().mkpath(dir);
        QFile file(dir + u"/prefs.json"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"a": 5, "b": "text", "c": null})");
        file.close();
        native::PrefsStore store(dir);
        QCOMPARE(store.value(u"a"_s), std::optional<QString>());
        QCOMPARE(store.value(u"b"_s), u"text"_s);
    }

    void unwritableDirectoryFailsTheCall() {
        const QString blocker = _config.path() + u"/blocked"_s;
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));  // a file where the directory should be
        f.close();
        native::PrefsStore store(blocker);
        QString error;
        QVERIFY(!store.setValue(u"a"_s, u"1"_s, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(store.value(u"a"_s), std::optional<QString>());
        // Through the channel the failure reaches LocalPrefs, which keeps the value in memory.
        native::installPermissionsChannel(blocker);
        LocalPrefs::set(u"a"_s, u"1"_s).waitForFinished();
        QCOMPARE(now(LocalPrefs::get(u"a"_s)), OptText(u"1"_s));
    }

    void badArgumentsAndUnknownMethods() {
        native::PrefsStore store(_config.path());
        const auto failsWith = [](QFuture<QVariant> f, const QString& code) {
            try {
                f.waitForFinished();
                f.result();
            } catch (const MethodCallError& e) {
                return e.code() == code;
            }
            return false;
        };
        QVERIFY(failsWith(store.handle(u"prefGet"_s, QVariantMap{}), u"badArgument"_s));
        QVERIFY(failsWith(store.handle(u"prefSet"_s, QVariantMap{{u"key"_s, u"k"_s}}),
                          u"badArgument"_s));
        QVERIFY(failsWith(store.handle(u"openSesame"_s, {}), MethodCallError::notImplemented));

        // Other methods of the channel can be answered beside the preferences.
        native::installPermissionsChannel(
            _config.path(),
            [](const QString& method, const QVariant&) { return MethodChannel::reply(method); });
        const MethodChannel channel(MethodChannel::permissions);
        QCOMPARE(channel.invokeMethod(u"openNotificationSettings"_s).result(),
                 QVariant(u"openNotificationSettings"_s));
        QCOMPARE(channel.invokeMethod(u"prefGet"_s, QVariantMap{{u"key"_s, u"k"_s}}).result(),
                 QVariant());
    }

private:
    QTemporaryDir _config;
};

QTEST_GUILESS_MAIN(TestLocalPrefs)
#include "test_local_prefs.moc"
