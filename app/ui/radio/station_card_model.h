// The rows of the station grid, one StationCardRow per station. An update is told
// as the rows that changed: unchanged rows are left alone, so the cards keep their
// painted artwork between polls; a changed row reports only the roles that
// changed; stations that come, go or move are inserted, removed or moved, so the
// other cards stay as they are. The model is never reset.
#pragma once

#include "ui/radio/station_card.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>

namespace olvani {

class StationCardModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the player screen's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        StationIdRole = Qt::UserRole + 1,  ///< the station's id (text)
        NameRole,                          ///< the station's name
        GenreRole,                         ///< the station's genre
        SelectedRole,                      ///< the selected station: shows "AKTIV"
        FavouriteRole,                     ///< the favourite: filled heart
        ArtOpacityRole,                    ///< strength of the artwork, 1.0 or 0.38
        FrameRole,                         ///< CardFrame::Kind
        BadgeRole,                         ///< CardBadge::Kind
        BadgeTextRole,                     ///< "LIVE · 12", "LADE…", …
        Line1Role,                         ///< the info bar's first line
        Line1WarningRole,                  ///< the first line is a notice (orange)
        Line2Role,                         ///< the info bar's second line
        ActionRole,                        ///< CardAction::Kind
    };
    Q_ENUM(Role)

    explicit StationCardModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_rows.size()); }

    // Replaces the rows; a station's row keeps its delegate while the station stays listed.
    void setRows(const QList<StationCardRow>& rows);
    const QList<StationCardRow>& rows() const { return _rows; }
    int indexOf(const QString& id) const;

signals:
    void countChanged();

private:
    void _update(qsizetype i, const StationCardRow& row);

    QList<StationCardRow> _rows;
};

}  // namespace olvani
