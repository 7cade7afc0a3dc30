// A one-line text filled with a horizontal gradient (the brand in the radio tab's header).
#pragma once

#include "ui/shared/painted_item.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>

namespace olvani {

// Offers its measured text size as the implicit size. The text is neither wrapped nor elided, so a
// narrower item does not hold all of it.
class GradientText : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY changed)
    Q_PROPERTY(QColor from READ from WRITE setFrom NOTIFY changed)
    Q_PROPERTY(QColor to READ to WRITE setTo NOTIFY changed)
public:
    explicit GradientText(QQuickItem* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    QFont font() const { return _font; }
    void setFont(const QFont& font);
    QColor from() const { return _from; }
    void setFrom(const QColor& c);
    QColor to() const { return _to; }
    void setTo(const QColor& c);

    void paint(QPainter* painter) override;

signals:
    // Shared by all four properties: a change to one also re-evaluates bindings on the others.
    void changed();

private:
    // Needed after a change of text or font, the two values that the implicit size depends on.
    void _relayout();

    QString _text;
    QFont _font;
    QColor _from = QColor(0xFF8B83FF);
    QColor _to = QColor(0xFFFF6584);
};

}  // namespace olvani
