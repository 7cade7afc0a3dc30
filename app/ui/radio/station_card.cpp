/*
 * Turns one station, its live status and the tab's context into the finished row of a card. A few
 * flags are worked out first, and the frame, badge, text lines and action are then each chosen
 * from them by their own ordered tests. The first match wins, so availability notices outrank the
 * live data in badge, lines and action.
 */
#include "ui/radio/station_card.h"

namespace olvani {

StationCardRow buildStationCard(const Station& s, const std::optional<LiveStatus>& status,
                                const StationCardContext& context) {
    // An unset selectedId equals no id, so without a selection no card is selected or active.
    const bool selected = context.selectedId == s.id;
    const bool active = selected && (context.playState == PlayState::playing ||
                                     context.playState == PlayState::buffering);
    // Having a status is part of being online, which is what lets the live badge below read the
    // listener count without another check.
    const bool online = status.has_value() && s.availability == Availability::available;
    const bool comingSoon = s.availability == Availability::comingSoon;
    const bool maintenance = s.availability == Availability::maintenance;

    StationCardRow row;
    row.stationId = s.id;
    row.name = s.name;
    row.genre = s.genre;
    row.selected = selected;
    row.favourite = context.favouriteId == s.id;
    row.artOpacity = online ? 1.0 : 0.38;
    row.frame = active     ? CardFrame::Kind::Active
                : selected ? CardFrame::Kind::Selected
                           : CardFrame::Kind::Plain;

    // The notices come before the loading test because they depend on the station alone and need
    // no poll.
    if (comingSoon) {
        row.badge = CardBadge::Kind::ComingSoon;
        row.badgeText = QStringLiteral("BALD");
    } else if (maintenance) {
        row.badge = CardBadge::Kind::Maintenance;
        row.badgeText = QStringLiteral("WARTUNG");
    } else if (!context.statusesLoaded) {
        row.badge = CardBadge::Kind::Loading;
        row.badgeText = QStringLiteral("LADE…");
    } else if (!online) {
        row.badge = CardBadge::Kind::Offline;
        row.badgeText = QStringLiteral("NICHT LIVE");
    } else {
        row.badge = CardBadge::Kind::Live;
        row.badgeText = QStringLiteral("LIVE · ") + QString::number(status->listeners);
    }

    if (comingSoon) {
        row.line1 = QStringLiteral("Bald auf Sendung");
        row.line1Warning = true;
        row.line2 = QStringLiteral("Wir arbeiten daran");
    } else if (maintenance) {
        row.line1 = QStringLiteral("In Wartung");
        row.line1Warning = true;
        row.line2 = QStringLiteral("Gleich wieder da");
    } else {
        // Each line falls back on its own: a status with a display text but no artist shows that
        // text above the genre.
        const OptText display = status ? status->display() : std::nullopt;
        row.line1 = display ? *display : s.tagline();
        row.line2 =
            status && status->artist && !status->artist->isEmpty() ? *status->artist : s.genre;
    }

    row.action = comingSoon    ? CardAction::Kind::ComingSoon
                 : maintenance ? CardAction::Kind::Maintenance
                 : active      ? CardAction::Kind::Pause
                               : CardAction::Kind::Play;
    return row;
}

}  // namespace olvani
