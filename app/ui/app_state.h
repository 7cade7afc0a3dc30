// The root view's state and the audio-status notice that start-up leaves behind.
#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>

namespace olvani {

// The notice "Hintergrund-Modus nicht verfügbar" and its flags, as the views read them.
class AudioStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool show READ show NOTIFY changed)
    Q_PROPERTY(bool serviceReady READ serviceReady NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
public:
    static AudioStatus* instance();
    static AudioStatus* create(QQmlEngine*, QJSEngine*);

    bool show() const;
    bool serviceReady() const;
    QString text() const;
    QColor color() const;

    // Clears the notice flag; it is never set again in this process.
    void hideNotice();

signals:
    void changed();

private:
    using QObject::QObject;
};

// The root view's state: arms the 6-second notice timer after a fallback start.
class OlvaniFMAppState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
public:
    explicit OlvaniFMAppState(QObject* parent = nullptr);

    // How long the notice stays after the root state initialised (tests shorten it).
    static std::chrono::milliseconds noticeDuration;

    void classBegin() override {}
    void componentComplete() override { initState(); }

private:
    void initState();

    QTimer _noticeTimer;
};

}  // namespace olvani
