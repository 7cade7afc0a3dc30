// LocalPrefs over the permissions channel, its memory fallback, and the
// runner's preferences file.
#include "data/local_prefs.h"
#include "data/method_channel.h"
#include "native_prefs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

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

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ino_t inodeOf(const QString& path) {
    struct stat info;
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Ways to make the next write of the preferences file fail part-way, as on a full disk.
enum class DiskTrouble { fileSizeLimit, fullFilesystem };

// Writes to `path` until the filesystem refuses; true when it ended in "no space left".
bool fillUp(const QString& path) {
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(1024, 'x');
    for (int i = 0; i < 1024; ++i) {
        if (filler.write(block) != block.size()) return filler.error() != QFileDevice::NoError;
    }
    return false;
}
}  // namespace
Q_DECLARE_METATYPE(DiskTrouble)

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
    void cleanup() {
        MethodChannel::setNativeHandler(MethodChannel::permissions, {});
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &unlimited);
        if (!_mounted.isEmpty()) umount2(_mounted.toLocal8Bit().constData(), MNT_DETACH);
        _mounted.clear();
    }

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
        const QString file = _config.path() + u"/de.olvani.OlvaniFM/prefs.json"_s;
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

    // Only a regular file is read, and only up to a small cap: a FIFO or a device at the
    // path can neither hang the start nor flood the memory, and a huge file is moved aside
    // by a rename, never copied.
    void onlySmallRegularFilesAreRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("movedAside");
        QTest::newRow("FIFO") << u"fifo"_s << false;
        QTest::newRow("link to /dev/zero") << u"zero"_s << false;
        QTest::newRow("valid JSON of 1 MB") << u"large"_s << true;
    }
    void onlySmallRegularFilesAreRead() {
        QFETCH(QString, kind);
        QFETCH(bool, movedAside);
        const QString dir = _config.path() + u"/olvani-fm"_s;
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + u"/prefs.json"_s;
        const QByteArray encoded = QFile::encodeName(path);
        ino_t inode = 0;
        if (kind == u"fifo") {
            QCOMPARE(mkfifo(encoded.constData(), 0600), 0);
        } else if (kind == u"zero") {
            QCOMPARE(symlink("/dev/zero", encoded.constData()), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"favouriteStation\":\"rock\",\"padding\":\"");
            file.write(QByteArray(1024 * 1024, 'x'));
            file.write("\"}");
            file.close();
            inode = inodeOf(path);
        }

        alarm(10);  // a read that blocks ends the test instead of hanging it
        native::PrefsStore store(dir);
        QCOMPARE(store.value(u"favouriteStation"_s), std::optional<QString>());
        alarm(0);

        const QStringList aside = QDir(dir).entryList({u"prefs.json.corrupt-*"_s},
                                                      QDir::Files | QDir::System);
        QCOMPARE(aside.size(), movedAside ? 1 : 0);
        if (movedAside) QCOMPARE(inodeOf(dir + u'/' + aside.first()), inode);  // not copied
        // The next write puts a regular file in its place.
        QVERIFY(store.setValue(u"favouriteStation"_s, u"pop"_s));
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QCOMPARE(native::PrefsStore(dir).value(u"favouriteStation"_s), u"pop"_s);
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

    // A write that fails part-way (full disk, file size limit) is a failed call: the old
    // file stays as it was, no temporary file is left, LocalPrefs keeps the value in memory,
    // and once there is room again the next write succeeds.
    void failedWriteKeepsTheOldFile_data() {
        QTest::addColumn<DiskTrouble>("trouble");
        QTest::newRow("file size limit") << DiskTrouble::fileSizeLimit;
        QTest::newRow("full filesystem") << DiskTrouble::fullFilesystem;
    }
    void failedWriteKeepsTheOldFile() {
        QFETCH(DiskTrouble, trouble);
        QString root = _config.path();
        if (trouble == DiskTrouble::fullFilesystem) {
            // A real 16 KiB filesystem; mounting one needs the right to mount (root).
            root += u"/small"_s;
            QVERIFY(QDir().mkpath(root));
            if (mount("olvani-test", root.toLocal8Bit().constData(), "tmpfs", 0, "size=16k") != 0)
                QSKIP(qPrintable(u"cannot mount a 16 KiB tmpfs here (needs root): "_s +
                                 QString::fromLocal8Bit(strerror(errno))));
            _mounted = root;
        }
        const QString dir = root + u"/olvani-fm"_s;
        native::installPermissionsChannel(dir);
        LocalPrefs::set(u"favouriteStation"_s, u"jazz"_s).waitForFinished();
        LocalPrefs::set(u"notifDialogShown"_s, u"1"_s).waitForFinished();
        const QString file = dir + u"/prefs.json"_s;
        const QByteArray before = contentOf(file);
        QVERIFY(before.contains("jazz"));

        if (trouble == DiskTrouble::fileSizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);  // a refused write, not a killed process
            const rlimit limit{256, RLIM_INFINITY};
            QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        } else {
            QVERIFY(fillUp(root + u"/filler"_s));
        }
        const QString longName(2000, u'n');
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^prefs: cannot write "_s));
        LocalPrefs::set(u"favouriteStation"_s, longName).waitForFinished();
        QCOMPARE(contentOf(file), before);
        QCOMPARE(filesIn(dir), QStringList{u"prefs.json"_s});
        // The failed call switched LocalPrefs to memory: the value lives on for this run.
        QCOMPARE(now(LocalPrefs::get(u"favouriteStation"_s)), OptText(longName));
        // The next start reads the old pairs.
        QCOMPARE(native::PrefsStore(dir).value(u"favouriteStation"_s), u"jazz"_s);
        QCOMPARE(native::PrefsStore(dir).value(u"notifDialogShown"_s), u"1"_s);

        // Room again: writing works and keeps the other pairs.
        if (trouble == DiskTrouble::fileSizeLimit) {
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            QVERIFY(setrlimit(RLIMIT_FSIZE, &unlimited) == 0);
        } else {
            QVERIFY(QFile::remove(root + u"/filler"_s));
        }
        native::PrefsStore store(dir);
        QVERIFY(store.setValue(u"favouriteStation"_s, longName));
        native::PrefsStore next(dir);
        QCOMPARE(next.value(u"favouriteStation"_s), longName);
        QCOMPARE(next.value(u"notifDialogShown"_s), u"1"_s);
    }

    // Temporary files of a writer that was killed are removed at the next start; those of a
    // writer still running, a damaged file kept aside and foreign files stay.
    void leftoversOfAKilledWriterAreRemoved() {
        const QString dir = _config.path() + u"/olvani-fm"_s;
        QVERIFY(QDir().mkpath(dir));
        const auto touch = [&dir](const QString& name, const QByteArray& content) {
            QFile f(dir + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
        // A process id no process has (above the kernel's limit) and one that always runs.
        const QString gone = u"prefs.json.tmp-2147483646-"_s;
        touch(u"prefs.json"_s, R"({"favouriteStation":"jazz"})");
        touch(gone + u"Ab12Cd"_s, "{\"favouriteStation\":\"ro");
        touch(u"prefs.json.backup"_s, "{");
        touch(u"prefs.json.tmp-1-Zz99aa"_s, "{");
        touch(u"prefs.json.corrupt-20260101-101010-000"_s, "[");
        touch(u"notes.txt"_s, "x");

        native::PrefsStore store(dir);
        QCOMPARE(store.value(u"favouriteStation"_s), u"jazz"_s);
        QCOMPARE(filesIn(dir), (QStringList{u"notes.txt"_s, u"prefs.json"_s, u"prefs.json.backup"_s,
                                            u"prefs.json.corrupt-20260101-101010-000"_s,
                                            u"prefs.json.tmp-1-Zz99aa"_s}));
    }

    // The file of the old folder (~/.config/olvani-fm) is read from the folder named by the
    // app's id after the first start, once, and nothing stored is lost.
    void oldFolderIsMovedOnce_data() {
        QTest::addColumn<QByteArray>("oldFile");
        QTest::addColumn<QByteArray>("newFile");  // empty: none
        QTest::addColumn<bool>("otherFileInOld");
        QTest::addColumn<QString>("favourite");
        QTest::addColumn<bool>("oldStays");
        const QByteArray jazz = R"({"favouriteStation":"jazz"})";
        const QByteArray rock = R"({"favouriteStation":"rock"})";
        QTest::newRow("only the old one: moved") << jazz << QByteArray() << false << "jazz" << false;
        QTest::newRow("the old folder holds more: moved, the folder stays")
            << jazz << QByteArray() << true << "jazz" << false;
        QTest::newRow("a copy cut short: the equal old one goes") << jazz << jazz << false << "jazz"
                                                                  << false;
        QTest::newRow("a newer file of its own: the old one stays unread")
            << jazz << rock << false << "rock" << true;
    }
    void oldFolderIsMovedOnce() {
        QFETCH(QByteArray, oldFile);
        QFETCH(QByteArray, newFile);
        QFETCH(bool, otherFileInOld);
        QFETCH(QString, favourite);
        QFETCH(bool, oldStays);
        const QString oldDir = _config.path() + u"/olvani-fm"_s;
        const QString newDir = _config.path() + u"/de.olvani.OlvaniFM"_s;
        writeFile(oldDir + u"/prefs.json"_s, oldFile);
        if (otherFileInOld) writeFile(oldDir + u"/notes.txt"_s, "x");
        if (!newFile.isEmpty()) writeFile(newDir + u"/prefs.json"_s, newFile);

        QCOMPARE(native::PrefsStore().value(u"favouriteStation"_s), favourite);
        QCOMPARE(QFile::exists(oldDir + u"/prefs.json"_s), oldStays);
        QCOMPARE(QDir(oldDir).exists(), oldStays || otherFileInOld);
        QCOMPARE(filesIn(newDir), QStringList{u"prefs.json"_s});
        // The next start reads the same, and writes go to the new folder only.
        native::PrefsStore next;
        QCOMPARE(next.value(u"favouriteStation"_s), favourite);
        QVERIFY(next.setValue(u"notifDialogShown"_s, u"1"_s));
        QCOMPARE(native::PrefsStore(newDir).value(u"notifDialogShown"_s), u"1"_s);
        if (oldStays) QCOMPARE(contentOf(oldDir + u"/prefs.json"_s), oldFile);
    }

    // A start killed at any moment of the move leaves a whole file the next start reads: on
    // one filesystem the move is a rename; across filesystems (the old folder on a tmpfs of
    // its own) the old file goes only after its copy is in place.
    void killDuringTheMoveLeavesOneFile_data() {
        QTest::addColumn<bool>("acrossFilesystems");
        QTest::newRow("one filesystem") << false;
        QTest::newRow("across filesystems") << true;
    }
    void killDuringTheMoveLeavesOneFile() {
        QFETCH(bool, acrossFilesystems);
        const QString oldDir = _config.path() + u"/olvani-fm"_s;
        const QString newDir = _config.path() + u"/de.olvani.OlvaniFM"_s;
        const QString oldFile = oldDir + u"/prefs.json"_s;
        const QString newFile = newDir + u"/prefs.json"_s;
        QVERIFY(QDir().mkpath(oldDir));
        if (acrossFilesystems) {
            if (mount("olvani-old", oldDir.toLocal8Bit().constData(), "tmpfs", 0, "size=1m") != 0)
                QSKIP(qPrintable(u"cannot mount a tmpfs here (needs root): "_s +
                                 QString::fromLocal8Bit(strerror(errno))));
            _mounted = oldDir;
        }
        // Near the store's cap, so that the copy takes a while.
        const QByteArray content = "{\"favouriteStation\":\"jazz\",\"filler\":\"" +
                                   QByteArray(60 * 1024, 'f') + "\"}";
        // A start in a process of its own, killed `delayUs` after it began (negative: not
        // killed); how long it ran.
        const auto start = [](qint64 delayUs) {
            QElapsedTimer clock;
            clock.start();
            const pid_t child = fork();
            if (child == 0) {
                native::PrefsStore().value(u"favouriteStation"_s);
                _exit(0);
            }
            if (delayUs >= 0) {
                usleep(useconds_t(delayUs));
                kill(child, SIGKILL);
            }
            int status = 0;
            waitpid(child, &status, 0);
            return clock.nsecsElapsed() / 1000;
        };
        writeFile(oldFile, content);
        const qint64 wholeUs = start(-1);
        QCOMPARE(contentOf(newFile), content);
        QRandomGenerator random(24);
        for (int round = 0; round < 40; ++round) {
            QFile::remove(newFile);
            writeFile(oldFile, content);
            start(qint64(random.bounded(double(wholeUs) * 1.5)));
            // Whatever the moment: the new file, if any, is whole, and a whole file is there.
            const bool movedAlready = QFile::exists(newFile);
            if (movedAlready) QCOMPARE(contentOf(newFile), content);
            QVERIFY(movedAlready || contentOf(oldFile) == content);
            // The next start finishes: one file, the new one, nothing left behind.
            QCOMPARE(native::PrefsStore().value(u"favouriteStation"_s), u"jazz"_s);
            QCOMPARE(contentOf(newFile), content);
            QVERIFY(!QFile::exists(oldFile));
            QCOMPARE(filesIn(newDir), QStringList{u"prefs.json"_s});
        }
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
    static void writeFile(const QString& path, const QByteArray& content) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }

    QTemporaryDir _config;
    QString _mounted;
};

QTEST_GUILESS_MAIN(TestLocalPrefs)
#include "test_local_prefs.moc"
