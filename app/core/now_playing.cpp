/*
 * Computes what the now-playing sheet shows and how it reacts to mute and drag, without touching
 * any widget. A drag feeds pull(), release() then judges the accumulated value without changing
 * it, and springBackValue() computes the way back from the value at release. The trend table is
 * built in one go from the samples, with its times formatted by fmtTime().
 */
#include "core/now_playing.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

namespace olvani {

QString volumeLabel(double volume) {
    // Converting NaN or infinity to an integer is undefined, so such a volume is shown as 0%.
    const double percent = std::isfinite(volume) ? std::round(volume * 100) : 0.0;
    return QString::number(qint64(percent)) + u'%';
}

double SheetVolume::toggleMute() {
    if (_volume > 0) {
        _lastVolume = _volume;
        _volume = 0;
    } else {
        // A volume brought to 0 by set() is not remembered, so this restores the last volume muted
        // here, or 1.0.
        _volume = _lastVolume;
    }
    return _volume;
}

// ---------------------------------------------------------------- DismissDrag

void DismissDrag::pull(double excess) {
    // std::clamp lets NaN through, and a NaN value would stay through every later pull.
    if (!std::isfinite(excess)) return;
    _value = std::clamp(_value + excess / travel, 0.0, 1.0);
}

void DismissDrag::setValue(double value) {
    if (std::isfinite(value)) _value = std::clamp(value, 0.0, 1.0);
}

DismissDrag::Release DismissDrag::release() const {
    if (_value <= 0) return Release::none;
    // Strictly beyond the threshold: 140 of 320 pixels is a value of 0.4375, which still springs
    // back.
    if (_value * travel > closeAt) return Release::close;
    return Release::springBack;
}

double DismissDrag::springBackValue(double from, double elapsedMs) {
    const double duration = from * fullSpringBackMs;
    // Also keeps a start value of 0 from dividing by zero below.
    if (duration <= 0 || elapsedMs >= duration) return 0;
    static const QEasingCurve outBack(QEasingCurve::OutBack);
    const double eased = outBack.valueForProgress(std::max(0.0, elapsedMs) / duration);
    return std::clamp(from - from * eased, 0.0, 1.0);
}

// ---------------------------------------------------------------- trend table

TrendTable buildTrendTable(const QList<ListenerSample>& samples) {
    TrendTable table;
    if (samples.isEmpty()) return table;
    const auto [lowIt, highIt] = std::minmax_element(
        samples.begin(), samples.end(),
        [](const ListenerSample& a, const ListenerSample& b) { return a.listeners < b.listeners; });
    table.low = lowIt->listeners;
    table.high = highIt->listeners;
    double sum = 0;
    for (const ListenerSample& sample : samples) sum += double(sample.listeners);
    table.avg = qint64(std::round(sum / double(samples.size())));
    table.summary = u"Min " + QString::number(table.low) + u" · Max " +
                    QString::number(table.high) + u" · Ø " + QString::number(table.avg);

    const double range = double(table.high - table.low);
    table.rows.reserve(samples.size());
    for (qsizetype k = 0; k < samples.size(); ++k) {
        const ListenerSample& sample = samples[samples.size() - 1 - k];
        TrendRow row;
        row.time = fmtTime(sample.time);
        row.listeners = sample.listeners;
        // With counts from 3 to 10, a sample of 5 gives 2/7, about 0.29, and the 3 itself is
        // raised to 0.06. Equal counts leave no range to divide by, so their bars are full.
        row.fraction =
            range == 0 ? 1.0 : std::clamp(double(sample.listeners - table.low) / range, 0.06, 1.0);
        row.shaded = k % 2 == 0;
        table.rows.append(row);
    }
    return table;
}

QString fmtTime(const QDateTime& time) {
    if (!time.isValid()) return QStringLiteral("--:--:--");
    const QTime local = time.toLocalTime().time();
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(local.hour()) + u':' + two(local.minute()) + u':' + two(local.second());
}

}  // namespace olvani
