// The app's snack bar: a floating toast at the bottom of the window, used by the
// radio screens and the requests tab. Messages are shown one after another; a
// new one never removes one that is still visible.
#pragma once

#include <QtQml/qqmlregistration.h>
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
    Q_PROPERTY(Tone tone READ tone NOTIFY currentChanged)
public:
    // The toast's background, by what the message means.
    enum class Tone {
        Neutral,          // the dark surface
        Success,          // green: done, sent, loaded
        Error,            // red: the server refused and said why
        ConnectionError,  // a lighter red: no connection, no readable answer
        Warning,          // orange: the input cannot be used
    };
    Q_ENUM(Tone)

    static ToastQueue* instance();
    static ToastQueue* create(QQmlEngine*, QJSEngine*);

    bool visible() const { return _visible; }
    QString text() const { return _current.text; }
    Tone tone() const { return _current.tone; }
    int pending() const { return int(_queue.size()); }
    // How long one toast stays (the toolkit's standard snack-bar time).
    void setDurationMs(int ms) { _timer.setInterval(ms); }

    Q_INVOKABLE void show(const QString& text, Tone tone = Tone::Neutral);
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
        Tone tone = Tone::Neutral;
    };
    QQueue<Entry> _queue;
    Entry _current;
    bool _visible = false;
    QTimer _timer;
};

}  // namespace olvani
