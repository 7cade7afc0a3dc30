// Brings an audio handler into the states the playback tests start from, against a
// stream served on loopback: playing, buffering in mid-stream, waiting to reconnect.
#pragma once

#include "core/live_data.h"
#include "loopback_stream.h"
#include "playback/fm_base_handler.h"

#include <QFuture>
#include <QSignalSpy>
#include <QTest>

namespace olvani::test {

inline constexpr int kWaitMs = 10000;

inline bool finishes(const QFuture<void>& future) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, kWaitMs);
}

// A playable station of the given stream, as the station list would give it.
inline Station playableStation(const QString& url,
                               const QString& name = QStringLiteral("Olvani Rock"),
                               const QString& id = QStringLiteral("rock"),
                               const QString& genre = QStringLiteral("Rock")) {
    Station s;
    s.id = id;
    s.name = name;
    s.genre = genre;
    s.availability = Availability::available;
    s.streamUrl = url;
    return s;
}

inline bool playingAndReady(const FmBaseHandler& handler) {
    return handler.player()->playing() &&
           handler.player()->processingState() == ProcessingState::ready;
}

inline bool playToReady(FmBaseHandler& handler, const LoopbackStream& stream) {
    return finishes(handler.playStation(playableStation(stream.url()))) &&
           QTest::qWaitFor([&] { return playingAndReady(handler); }, kWaitMs);
}

// The two outages a listener meets while wanting audio. The handler must be playing;
// its back-off must be long enough that no reconnect fires by itself.
enum class Outage { buffering, reconnectWait };

inline bool enterOutage(Outage outage, FmBaseHandler& handler, LoopbackStream& stream) {
    if (outage == Outage::buffering) {
        // The server keeps the connection and sends nothing: the player runs dry.
        stream.setStalled(true);
        return QTest::qWaitFor(
            [&] {
                return !handler.player()->playing() &&
                       handler.player()->processingState() == ProcessingState::buffering;
            },
            2 * kWaitMs);
    }
    QSignalSpy scheduled(&handler, &FmBaseHandler::reconnectScheduled);
    stream.dropConnections();
    return QTest::qWaitFor([&] { return !scheduled.isEmpty(); }, kWaitMs) &&
           handler.reconnectTimer()->isActive();
}

}  // namespace olvani::test
