// The ghost station's Morse loop: the name OLVANI keyed as dots and dashes,
// one unit 150 ms, and which letter is being sent at any point of the loop.
#pragma once

#include <QList>
#include <QString>

#include <array>

namespace olvani {

struct MorseLetter {
    QString letter;
    QString code;
};
// O L V A N I, in this order.
const std::array<MorseLetter, 6>& morseTable();

// One timed element of the loop: a dot or dash of a letter, or the closing pause.
struct MorseSpan {
    int start = 0;  // units from the beginning of the loop
    int units = 0;
    int letter = -1;  // index into morseTable(); −1 for the closing pause
    bool pause = false;
    bool operator==(const MorseSpan&) const = default;
};

constexpr int morseUnitMs = 150;

// A dash lasts 3 units and a dot 1, each followed by 1 silent unit; letters
// are 3 units apart; the loop ends with a pause of 8 units.
QList<MorseSpan> buildSpans();
// start + units of the last span (1 for an empty list).
int totalUnits(const QList<MorseSpan>& spans);

// The card at the loop's progress v (0..1): lit while a dot or dash is keyed,
// with the letter it belongs to; dark (letter −1) in every silence.
struct MorseFrame {
    bool lit = false;
    int letter = -1;
    bool operator==(const MorseFrame&) const = default;
};
MorseFrame morseFrameAt(const QList<MorseSpan>& spans, double v);

}  // namespace olvani
