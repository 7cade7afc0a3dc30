#include "ui/weather/map_painters.h"

#include "core/germany_states.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>

#include <cmath>

namespace olvani {

namespace {

// Images of grids nobody shows any more are dropped beyond this many bytes.
constexpr qsizetype cacheBytes = 64 * 1024 * 1024;

QPointer<DotGridCache>& cacheInstance() {
    static QPointer<DotGridCache> cache;
    return cache;
}

// Draws dots of one radius (logical pixels) into `image`, which is transparent where they
// go. Each dot is a copy of one antialiased dot drawn once per eighth-pixel position, so
// thousands of dots cost little more than their pixels. Copies only write the pixels their
// dot covers, and dots at least two pixels further apart than their diameter never cover
// the same pixel; closer ones are drawn one by one.
void drawDots(QImage& image, const QList<QPointF>& dots, double radius, QColor color) {
    const qreal ratio = image.devicePixelRatio();
    const double r = radius * ratio;  // in device pixels
    const int reach = int(std::ceil(r));
    const int side = 2 * reach + 1;
    const auto device = [ratio](double v) { return qRound64(v * ratio * 8); };  // 1/8 px
    bool apart = true;
    for (qsizetype i = 1; i < dots.size() && apart; ++i) {
        const QPointF d = dots[i] - dots[i - 1];
        apart = std::max(std::abs(d.x()), std::abs(d.y())) * ratio >= 2 * r + 2;
    }
    if (!apart) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const QPointF& dot : dots) painter.drawEllipse(dot, radius, radius);
        return;
    }
    QHash<int, QImage> stamps;  // by the centre's eighth-pixel phase in x and y
    const auto stamp = [&](int phaseX, int phaseY) -> const QImage& {
        QImage& s = stamps[phaseX * 8 + phaseY];
        if (s.isNull()) {
            s = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
            s.fill(Qt::transparent);
            QPainter painter(&s);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(QPointF(reach + phaseX / 8.0, reach + phaseY / 8.0), r, r);
        }
        return s;
    };
    for (const QPointF& dot : dots) {
        const qint64 x8 = device(dot.x());
        const qint64 y8 = device(dot.y());
        const QImage& s = stamp(int(x8 & 7), int(y8 & 7));
        const int left = int(x8 >> 3) - reach;
        const int top = int(y8 >> 3) - reach;
        for (int sy = 0; sy < side; ++sy) {
            const int y = top + sy;
            if (y < 0 || y >= image.height()) continue;
            const auto* from = reinterpret_cast<const QRgb*>(s.constScanLine(sy));
            auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int sx = 0; sx < side; ++sx) {
                const int x = left + sx;
                if (x >= 0 && x < image.width() && qAlpha(from[sx])) to[x] = from[sx];
            }
        }
    }
}

}  // namespace

size_t qHash(const DotGridKey& key, size_t seed) {
    return qHashMulti(seed, key.field, key.size.width(), key.size.height(), key.devicePixelRatio);
}

// ---------------------------------------------------------------- DotGridCache

DotGridCache& DotGridCache::instance() {
    QPointer<DotGridCache>& cache = cacheInstance();
    if (!cache) {
        cache = new DotGridCache;
        cache->setParent(QCoreApplication::instance());  // dies with the application
    }
    return *cache;
}

DotGridCache::~DotGridCache() {
    // The workers post their results to this object: none may still be running.
    _pool.clear();
    _pool.waitForDone();
}

