// The base of the custom painters: an item drawn with QPainter into an image
// that the scene graph shows as a texture, repainted whenever the item asks
// for it (update()) or changes its size.
//
// It stands in for QQuickPaintedItem, which holds every painter's pixels
// twice under the software renderer: its node hands the scene graph a texture
// of the blank first pixmap, and the first paint then detaches a second one
// that stays beside it for the item's life. Here the texture shares the one
// image the item paints into; a repaint drops the old texture first and then
// draws into that image in place.
//
// A hidden item holds no pixels: what a page opened over the home screen or
// another tab hides is painted anew when it shows again.
#pragma once

#include <QImage>
#include <QQuickItem>

class QPainter;

namespace olvani {

class PaintedItem : public QQuickItem {
    Q_OBJECT
public:
    explicit PaintedItem(QQuickItem* parent = nullptr);

    // Draws the item in its own coordinates (0, 0, width, height); the
    // painter already carries the device pixel ratio and, when the item is
    // antialiased, smooth rendering hints.
    virtual void paint(QPainter* painter) = 0;

    // An opaque painter covers every pixel itself; nothing is cleared first.
    bool opaquePainting() const { return _opaque; }
    void setOpaquePainting(bool opaque);

    // Whether the item keeps painted pixels of its own now.
    virtual bool holdsPixels() const { return !_image.isNull(); }

protected:
    // The item's pixels at `pixels` and `dpr` when it already holds them in an
    // image of its own: the scene graph then shares that image instead of a
    // painted copy. A null image (the default) makes it call paint(), unless
    // paintsLater() says the pixels are on their way.
    virtual QImage heldImage(QSize pixels, qreal dpr) const;
    // Whether the pixels come later, painted elsewhere, when heldImage() has none
    // yet: the item then keeps showing what it showed (nothing at first) and
    // calls update() once they are there.
    virtual bool paintsLater() const { return false; }

    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // Paints into `image`, made anew only when its size, ratio or format no longer fit.
    void paintInto(QImage& image, QSize size, qreal dpr);

    bool _opaque = false;
    QImage _image;  // the last painted pixels, shared with the texture shown
};

}  // namespace olvani
