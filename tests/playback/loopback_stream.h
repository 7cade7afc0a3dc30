// A radio stream server on loopback for playback tests and benchmarks: it
// serves an MP3 made by GStreamer as an endless audio/mpeg body, with a burst
// on connect and then at the stream's own bit rate, or answers as a broken
// server does: an HTML page, a redirect to itself, 404, a stream that stalls or
// turns into random bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

namespace olvani::test {

// Encodes `seconds` of a sine tone at `frequency` Hz as a 128 kbit/s MP3.
QByteArray makeMp3(double seconds, double frequency = 440.0);

class LoopbackStream : public QObject {
    Q_OBJECT
public:
    enum class Mode { audio, html, redirectLoop, notFound };

    explicit LoopbackStream(QByteArray mp3, QObject* parent = nullptr);

    // Listens on 127.0.0.1 at a free port.
    bool listen();
    QString url(const QString& path = QStringLiteral("/live.mp3")) const;
    quint16 port() const { return _server.serverPort(); }

    void setMode(Mode mode) { _mode = mode; }
    void setBurstBytes(qint64 bytes) { _burstBytes = bytes; }
    // A stalled stream keeps its connections open and sends nothing (a listener who
    // connects meanwhile gets the headers only); when it flows again it catches up on
    // what it owes.
    void setStalled(bool stalled) { _stalled = stalled; }
    // Random bytes in place of the MP3, at the same rate, for every listener.
    void setGarbage(bool garbage) { _garbage = garbage; }
    // The next `count` connections are read but never answered (a request gone astray).
    void setUnanswered(int count) { _unanswered = count; }
    // Every request is answered this late.
    void setAnswerDelay(std::chrono::milliseconds delay) { _answerDelay = delay; }
    // Closes every open connection (the stream drops): aborted, as a failing network does,
    // or ended in order, as a server that ends its stream does.
    void dropConnections();
    void endConnections();

    int connections() const { return _connections; }
    // Listeners whose connection is still open.
    int openConnections() const;

signals:
    void connected();

private:
    struct Client {
        QPointer<QTcpSocket> socket;
        qint64 sent = 0;
        qint64 startedMs = 0;
        bool answered = false;
        bool streaming = false;  // answered with audio (not a redirect, an error or a page)
        bool silent = false;
    };

    void _onConnection();
    void _pump();
    void _answer(Client& client);
    void _sendDue(Client& client, qint64 nowMs);

    QByteArray _mp3;
    QTcpServer _server;
    QTimer _pacer;
    QList<Client> _clients;
    Mode _mode = Mode::audio;
    bool _stalled = false;
    bool _garbage = false;
    qint64 _burstBytes = 64 * 1024;
    int _connections = 0;
    int _unanswered = 0;
    std::chrono::milliseconds _answerDelay{0};
    static constexpr qint64 bytesPerSecond = 128000 / 8;
};

}  // namespace olvani::test
