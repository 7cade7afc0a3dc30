// The window's navigator: a page opened over the home screen runs its
// transition, hides what it covers once it is fully open, and closes on Escape.
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani::testing;

namespace {
const QByteArray kHost = R"(
import QtQuick
import OlvaniFM
RouteHost {
    id: host
    Component.onCompleted: Routes.host = host
    Rectangle { objectName: "home"; anchors.fill: parent; color: "black" }
    property Component page: Component { Rectangle { objectName: "page"; color: "red" } }
    function openPage() { return Routes.push(page, {}, Routes.fancy) }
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
};

QTEST_MAIN(TestRoutes)
#include "test_routes.moc"
