/*
 * Paints a station's artwork: a gradient, one of five line or bar patterns, a dark shade and
 * optionally rounded corners and a fade. A Look bundles all the values that decide the picture, so
 * the direct path through paint() and the worker path through heldImage() share paintLook(). In
 * asynchronous mode a worker renders a Look to an image, and a queued call hands it to the item
 * only if that Look is still the one awaited. Setters just store, request an update and signal.
 */
#include "ui/radio/station_art_painter.h"

#include "ui/shared/repaint.h"

#include <QCoreApplication>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace olvani {

namespace {
constexpr double kTau = 2.0 * std::numbers::pi;

// The worker threads of the cards' artwork: two, so that a row of cards coming into
// view is painted in about half the time of one after the other, and apart from the
// global pool, which the raster engine keeps to itself.
QThreadPool& artPool() {
    // Made on first use and never deleted, so no destructor waits for running jobs at exit. Idle
    // threads end after 5 seconds.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}
}  // namespace

// ---------------------------------------------------------------- StationArtPainter

StationArtPainter::StationArtPainter(QQuickItem* parent) : PaintedItem(parent) {
    setAntialiasing(true);
}

void StationArtPainter::setStationId(const QString& id) {
    if (id == _stationId) return;
    _stationId = id;
    const StationArt art = StationArt::of(id);
    // Two ids can lead to equal art; then the id changes and is signalled, but nothing is
    // repainted.
    const bool repaint = !(art == _art);
    _art = art;
    if (repaint) update();
    emit stationIdChanged();
}

void StationArtPainter::setT(double t) {
    if (!differs(_t, t)) return;
    _t = t;
    update();
    emit tChanged();
}

void StationArtPainter::setArtOpacity(double opacity) {
    if (!differs(_opacity, opacity)) return;
    _opacity = opacity;
    update();
    emit artOpacityChanged();
}

void StationArtPainter::setCornerRadius(double radius) {
    if (!differs(_cornerRadius, radius)) return;
    _cornerRadius = radius;
    update();
    emit cornerRadiusChanged();
}

void StationArtPainter::setRoundBottom(bool round) {
    if (round == _roundBottom) return;
    _roundBottom = round;
    update();
    emit cornerRadiusChanged();
}

void StationArtPainter::setFadeColor(const QColor& color) {
    if (color == _fade) return;
    _fade = color;
    update();
    emit fadeColorChanged();
}

void StationArtPainter::setAsynchronous(bool asynchronous) {
    if (asynchronous == _asynchronous) return;
    _asynchronous = asynchronous;
    update();
    emit asynchronousChanged();
}

// A setting that alters the picture must be part of this value, or heldImage() would take an
// outdated image for a current one.
StationArtPainter::Look StationArtPainter::_look(QSize pixels, qreal dpr) const {
    return {pixels, dpr, _art, _t, _opacity, _cornerRadius, _roundBottom, _fade.rgba()};
}

void StationArtPainter::paint(QPainter* painter) {
    // The pixel size and ratio are left at dummy values because paintLook() does not read them.
    paintLook(*painter, QSizeF(width(), height()), _look({}, 1));
}

void StationArtPainter::paintLook(QPainter& painter, QSizeF size, const Look& look) {
    const QRectF box(QPointF(0, 0), size);
    const double w = box.width(), h = box.height();
    if (look.cornerRadius > 0) {
        QPainterPath clip;
        // For square bottom corners the clip reaches below the box: with height 100 and radius 12
        // it is 112 high, so its lower curves start at 100, just outside.
        const double below = look.roundBottom ? 0 : look.cornerRadius;
        clip.addRoundedRect(QRectF(0, 0, w, h + below), look.cornerRadius, look.cornerRadius);
        // Set before paintArt() saves the painter, so it survives the restore there and also
        // bounds the fade.
        painter.setClipPath(clip);
    }
    paintArt(painter, box, look.art, look.t, look.opacity);
    if (qAlpha(look.fade) > 0) {
        // Runs from 45% of the height to the bottom edge. It starts with the same colour at alpha
        // 0, so only the opacity grows.
        QLinearGradient fade(QPointF(0, 0.45 * h), QPointF(0, h));
        fade.setColorAt(0.0, QColor::fromRgba(look.fade & 0x00FFFFFF));
        fade.setColorAt(1.0, QColor::fromRgba(look.fade));
        painter.fillRect(QRectF(0, 0.45 * h, w, 0.55 * h), fade);
    }
}

// Runs on a worker thread and therefore uses only the Look, never the item.
QImage StationArtPainter::render(const Look& look) {
    QImage image(look.pixels, QImage::Format_ARGB32_Premultiplied);
    // An empty size or a failed allocation gives a null image, on which a painter could not be
    // opened.
    if (image.isNull()) return image;
    image.setDevicePixelRatio(look.dpr);
    // A new QImage holds undefined pixels, and the area outside the rounded corners is not painted
    // over.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Painting is in logical units: 400 × 300 pixels at ratio 2 are a 200 × 150 box, which the
    // image's ratio scales up again.
    paintLook(painter, QSizeF(look.pixels) / look.dpr, look);
    return image;
}

// Returns the finished image if it matches the present Look. Otherwise it returns a null image and
// makes sure that a job for this Look is under way.
QImage StationArtPainter::heldImage(QSize pixels, qreal dpr) const {
    if (!_asynchronous) return {};
    const Look look = _look(pixels, dpr);
    if (_readyLook == look) return _ready;
    // This Look is already being rendered, so repeated calls do not queue the same job again.
    if (_pendingLook == look) return {};
    _pendingLook = look;
    // The item may be destroyed before the job is done. The worker only carries this pointer
    // along; it is followed in the queued call, on the application object's thread.
    QPointer<StationArtPainter> self(const_cast<StationArtPainter*>(this));
    artPool().start([self, look] {
        QImage image = render(look);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, look, image = std::move(image)] {
                if (!self || self->_pendingLook != look) return;  // gone, or a newer look
                self->_pendingLook.reset();
                self->_ready = image;
                self->_readyLook = look;
                // Requests another pass, in which heldImage() finds the Look ready and returns the
                // image.
                self->update();
            },
            Qt::QueuedConnection);
    });
    return {};
}

