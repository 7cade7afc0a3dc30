// The cost of one frame of the tuner's painters, drawn the way the software
// renderer draws a painted item: into an image of the item's size. The dial
// repaints on every frame of its glow, so its figure is the per-frame floor
// of an open tuner. In-process figures: they stand beside the whole-app
// measurement of the tuner, not in its place.
// Run: build/<dir>/bench/ui/bench_tuner_painters [--benchmark_filter=...]
#include "ui/tuner/tuner_painters.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using namespace olvani;

namespace {

template <typename Item, typename Step>
void paintFrames(benchmark::State& state, Item& item, QSize size, Step step) {
    item.setSize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        step(item, frame++);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        item.paint(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["fps_one_core"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

QList<DialMarker> fiveStations() {
    QList<DialMarker> out;
    const double freqs[] = {88.6, 92.6, 96.5, 100.5, 104.4};
    for (int i = 0; i < 5; ++i)
        out.append({freqs[i], QStringLiteral("STATION %1").arg(i), 0xFFFF6584, i % 2 == 0});
    return out;
}

// The dial idle on the ghost: only the glow changes.
void BM_DialGlowFrame(benchmark::State& state) {
    const int width = int(state.range(0));
    DialPainter dial;
    dial.setPxPerMHz(width / 7.0);
    dial.setMarkers(fiveStations());
    dial.setFreq(107.9);
    paintFrames(state, dial, {width, 132},
                [](DialPainter& d, int f) { d.setGlow(0.75 + 0.25 * ((f % 100) / 100.0)); });
}
BENCHMARK(BM_DialGlowFrame)->Arg(1280)->Arg(2560)->Unit(benchmark::kMicrosecond);

// The dial during a fling: frequency and readout change every frame.
void BM_DialFlingFrame(benchmark::State& state) {
    const int width = int(state.range(0));
    DialPainter dial;
    dial.setPxPerMHz(width / 7.0);
    dial.setMarkers(fiveStations());
    paintFrames(state, dial, {width, 132}, [](DialPainter& d, int f) {
        d.setFreq(88.0 + (f % 2000) * 0.01);
        d.setGlow(0.75 + 0.25 * ((f % 100) / 100.0));
    });
}
BENCHMARK(BM_DialFlingFrame)->Arg(1280)->Arg(2560)->Unit(benchmark::kMicrosecond);

void BM_StaticFrame(benchmark::State& state) {
    StaticPainter noise;
    paintFrames(state, noise, {int(state.range(0)), 186},
                [](StaticPainter& s, int f) { s.setT((f % 900) / 900.0); });
}
BENCHMARK(BM_StaticFrame)->Arg(1240)->Unit(benchmark::kMicrosecond);

void BM_ChargeRingFrame(benchmark::State& state) {
    ChargeRingPainter ring;
    paintFrames(state, ring, {210, 210},
                [](ChargeRingPainter& r, int f) { r.setProgress((f % 100) / 100.0); });
}
BENCHMARK(BM_ChargeRingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
