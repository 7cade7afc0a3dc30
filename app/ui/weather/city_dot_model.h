// The city dots of a weather map, one CityDotRow each. The rows keep their delegates while
// the cities stay the same (a new selection, a new size or new temperatures), so keyboard
// focus stays on its dot.
#pragma once

#include "ui/weather/city_map.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>

namespace olvani {

class CityDotModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the weather maps' states")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,  ///< the city's name
        CentreXRole,                  ///< the dot's centre in frame coordinates
        CentreYRole,
        RadiusRole,          ///< 7 / 5 (Germany) or 8 / 6 (a state) when selected / not
        ColorRole,           ///< the temperature colour (a value of the data)
        SelectedRole,        ///< the selected city: larger, stronger glow
        AccessibleNameRole,  ///< "Berlin, 12 °C"
        CityRole,            ///< index into the state's cities
    };
    Q_ENUM(Role)

    explicit CityDotModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_rows.size()); }

    void setRows(QList<CityDotRow> rows);
    const QList<CityDotRow>& rows() const { return _rows; }

signals:
    void countChanged();

private:
    QList<CityDotRow> _rows;
};

}  // namespace olvani
