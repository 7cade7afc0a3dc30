// What the status polling costs against a real server (the local radio network):
//  1. one status poll (GET /api/stream/statuses) on loopback: with the connection
//     kept from the poll before, and with a new one each time; the same for the
//     station list, which the server answers from memory (the status document it
//     first fetches from Icecast), so that the connection's own share shows;
//  2. a day of polling (5,760 polls, 15 s apart on the service's clock) through the
//     real LiveRadioService, its poll period shortened: CPU time and resident size.
// Run by bench/data/poll_day.sh, which starts the network; by hand:
//   bench_poll_day --api URL --stream URL [--polls 5760] [--period-ms 10] [--samples 200]
#include "data/http_client.h"
#include "data/live_radio_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace olvani;

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char* field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray wanted = QByteArray(field) + ':';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ')[0].toLong();
    return -1;
}

HttpResult wait(QFuture<HttpResult> future) {
    QFutureWatcher<HttpResult> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<HttpResult>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec();
    return future.resultCount() ? future.result() : HttpResult{};
}

struct Spread {
    double median = 0, p90 = 0;
};

Spread spread(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return {};
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 9 / 10)]};
}

// Polls in blocks of ten, alternating the two ways, so that a noisy moment of the
// machine falls on both alike. "New" lets go of every client between polls, and with
// the last client goes the thread's connection cache.
void onePoll(const char* what, const QUrl& statuses, int samples) {
    std::vector<double> kept, fresh;
    int failures = 0;
    auto poll = [&](HttpClient& client, std::vector<double>& into) {
        QElapsedTimer t;
        t.start();
        const HttpResult r = wait(client.get(statuses, {}));
        into.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!r.ok()) ++failures;
    };
    {
        HttpClient warm;
        wait(warm.get(statuses, {}));
    }
    for (int block = 0; block < samples / 10; ++block) {
        {
            HttpClient client;
            wait(client.get(statuses, {}));  // opens the connection the block then keeps
            for (int i = 0; i < 10; ++i) poll(client, kept);
        }
        for (int i = 0; i < 10; ++i) {
            HttpClient client;
            poll(client, fresh);
        }
    }
    const Spread k = spread(kept), f = spread(fresh);
    std::printf(
        "one %s on loopback (%zu each, %d failed): connection kept: median %.3f ms, "
        "p90 %.3f ms; new connection: median %.3f ms, p90 %.3f ms\n",
        what, kept.size(), failures, k.median, k.p90, f.median, f.p90);
}

void dayOfPolls(const QString& api, const QString& stream, int polls, int periodMs) {
    int seen = 0;
    QDateTime now(QDate(2026, 12, 14), QTime(0, 0));
    LiveRadioConfig config;
    config.apiBaseUrl = api;
    config.streamBaseUrl = stream;
    config.pollPeriod = std::chrono::milliseconds(periodMs);
    config.clock = [&] { return now.addSecs(15 * qint64(seen)); };
    LiveRadioService service(config);
    QEventLoop started;
    service.start().then(&service, [&] { started.quit(); });
    started.exec();
    if (service.stations().isEmpty()) {
        std::printf("day of polls: the station list did not load from %s\n", qPrintable(api));
        return;
    }
    const long rssStart = statusKiB("VmRSS");
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    long rssAt200 = 0;
    QEventLoop day;
    QObject::connect(&service, &LiveRadioService::changed, &day, [&] {
        ++seen;
        if (seen == 200) rssAt200 = statusKiB("VmRSS");
        if (seen >= polls) day.quit();
    });
    day.exec();
    const double cpu = cpuSeconds() - cpuStart;
    const double seconds = double(wall.elapsed()) / 1000;
    std::printf(
        "day of polls: %d polls every %d ms (15 s on the service's clock) in %.1f s: CPU %.2f s "
        "(%.3f ms a poll); resident %ld KiB after start, %ld KiB after 200 polls, %ld KiB after "
        "%d (peak %ld KiB); statuses loaded: %s\n",
        polls, periodMs, seconds, cpu, cpu * 1000 / polls, rssStart, rssAt200, statusKiB("VmRSS"),
        polls, statusKiB("VmHWM"), service.statusesLoaded() ? "yes" : "no");
}

QString argument(const QStringList& args, const QString& name, const QString& fallback) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString api = argument(args, u"--api"_qs, u"http://127.0.0.1:18470"_qs);
    const QString stream = argument(args, u"--stream"_qs, u"http://127.0.0.1:18471"_qs);
    const int polls = argument(args, u"--polls"_qs, u"5760"_qs).toInt();
    const int periodMs = argument(args, u"--period-ms"_qs, u"10"_qs).toInt();
    const int samples = argument(args, u"--samples"_qs, u"200"_qs).toInt();
    onePoll("status poll", QUrl(stream + u"/api/stream/statuses"_qs), samples);
    onePoll("station list", QUrl(api + u"/fm/api/stations"_qs), samples);
    dayOfPolls(api, stream, polls, periodMs);
    return 0;
}
