#include "ui/weather/city_dot_model.h"

#include <QColor>

#include <algorithm>

namespace olvani {

CityDotModel::CityDotModel(QObject* parent) : QAbstractListModel(parent) {}

int CityDotModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant CityDotModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    const CityDotRow& row = _rows.at(index.row());
    switch (role) {
        case NameRole:
            return row.name;
        case CentreXRole:
            return row.centre.x();
        case CentreYRole:
            return row.centre.y();
        case RadiusRole:
            return row.radius;
        case ColorRole:
            return QColor::fromRgba(row.color);
        case SelectedRole:
            return row.selected;
        case AccessibleNameRole:
            return row.accessibleName;
        case CityRole:
            return row.city;
        default:
            return {};
    }
}

QHash<int, QByteArray> CityDotModel::roleNames() const {
    return {{NameRole, "name"},
            {CentreXRole, "centreX"},
            {CentreYRole, "centreY"},
            {RadiusRole, "radius"},
            {ColorRole, "dotColor"},
            {SelectedRole, "selected"},
            {AccessibleNameRole, "accessibleName"},
            {CityRole, "city"}};
}

void CityDotModel::setRows(QList<CityDotRow> rows) {
    if (rows == _rows) return;
    const bool sameCities =
        std::equal(rows.begin(), rows.end(), _rows.begin(), _rows.end(),
                   [](const CityDotRow& a, const CityDotRow& b) { return a.name == b.name; });
    if (!sameCities) {
        const bool countChanges = rows.size() != _rows.size();
        beginResetModel();
        _rows = std::move(rows);
        endResetModel();
        if (countChanges) emit countChanged();
        return;
    }
    _rows = std::move(rows);
    emit dataChanged(index(0), index(int(_rows.size()) - 1));
}

}  // namespace olvani
