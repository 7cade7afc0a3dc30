// StreamProbe: asks a stream's server whether the stream is there, as lightly as a
// listener can: one connection, a GET of the stream's address, closed as soon as the
// status line has arrived. A 2xx or 3xx answer counts as "there" (the player follows
// redirects itself); a refused connection, a time-out or an error status as not.
// http and https addresses; one question at a time.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

namespace olvani {

class StreamProbe : public QObject {
    Q_OBJECT
public:
    explicit StreamProbe(QObject* parent = nullptr);
    ~StreamProbe() override;

    // Starts a question; one still under way is dropped first.
    void probe(const QString& url);
    void cancel();
    bool busy() const { return _socket != nullptr; }
    // Questions asked since construction.
    int asked() const { return _asked; }

    std::chrono::milliseconds timeout{2000};

signals:
    // `detail`: the status line, or what went wrong.
    void answered(bool there, const QString& detail);

private:
    void _finish(bool there, const QString& detail);
    void _onReadyRead();

    QPointer<QTcpSocket> _socket;
    QTimer _deadline;
    QByteArray _line;
    int _asked = 0;
};

}  // namespace olvani
