/*
 * Coerces loosely typed JSON into station and status records and derives the texts shown for them.
 * A value passes through jsonMember, which stands in null for anything absent, then through asStr
 * or asInt; optional texts also pass through clean, which turns placeholders into none. The
 * display methods rely on that: a text that is set has something to show. TrackPlay builds its
 * labels and the normalised key by which two plays count as the same track.
 */
#include "core/live_data.h"

#include "core/station_art.h"
#include "olvani/build_config.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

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
    // A lone sign has no digits and is no number.
    if (i == text.size()) return std::nullopt;
    // Accumulate negatively so that the most negative value parses too.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        // Tests for overflow before the multiplication, since signed overflow is undefined.
        // Division truncates toward zero, which gives the exact bound: with 922337203685477580
        // read so far (held negatively), a next digit 8 lands on the lowest value and passes,
        // while a 9 makes the bound -922337203685477579 and is refused.
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so "9223372036854775808" is refused
        // although the same digits with a minus sign parse.
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    return value;
}

qint64 roundHalfAwayFromZero(double d) {
    if (std::isnan(d)) return 0;
    const double r = std::round(d);  // halves away from zero
    // The bound is 2^63, one above the largest qint64, which a double cannot hold exactly. Casting
    // a value outside the range is undefined, so both ends saturate first; infinities end here
    // too.
    if (r >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

// The shortest text that reads back as the same double ("0.1", not "0.10000000000000001");
// a whole number keeps a ".0" so that it still reads as a fraction.
QString shortestDecimal(double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), result.ptr - buffer.data());
    // A form with an exponent, such as "1e+22", contains other characters, so it does not count as
    // whole and is returned as it is, without padding or ".0".
    const bool whole = text.find_first_not_of("-0123456789") == std::string::npos;
    // From 2^53 on, the fixed form lists every digit of the double's exact value
    // ("87904887498901456"); the shortest digits that read back, padded with zeros to the
    // decimal point, say the same with the precision the number has ("87904887498901460").
    if (whole && std::abs(value) >= 9007199254740992.0) {
        const auto sci = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::scientific);
        const std::string_view form(buffer.data(), sci.ptr - buffer.data());
        const std::size_t e = form.find('e');
        std::string digits;
        for (const char c : form.substr(0, e))
            if (c >= '0' && c <= '9') digits += c;
        const int exponent = std::stoi(std::string(form.substr(e + 1)));
        // A whole number with exponent n has n + 1 digits before the point. In the example above,
        // the digits 8790488749890146 with exponent 16 need 17 places, so one zero is added.
        if (digits.size() < std::size_t(exponent) + 1) digits.resize(std::size_t(exponent) + 1, '0');
        text = (value < 0 ? "-" : "") + digits;
    }
    QString out = QString::fromLatin1(text.data(), qsizetype(text.size()));
    if (whole) out += QStringLiteral(".0");
    return out;
}

// Lower case, every run of white space (any Unicode white space, not only ASCII) folded
// into one plain space, no white space at either end.
QString normalise(const QString& text) {
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    bool pendingSpace = false;
    for (const QChar c : lower) {
        if (c.isSpace()) {
            // The space is only noted here and written before the next visible character, so
            // leading and trailing runs vanish: "  Foo \t Bar " becomes "foo bar".
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace) out += u' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

}  // namespace

const nlohmann::json& jsonMember(const nlohmann::json& object, const char* key) {
    // Static, so that the returned reference stays valid after the call. A found member is instead
    // a reference into `object` and lives only as long as that does.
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
        case nlohmann::json::value_t::number_float:
            return shortestDecimal(value.get<double>());
        // Arrays and objects also land here and become compact JSON text. The replace handler
        // substitutes invalid UTF-8 inside them, where the default handler would throw.
        default:
            // Integers in their decimal form, booleans as true/false.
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
            // Text must be a whole decimal integer once trimmed: " 128 " gives 128, but "128.5"
            // gives 0. Text beyond the range also gives 0, whereas numbers beyond it saturate.
            return parseDecimal(asStr(value)).value_or(0);
        default:
            return 0;
    }
}

bool isJunk(const QString& text) {
    static const std::array<QStringView, 6> placeholders = {
        u"unknown", u"unspecified description", u"stream name", u"various", u"no title", u"null",
    };
    // Lower-casing, not a case-insensitive comparison: case folding would also match
    // letters that lower-casing keeps apart, such as the long s in "ſtream name".
    const QString t = text.trimmed().toLower();
    if (t.isEmpty()) return true;
    // The whole text has to match: "Various" is junk, "Various Artists" is not.
    return std::find(placeholders.begin(), placeholders.end(), QStringView(t)) !=
           placeholders.end();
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
    // The comparison is exact, so a missing value or another spelling such as "Available" ends as
    // unknown.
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

QString Station::tagline() const {
    return StationArt::of(id).tagline;
}

LiveStatus LiveStatus::fromJson(const nlohmann::json& object) {
    LiveStatus s;
    s.streamTitle = clean(asStr(jsonMember(object, "stream_title")));
    s.artist = clean(asStr(jsonMember(object, "artist")));
    s.title = clean(asStr(jsonMember(object, "title")));
    // Absent counts and rates become 0, so a reader cannot tell them from a reported 0;
    // formatLabel leaves such parts out.
    s.listeners = asInt(jsonMember(object, "listeners"));
    s.listenersPeak = asInt(jsonMember(object, "listeners_peak"));
    s.bitrate = asInt(jsonMember(object, "bitrate"));
    s.samplerate = asInt(jsonMember(object, "samplerate"));
    s.channels = asInt(jsonMember(object, "channels"));
    s.serverType = clean(asStr(jsonMember(object, "server_type")));
    return s;
}

OptText LiveStatus::display() const {
    // An artist without a title is not shown alone; the stream title is used instead, which may
    // itself be none.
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
            // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text. "audio/aac" at
            // 128 with two channels reads "AAC · 128 kbps · Stereo".
            const qsizetype slash = serverType->lastIndexOf(u'/');
            parts << serverType->mid(slash + 1).toUpper();
        }
    }
    if (bitrate > 0) parts << QString::number(bitrate) + QStringLiteral(" kbps");
    if (channels == 2)
        parts << QStringLiteral("Stereo");
    else if (channels == 1)
        parts << QStringLiteral("Mono");
    // Empty when no part is known.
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
    // Qt's msecsTo gives 0 when either time is invalid, and a negative span if lastHeard precedes
    // firstHeard.
    return std::chrono::milliseconds(firstHeard.msecsTo(lastHeard));
}

QString TrackPlay::keyOf(const OptText& artist, const QString& title) {
    // A missing artist and an empty one give the same key. "ABBA" with "Dancing  Queen" gives
    // "abba|dancing queen"; kept songs are matched by this key as well, so changing the
    // normalisation changes which of them count as equal.
    return normalise(artist.value_or(QString())) + u'|' + normalise(title);
}

}  // namespace olvani
