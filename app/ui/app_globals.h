// The process-wide globals that start-up leaves behind: the one audio handler
// and the audio-status notice. They live in one observable object, so every
// view binds to the same values and sees each change when it happens.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

namespace olvani {

class FmBaseHandler;

class AppGlobals : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // True when the background audio service (the desktop's media controls) started.
    Q_PROPERTY(bool audioServiceReady READ audioServiceReady NOTIFY audioServiceReadyChanged)
    // The notice "Hintergrund-Modus nicht verfügbar" exists only while this is true.
    Q_PROPERTY(bool showAudioStatus READ showAudioStatus NOTIFY showAudioStatusChanged)
    Q_PROPERTY(QString audioStatusText READ audioStatusText NOTIFY audioStatusChanged)
    Q_PROPERTY(QColor audioStatusColor READ audioStatusColor NOTIFY audioStatusChanged)
public:
    static AppGlobals* instance();
    static AppGlobals* create(QQmlEngine*, QJSEngine*);

    // Assigned once by start-up before the first view exists (tests assign their own).
    FmBaseHandler* audioHandler() const { return _audioHandler; }
    void setAudioHandler(FmBaseHandler* handler) { _audioHandler = handler; }

    bool audioServiceReady() const { return _audioServiceReady; }
    void setAudioServiceReady(bool ready);
    bool showAudioStatus() const { return _showAudioStatus; }
    void setShowAudioStatus(bool show);
    QString audioStatusText() const { return _audioStatusText; }
    QColor audioStatusColor() const { return QColor::fromRgba(_audioStatusColor); }
    void setAudioStatus(const QString& text, quint32 argb);

signals:
    void audioServiceReadyChanged();
    void showAudioStatusChanged();
    void audioStatusChanged();

private:
    // Not default-constructible, so QML takes the one instance from create().
    explicit AppGlobals(QObject* parent) : QObject(parent) {}

    FmBaseHandler* _audioHandler = nullptr;
    bool _audioServiceReady = false;
    bool _showAudioStatus = false;
    QString _audioStatusText;
    quint32 _audioStatusColor = 0xFFFF9800;
};

// The one audio handler of the process.
inline FmBaseHandler* audioHandler() {
    return AppGlobals::instance()->audioHandler();
}

}  // namespace olvani
