/*
 * Draws one line of text with a pen whose brush is a left-to-right gradient. A new text or font is
 * measured again for the implicit size, while a new colour just repaints.
 */
#include "ui/shared/gradient_text.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace olvani {

GradientText::GradientText(QQuickItem* parent) : PaintedItem(parent) {
    setAntialiasing(true);
    // Gives the item one line's height even before a text is set.
    _relayout();
}

void GradientText::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    _relayout();
}

void GradientText::setFont(const QFont& font) {
    if (font == _font) return;
    _font = font;
    _relayout();
}

void GradientText::setFrom(const QColor& c) {
    if (c == _from) return;
    _from = c;
    update();
    emit changed();
}

void GradientText::setTo(const QColor& c) {
    if (c == _to) return;
    _to = c;
    update();
    emit changed();
}

void GradientText::_relayout() {
    const QFontMetricsF metrics(_font);
    // The 2 extra pixels leave one on each side; paint() starts the text at x = 1.
    setImplicitSize(std::ceil(metrics.horizontalAdvance(_text)) + 2, std::ceil(metrics.height()));
    update();
    emit changed();
}

void GradientText::paint(QPainter* painter) {
    // The gradient spans the item's width, so text in a wider item shows just part of the colour
    // range.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), 0));
    gradient.setColorAt(0, _from);
    gradient.setColorAt(1, _to);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setFont(_font);
    painter->setPen(QPen(QBrush(gradient), 1));
    const QFontMetricsF metrics(_font);
    // drawText takes the baseline: height 40, line height 20 and ascent 16 give 10 + 16 = 26.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter->drawText(QPointF(1, baseline), _text);
}

}  // namespace olvani
