// The toast of the radio screens: a floating snack bar at the bottom of the
// window. Messages are shown one after another; a new one never removes one
// that is still visible.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QQueue>
#include <QTimer>

class QQmlEngine;
class QJSEngine;

namespace olvani {

class ToastQueue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool visible READ visible NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(QColor color READ color NOTIFY currentChanged)
public:
    static constexpr quint32 surfaceColor = 0xFF1A1A2E;
    static constexpr quint32 successColor = 0xFF00E676;

    static ToastQueue* instance();
    static ToastQueue* create(QQmlEngine*, QJSEngine*);

    bool visible() const { return _visible; }
    QString text() const { return _current.text; }
    QColor color() const { return _current.color; }
    int pending() const { return int(_queue.size()); }
    // How long one toast stays (the toolkit's standard snack-bar time).
    void setDurationMs(int ms) { _timer.setInterval(ms); }

    Q_INVOKABLE void show(const QString& text, const QColor& color = QColor(surfaceColor));
    // Hides the visible toast at once (the snack bar's own dismissal).
    Q_INVOKABLE void dismiss();
    void clear();

signals:
    void currentChanged();
    void shown(const QString& text);

private:
    explicit ToastQueue(QObject* parent = nullptr);
    void _next();

    struct Entry {
        QString text;
        QColor color;
    };
    QQueue<Entry> _queue;
    Entry _current;
    bool _visible = false;
    QTimer _timer;
};

}  // namespace olvani
