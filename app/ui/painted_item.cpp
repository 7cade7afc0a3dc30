/*
 * Paints an item with QPainter into an image and shows that image as a scene graph texture. Each
 * node update takes the image a subclass holds ready or else calls render(), which sizes the image
 * in device pixels while paint() draws in logical units.
 */
#include "ui/painted_item.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <cmath>

namespace olvani {

PaintedItem::PaintedItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

void PaintedItem::setOpaquePainting(bool opaque) {
    if (opaque == _opaque) return;
    _opaque = opaque;
    update();
}

QImage PaintedItem::render(QSize size, qreal dpr) {
    QImage image(size, _opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, so a subclass that paints opaquely has to cover the
    // whole area itself.
    if (!_opaque) image.fill(Qt::transparent);
    QPainter painter(&image);
    if (antialiasing())
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
    paint(&painter);
    return image;
}

QImage PaintedItem::heldImage(QSize, qreal) const {
    return {};
}

QSGNode* PaintedItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    QQuickWindow* w = window();
    const qreal dpr = w ? w->effectiveDevicePixelRatio() : 1;
    // Rounded up so that a partial pixel at the edge is kept: a width of 100.5 at ratio 1.5 is
    // 150.75, which gives 151 pixels.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (!w || pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    QImage image = heldImage(pixels, dpr);
    if (image.isNull()) image = render(pixels, dpr);
    QSGTexture* texture = w->createTextureFromImage(
        image,
        _opaque ? QQuickWindow::CreateTextureOptions() : QQuickWindow::TextureHasAlphaChannel);
    if (!texture) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = w->createImageNode();
        node->setOwnsTexture(true);
    }
    // The old texture goes once the new one is in place: the node may delete
    // a texture it owns when it is replaced, or may not, depending on the
    // renderer.
    QSGTexture* previous = node->texture();
    // With ownership off, setTexture() leaves the previous texture alone, so the delete below is
    // the only one. On a new node the previous texture is null and the delete does nothing.
    node->setOwnsTexture(false);
    node->setTexture(texture);
    node->setOwnsTexture(true);
    delete previous;
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->setRect(QRectF(0, 0, width(), height()));
    // The source is in texture pixels, the target rect above in logical units.
    node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(pixels)));
    return node;
}

void PaintedItem::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemDevicePixelRatioHasChanged) update();
    QQuickItem::itemChange(change, value);
}

}  // namespace olvani
