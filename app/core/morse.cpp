/*
 * Lays the letters out as timed spans and finds the one covering a given moment. buildSpans()
 * turns the code table into a list, and morseFrameAt() scales the progress by that list's own
 * total, so both must be given the same spans.
 */
#include "core/morse.h"

namespace olvani {

const std::array<MorseLetter, 6>& morseTable() {
    static const std::array<MorseLetter, 6> table = {{
        {QStringLiteral("O"), QStringLiteral("---")},
        {QStringLiteral("L"), QStringLiteral(".-..")},
        {QStringLiteral("V"), QStringLiteral("...-")},
        {QStringLiteral("A"), QStringLiteral(".-")},
        {QStringLiteral("N"), QStringLiteral("-.")},
        {QStringLiteral("I"), QStringLiteral("..")},
    }};
    return table;
}

QList<MorseSpan> buildSpans() {
    QList<MorseSpan> spans;
    int t = 0;
    const auto& table = morseTable();
    for (int letter = 0; letter < int(table.size()); ++letter) {
        for (const QChar symbol : table[letter].code) {
            const int units = symbol == u'-' ? 3 : 1;
            spans.append({t, units, letter, false});
            t += units + 1;  // one silent unit after each symbol
        }
        // The last symbol already added one silent unit, so two more make three: O's last dash
        // ends at unit 11 and L starts at 14.
        t += 2;  // three silent units between letters in all
    }
    spans.append({t, 8, -1, true});
    return spans;
}

int totalUnits(const QList<MorseSpan>& spans) {
    if (spans.isEmpty()) return 1;
    return spans.last().start + spans.last().units;
}

MorseFrame morseFrameAt(const QList<MorseSpan>& spans, double v) {
    const double pos = v * totalUnits(spans);
    for (const MorseSpan& span : spans) {
        if (span.pause) continue;
        // The end is exclusive, so a span goes dark exactly when its units are over.
        if (span.start <= pos && pos < span.start + span.units) return {true, span.letter};
    }
    return {};
}

}  // namespace olvani
