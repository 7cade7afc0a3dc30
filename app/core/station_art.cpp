/*
 * Gives each station id its artwork style without storing anything. StationArt::of looks in a
 * fixed table first and otherwise hashes the id, turning the hash into two colours through
 * hslToArgb and into a pattern. The same id therefore gets the same style on every run.
 */
#include "core/station_art.h"

#include <array>
#include <cmath>

namespace olvani {

quint32 hslToArgb(double hue, double saturation, double lightness) {
    const double c = (1.0 - std::fabs(2.0 * lightness - 1.0)) * saturation;
    // fmod keeps the sign, so hue must not be negative. For hue 120, saturation 1, lightness 0.5:
    // c = 1, h = 2, x = 0, the third branch sets g = 1, and the result is 0xFF00FF00.
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (h < 1) {
        r = c, g = x;
    } else if (h < 2) {
        r = x, g = c;
    } else if (h < 3) {
        g = c, b = x;
    } else if (h < 4) {
        g = x, b = c;
    } else if (h < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    const double m = lightness - c / 2.0;
    auto channel = [m](double v) { return quint32(std::lround((v + m) * 255.0)) & 0xFF; };
    return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

StationArt StationArt::of(const QString& id) {
    struct Row {
        const char16_t* id;
        StationArt art;
    };
    static const std::array<Row, 5> table = {{
        {u"pop", {0xFFFF6584, 0xFFFFC371, ArtPattern::burst, QStringLiteral("auto_awesome"),
                  QStringLiteral("Die Charts. Ohne Werbepause.")}},
        {u"rock", {0xFFFF4D4D, 0xFF6C63FF, ArtPattern::bars, QStringLiteral("bolt"),
                   QStringLiteral("Gitarren laut, Ansagen kurz.")}},
        {u"schlager", {0xFF22D3EE, 0xFFA3E635, ArtPattern::waves, QStringLiteral("favorite"),
                       QStringLiteral("Deutsche Hits zum Mitsingen.")}},
        {u"live", {0xFF6C63FF, 0xFFFF6584, ArtPattern::rings, QStringLiteral("podcasts"),
                   QStringLiteral("Wenn wir senden, ist es echt.")}},
        {u"remix", {0xFF8B5CF6, 0xFF22D3EE, ArtPattern::grid, QStringLiteral("graphic_eq"),
                    QStringLiteral("Bekannt, aber schneller.")}},
    }};
    for (const Row& row : table) {
        if (id == QStringView(row.id)) return row.art;
    }

    quint32 h = 7;
    // The mask keeps h within 16 bits, so the multiplication cannot overflow. For "a", h = 7 * 31
    // + 97 = 314: hue 314, second hue (314 + 48) % 360 = 2, pattern 314 % 5 = 4, burst. Changing
    // the seed or factor restyles the hashed stations.
    for (const QChar unit : id) h = (h * 31 + unit.unicode()) & 0xFFFF;
    const int hue = int(h % 360);
    StationArt art;
    art.primary = hslToArgb(hue, 0.65, 0.6);
    art.secondary = hslToArgb((hue + 48) % 360, 0.65, 0.45);
    art.pattern = static_cast<ArtPattern>(h % 5);
    art.icon = QStringLiteral("radio");
    art.tagline = QStringLiteral("Neu im Olvani-Netz.");
    return art;
}

}  // namespace olvani
