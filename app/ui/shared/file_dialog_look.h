// The app's look for Qt's own file dialog, which it shows where the desktop offers no file
// dialog of its own: the style's panel casts its shadow through a shader effect, which the
// software renderer does not draw, so that the dialog lies open over the screen below. Once
// the dialog shows, its panel and its button row get the backgrounds given here. A dialog of
// the desktop (a native one) is left alone.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

class QQmlComponent;

namespace olvani {

class FileDialogLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The QtQuick.Dialogs FileDialog.
    Q_PROPERTY(QObject* dialog READ dialog WRITE setDialog NOTIFY dialogChanged)
    // The panel behind the dialog's content.
    Q_PROPERTY(
        QQmlComponent* background READ background WRITE setBackground NOTIFY backgroundChanged)
public:
    explicit FileDialogLook(QObject* parent = nullptr);

    QObject* dialog() const { return _dialog; }
    void setDialog(QObject* dialog);
    QQmlComponent* background() const { return _background; }
    void setBackground(QQmlComponent* background);

    // The dialog's own popup, once it was shown; null for a native dialog.
    QObject* popup() const { return _popup; }

signals:
    void dialogChanged();
    void backgroundChanged();

private slots:
    void _restyle();

private:
    QPointer<QObject> _dialog;
    QPointer<QQmlComponent> _background;
    QPointer<QObject> _popup;
    QMetaObject::Connection _shown;
};

}  // namespace olvani
