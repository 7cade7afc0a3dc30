// Drag to dismiss for a bottom sheet with scrolling content: a pull down that
// the content cannot scroll (it is at its top) moves the sheet down with the
// finger, up to 320 px; released beyond 140 px the sheet asks to close,
// otherwise it springs back on an ease-out-back curve.
//
// The item watches every pointer event of its descendants (child event
// filter). While the content scrolls, the events pass on untouched; once a
// downward pull reaches the content's top, the sheet takes the pointer over
// from the content and follows it itself. The view draws its child shifted
// down by `offset`.
#pragma once

#include "core/now_playing.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QVariantAnimation>

class QPointerEvent;

namespace olvani {

class DismissibleSheet : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The content's Flickable; a pull moves the sheet only while it is at its top.
    Q_PROPERTY(QQuickItem* scrollable READ scrollable WRITE setScrollable NOTIFY scrollableChanged)
    // 0..1: the share of the 320 px the sheet is moved down.
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    // The downward shift in pixels.
    Q_PROPERTY(double offset READ offset NOTIFY valueChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
public:
    explicit DismissibleSheet(QQuickItem* parent = nullptr);

    QQuickItem* scrollable() const { return _scrollable; }
    void setScrollable(QQuickItem* item);
    double value() const { return _drag.value(); }
    double offset() const { return _drag.offset(); }
    bool dragging() const { return _dragging; }
    bool springingBack() const { return _springBack.state() == QAbstractAnimation::Running; }

    // Whether the content shows its top (a pull down would overscroll).
    bool contentAtTop() const;

signals:
    void scrollableChanged();
    void valueChanged();
    void draggingChanged();
    // Released far enough: the route closes the sheet.
    void closeRequested();

protected:
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;

private:
    // Follows one pointer event; true when the sheet took it.
    bool _onPointer(QPointerEvent* event);
    void _pullBy(double pixels);
    void _setDragging(bool dragging);
    // The finger lifted or the gesture was taken away.
    void _finishDrag();

    QPointer<QQuickItem> _scrollable;
    DismissDrag _drag;
    QVariantAnimation _springBack;  // runs from 0 to the spring's duration in ms
    double _springFrom = 0;
    bool _tracking = false;  // a pointer is down in the sheet
    bool _dragging = false;  // the sheet follows it
    double _lastY = 0;       // scene y of the last event
    double _anchorY = 0;     // where the pull that the content cannot scroll began
};

}  // namespace olvani
