/*
 * Keeps the card rows and turns each new list into the smallest set of changes it can report to
 * the view. setRows first removes stations that left, then walks the new order updating, moving or
 * inserting, and finally trims the surplus. Both data and the role comparison in _update read a
 * row through valueOf, so the roles reported as changed are judged by the very values the view
 * receives.
 */
#include "ui/radio/station_card_model.h"

#include <QSet>

namespace olvani {

namespace {

// The kinds go out as plain ints, so the view and the comparison in _update work on simple
// numbers. An unknown role gives an invalid QVariant.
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
    // The list is flat: a valid parent is a row, and rows have no children.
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

// Linear search; gives the first match, or -1 when the id is not listed.
int StationCardModel::indexOf(const QString& id) const {
    for (int i = 0; i < _rows.size(); ++i)
        if (_rows[i].stationId == id) return i;
    return -1;
}

void StationCardModel::setRows(const QList<StationCardRow>& rows) {
    const qsizetype before = _rows.size();

    // The rows of stations that are gone leave, each run of them at once.
    QSet<QString> wanted;
    wanted.reserve(rows.size());
    for (const StationCardRow& row : rows) wanted.insert(row.stationId);
    // Walking from the end keeps the indices still to be visited valid after a removal. With A, B,
    // C, D and only A and D wanted, B and C leave as one run, 1 to 2, and the walk goes on at 0.
    for (qsizetype last = _rows.size() - 1; last >= 0;) {
        if (wanted.contains(_rows[last].stationId)) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !wanted.contains(_rows[first - 1].stationId)) --first;
        beginRemoveRows({}, int(first), int(last));
        _rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // Then in the new order: a row in its place is updated, one found further down moves up
    // (its card goes along), new stations come in, each run of them at once.
    QSet<QString> held;
    held.reserve(_rows.size());
    for (const StationCardRow& row : std::as_const(_rows)) held.insert(row.stationId);
    // Before each step, the rows above i already match the new list. Example: A, B, D becoming A,
    // D, E, B updates A, moves D from 2 to 1, inserts E at 2 and then finds B in place at 3.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& id = rows[i].stationId;
        if (i < _rows.size() && _rows[i].stationId == id) {
            _update(i, rows[i]);
            continue;
        }
        qsizetype from = -1;
        // The search starts below i because the rows above are settled. An id listed twice in the
        // new rows may find no second row here, and is then inserted.
        if (held.contains(id))
            for (qsizetype j = i + 1; j < _rows.size() && from < 0; ++j)
                if (_rows[j].stationId == id) from = j;
        if (from >= 0) {
            // Moves only ever go upwards, so the destination i is also the row's final index, as
            // beginMoveRows and QList::move both expect here.
            beginMoveRows({}, int(from), int(from), {}, int(i));
            _rows.move(from, i);
            endMoveRows();
            _update(i, rows[i]);
            continue;
        }
        // The run ends before the next station that already has a row, since that one must be
        // moved or updated rather than inserted again.
        qsizetype last = i;
        while (last + 1 < rows.size() && !held.contains(rows[last + 1].stationId)) ++last;
        beginInsertRows({}, int(i), int(last));
        for (qsizetype k = i; k <= last; ++k) {
            _rows.insert(k, rows[k]);
            held.insert(rows[k].stationId);
        }
        endInsertRows();
        // The loop's own increment then continues behind the inserted run.
        i = last;
    }
    // What is left below (a station listed twice before) leaves too.
    if (_rows.size() > rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(_rows.size() - 1));
        _rows.resize(rows.size());
        endRemoveRows();
    }
    // Sent once, after all steps: swapping one station for another changes the rows but not the
    // count.
    if (_rows.size() != before) emit countChanged();
}

void StationCardModel::_update(qsizetype i, const StationCardRow& row) {
    if (row == _rows[i]) return;
    // The roles must be collected before the old row is overwritten. The loop relies on the role
    // values being consecutive from StationIdRole to ActionRole, so a new role belongs between
    // them.
    QList<int> roles;
    for (int role = StationIdRole; role <= ActionRole; ++role)
        if (valueOf(row, role) != valueOf(_rows[i], role)) roles << role;
    _rows[i] = row;
    emit dataChanged(index(int(i)), index(int(i)), roles);
}

}  // namespace olvani