void StationArtPainter::itemChange(ItemChange change, const ItemChangeData& value) {
    // Hidden: the item lets go of its pixels (the texture still shown keeps its own
    // reference until the scene graph drops it).
    if (change == ItemVisibleHasChanged && !value.boolValue) {
        _ready = QImage();
        _readyLook.reset();
        // With nothing pending, a job still running has its result dropped on arrival, so a hidden
        // item does not get its pixels back.
        _pendingLook.reset();
    }
    PaintedItem::itemChange(change, value);
}

// The opacity `a` scales the background and the pattern, but not the shade laid over them at the
// end. The painter is restored before returning.
void StationArtPainter::paintArt(QPainter& painter, const QRectF& rect, const StationArt& art,
                                 double t, double a) {
    const double w = rect.width(), h = rect.height();
    // An empty box has nothing to paint, and the waves divide by the width.
    if (w <= 0 || h <= 0) return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(0, 0, w, h);

    QLinearGradient background(box.topLeft(), box.bottomRight());
    background.setColorAt(0.0, withAlpha(art.primary, 0.85 * a));
    background.setColorAt(1.0, withAlpha(art.secondary, 0.75 * a));
    painter.fillRect(box, background);

    QPen pen(withAlpha(0xFFFFFFFF, 0.2 * a), 1.6);
    pen.setCapStyle(Qt::FlatCap);
    const double m = std::min(w, h);
    const QPointF c(0.72 * w, 0.5 * h);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);

    switch (art.pattern) {
        case ArtPattern::rings:
            for (int i = 1; i <= 7; ++i) {
                // Radii lie 0.1 m apart and each sways by at most 0.03 m, so neighbouring rings
                // keep at least 0.04 m between them and never cross. A step of 1 in t is one full
                // sway.
                const double r = m * (0.1 * i + 0.03 * std::sin(i + kTau * t));
                painter.drawEllipse(c, r, r);
            }
            break;
        case ArtPattern::waves:
            for (int i = 0; i < 5; ++i) {
                // Five lines from 20% to 80% of the height, each with two full periods across the
                // width. Adding i to the phase keeps them from moving in step.
                const double y0 = (0.2 + 0.15 * i) * h;
                QPainterPath path(QPointF(0, y0));
                for (double x = 0; x <= w; x += 6)
                    path.lineTo(x, y0 + 0.05 * h * std::sin(2 * kTau * x / w + kTau * t + i));
                painter.drawPath(path);
            }
            break;
        case ArtPattern::grid:
            // Spacing is fixed at 18 units, so a larger card gets more lines. This pattern does
            // not depend on t.
            for (double x = 0; x < w; x += 18) painter.drawLine(QPointF(x, 0), QPointF(x, h));
            for (double y = 0; y < h; y += 18) painter.drawLine(QPointF(0, y), QPointF(w, y));
            break;
        case ArtPattern::bars: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(0xFFFFFFFF, 0.18 * a));
            // Fourteen bars at a pitch of 1.7 d fill the width, as 14 × 1.7 = 23.8. At width 238,
            // d is 10, the first bar starts at 4 and the last ends at 235.
            const double d = w / 23.8;
            for (int i = 0; i < 14; ++i) {
                // The sine is first brought into 0 to 1, so a bar is between 15% and 75% of the
                // height.
                const double barH = ((0.5 * std::sin(1.3 * i + kTau * t) + 0.5) * 0.6 + 0.15) * h;
                const QRectF bar(1.7 * d * i + 0.4 * d, h - barH, d, barH);
                painter.drawRoundedRect(bar, d / 2, d / 2);
            }
            break;
        }
        case ArtPattern::burst:
            for (int i = 0; i < 16; ++i) {
                // Sixteen rays stand 22.5 degrees apart, and t turns them all together by 0.6
                // radians per unit.
                const double phi = kTau * i / 16 + 0.6 * t;
                painter.drawLine(c, c + 0.55 * m * QPointF(std::cos(phi), std::sin(phi)));
            }
            break;
    }

    // Darkest at the lower left and almost clear at the upper right. It is painted after the
    // pattern, so it dims that too.
    QLinearGradient shade(box.bottomLeft(), box.topRight());
    shade.setColorAt(0.0, withAlpha(0xFF0F0F23, 0.8));
    shade.setColorAt(1.0, withAlpha(0xFF0F0F23, 0.05));
    painter.fillRect(box, shade);
    painter.restore();
}

}  // namespace olvani
