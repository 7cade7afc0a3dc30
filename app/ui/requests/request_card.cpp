/*
 * Reads a request's JSON into a display row and serves such rows as a list model. The status text
 * is mapped to a kind first, and the label is derived from that kind, so the two cannot disagree.
 * Rows change in two ways: setRows replaces the whole list with a reset, while updateTimeTexts
 * recomputes only the time texts from the createdAt kept in each row.
 */
#include "ui/requests/request_card.h"

#include "core/live_data.h"
#include "core/song_requests.h"

#include <nlohmann/json.hpp>

namespace olvani {

RequestStatus::Kind requestStatusOf(const QString& status) {
    using Kind = RequestStatus::Kind;
    if (status == u"approved") return Kind::Approved;
    if (status == u"denied") return Kind::Denied;
    if (status == u"played") return Kind::Played;
    return Kind::Pending;
}

QString requestStatusLabel(RequestStatus::Kind kind) {
    switch (kind) {
        case RequestStatus::Kind::Approved:
            return QStringLiteral("Genehmigt");
        case RequestStatus::Kind::Denied:
            return QStringLiteral("Abgelehnt");
        case RequestStatus::Kind::Played:
            return QStringLiteral("Gespielt");
        case RequestStatus::Kind::Pending:
            // Pending shares the return below the switch, which also covers a value outside the
            // enum. Without a default case, compilers can warn when a new kind is not handled.
            break;
    }
    return QStringLiteral("Ausstehend");
}

RequestCardRow buildRequestCard(const nlohmann::json& request, const QDateTime& now) {
    RequestCardRow row;
    row.artist = asStr(jsonMember(request, "artist"));
    row.title = asStr(jsonMember(request, "title"));
    row.requester = asStr(jsonMember(request, "requester"));
    row.message = asStr(jsonMember(request, "message"));
    row.createdAt = asStr(jsonMember(request, "createdAt"));
    // Uses the same function as updateTimeTexts, so a fresh row and a refreshed one read alike for
    // the same time.
    row.timeText = relativeTimeText(row.createdAt, now);
    row.status = requestStatusOf(asStr(jsonMember(request, "status")));
    row.statusLabel = requestStatusLabel(row.status);
    return row;
}

RequestCardModel::RequestCardModel(QObject* parent) : QAbstractListModel(parent) {}

int RequestCardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant RequestCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    const RequestCardRow& row = _rows[index.row()];
    switch (role) {
        case ArtistRole:
            return row.artist;
        case TitleRole:
            return row.title;
        case RequesterRole:
            return row.requester;
        case MessageRole:
            return row.message;
        case TimeTextRole:
            return row.timeText;
        case StatusRole:
            return int(row.status);
        case StatusLabelRole:
            return row.statusLabel;
        default:
            return {};
    }
}

QHash<int, QByteArray> RequestCardModel::roleNames() const {
    return {
        {ArtistRole, "artist"},           {TitleRole, "title"},       {RequesterRole, "requester"},
        {MessageRole, "message"},         {TimeTextRole, "timeText"}, {StatusRole, "status"},
        {StatusLabelRole, "statusLabel"},
    };
}

void RequestCardModel::updateTimeTexts(const QDateTime& now) {
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        QString text = relativeTimeText(_rows[i].createdAt, now);
        // Rows whose wording stays the same send nothing, so a frequent call costs the view
        // little.
        if (text == _rows[i].timeText) continue;
        _rows[i].timeText = std::move(text);
        const QModelIndex changed = index(int(i));
        emit dataChanged(changed, changed, {TimeTextRole});
    }
}

void RequestCardModel::setRows(QList<RequestCardRow> rows) {
    // The comparison includes timeText, so the same requests built at a later time count as a new
    // list once a wording has changed, and reset the model.
    if (rows == _rows) return;
    // Has to be taken before the move below, while the old size is still there to compare.
    const bool countChanges = rows.size() != _rows.size();
    // A reset makes views drop what they hold for the old rows, which is why equal lists return
    // early.
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
    // Sent after the reset has ended, so that listeners reading count already see the new rows.
    if (countChanges) emit countChanged();
}

}  // namespace olvani
