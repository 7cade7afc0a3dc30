// Readers for the three documents the live-data service fetches: the station
// list, the stream statuses and the broadcast schedule. They take the raw body
// bytes and never throw; whatever a server sends ends in a value or an error.
#pragma once

#include "core/live_data.h"
#include "core/schedule.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace olvani {

// Documents nested deeper than this are refused as invalid, so that no later
// step (copying, printing a value as text) recurses without bound.
inline constexpr int maxDocumentDepth = 128;

// Parses a body with the depth bound above; none, with `error` set, when it is no valid JSON.
std::optional<nlohmann::json> parseDocument(QByteArrayView body, QString& error);

// How a body turned out: a value of the expected kind, valid JSON of another
// kind (which some callers ignore silently), or an error with its text.
enum class DocumentOutcome { ok, wrongKind, error };

// Station id → status (none when the document's member is not an object), in
// document order, with lookup by id.
class StatusMap {
public:
    using Entry = std::pair<QString, std::optional<LiveStatus>>;

    const QList<Entry>& entries() const { return _entries; }
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    bool contains(const QString& id) const { return _index.contains(id); }
    // The status of `id`: none when the id is absent or has no status.
    const LiveStatus* find(const QString& id) const;

    // A later member with the same id replaces the earlier value in place.
    void insert(const QString& id, std::optional<LiveStatus> status);
    void reserve(qsizetype n);

private:
    QList<Entry> _entries;
    QHash<QString, qsizetype> _index;
};

struct StationsDocument {
    DocumentOutcome outcome = DocumentOutcome::error;
    QList<Station> stations;  // document order, stations without an id dropped
    QString error;
};

struct StatusesDocument {
    DocumentOutcome outcome = DocumentOutcome::error;
    StatusMap statuses;
    QString error;
};

struct ScheduleDocument {
    DocumentOutcome outcome = DocumentOutcome::error;
    QList<ShowSlot> schedule;
    QString error;
};

// A bare array of station objects, or an object whose "stations" member is that
// array (absent or null: empty). Any other kind is an error.
StationsDocument readStationsDocument(QByteArrayView body);
// An object mapping station id to status object; any other JSON is wrongKind.
StatusesDocument readStatusesDocument(QByteArrayView body);
// An array of slot objects; any other JSON is wrongKind.
ScheduleDocument readScheduleDocument(QByteArrayView body);

}  // namespace olvani
