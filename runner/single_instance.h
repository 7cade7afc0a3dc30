// One player per desktop session: the first start owns the name de.olvani.olvani_fm on
// the session bus; a second start finds it taken, asks the first to raise its window
// and ends.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace olvani::native {

class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "de.olvani.olvani_fm.Instance")
public:
    static inline const QString serviceName = QStringLiteral("de.olvani.olvani_fm");
    static inline const QString objectPath = QStringLiteral("/de/olvani/olvani_fm");

    using QObject::QObject;

    // True when this process is the one instance (also without a session bus, where
    // nothing can tell); false when another one runs, which was asked to raise its window.
    bool claim(const QDBusConnection& bus);

public slots:
    // A second start asks the first to come forward.
    void Raise();

signals:
    void raiseRequested();
};

}  // namespace olvani::native
