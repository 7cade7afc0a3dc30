// Generated station artwork styles: a fixed table for the network's own
// stations and a hashed style for any other station id.
#pragma once

#include <QString>
#include <QtGlobal>

namespace olvani {

// The order matters: the hashed style picks a pattern by position.
enum class ArtPattern { rings, waves, grid, bars, burst };

struct StationArt {
    quint32 primary = 0;    // 0xAARRGGBB
    quint32 secondary = 0;  // 0xAARRGGBB
    ArtPattern pattern = ArtPattern::rings;
    QString icon;  // Material Symbols name (rounded); kept with the style, drawn nowhere
    QString tagline;

    static StationArt of(const QString& id);
    bool operator==(const StationArt&) const = default;
};

// Standard HSL to RGB; hue in degrees, saturation and lightness 0..1; opaque.
quint32 hslToArgb(double hue, double saturation, double lightness);

}  // namespace olvani
