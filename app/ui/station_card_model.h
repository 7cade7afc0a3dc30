// The rows of the station grid: every value a station card shows, computed in
// C++ so the card only displays. Unchanged rows are left alone on an update,
// so the cards keep their painted artwork between polls.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

namespace olvani {

class StationCardModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the player screen's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // The keys of a row; each is a role of the model.
    static const QStringList& keys();

    explicit StationCardModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_rows.size()); }

    // Replaces the rows; rows keep their delegates while the ids stay the same.
    void setRows(const QList<QVariantMap>& rows);
    const QList<QVariantMap>& rows() const { return _rows; }
    Q_INVOKABLE QVariantMap row(int index) const { return _rows.value(index); }
    Q_INVOKABLE int indexOf(const QString& id) const;

signals:
    void countChanged();

private:
    QList<QVariantMap> _rows;
};

}  // namespace olvani
