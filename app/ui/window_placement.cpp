#include "ui/window_placement.h"

#include "olvani/build_config.h"
#include "ui/ui_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>

namespace olvani {

namespace {

// The screen that holds `point`; else `fallback`, else the primary screen.
QScreen* screenFor(std::optional<QPoint> point, QScreen* fallback) {
    if (point)
        if (QScreen* screen = QGuiApplication::screenAt(*point)) return screen;
    return fallback ? fallback : QGuiApplication::primaryScreen();
}

}  // namespace

WindowPlacement::WindowPlacement(QObject* parent) : QObject(parent) {
    _saveTimer.setSingleShot(true);
    _saveTimer.setInterval(1000);
    connect(&_saveTimer, &QTimer::timeout, this, &WindowPlacement::_save);
    // Closing the window ends the event loop before the timer fires.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (_saveTimer.isActive()) _save();
    });
}

WindowPlacement::~WindowPlacement() {
    if (_saveTimer.isActive()) _save();
}

QString WindowPlacement::filePath() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + u'/' + QString::fromUtf8(build::appId) + QStringLiteral("/window.json");
}

void WindowPlacement::setWindow(QQuickWindow* window) {
    if (window == _window) return;
    if (_window) {
        _window->removeEventFilter(this);
        _window->disconnect(this);
    }
    _window = window;
    emit windowChanged();
}

void WindowPlacement::componentComplete() {
    if (!_window) return;
    _restore();
    _window->installEventFilter(this);
    for (auto signal :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(_window, signal, this, &WindowPlacement::_remember);
    connect(_window, &QWindow::visibilityChanged, this, &WindowPlacement::_remember);
}

std::optional<WindowPlace> WindowPlacement::_read() const {
    const QString path = filePath();
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    // Only a small regular file: a FIFO or a device would block or never end.
    if (!info.isFile() || info.size() > windowPlaceMaxBytes) {
        qCWarning(lcUi).noquote() << "window place: ignoring" << path
                                  << "(not a small regular file)";
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUi).noquote() << "window place: cannot read" << path << file.errorString();
        return std::nullopt;
    }
    std::optional<WindowPlace> place = readWindowPlace(file.read(windowPlaceMaxBytes + 1));
    if (!place) qCWarning(lcUi).noquote() << "window place: ignoring unreadable" << path;
    return place;
}

void WindowPlacement::_restore() {
    const std::optional<WindowPlace> saved = _read();
    if (!saved) {
        // A first start: the window's own size, where the screen has room for it. The
        // frame is not known before the window is shown; _fitToScreen() makes room for it.
        const QRect available = screenFor({}, _window->screen())->availableGeometry();
        _window->resize(_window->size().boundedTo(available.size()));
        return;
    }
    QScreen* screen = screenFor(saved->framePosition, _window->screen());
    const QRect content = fitContent(QRect(saved->framePosition, saved->size), QMargins(),
                                     screen->availableGeometry(), _window->minimumSize());
    _window->setScreen(screen);
    // In this order: resize() makes a position that follows count without the frame.
    _window->resize(content.size());
    _window->setFramePosition(content.topLeft());
    // Through the QML window's own property: the window applies it when it completes,
    // after this, and would reset a state set on the QWindow itself.
    if (saved->maximized) _window->setProperty("visibility", QWindow::Maximized);
    _place = saved;
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Expose && !_fitted && _window->isExposed()) {
        _fitted = true;
        _fitToScreen();
    }
    return QObject::eventFilter(watched, event);
}

// Once the window manager has framed the window: frame and content within the usable area.
void WindowPlacement::_fitToScreen() {
    if (_window->visibility() != QWindow::Windowed || !_window->screen()) return;
    const QRect content = _window->geometry();
    const QRect fitted = fitContent(content, _window->frameMargins(),
                                    _window->screen()->availableGeometry(), _window->minimumSize());
    if (fitted == content) return;
    qCInfo(lcUi) << "window place: fitted" << content << "to the screen's usable area as" << fitted;
    _window->setGeometry(fitted);
}

void WindowPlacement::_remember() {
    if (!_window->isVisible()) return;  // closing, or not shown yet
    WindowPlace place = _place.value_or(WindowPlace{});
    switch (_window->visibility()) {
        case QWindow::Windowed:
            place = {_window->framePosition(), _window->size(), false};
            break;
        case QWindow::Maximized:
        case QWindow::FullScreen:
            // The normal place stays what it was, for the next start's restore.
            if (!_place) place = {_window->framePosition(), _window->size(), true};
            place.maximized = true;
            break;
        default:
            return;  // minimised: the place it had before counts
    }
    if (place == _place) return;
    _place = place;
    _saveTimer.start();
}

void WindowPlacement::_save() {
    _saveTimer.stop();
    if (!_place) return;
    const QString path = filePath();
    QSaveFile file(path);
    const bool ok = QDir().mkpath(QFileInfo(path).absolutePath()) &&
                    file.open(QIODevice::WriteOnly) && file.write(writeWindowPlace(*_place)) >= 0 &&
                    file.commit();
    if (!ok)
        qCWarning(lcUi).noquote() << "window place: cannot write" << path << file.errorString();
}

}  // namespace olvani
