// One station card of the radio tab: every value it shows, computed from the
// station, its live status and what the tab knows (selection, favourite,
// playback). The card only displays them; its looks follow the kinds below.
#pragma once

#include "core/live_data.h"
#include "session/play_state.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <optional>

namespace olvani {

// The card's frame.
namespace CardFrame {
Q_NAMESPACE
QML_ELEMENT
enum class Kind {
    Plain,     // a faint neutral border
    Selected,  // the selected station, not playing: violet
    Active,    // the selected station while playing or connecting: pink with a glow
};
Q_ENUM_NS(Kind)
}  // namespace CardFrame

// The status badge at the card's top-left corner.
namespace CardBadge {
Q_NAMESPACE
QML_ELEMENT
enum class Kind {
    ComingSoon,   // "BALD", amber, clock
    Maintenance,  // "WARTUNG", orange, wrench
    Loading,      // "LADE…" before the first status poll
    Offline,      // "NICHT LIVE"
    Live,         // "LIVE · n", green, pulsing dot
};
Q_ENUM_NS(Kind)
}  // namespace CardBadge

// The action chip at the card's bottom-right corner (an indicator, no tap of its own).
namespace CardAction {
Q_NAMESPACE
QML_ELEMENT
enum class Kind {
    ComingSoon,   // clock, amber
    Maintenance,  // wrench, orange
    Pause,        // the card is active
    Play,
};
Q_ENUM_NS(Kind)
}  // namespace CardAction

// What the radio tab knows beyond the station and its status.
struct StationCardContext {
    OptText selectedId;
    OptText favouriteId;
    PlayState playState = PlayState::idle;
    bool statusesLoaded = false;
};

struct StationCardRow {
    QString stationId;
    QString name;
    QString genre;
    bool selected = false;    // the service's selected station
    bool favourite = false;   // the service's favourite station
    double artOpacity = 1.0;  // 1.0 when online, 0.38 otherwise
    CardFrame::Kind frame = CardFrame::Kind::Plain;
    CardBadge::Kind badge = CardBadge::Kind::Offline;
    QString badgeText;
    QString line1;
    bool line1Warning = false;  // "Bald auf Sendung" / "In Wartung", shown in orange
    QString line2;
    CardAction::Kind action = CardAction::Kind::Play;

    bool operator==(const StationCardRow&) const = default;
};

StationCardRow buildStationCard(const Station& station, const std::optional<LiveStatus>& status,
                                const StationCardContext& context);

}  // namespace olvani
