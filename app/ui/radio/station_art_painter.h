// The generated artwork of a station (its style from StationArt::of): a small
// painter holding exactly what it draws; it repaints only when one of those
// values changes. A card of the station grid has it painted on a worker thread
// (`asynchronous`), so that cards scrolling into view cost the frame nothing.
#pragma once

#include "core/station_art.h"
#include "ui/shared/painted_item.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>

#include <optional>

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
    // The lower part fades into this colour from 45 % of the height down, so that
    // text reads on it; transparent (the default): no fade.
    Q_PROPERTY(QColor fadeColor READ fadeColor WRITE setFadeColor NOTIFY fadeColorChanged)
    // Painted on a worker thread: until the artwork is there the item shows what it
    // showed before (at first nothing). For artwork that does not animate.
    Q_PROPERTY(bool asynchronous READ asynchronous WRITE setAsynchronous NOTIFY asynchronousChanged)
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
    QColor fadeColor() const { return _fade; }
    void setFadeColor(const QColor& color);
    bool asynchronous() const { return _asynchronous; }
    void setAsynchronous(bool asynchronous);

    void paint(QPainter* painter) override;
    bool holdsPixels() const override { return PaintedItem::holdsPixels() || !_ready.isNull(); }
    static void paintArt(QPainter& painter, const QRectF& rect, const StationArt& art, double t,
                         double opacity);

signals:
    void stationIdChanged();
    void tChanged();
    void artOpacityChanged();
    void cornerRadiusChanged();
    void fadeColorChanged();
    void asynchronousChanged();

protected:
    QImage heldImage(QSize pixels, qreal dpr) const override;
    bool paintsLater() const override { return _asynchronous; }
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // Everything a painting depends on.
    struct Look {
        QSize pixels;
        qreal dpr = 0;
        StationArt art;
        double t = 0;
        double opacity = 0;
        double cornerRadius = 0;
        bool roundBottom = false;
        QRgb fade = 0;
        bool operator==(const Look&) const = default;
    };
    Look _look(QSize pixels, qreal dpr) const;
    static void paintLook(QPainter& painter, QSizeF size, const Look& look);
    static QImage render(const Look& look);

    QString _stationId;
    StationArt _art = StationArt::of(QString());
    double _t = 0;
    double _opacity = 1.0;
    double _cornerRadius = 0;
    bool _roundBottom = false;
    QColor _fade = Qt::transparent;
    bool _asynchronous = false;
    // The artwork painted on the worker thread, for the look it was painted for, and
    // the look being painted now.
    mutable QImage _ready;
    mutable std::optional<Look> _readyLook;
    mutable std::optional<Look> _pendingLook;
};

}  // namespace olvani
