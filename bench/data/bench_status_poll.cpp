// Cost of one status poll's processing (parse, replace, trend, history) by the
// number of stations, and the memory a day of polls (5,760 at 15 s) leaves.
// Run: build/<dir>/bench/data/bench_status_poll [--benchmark_filter=...]
#include "data/http_client.h"
#include "data/live_radio_service.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QCoreApplication>

#include <cstdio>

namespace olvani {

// Drives the processing step of a poll directly, without the network.
class LiveRadioServiceProbe {
public:
    // Wraps the body in a result that looks like a successful answer with status 200, so
    // _applyStatuses takes its normal path.
    static void apply(LiveRadioService& service, const QByteArray& body) {
        HttpResult result;
        result.outcome = HttpResult::Outcome::success;
        result.status = 200;
        result.body = body;
        service._applyStatuses(result);
    }
};

}  // namespace olvani

using namespace olvani;

namespace {

// Builds a JSON object with one entry per station. The poll number shifts both title and
// listeners: station 3 at poll 1 gets "Titel 4" and (21 + 1) % 500 = 22 listeners. Neighbouring
// polls therefore differ in every title.
QByteArray statusesBody(int stations, int poll) {
    QByteArray body = "{";
    body.reserve(stations * 260);
    for (int i = 0; i < stations; ++i) {
        if (i) body += ',';
        const QByteArray n = QByteArray::number(i);
        const QByteArray title = "Titel " + QByteArray::number((i + poll) % 97);
        body += "\"station-" + n + "\":{\"stream_title\":\"Artist " + n + " - " + title +
                "\",\"artist\":\"Artist " + n + "\",\"title\":\"" + title +
                "\",\"listeners\":" + QByteArray::number((i * 7 + poll) % 500) +
                ",\"listeners_peak\":900,\"bitrate\":128,\"samplerate\":44100,\"channels\":2,"
                "\"server_type\":\"audio/mpeg\"}";
    }
    body += '}';
    return body;
}

struct Clock {
    QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(0, 0));
};

// The config keeps a reference to the clock, so the clock must outlive the service. Callers
// declare it first, which makes it the later of the two to be destroyed.
std::unique_ptr<LiveRadioService> makeService(Clock& clock) {
    LiveRadioConfig config;
    config.apiBaseUrl = QStringLiteral("http://127.0.0.1:1");
    config.streamBaseUrl = config.apiBaseUrl;
    config.clock = [&clock] { return clock.now; };
    auto service = std::make_unique<LiveRadioService>(config);
    service->setIsPlaying(true);
    service->select(QStringLiteral("station-0"));
    return service;
}

void BM_StatusPoll(benchmark::State& state) {
    const int stations = int(state.range(0));
    // Two documents with different titles so that every poll inserts a history entry.
    const QByteArray bodies[2] = {statusesBody(stations, 0), statusesBody(stations, 1)};
    Clock clock;
    auto service = makeService(clock);
    // Runs 100 untimed polls first, so the timed loop does not start on an empty service. The last
    // one uses bodies[1] and the loop begins with bodies[0], so its first poll changes the titles
    // too.
    for (int warm = 0; warm < 100; ++warm) LiveRadioServiceProbe::apply(*service, bodies[warm & 1]);
    int poll = 0;
    for (auto _ : state) {
        // Moves the service's time on by one poll interval without any waiting.
        clock.now = clock.now.addSecs(15);
        LiveRadioServiceProbe::apply(*service, bodies[poll++ & 1]);
    }
    if (service->totalListeners() < 0) state.SkipWithError("impossible");
    state.counters["stations"] = stations;
    // The inverted rate gives time per station: 1,000 stations at 2 ms a poll come out as 2
    // microseconds each.
    state.counters["per_station"] = benchmark::Counter(
        stations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["body_bytes"] = double(bodies[0].size());
}
BENCHMARK(BM_StatusPoll)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Bytes handed out by the allocator and not yet freed, in KiB.
// The reader alone, for comparison with the whole poll.
void BM_ReadStatusesDocument(benchmark::State& state) {
    const int stations = int(state.range(0));
    const QByteArray body = statusesBody(stations, 0);
    for (auto _ : state) {
        StatusesDocument doc = readStatusesDocument(body);
        // Uses the parsed result, so the compiler cannot drop the work being measured.
        benchmark::DoNotOptimize(doc.statuses.size());
    }
    state.counters["per_station"] = benchmark::Counter(
        stations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadStatusesDocument)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Counts the allocations of the whole process, not just the service's, so the differences between
// readings matter more than a single value.
long heapInUseKiB() {
    return long(mallinfo2().uordblks / 1024);
}

// A day of polls: memory must level off once the caps (80 samples, 40 tracks) are reached.
void dayOfPolls(int stations) {
    Clock clock;
    auto service = makeService(clock);
    QByteArray bodies[8];
    for (int i = 0; i < 8; ++i) bodies[i] = statusesBody(stations, i);
    // Read after the bodies are built, so their memory is part of the starting value and does not
    // show up as growth.
    const long before = heapInUseKiB();
    long atCap = 0;
    // 5,760 polls of 15 s make 86,400 s, exactly one day.
    for (int poll = 1; poll <= 5760; ++poll) {
        clock.now = clock.now.addSecs(15);
        LiveRadioServiceProbe::apply(*service, bodies[poll % 8]);
        // Poll 200 lies past both caps, so this reading is the baseline for the growth printed at
        // the end.
        if (poll == 200) atCap = heapInUseKiB();
    }
    const long after = heapInUseKiB();
    qsizetype samples = 0;
    // Sums the samples of all stations, to be compared with stations * trendCap: 100 stations at
    // 80 samples allow 8,000.
    for (int i = 0; i < stations; ++i)
        samples += service->trendOf(QStringLiteral("station-%1").arg(i)).size();
    const qsizetype tracks = service->historyOf(QStringLiteral("station-0")).size();
    std::printf(
        "day of polls: %d stations, 5760 polls: trend samples %lld (cap %lld), history of the "
        "selected station %lld (cap %lld); heap in use %ld KiB before, %ld KiB after 200 polls, "
        "%ld KiB after 5760 polls (growth after the caps: %ld KiB)\n",
        stations, qint64(samples), qint64(stations * trendCap), qint64(tracks), qint64(historyCap),
        before, atCap, after, after - atCap);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the benchmark options out of argc and argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The memory runs are plain calls, not registered benchmarks, so a benchmark filter does not
    // skip them.
    dayOfPolls(100);
    dayOfPolls(1000);
    return 0;
}
