// Records of the live radio data and the lenient readers that build them from
// the JSON documents of the REST API and the stream server. The readers never
// fail: missing or malformed values become empty texts, zero or none.
#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>

namespace olvani {

using OptText = std::optional<QString>;

// The member `key` of a JSON object; null when the value is no object or lacks the key.
const nlohmann::json& jsonMember(const nlohmann::json& object, const char* key);

// Value coercion.
QString asStr(const nlohmann::json& value);
qint64 asInt(const nlohmann::json& value);
bool isJunk(const QString& text);
OptText clean(const QString& text);

enum class Availability { available, comingSoon, maintenance, unknown };

struct Station {
    QString id;
    QString name;
    QString genre;
    Availability availability = Availability::unknown;
    QString streamUrl;

    static Station fromJson(const nlohmann::json& object);
    QString tagline() const;

    bool operator==(const Station&) const = default;
};

struct LiveStatus {
    OptText streamTitle;
    OptText artist;
    OptText title;
    qint64 listeners = 0;
    qint64 listenersPeak = 0;
    qint64 bitrate = 0;
    qint64 samplerate = 0;
    qint64 channels = 0;
    OptText serverType;

    static LiveStatus fromJson(const nlohmann::json& object);
    OptText display() const;
    QString formatLabel() const;

    bool operator==(const LiveStatus&) const = default;
};

struct TrackPlay {
    OptText artist;
    QString title;
    QDateTime firstHeard;
    QDateTime lastHeard;

    QString label() const;
    QString shareText() const;
    std::chrono::milliseconds heardFor() const;
    QString key() const { return keyOf(artist, title); }
    // Normalised identity of a track: case and runs of white space do not count.
    static QString keyOf(const OptText& artist, const QString& title);
};

struct ListenerSample {
    QDateTime time;
    qint64 listeners = 0;
};

}  // namespace olvani
