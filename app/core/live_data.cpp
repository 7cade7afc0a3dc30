#include "core/live_data.h"

#include "core/station_art.h"
#include "olvani/build_config.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cmath>
#include <limits>

namespace olvani {
namespace {

// A decimal integer with an optional sign and nothing else; nullopt otherwise.
std::optional<qint64> parseDecimal(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    // Accumulate negatively so that the most negative value parses too.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    return value;
}

qint64 roundHalfAwayFromZero(double d) {
    if (std::isnan(d)) return 0;
    const double r = std::round(d);  // halves away from zero
    if (r >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

QString normalise(const QString& text) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return text.toLower().replace(whiteSpace, QStringLiteral(" ")).trimmed();
}

}  // namespace

const nlohmann::json& jsonMember(const nlohmann::json& object, const char* key) {
    static const nlohmann::json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

QString asStr(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            return {};
        case nlohmann::json::value_t::string:
            return QString::fromStdString(value.get_ref<const std::string&>()).trimmed();
        default:
            // Numbers in their decimal form (12, 12.5, 5.0), booleans as true/false.
            return QString::fromStdString(
                       value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
                .trimmed();
    }
}

qint64 asInt(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::number_integer:
            return value.get<qint64>();
        case nlohmann::json::value_t::number_unsigned: {
            const auto u = value.get<quint64>();
            return u > quint64(std::numeric_limits<qint64>::max())
                       ? std::numeric_limits<qint64>::max()
                       : qint64(u);
        }
        case nlohmann::json::value_t::number_float:
            return roundHalfAwayFromZero(value.get<double>());
        case nlohmann::json::value_t::string:
            return parseDecimal(asStr(value)).value_or(0);
        default:
            return 0;
    }
}

bool isJunk(const QString& text) {
    static const std::array<QStringView, 6> placeholders = {
        u"unknown", u"unspecified description", u"stream name", u"various", u"no title", u"null",
    };
    // A case-insensitive comparison of equal lengths: no lower-cased copy of every title.
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty()) return true;
    for (const QStringView placeholder : placeholders) {
        if (t.size() == placeholder.size() && t.compare(placeholder, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

OptText clean(const QString& text) {
    if (isJunk(text)) return std::nullopt;
    return text;
}

Station Station::fromJson(const nlohmann::json& object) {
    Station s;
    s.id = asStr(jsonMember(object, "id"));
    s.name = asStr(jsonMember(object, "name"));
    s.genre = asStr(jsonMember(object, "genre"));
    const QString availability = asStr(jsonMember(object, "availability"));
    if (availability == u"available")
        s.availability = Availability::available;
    else if (availability == u"coming_soon")
        s.availability = Availability::comingSoon;
    else if (availability == u"maintenance")
        s.availability = Availability::maintenance;
    else
        s.availability = Availability::unknown;
    s.streamUrl = asStr(jsonMember(object, "streamUrl"));
    return s;
}

QString Station::tagline() const { return StationArt::of(id).tagline; }

LiveStatus LiveStatus::fromJson(const nlohmann::json& object) {
    LiveStatus s;
    s.streamTitle = clean(asStr(jsonMember(object, "stream_title")));
    s.artist = clean(asStr(jsonMember(object, "artist")));
    s.title = clean(asStr(jsonMember(object, "title")));
    s.listeners = asInt(jsonMember(object, "listeners"));
    s.listenersPeak = asInt(jsonMember(object, "listeners_peak"));
    s.bitrate = asInt(jsonMember(object, "bitrate"));
    s.samplerate = asInt(jsonMember(object, "samplerate"));
    s.channels = asInt(jsonMember(object, "channels"));
    s.serverType = clean(asStr(jsonMember(object, "server_type")));
    return s;
}

OptText LiveStatus::display() const {
    if (artist && title) return *artist + QStringLiteral(" – ") + *title;
    if (title) return title;
    return streamTitle;
}

QString LiveStatus::formatLabel() const {
    QStringList parts;
    if (serverType) {
        if (serverType->contains(QStringLiteral("mpeg"))) {
            parts << QStringLiteral("MP3");
        } else {
            const qsizetype slash = serverType->lastIndexOf(u'/');
            parts << serverType->mid(slash + 1).toUpper();
        }
    }
    if (bitrate > 0) parts << QString::number(bitrate) + QStringLiteral(" kbps");
    if (channels == 2)
        parts << QStringLiteral("Stereo");
    else if (channels == 1)
        parts << QStringLiteral("Mono");
    return parts.join(QStringLiteral(" · "));
}

QString TrackPlay::label() const {
    if (!artist) return title;
    return *artist + QStringLiteral(" – ") + title;
}

QString TrackPlay::shareText() const {
    return label() + QStringLiteral(" – gerade auf Olvani FM gehört 🎧 ") +
           QString::fromUtf8(build::websiteUrl);
}

std::chrono::milliseconds TrackPlay::heardFor() const {
    return std::chrono::milliseconds(firstHeard.msecsTo(lastHeard));
}

QString TrackPlay::keyOf(const OptText& artist, const QString& title) {
    return normalise(artist.value_or(QString())) + u'|' + normalise(title);
}

}  // namespace olvani
