// Visual effects shared by several screens: the drifting glow backdrop and the
// pulsing live dot. Both are driven by low-rate clocks instead of the scene
// graph's per-frame animation driver: the glow drifts over 14 s and the dot
// pulses over 1.4 s, so 2 frames per second (glow) and 10 (dot) look the same
// as 60 and cost a fraction of the CPU with the software renderer. An effect
// takes part in its clock only while it is on screen (OnScreen below), so
// nothing ticks or repaints for a hidden tab, a minimised window or a screen
// that lies below a modal sheet.
#pragma once

#include "ui/shared/painted_item.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <array>

namespace olvani {

// Whether a window can be seen: shown, not minimised and exposed. What
// "exposed" covers is the platform's: on X11 a window is unexposed while it is
// unmapped (minimised, hidden, on another workspace with most window
// managers); Qt does not report a window that other windows cover completely.
// One per window, created on first use.
class WindowPresence : public QObject {
    Q_OBJECT
public:
    static WindowPresence* of(QWindow* window);

    bool shown() const { return _shown; }
    // How many items of the window are covered now (OnScreen::covered). An
    // item that goes away takes its cover along unannounced: what it covered
    // goes with it.
    int covers() const { return _covers; }
    void addCover(int delta, bool announce = true);

signals:
    void shownChanged();
    // An item of the window was covered or uncovered.
    void coverChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowPresence(QWindow* window);
    void _update();

    QWindow* _window;
    bool _shown = false;
    int _covers = 0;
};

// Whether an item is on screen: visible itself and through all its ancestors
// (a hidden tab of a StackLayout is not), not inside an item marked covered,
// in a window that can be seen (WindowPresence). Attached in QML:
// `running: spinner.OnScreen.shown`.
class OnScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("OnScreen is an attached property")
    QML_ATTACHED(OnScreen)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // Set on an item that still shows, dimmed, below a modal sheet: the effects
    // inside it hold still until it is uncovered (`OnScreen.covered: true`).
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)
public:
    // Follows `item` (none: never shown).
    OnScreen(QQuickItem* item, QObject* parent);
    ~OnScreen() override;

    bool shown() const { return _shown; }
    bool covered() const { return _covered; }
    void setCovered(bool covered);

    static OnScreen* qmlAttachedProperties(QObject* object);

signals:
    void shownChanged();
    void coveredChanged();

private:
    void _onWindowChanged(QQuickWindow* window);
    void _update();
    bool _insideCover() const;

    QPointer<QQuickItem> _item;
    QPointer<WindowPresence> _presence;
    QMetaObject::Connection _presenceConnection;
    QMetaObject::Connection _coverConnection;
    bool _shown = false;
    bool _covered = false;
};

// A repeating animation controller: a value that rises linearly from 0 to 1
// over `duration` and starts again at 0. It ticks at a chosen rate while at
// least one listener is attached, and is shared by all items of one kind.
// All clocks count the beats of one shared 50 ms timer and tick on the beats
// whose number their interval divides, so a 100 ms and a 500 ms clock update in
// the same frames instead of each clock causing frames of its own.
class RepeatingClock : public QObject {
    Q_OBJECT
public:
    static constexpr int beatMs = 50;

    RepeatingClock(int durationMs, int tickMs, QObject* parent = nullptr);
    ~RepeatingClock() override;

    double value() const;
    int durationMs() const { return _durationMs; }
    // Rounded to whole beats.
    int tickMs() const { return _beats * beatMs; }
    void setTickMs(int ms) { _beats = std::max(1, (ms + beatMs / 2) / beatMs); }

    // Attach/detach a user; the timer runs only while someone is attached.
    void attach();
    void detach();
    int users() const { return _users; }
    // Whether the beat shared by all clocks runs (only while one of them has a user).
    static bool beating();

signals:
    void tick(double value);

private:
    static QTimer* beat();
    void _onBeat();

    int _durationMs;
    int _beats = 1;
    int _users = 0;
    QElapsedTimer _elapsed;
};

// Paints the glow backdrop for the phase `t` (0..1).
class GlowPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double t READ t WRITE setT NOTIFY tChanged)
public:
    explicit GlowPainter(QQuickItem* parent = nullptr);

    double t() const { return _t; }
    void setT(double t);

    void paint(QPainter* painter) override;

    struct Blob {
        QPointF centre;
        double radius = 0;
        QColor color;
    };
    // The three discs in painting order for a canvas of `size` at phase `t`.
    static std::array<Blob, 3> blobs(QSizeF size, double t);
    static void paintGlow(QPainter& painter, QSizeF size, double t);

signals:
    void tChanged();

private:
    double _t = 0;
};

// Lays its children over the animated glow. The glow is painted into a small
// texture (1/`downscale` of the item's size) and scaled up; it is a soft
// gradient, so the scaled result is indistinguishable from a full-size one.
class AnimatedGlowBackground : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double t READ t NOTIFY tChanged)
    Q_PROPERTY(
        int frameInterval READ frameInterval WRITE setFrameInterval NOTIFY frameIntervalChanged)
    Q_PROPERTY(int downscale READ downscale WRITE setDownscale NOTIFY downscaleChanged)
public:
    explicit AnimatedGlowBackground(QQuickItem* parent = nullptr);
    ~AnimatedGlowBackground() override;

    double t() const { return _painter->t(); }
    int frameInterval() const;
    void setFrameInterval(int ms);
    int downscale() const { return _downscale; }
    void setDownscale(int factor);
    // Attached to the clock: while the backdrop is on screen.
    bool running() const { return _running; }

    static RepeatingClock* clock();  // 14 s, shared by all glow backgrounds
    static constexpr int durationMs = 14000;

signals:
    void tChanged();
    void frameIntervalChanged();
    void downscaleChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void _layoutPainter();
    void _setRunning(bool running);

    GlowPainter* _painter;
    OnScreen* _onScreen;
    int _downscale = 6;
    bool _running = false;
};

// A small solid dot with a halo that grows and fades once every 1.4 s.
class PulsingDot : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double dotSize READ dotSize WRITE setDotSize NOTIFY dotSizeChanged)
    Q_PROPERTY(double v READ v NOTIFY vChanged)
public:
    explicit PulsingDot(QQuickItem* parent = nullptr);
    ~PulsingDot() override;

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    double dotSize() const { return _size; }
    void setDotSize(double size);
    double v() const { return _v; }
    // Tests freeze the phase; a frozen dot ignores the clock.
    Q_INVOKABLE void freezeAt(double v);
    // Attached to the clock: while the dot is on screen.
    bool running() const { return _running; }

    void paint(QPainter* painter) override;

    static double haloDiameter(double size, double v) { return size + 2.0 * size * v; }
    static double haloAlpha(double v) { return 0.4 * (1.0 - v); }

    static RepeatingClock* clock();  // 1.4 s, shared by all dots
    static constexpr int durationMs = 1400;

signals:
    void colorChanged();
    void dotSizeChanged();
    void vChanged();

private:
    void _setRunning(bool running);
    void _onTick(double v);

    OnScreen* _onScreen;
    QColor _color = QColor(0xFF00E676);
    double _size = 5;
    double _v = 0;
    bool _running = false;
    bool _frozen = false;
};

}  // namespace olvani
