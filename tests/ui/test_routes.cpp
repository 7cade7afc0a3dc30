// The window's navigator: a page opened over the home screen runs its
// transition, hides what it covers once it is fully open, and closes on Escape;
// a sheet leaves what it dims in view but holds its effects still.
#include "ui/shared/memory_release.h"
#include "ui/shared/pulsing_dot.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QSignalSpy>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani::testing;

namespace {
const QByteArray kHost = R"(
import QtQuick
import de.olvani.OlvaniFM
RouteHost {
    id: host
    Component.onCompleted: Routes.host = host
    Rectangle { objectName: "home"; anchors.fill: parent; color: "black" }
    PulsingDot { objectName: "homeDot" }
    property Component page: Component { Rectangle { objectName: "page"; color: "red" } }
    property Component sheet: Component {
        Item { PulsingDot { objectName: "sheetDot" } }
    }
    function openPage() { return Routes.push(page, {}, Routes.fancy) }
    function openSheet() { return Routes.push(sheet, {}, Routes.sheet) }
    // A page that takes 200 ms to build.
    property Component slowPage: Component {
        Rectangle {
            color: "blue"
            Component.onCompleted: {
                const until = Date.now() + 200
                while (Date.now() < until) {}
            }
        }
    }
    function openSlowPage() { return Routes.push(slowPage, {}, Routes.fancy) }
}
)";
}  // namespace

class TestRoutes : public QObject {
    Q_OBJECT

private slots:
    void pageOpensCoversAndClosesOnEscape() {
        UiFixture fx;
        QQuickItem* host = fx.load(kHost, {800, 600});
        QVERIFY(host);
        QQuickItem* home = UiFixture::find(host, QStringLiteral("home"));
        QVariant page;
        QVERIFY(QMetaObject::invokeMethod(host, "openPage", Q_RETURN_ARG(QVariant, page)));
        auto* pageItem = qvariant_cast<QQuickItem*>(page);
        QVERIFY(pageItem);
        QCOMPARE(host->property("depth").toInt(), 1);
        QVERIFY(home->isVisible());  // still shown while the page rises over it

        QQuickItem* frame = pageItem->parentItem()->parentItem();
        QVERIFY(fx.waitFor([&] { return frame->property("progress").toDouble() >= 1; }, 3000));
        QVERIFY(!home->isVisible());  // covered: neither painted nor ticking
        QCOMPARE(pageItem->size(), QSizeF(800, 600));

        QPointer<QQuickItem> guard = pageItem;
        QTest::keyClick(fx.window.get(), Qt::Key_Escape);
        QCOMPARE(host->property("depth").toInt(), 0);
        QVERIFY(home->isVisible());
        QVERIFY(fx.waitFor([&] { return guard.isNull(); }, 3000));  // gone after its 280 ms
    }

    // The transition counts from the request: time spent building the page is
    // motion already done, not a later end.
    void slowPageOpensOnTheWallClock() {
        UiFixture fx;
        QQuickItem* host = fx.load(kHost, {800, 600});
        QVERIFY(host);
        QVariant page;
        QVERIFY(QMetaObject::invokeMethod(host, "openSlowPage", Q_RETURN_ARG(QVariant, page)));
        QQuickItem* frame = qvariant_cast<QQuickItem*>(page)->parentItem()->parentItem();
        const double duration = frame->property("openDuration").toDouble();
        QVERIFY(frame->property("progress").toDouble() >= 200 / duration);
        QVERIFY(fx.waitFor([&] { return frame->property("progress").toDouble() >= 1; }, 3000));
    }

    void sheetHoldsTheEffectsBelowIt() {
        UiFixture fx;
        QQuickItem* host = fx.load(kHost, {800, 600});
        QVERIFY(host);
        auto* homeDot = qobject_cast<olvani::PulsingDot*>(UiFixture::find(host, u"homeDot"_qs));
        QVERIFY(homeDot);
        QVERIFY(fx.waitFor([&] { return homeDot->running(); }, 3000));  // once exposed
        auto dotOf = [](const QVariant& page) {
            return qvariant_cast<QQuickItem*>(page)->findChild<olvani::PulsingDot*>();
        };
        QVariant first, second;
        QVERIFY(QMetaObject::invokeMethod(host, "openSheet", Q_RETURN_ARG(QVariant, first)));
        olvani::PulsingDot* firstDot = dotOf(first);
        QVERIFY(firstDot->running());
        QVERIFY(homeDot->isVisible());  // dimmed, still in view
        QVERIFY(!homeDot->running());

        // A sheet over a sheet holds the one below; closing it lets it go on.
        QVERIFY(QMetaObject::invokeMethod(host, "openSheet", Q_RETURN_ARG(QVariant, second)));
        QVERIFY(!firstDot->running());
        QVERIFY(dotOf(second)->running());
        QTest::keyClick(fx.window.get(), Qt::Key_Escape);
        QVERIFY(firstDot->running());
        QVERIFY(!homeDot->running());
        QTest::keyClick(fx.window.get(), Qt::Key_Escape);
        QVERIFY(homeDot->running());
    }

    // What closed pages freed leaves the resident size, once for routes closed
    // in a row. The fixture: 32 MiB of small blocks freed below a block that
    // stays, so the allocator alone keeps them.
    void closedRoutesGiveTheirMemoryBack() {
#if !defined(__GLIBC__)
        QSKIP("the pages are given back through glibc's allocator");
#endif
        UiFixture fx;
        QQuickItem* host = fx.load(kHost, {800, 600});
        QVERIFY(host);
        QSignalSpy passes(olvani::MemoryRelease::instance(), &olvani::MemoryRelease::released);
        QVariant page;
        QVERIFY(QMetaObject::invokeMethod(host, "openPage", Q_RETURN_ARG(QVariant, page)));
        QVERIFY(QMetaObject::invokeMethod(host, "openSheet", Q_RETURN_ARG(QVariant, page)));

        std::vector<char*> blocks(8193);
        for (char*& block : blocks) {
            block = static_cast<char*>(std::malloc(4096));
            std::memset(block, 1, 4096);
        }
        // The last one stays, above the others.
        std::unique_ptr<char, decltype(&std::free)> kept(blocks.back(), &std::free);
        blocks.pop_back();
        for (char* block : blocks) std::free(block);

        QTest::keyClick(fx.window.get(), Qt::Key_Escape);
        QTest::keyClick(fx.window.get(), Qt::Key_Escape);
        QCOMPARE(host->property("depth").toInt(), 0);
        QVERIFY(passes.wait(5000));
        const qint64 before = passes.at(0).at(0).toLongLong();
        const qint64 after = passes.at(0).at(1).toLongLong();
        QVERIFY2(before - after >= 24 << 20,
                 qPrintable(QStringLiteral("%1 -> %2 KiB").arg(before >> 10).arg(after >> 10)));
        QVERIFY(!passes.wait(2 * olvani::MemoryRelease::delayMs));  // one pass for both
    }
};

QTEST_MAIN(TestRoutes)
#include "test_routes.moc"
