// A radio stream server on loopback for playback tests and benchmarks: it
// serves an MP3 made by GStreamer as an endless audio/mpeg body, with a burst
// on connect and then at the stream's own bit rate, or answers with a body
// that is not audio.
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
    enum class Mode { audio, html };

    explicit LoopbackStream(QByteArray mp3, QObject* parent = nullptr);

    // Listens on 127.0.0.1 at a free port.
    bool listen();
    QString url(const QString& path = QStringLiteral("/live.mp3")) const;
    quint16 port() const { return _server.serverPort(); }

    void setMode(Mode mode) { _mode = mode; }
    void setBurstBytes(qint64 bytes) { _burstBytes = bytes; }
    // A stalled stream keeps its connections open and sends nothing; when it flows again it
    // catches up on what it owes.
    void setStalled(bool stalled) { _stalled = stalled; }
    // The next `count` connections are read but never answered (a request gone astray).
    void setUnanswered(int count) { _unanswered = count; }
    // Every request is answered this late.
    void setAnswerDelay(std::chrono::milliseconds delay) { _answerDelay = delay; }
    // Closes every open connection (the stream drops).
    void dropConnections();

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
    qint64 _burstBytes = 64 * 1024;
    int _connections = 0;
    int _unanswered = 0;
    std::chrono::milliseconds _answerDelay{0};
    static constexpr qint64 bytesPerSecond = 128000 / 8;
};

}  // namespace olvani::test
