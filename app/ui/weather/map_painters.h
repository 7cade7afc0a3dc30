// The painters of the weather maps: Germany and a single state as fields of faint dots
// kept inside the outline, and the sixteen state borders as thin lines over Germany's dots.
// Each draws into the view area of its map frame, so its own size is the projection's area.
//
// A dot field is computed once per size (and device pixel ratio) and kept in a process-wide
// cache, together with an image of its dots. A size not cached yet is computed on a worker
// thread; the painter shows what it had before (scaled) until the grid for its size
// arrives. Painting only draws the cached image: it never tests points against outlines.
// The painters repaint only when their size changes or a grid arrives.
#pragma once

#include "core/geo.h"
#include "ui/shared/painted_item.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPolygonF>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>

class QPainter;

namespace olvani {

struct BundeslandInfo;

// One dot field at one size.
struct DotGridKey {
    QString field;  // a state's name; empty for Germany
    QSizeF size;
    qreal devicePixelRatio = 1;

    bool operator==(const DotGridKey&) const = default;
};
size_t qHash(const DotGridKey& key, size_t seed = 0);

struct DotGrid {
    DotGridKey key;
    QList<QPointF> dots;  // centres in view-area coordinates
    QImage image;         // the dots, drawn at the key's size and pixel ratio
};

// Computes dot grids off the GUI thread and keeps the recent ones. Lives on the GUI thread.
class DotGridCache : public QObject {
    Q_OBJECT
public:
    static DotGridCache& instance();
    ~DotGridCache() override;

    // The grid of `key`, or null when it is not ready yet.
    std::shared_ptr<const DotGrid> find(const DotGridKey& key);
    // Starts computing `key` on a worker unless it is cached or under way; gridReady follows.
    // Every want() is matched by one unwant(): a grid nobody wants any more is not computed.
    void want(const DotGridKey& key, const DotField& field, QColor color);
    void unwant(const DotGridKey& key);
    // How many grids have been computed since the start (a figure for tests and benchmarks).
    int computations() const { return _computations; }

    // The work of one grid, on any thread.
    static DotGrid compute(const DotGridKey& key, const DotField& field, QColor color);

signals:
    void gridReady(const olvani::DotGridKey& key);

private:
    DotGridCache() = default;
    void startJob(const DotGridKey& key, const DotField& field, QColor color,
                  std::shared_ptr<std::atomic<int>> wanted);
    void deliver(std::shared_ptr<const DotGrid> grid);
    void trim();

    struct Pending {
        std::shared_ptr<std::atomic<int>> wanted;
    };
    QThreadPool _pool;
    QHash<DotGridKey, std::shared_ptr<const DotGrid>> _grids;
    QList<DotGridKey> _recent;  // most recently used last
    QHash<DotGridKey, Pending> _pending;
    int _computations = 0;
};

// The part the two dotted painters share: what they draw comes from dotField().
class DotFieldPainter : public PaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
public:
    ~DotFieldPainter() override;

    void paint(QPainter* painter) override;
    // The grid for the current size; null while it is being computed.
    const DotGrid* grid() const { return _grid.get(); }

signals:
    // The grid for the current size has arrived.
    void gridChanged();

protected:
    DotFieldPainter(QColor color, QQuickItem* parent);
    // The field to draw and its name in the cache; none draws nothing.
    virtual std::optional<DotField> dotField() const = 0;
    virtual QString fieldName() const = 0;
    // Takes up the field, size and pixel ratio of now.
    void refresh();

    QImage heldImage(QSize pixels, qreal dpr) const override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void onGridReady(const DotGridKey& key);

    QColor _color;
    std::optional<DotGridKey> _key;         // wanted from the cache
    std::shared_ptr<const DotGrid> _grid;   // for _key, once there
    std::shared_ptr<const DotGrid> _shown;  // the last grid drawn, shown scaled meanwhile
};

// Germany's dots: pitch 8, first dot 4 px in, radius 1.4, white at 16 %.
class DottedGermanyPainter : public DotFieldPainter {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit DottedGermanyPainter(QQuickItem* parent = nullptr);

protected:
    std::optional<DotField> dotField() const override;
    QString fieldName() const override { return {}; }
};

// One state's dots: pitch 7, first dot 3.5 px in, radius 1.3, white at 18 %.
class StateDottedPainter : public DotFieldPainter {
    Q_OBJECT
    QML_ELEMENT
    // The state drawn, by its name in bundeslaender(); an unknown name draws nothing.
    Q_PROPERTY(QString bundesland READ bundesland WRITE setBundesland NOTIFY bundeslandChanged)
public:
    explicit StateDottedPainter(QQuickItem* parent = nullptr);

    QString bundesland() const { return _bundesland; }
    void setBundesland(const QString& name);

signals:
    void bundeslandChanged();

protected:
    std::optional<DotField> dotField() const override;
    QString fieldName() const override { return _bundesland; }

private:
    QString _bundesland;
};

// The outlines of the sixteen states, stroked in the accent colour at 22 %, width 1.
class StateBordersPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit StateBordersPainter(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    // The closed outlines of `states` projected over Germany into `area`, in list order;
    // states without an outline are left out.
    static QList<QPolygonF> borders(const QList<BundeslandInfo>& states, QSizeF area);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
};

}  // namespace olvani
