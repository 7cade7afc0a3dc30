// The root view's state: after a start-up without the background audio
// service it hides the notice "Hintergrund-Modus nicht verfügbar" 6 s after
// it was created.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>

#include <chrono>

namespace olvani {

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