DotGrid DotGridCache::compute(const DotGridKey& key, const DotField& field, QColor color) {
    DotGrid grid{key, dotGrid(field, key.size), {}};
    const qreal ratio = key.devicePixelRatio;
    QImage image(
        QSize(int(std::ceil(key.size.width() * ratio)), int(std::ceil(key.size.height() * ratio))),
        QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return grid;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    drawDots(image, grid.dots, field.radius, color);
    grid.image = std::move(image);
    return grid;
}

std::shared_ptr<const DotGrid> DotGridCache::find(const DotGridKey& key) {
    const auto it = _grids.constFind(key);
    if (it == _grids.constEnd()) return nullptr;
    _recent.removeOne(key);
    _recent.append(key);
    return *it;
}

void DotGridCache::want(const DotGridKey& key, const DotField& field, QColor color) {
    if (_grids.contains(key)) return;
    if (const auto it = _pending.constFind(key); it != _pending.constEnd()) {
        ++*it->wanted;
        return;
    }
    const auto wanted = std::make_shared<std::atomic<int>>(1);
    _pending.insert(key, {wanted});
    startJob(key, field, color, wanted);
}

void DotGridCache::startJob(const DotGridKey& key, const DotField& field, QColor color,
                            std::shared_ptr<std::atomic<int>> wanted) {
    // `field` refers to the constant outlines, which live as long as the process.
    _pool.start([this, key, field, color, wanted] {
        if (wanted->load() <= 0) {
            // Nobody wants it any more (the map was resized meanwhile): skip the work,
            // unless someone asks again before this is handled.
            QMetaObject::invokeMethod(
                this,
                [this, key, field, color, wanted] {
                    if (wanted->load() > 0) {
                        startJob(key, field, color, wanted);
                    } else {
                        _pending.remove(key);
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        auto grid = std::make_shared<const DotGrid>(compute(key, field, color));
        QMetaObject::invokeMethod(
            this, [this, grid] { deliver(grid); }, Qt::QueuedConnection);
    });
}

void DotGridCache::unwant(const DotGridKey& key) {
    if (const auto it = _pending.constFind(key); it != _pending.constEnd()) --*it->wanted;
}

void DotGridCache::deliver(std::shared_ptr<const DotGrid> grid) {
    const DotGridKey key = grid->key;
    _pending.remove(key);
    ++_computations;
    _grids.insert(key, std::move(grid));
    _recent.removeOne(key);
    _recent.append(key);
    trim();
    emit gridReady(key);
}

void DotGridCache::trim() {
    qsizetype bytes = 0;
    for (const auto& grid : std::as_const(_grids)) bytes += grid->image.sizeInBytes();
    // The newest grid always stays; painters keep the grids they show themselves.
    while (bytes > cacheBytes && _recent.size() > 1) {
        const DotGridKey oldest = _recent.takeFirst();
        bytes -= _grids.take(oldest)->image.sizeInBytes();
    }
}

// ---------------------------------------------------------------- DotFieldPainter

DotFieldPainter::DotFieldPainter(QColor color, QQuickItem* parent)
    : PaintedItem(parent), _color(color) {
    connect(&DotGridCache::instance(), &DotGridCache::gridReady, this,
            &DotFieldPainter::onGridReady);
}

DotFieldPainter::~DotFieldPainter() {
    if (_key && !_grid && cacheInstance()) cacheInstance()->unwant(*_key);
}

void DotFieldPainter::refresh() {
    std::optional<DotGridKey> key;
    const std::optional<DotField> field = dotField();
    const QSizeF size(width(), height());
    if (field && size.width() > 0 && size.height() > 0) {
        key = DotGridKey{fieldName(), size,
                         window() ? window()->effectiveDevicePixelRatio() : qreal(1)};
    }
    if (key == _key) return;
    DotGridCache& cache = DotGridCache::instance();
    if (_key && !_grid) cache.unwant(*_key);
    _key = key;
    _grid.reset();
    if (_key) {
        _grid = cache.find(*_key);
        if (!_grid) cache.want(*_key, *field, _color);
    }
    if (_grid || !_key) _shown = _grid;
    update();
    if (_grid) emit gridChanged();
}

void DotFieldPainter::onGridReady(const DotGridKey& key) {
    if (!_key || _grid || !(key == *_key)) return;
    _grid = DotGridCache::instance().find(key);
    if (!_grid) return;
    _shown = _grid;
    update();
    emit gridChanged();
}

void DotFieldPainter::paint(QPainter* painter) {
    if (_grid) {
        painter->drawImage(QPointF(0, 0), _grid->image);
    } else if (_shown) {
        // The grid of the previous size, stretched, until the new one arrives.
        painter->drawImage(QRectF(0, 0, width(), height()), _shown->image);
    }
}

// The cached grid's image is the item at its size: the scene graph shows it as it is.
QImage DotFieldPainter::heldImage(QSize pixels, qreal dpr) const {
    if (!_grid || _grid->image.size() != pixels || _grid->image.devicePixelRatio() != dpr)
        return {};
    return _grid->image;
}

void DotFieldPainter::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) refresh();
}

void DotFieldPainter::itemChange(ItemChange change, const ItemChangeData& value) {
    PaintedItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) refresh();
}

DottedGermanyPainter::DottedGermanyPainter(QQuickItem* parent)
    : DotFieldPainter(QColor::fromRgbF(1, 1, 1, 0.16f), parent) {}

std::optional<DotField> DottedGermanyPainter::dotField() const {
    return germanyDotField();
}

StateDottedPainter::StateDottedPainter(QQuickItem* parent)
    : DotFieldPainter(QColor::fromRgbF(1, 1, 1, 0.18f), parent) {}

void StateDottedPainter::setBundesland(const QString& name) {
    if (name == _bundesland) return;
    _bundesland = name;
    refresh();
    emit bundeslandChanged();
}

std::optional<DotField> StateDottedPainter::dotField() const {
    const BundeslandInfo* state = bundeslandNamed(_bundesland);
    if (!state) return std::nullopt;
    return stateDotField(*state);
}

// ---------------------------------------------------------------- StateBordersPainter

StateBordersPainter::StateBordersPainter(QQuickItem* parent) : PaintedItem(parent) {
    setAntialiasing(true);
}

QList<QPolygonF> StateBordersPainter::borders(const QList<BundeslandInfo>& states, QSizeF area) {
    QList<QPolygonF> outlines;
    for (const BundeslandInfo& state : states) {
        if (state.polygon.isEmpty()) continue;
        QPolygonF outline;
        outline.reserve(state.polygon.size());
        for (const LatLon& p : state.polygon)
            outline.append(latLonToXY(germanyBounds, p.lat, p.lon, area));
        if (outline.first() != outline.last()) outline.append(outline.first());
        outlines.append(outline);
    }
    return outlines;
}

void StateBordersPainter::paint(QPainter* painter) {
    QColor color = QColor::fromRgba(0xFF6C63FF);
    color.setAlphaF(0.22f);
    painter->setPen(QPen(color, 1));
    painter->setBrush(Qt::NoBrush);
    for (const QPolygonF& outline : borders(bundeslaender(), size())) painter->drawPolygon(outline);
}

void StateBordersPainter::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
}

}  // namespace olvani
