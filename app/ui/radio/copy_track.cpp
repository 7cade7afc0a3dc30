/*
 * Puts text on the system clipboard, then queues the confirming toast, so a process without a
 * clipboard shows none.
 */
#include "ui/radio/copy_track.h"

#include "ui/shared/toast_queue.h"
#include "ui/ui_log.h"

#include <QClipboard>
#include <QGuiApplication>

namespace olvani {

const QString trackCopiedText = QStringLiteral("Titel kopiert – jetzt einfügen und teilen");

bool copyTrack(const QString& text) {
    // The cast gives null under a plain QCoreApplication or with no application, so the clipboard
    // is asked for only in a GUI process.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QClipboard* clipboard = app ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard) {
        qCWarning(lcUi) << "copyTrack: no clipboard in this process";
        return false;
    }
    clipboard->setText(text, QClipboard::Clipboard);
    ToastQueue::instance()->show(trackCopiedText, ToastQueue::Tone::Success);
    return true;
}

}  // namespace olvani
