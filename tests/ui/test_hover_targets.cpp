// A pointer resting over a window that animates: Qt Quick's list of a delivery's handlers
// stays at one frame's deliveries once the window trims it after each frame.
#include "ui/shared/hover_targets.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace olvani;

namespace {
// Two hover handlers under the pointer and a square turning beside them, so that every
// frame has moved something and Qt Quick sends its hover after it.
constexpr char kScene[] = R"(
import QtQuick
Item {
    width: 300; height: 200
    Rectangle {
        width: 200; height: 200
        HoverHandler {}
        Rectangle { anchors.fill: parent; anchors.margins: 20; HoverHandler {} }
    }
    Rectangle {
        x: 240; y: 20; width: 40; height: 40
        RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
    }
}
)";
}  // namespace

class TestHoverTargets : public QObject {
    Q_OBJECT
private slots:
    void aRestingPointerLeavesNoTrailOfTargets();
};

void TestHoverTargets::aRestingPointerLeavesNoTrailOfTargets() {
    if (HoverTargets::count() < 0) QSKIP("this Qt keeps no per-device list of targets");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(u"qrc:/test/Scene.qml"_qs));
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(scene, qPrintable(component.errorString()));
    QQuickWindow window;
    window.resize(300, 200);
    scene->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(&window, QPoint(100, 100));  // then the pointer rests

    // Untrimmed, every frame adds the two handlers again (the fault this guards against;
    // a Qt that empties the list itself needs no trimming).
    HoverTargets::trim();
    QTest::qWait(500);
    const qsizetype untrimmed = HoverTargets::count();
    if (untrimmed <= 4) QSKIP("this Qt empties the list after each hover delivery itself");

    HoverTargets::trimAfterEachFrame(&window);
    qsizetype most = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        QTest::qWait(20);
        most = std::max(most, HoverTargets::count());
    }
    QVERIFY2(most <= 4, qPrintable(QStringLiteral("%1 targets with trimming, %2 without in half "
                                                  "the time").arg(most).arg(untrimmed)));
}

QTEST_MAIN(TestHoverTargets)
#include "test_hover_targets.moc"
