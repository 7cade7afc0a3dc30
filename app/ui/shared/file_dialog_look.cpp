#include "ui/shared/file_dialog_look.h"

#include "ui/ui_log.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace olvani {

namespace {

QObject* findInheriting(QObject* root, const char* className) {
    if (!root) return nullptr;
    for (QObject* child : root->findChildren<QObject*>()) {
        if (child->inherits(className)) return child;
    }
    return nullptr;
}

}  // namespace

FileDialogLook::FileDialogLook(QObject* parent) : QObject(parent) {}

void FileDialogLook::setDialog(QObject* dialog) {
    if (dialog == _dialog) return;
    disconnect(_shown);
    _dialog = dialog;
    _popup = nullptr;
    if (_dialog) _shown = connect(_dialog, SIGNAL(visibleChanged()), this, SLOT(_restyle()));
    emit dialogChanged();
}

void FileDialogLook::setBackground(QQmlComponent* background) {
    if (background == _background) return;
    _background = background;
    emit backgroundChanged();
}

void FileDialogLook::_restyle() {
    if (!_dialog || !_dialog->property("visible").toBool() || _popup) return;
    // Qt's dialog is a popup below the dialog object or, once shown, below its window.
    QObject* popup = findInheriting(_dialog, "QQuickFileDialogImpl");
    if (!popup)
        popup = findInheriting(_dialog->property("parentWindow").value<QObject*>(),
                               "QQuickFileDialogImpl");
    if (!popup) return;  // the desktop's own dialog
    _popup = popup;
    if (_background) {
        QQmlContext* context = qmlContext(this);
        auto* item = qobject_cast<QQuickItem*>(_background->create(context));
        if (item) {
            item->setParent(popup);
            popup->setProperty("background", QVariant::fromValue(item));
        } else {
            qCWarning(lcUi) << "file dialog: the background is no item" << _background->errors();
        }
    }
    // The one label Qt's translations leave in English.
    for (QObject* child : popup->findChildren<QObject*>()) {
        if (child->inherits("QQuickLabel") && child->property("text").toString() == u"File name")
            child->setProperty("text", QStringLiteral("Dateiname"));
    }
    // The row of buttons lies on the panel, without a panel of its own.
    if (QObject* buttons = findInheriting(popup, "QQuickDialogButtonBox"))
        buttons->setProperty("background", QVariant::fromValue<QQuickItem*>(nullptr));
}

}  // namespace olvani
