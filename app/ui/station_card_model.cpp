/*
 * Serves station rows, held as string-keyed maps, through Qt's item model interface. A key's
 * position in keys() fixes its role number, and roleNames(), data() and setRows() all rely on that
 * one order. setRows() then either resets the model or reports changed roles row by row.
 */
#include "ui/station_card_model.h"

namespace olvani {

const QStringList& StationCardModel::keys() {
    static const QStringList list = {
        QStringLiteral("stationId"),  QStringLiteral("name"),        QStringLiteral("genre"),
        QStringLiteral("selected"),   QStringLiteral("active"),      QStringLiteral("online"),
        QStringLiteral("artOpacity"), QStringLiteral("frame"),       QStringLiteral("badgeText"),
        QStringLiteral("badgeColor"), QStringLiteral("badgeIcon"),   QStringLiteral("badgePulsing"),
        QStringLiteral("line1"),      QStringLiteral("line1Color"),  QStringLiteral("line2"),
        QStringLiteral("favourite"),  QStringLiteral("actionIcon"),  QStringLiteral("actionColor"),
        QStringLiteral("comingSoon"), QStringLiteral("maintenance"),
    };
    return list;
}

StationCardModel::StationCardModel(QObject* parent) : QAbstractListModel(parent) {}

int StationCardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant StationCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    // The name key is second in the list, so Qt::UserRole + 1 gives 1; Qt::DisplayRole gives a
    // negative number and so an empty value.
    const int key = role - Qt::UserRole;
    if (key < 0 || key >= keys().size()) return {};
    return _rows[index.row()].value(keys()[key]);
}

QHash<int, QByteArray> StationCardModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < keys().size(); ++i) names.insert(Qt::UserRole + i, keys()[i].toUtf8());
    return names;
}

int StationCardModel::indexOf(const QString& id) const {
    for (int i = 0; i < _rows.size(); ++i)
        if (_rows[i].value(QStringLiteral("stationId")).toString() == id) return i;
    return -1;
}

void StationCardModel::setRows(const QList<QVariantMap>& rows) {
    // Ids are compared position by position, so the same stations in a new order also lead to a
    // reset.
    bool sameIds = rows.size() == _rows.size();
    for (qsizetype i = 0; sameIds && i < rows.size(); ++i)
        sameIds = rows[i].value(QStringLiteral("stationId")) ==
                  _rows[i].value(QStringLiteral("stationId"));
    if (!sameIds) {
        // Has to be worked out before the assignment below, after which both sizes are equal.
        const bool countChanges = rows.size() != _rows.size();
        beginResetModel();
        _rows = rows;
        endResetModel();
        if (countChanges) emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == _rows[i]) continue;
        // Stays empty if the rows differ only in a key outside keys(); Qt takes an empty list as
        // all roles changed.
        QList<int> roles;
        for (int k = 0; k < keys().size(); ++k)
            if (rows[i].value(keys()[k]) != _rows[i].value(keys()[k])) roles << Qt::UserRole + k;
        // Stored before the signal, because views respond to it by reading data().
        _rows[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)), roles);
    }
}

}  // namespace olvani
