// A tick with every frame of the animations, for motion the app works out itself (a fling
// of the tuner's dial, the charging ring). It runs on Qt's animation driver: where frames
// are paced, as by the software renderer's threaded loop, the loop advances it once per
// frame; elsewhere a 16 ms timer drives it. A timer of its own would beat against paced
// frames and now and then miss one (gaps of 34-35 ms in a fling of the dial).
#pragma once

#include <QAbstractAnimation>

namespace olvani {

class FrameTicker : public QAbstractAnimation {
    Q_OBJECT
public:
    using QAbstractAnimation::QAbstractAnimation;

    int duration() const override { return -1; }  // runs until stopped
    bool isActive() const { return state() == Running; }

signals:
    void ticked();

protected:
    // Time 0 is the start itself, not a frame.
    void updateCurrentTime(int ms) override {
        if (ms > 0) emit ticked();
    }
};

}  // namespace olvani
