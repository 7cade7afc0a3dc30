#include "ui/radio/station_card_model.h"

namespace olvani {

namespace {

QVariant valueOf(const StationCardRow& row, int role) {
    switch (role) {
        case StationCardModel::StationIdRole:
            return row.stationId;
        case StationCardModel::NameRole:
            return row.name;
        case StationCardModel::GenreRole:
            return row.genre;
        case StationCardModel::SelectedRole:
            return row.selected;
        case StationCardModel::FavouriteRole:
            return row.favourite;
        case StationCardModel::ArtOpacityRole:
            return row.artOpacity;
        case StationCardModel::FrameRole:
            return int(row.frame);
        case StationCardModel::BadgeRole:
            return int(row.badge);
        case StationCardModel::BadgeTextRole:
            return row.badgeText;
        case StationCardModel::Line1Role:
            return row.line1;
        case StationCardModel::Line1WarningRole:
            return row.line1Warning;
        case StationCardModel::Line2Role:
            return row.line2;
        case StationCardModel::ActionRole:
            return int(row.action);
        default:
            return {};
    }
}

}  // namespace

StationCardModel::StationCardModel(QObject* parent) : QAbstractListModel(parent) {}

int StationCardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant StationCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    return valueOf(_rows[index.row()], role);
}

QHash<int, QByteArray> StationCardModel::roleNames() const {
    return {
        {StationIdRole, "stationId"},
        {NameRole, "name"},
        {GenreRole, "genre"},
        {SelectedRole, "selected"},
        {FavouriteRole, "favourite"},
        {ArtOpacityRole, "artOpacity"},
        {FrameRole, "frame"},
        {BadgeRole, "badge"},
        {BadgeTextRole, "badgeText"},
        {Line1Role, "line1"},
        {Line1WarningRole, "line1Warning"},
        {Line2Role, "line2"},
        {ActionRole, "action"},
    };
}

int StationCardModel::indexOf(const QString& id) const {
    for (int i = 0; i < _rows.size(); ++i)
        if (_rows[i].stationId == id) return i;
    return -1;
}

void StationCardModel::setRows(const QList<StationCardRow>& rows) {
    bool sameIds = rows.size() == _rows.size();
    for (qsizetype i = 0; sameIds && i < rows.size(); ++i)
        sameIds = rows[i].stationId == _rows[i].stationId;
    if (!sameIds) {
        const bool countChanges = rows.size() != _rows.size();
        beginResetModel();
        _rows = rows;
        endResetModel();
        if (countChanges) emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == _rows[i]) continue;
        QList<int> roles;
        for (int role = StationIdRole; role <= ActionRole; ++role)
            if (valueOf(rows[i], role) != valueOf(_rows[i], role)) roles << role;
        _rows[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)), roles);
    }
}

}  // namespace olvani
