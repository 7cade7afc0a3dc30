// Time to compute a weather map's dot field: Germany for a 1000 x 1350 view area and each
// state for 1000 x 1000 (goal: at most 5 ms each), with the point-by-point outline test
// beside it for comparison, the whole work of a painter's worker (grid and image), and
// what a paint costs once the grid is there.
// Run: build/<dir>/bench/map/bench_dot_grid [--benchmark_filter=...]
#include "core/geo.h"
#include "core/germany_states.h"
#include "ui/weather/map_painters.h"

#include <benchmark/benchmark.h>

#include <QPainter>

namespace {

using namespace olvani;

const QSizeF germanyArea(1000, 1350);
const QSizeF stateArea(1000, 1000);

// Every grid point tested against the outline on its own.
qsizetype naiveDots(const DotField& field, QSizeF area) {
    qsizetype dots = 0;
    for (double x = field.first; x < area.width(); x += field.pitch) {
        for (double y = field.first; y < area.height(); y += field.pitch) {
            const LatLon p = xyToLatLon(field.box, {x, y}, area);
            dots += pointInPolygon(field.outline, p.lat, p.lon);
        }
    }
    return dots;
}

void report(benchmark::State& state, qsizetype dots) {
    state.counters["dots"] = double(dots);
}

void germanyGrid(benchmark::State& state) {
    qsizetype dots = 0;
    for (auto _ : state) {
        dots = dotGrid(germanyDotField(), germanyArea).size();
        benchmark::DoNotOptimize(dots);
    }
    report(state, dots);
}

void germanyNaive(benchmark::State& state) {
    qsizetype dots = 0;
    for (auto _ : state) benchmark::DoNotOptimize(dots = naiveDots(germanyDotField(), germanyArea));
    report(state, dots);
}

void germanyGridAndImage(benchmark::State& state) {
    const DotGridKey key{{}, germanyArea, 1};
    qsizetype dots = 0;
    for (auto _ : state) {
        dots = DotGridCache::compute(key, germanyDotField(), Qt::white).dots.size();
        benchmark::DoNotOptimize(dots);
    }
    report(state, dots);
}

// What a painter's paint does once its grid is there: draw the cached image.
void germanyPaint(benchmark::State& state) {
    const DotGrid grid = DotGridCache::compute({{}, germanyArea, 1}, germanyDotField(), Qt::white);
    QImage target(grid.image.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.drawImage(QPointF(0, 0), grid.image);
    }
}

void stateGrid(benchmark::State& state) {
    const BundeslandInfo& s = bundeslaender().at(state.range(0));
    qsizetype dots = 0;
    for (auto _ : state) {
        dots = dotGrid(stateDotField(s), stateArea).size();
        benchmark::DoNotOptimize(dots);
    }
    state.SetLabel(s.name.toStdString());
    report(state, dots);
}

void stateNaive(benchmark::State& state) {
    const BundeslandInfo& s = bundeslaender().at(state.range(0));
    qsizetype dots = 0;
    for (auto _ : state) benchmark::DoNotOptimize(dots = naiveDots(stateDotField(s), stateArea));
    state.SetLabel(s.name.toStdString());
    report(state, dots);
}

void stateGridAndImage(benchmark::State& state) {
    const BundeslandInfo& s = bundeslaender().at(state.range(0));
    const DotGridKey key{s.name, stateArea, 1};
    qsizetype dots = 0;
    for (auto _ : state) {
        dots = DotGridCache::compute(key, stateDotField(s), Qt::white).dots.size();
        benchmark::DoNotOptimize(dots);
    }
    state.SetLabel(s.name.toStdString());
    report(state, dots);
}

void allStates(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < 16; ++i) b->Arg(i);
}

BENCHMARK(germanyGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(germanyNaive)->Unit(benchmark::kMillisecond);
BENCHMARK(germanyGridAndImage)->Unit(benchmark::kMillisecond);
BENCHMARK(germanyPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(stateGrid)->Apply(allStates)->Unit(benchmark::kMillisecond);
BENCHMARK(stateNaive)->Arg(15)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(stateGridAndImage)->Arg(15)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
