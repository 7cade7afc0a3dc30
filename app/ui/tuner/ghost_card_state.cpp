/*
 * Turns the loop's progress into the Morse frame for that moment, and signals a frame change only
 * when the frame differs from the last one.
 */
#include "ui/tuner/ghost_card_state.h"

#include "ui/shared/repaint.h"

namespace olvani {

GhostCardState::GhostCardState(QObject* parent) : QObject(parent), _spans(buildSpans()) {
    // _v starts at −1, so 0 passes the check in setV() and the first frame is computed.
    setV(0);
}

void GhostCardState::setV(double v) {
    if (!differs(v, _v)) return;
    _v = v;
    emit vChanged();
    const MorseFrame frame = morseFrameAt(_spans, v);
    if (frame == _frame) return;
    _frame = frame;
    emit frameChanged();
}

QStringList GhostCardState::letters() const {
    QStringList out;
    for (const MorseLetter& entry : morseTable()) out << entry.letter;
    return out;
}

QStringList GhostCardState::codes() const {
    QStringList out;
    for (const MorseLetter& entry : morseTable()) out << entry.code;
    return out;
}

}  // namespace olvani
