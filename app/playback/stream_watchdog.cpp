#include "playback/stream_watchdog.h"

#include <algorithm>

namespace olvani {

struct StreamWatchdog::Counts {
    std::atomic<qint64> bytes{0};
    std::atomic<qint64> soundNs{0};
};

namespace {

template <typename T>
std::shared_ptr<T>* heldCopy(const std::shared_ptr<T>& counts) {
    return new std::shared_ptr<T>(counts);
}

template <typename T>
void dropCopy(gpointer data) {
    delete static_cast<std::shared_ptr<T>*>(data);
}

}  // namespace

namespace {

template <typename Counts>
GstPadProbeReturn countBytes(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto& counts = **static_cast<std::shared_ptr<Counts>*>(data);
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info))
        counts.bytes += qint64(gst_buffer_get_size(buffer));
    return GST_PAD_PROBE_OK;
}

template <typename Counts>
GstPadProbeReturn countSound(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto& counts = **static_cast<std::shared_ptr<Counts>*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (buffer && GST_BUFFER_DURATION_IS_VALID(buffer))
        counts.soundNs += qint64(GST_BUFFER_DURATION(buffer));
    return GST_PAD_PROBE_OK;
}

template <typename Counts>
void probePad(GstElement* element, const char* padName, GstPadProbeCallback callback,
              const std::shared_ptr<Counts>& counts) {
    GstPad* pad = gst_element_get_static_pad(element, padName);
    if (!pad) return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, callback, heldCopy(counts),
                      &dropCopy<Counts>);
    gst_object_unref(pad);
}

// Runs on whichever thread adds the element: the network source and the decoder are
// made while the stream is found.
template <typename Counts>
void onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    const auto& counts = *static_cast<std::shared_ptr<Counts>*>(data);
    // The sound is counted where it is played: the output (not a bin around it) takes it a
    // moment before it is heard, while the decoder may run a second ahead into the queue
    // before the output.
    if (GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SOURCE))
        probePad(element, "src", &countBytes<Counts>, counts);
    else if (GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK) && !GST_IS_BIN(element))
        probePad(element, "sink", &countSound<Counts>, counts);
}

}  // namespace

StreamWatchdog::StreamWatchdog(QObject* parent) : QObject(parent) {
    _clock.start();
    _ticker.setInterval(kTick);
    connect(&_ticker, &QTimer::timeout, this, &StreamWatchdog::_check);
}

namespace {
constexpr const char* kCountsKey = "olvani-watchdog-counts";
}

void StreamWatchdog::attach(GstElement* playbin) {
    auto counts = std::make_shared<Counts>();
    g_signal_connect_data(
        playbin, "deep-element-added", G_CALLBACK(&onElementAdded<Counts>), heldCopy(counts),
        [](gpointer data, GClosure*) { dropCopy<Counts>(data); }, GConnectFlags(0));
    g_object_set_data_full(G_OBJECT(playbin), kCountsKey, heldCopy(counts), &dropCopy<Counts>);
}

void StreamWatchdog::follow(GstElement* playbin) {
    auto* counts =
        static_cast<std::shared_ptr<Counts>*>(g_object_get_data(G_OBJECT(playbin), kCountsKey));
    _counts = counts ? *counts : nullptr;
}

StreamWatchdog::Sample StreamWatchdog::_sampleNow() const {
    return {_clock.elapsed(), _counts ? _counts->bytes.load() : 0,
            _counts ? _counts->soundNs.load() : 0};
}

void StreamWatchdog::setWatching(bool watching) {
    if (watching == _ticker.isActive()) return;
    if (!watching) {
        _ticker.stop();
        _samples.clear();
        _setFlowing(false);
        return;
    }
    _samples.clear();
    _samples.push_back(_sampleNow());
    _watchingSinceMs = _lastBytesMs = _lastFlowingMs = _samples.back().atMs;
    _ticker.start();
}

void StreamWatchdog::_setFlowing(bool flowing) {
    if (flowing == _flowing) return;
    _flowing = flowing;
    emit flowingChanged(flowing);
}

void StreamWatchdog::_check() {
    const Sample now = _sampleNow();
    _samples.push_back(now);
    // Keep the newest sample that lies at least a window back, and all after it.
    while (_samples.size() > 2 && now.atMs - _samples[1].atMs >= kWindow.count())
        _samples.pop_front();
    auto since = [&](qint64 ms) {
        for (const Sample& s : _samples)
            if (now.atMs - s.atMs <= ms) return s;
        return _samples.back();
    };
    const Sample flowBase = since(kFlowWindow.count() + kTick.count() / 2);
    _setFlowing(now.soundNs - flowBase.soundNs >= kMinFlow.count() * 1'000'000);

    // A server that answered and then went quiet while nothing sounds: no need to wait for
    // the whole window.
    if (now.bytes != _samples[_samples.size() - 2].bytes) _lastBytesMs = now.atMs;
    if (_flowing) _lastFlowingMs = now.atMs;
    const qint64 quietMs = now.atMs - std::max(_lastBytesMs, _watchingSinceMs);
    // Silent for a moment already: a stream that ended has said so by then.
    const qint64 silentMs = now.atMs - std::max(_lastFlowingMs, _watchingSinceMs);
    if (now.bytes > 0 && silentMs >= kSilentBeforeQuiet.count() && quietMs >= kQuiet.count()) {
        _report({.fault = StreamFault::stalled,
                 .code = kStalledCode,
                 .text = QStringLiteral("stalled: no data from the server for %1 s")
                             .arg(quietMs / 1000.0, 0, 'f', 1)});
        return;
    }

    if (now.atMs - _watchingSinceMs < kWindow.count()) return;
    const Sample& base = _samples.front();
    const qint64 sound = now.soundNs - base.soundNs;
    if (sound >= kMinSound.count() * 1'000'000) return;
    // What came lately tells a stall (nothing) from a stream that brings bytes but no sound.
    const Sample recent = since(kWindow.count() / 2);
    const qint64 bytes = now.bytes - recent.bytes;
    const double seconds = (now.atMs - base.atMs) / 1000.0;
    StreamFailure failure;
    if (bytes < 1024) {
        failure.fault = StreamFault::stalled;
        failure.code = kStalledCode;
        failure.text =
            QStringLiteral("stalled: %1 s of sound in %2 s, no data from the server lately")
                .arg(sound / 1e9, 0, 'f', 1)
                .arg(seconds, 0, 'f', 1);
    } else {
        failure.fault = StreamFault::noAudio;
        failure.code = kNoAudioCode;
        failure.text = QStringLiteral(
                           "no audio in the stream: %1 s of sound in %2 s, though %3 KB came "
                           "in the last %4 s")
                           .arg(sound / 1e9, 0, 'f', 1)
                           .arg(seconds, 0, 'f', 1)
                           .arg(bytes / 1024)
                           .arg((now.atMs - recent.atMs) / 1000.0, 0, 'f', 1);
    }
    _report(failure);
}

void StreamWatchdog::_report(const StreamFailure& failure) {
    setWatching(false);
    emit stalled(failure);
}

}  // namespace olvani
