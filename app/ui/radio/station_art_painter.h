// The generated artwork of a station (its style from StationArt::of): a small
// painter holding exactly what it draws; it repaints only when one of those
// values changes.
#pragma once

#include "core/station_art.h"
#include "ui/shared/painted_item.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>

class QPainter;

namespace olvani {

class StationArtPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString stationId READ stationId WRITE setStationId NOTIFY stationIdChanged)
    Q_PROPERTY(double t READ t WRITE setT NOTIFY tChanged)
    // Strength of gradient and pattern (1.0 live, 0.38 not live); the shade keeps full strength.
    Q_PROPERTY(double artOpacity READ artOpacity WRITE setArtOpacity NOTIFY artOpacityChanged)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY stationIdChanged)
    // Rounds the top corners (the card's frame); 0 draws a plain rectangle.
    Q_PROPERTY(
        double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    // Rounds the bottom corners as well (the sheet's disc).
    Q_PROPERTY(bool roundBottom READ roundBottom WRITE setRoundBottom NOTIFY cornerRadiusChanged)
public:
    explicit StationArtPainter(QQuickItem* parent = nullptr);

    QString stationId() const { return _stationId; }
    void setStationId(const QString& id);
    double t() const { return _t; }
    void setT(double t);
    double artOpacity() const { return _opacity; }
    void setArtOpacity(double opacity);
    QColor primaryColor() const { return QColor::fromRgba(_art.primary); }
    const StationArt& art() const { return _art; }
    double cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(double radius);
    bool roundBottom() const { return _roundBottom; }
    void setRoundBottom(bool round);

    void paint(QPainter* painter) override;
    static void paintArt(QPainter& painter, const QRectF& rect, const StationArt& art, double t,
                         double opacity);

signals:
    void stationIdChanged();
    void tChanged();
    void artOpacityChanged();
    void cornerRadiusChanged();

private:
    QString _stationId;
    StationArt _art = StationArt::of(QString());
    double _t = 0;
    double _opacity = 1.0;
    double _cornerRadius = 0;
    bool _roundBottom = false;
};

}  // namespace olvani
