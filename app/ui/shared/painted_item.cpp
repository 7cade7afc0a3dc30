/*
 * Turns a QPainter drawing into a scene graph texture. A call to update() leads to
 * updatePaintNode(), which takes the pixels from heldImage() or has paintInto() run paint() on
 * _image, and wraps them in a new texture owned by the image node. An item that is hidden, empty
 * or without a window ends with neither node nor painted pixels.
 */
#include "ui/shared/painted_item.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <cmath>

namespace olvani {

PaintedItem::PaintedItem(QQuickItem* parent) : QQuickItem(parent) {
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents);
}

void PaintedItem::setOpaquePainting(bool opaque) {
    if (opaque == _opaque) return;
    _opaque = opaque;
    update();
}

void PaintedItem::paintInto(QImage& image, QSize size, qreal dpr) {
    const QImage::Format format =
        _opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (image.size() != size || image.format() != format || image.devicePixelRatio() != dpr) {
        image = QImage(size, format);
        // A failed allocation leaves a null image, which updatePaintNode() answers by dropping the
        // node.
        if (image.isNull()) return;
        image.setDevicePixelRatio(dpr);
    }
    // A reused image still holds the last drawing and a new one holds uninitialised memory; an
    // opaque painter overwrites both.
    if (!_opaque) image.fill(Qt::transparent);
    QPainter painter(&image);
    if (antialiasing())
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
    paint(&painter);
}

QImage PaintedItem::heldImage(QSize, qreal) const {
    return {};
}

QSGNode* PaintedItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    QQuickWindow* w = window();
    const qreal dpr = w ? w->effectiveDevicePixelRatio() : 1;
    // Rounded up so a partial pixel still gets a whole one: 10.5 wide at ratio 1.25 is 13.125 and
    // gives 14.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (!w || pixels.isEmpty() || !isVisible()) {
        delete node;
        _image = QImage();
        return nullptr;
    }
    QImage image = heldImage(pixels, dpr);
    if (image.isNull() && paintsLater()) {
        // What is shown stays (stretched to the new size) until the pixels are there.
        if (node) node->setRect(QRectF(0, 0, width(), height()));
        return node;
    }
    // The texture shown so far goes before the repaint: it shares the image
    // painted last time, which the repaint then reuses in place instead of
    // copying it. Nothing is drawn before the node gets its new texture below.
    if (node) {
        QSGTexture* shown = node->texture();
        // Ownership is taken back first, or the node would delete the same texture again.
        node->setOwnsTexture(false);
        delete shown;
    }
    if (image.isNull()) {
        paintInto(_image, pixels, dpr);
        image = _image;
    } else {
        // The item supplies its own image, so the painted copy is released.
        _image = QImage();
    }
    QSGTexture* texture =
        image.isNull() ? nullptr
                       : w->createTextureFromImage(image, _opaque
                                                              ? QQuickWindow::CreateTextureOptions()
                                                              : QQuickWindow::TextureHasAlphaChannel);
    if (!texture) {
        delete node;
        return nullptr;
    }
    if (!node) node = w->createImageNode();
    node->setTexture(texture);
    node->setOwnsTexture(true);
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->setRect(QRectF(0, 0, width(), height()));
    node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(pixels)));
    return node;
}

void PaintedItem::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemDevicePixelRatioHasChanged || change == ItemVisibleHasChanged) update();
    QQuickItem::itemChange(change, value);
}

}  // namespace olvani
