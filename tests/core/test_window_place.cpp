// The main window's remembered place: what a file may hold, and how a window is fitted
// into a screen's usable area with the window manager's frame around it.
#include "core/window_place.h"

#include <QTest>

using namespace olvani;

// Checks which JSON readWindowPlace accepts, whether the output of writeWindowPlace reads back
// equal, and which rectangle fitContent returns. The _data methods fill tables, and Qt Test runs
// the method of the same name once for each row, where QFETCH picks columns by name. An empty
// optional stands for refused input, and the metatype declaration lets such an optional be a
// column. All geometry is passed in as plain rectangles, so no window or screen is needed.
Q_DECLARE_METATYPE(std::optional<olvani::WindowPlace>)

class TestWindowPlace : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void writtenIsRead();
    void fit_data();
    void fit();
};

void TestWindowPlace::read_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<WindowPlace>>("place");
    const std::optional<WindowPlace> none;
    QTest::newRow("a place") << QByteArray(R"({"x": 10, "y": -20, "width": 900, "height": 600})")
                             << std::optional(WindowPlace{{10, -20}, {900, 600}, false});
    QTest::newRow("maximised")
        << QByteArray(R"({"x": 0, "y": 0, "width": 900, "height": 600, "maximized": true})")
        << std::optional(WindowPlace{{0, 0}, {900, 600}, true});
    QTest::newRow("empty") << QByteArray() << none;
    QTest::newRow("cut off") << QByteArray(R"({"x": 10, "y": 2)") << none;
    QTest::newRow("an array") << QByteArray("[1, 2, 3, 4]") << none;
    QTest::newRow("a size missing") << QByteArray(R"({"x": 1, "y": 2, "width": 900})") << none;
    QTest::newRow("a text") << QByteArray(R"({"x": "1", "y": 2, "width": 9, "height": 9})") << none;
    QTest::newRow("a fraction") << QByteArray(R"({"x": 1.5, "y": 2, "width": 9, "height": 9})")
                                << none;
    QTest::newRow("no width") << QByteArray(R"({"x": 1, "y": 2, "width": 0, "height": 9})") << none;
    // 1e12 is a whole number, unlike the row before it with 1.5, but it does not fit a 32-bit int
    // coordinate.
    QTest::newRow("beyond any screen")
        << QByteArray(R"({"x": 1e12, "y": 2, "width": 9, "height": 9})") << none;
    // Blanks after a JSON object are legal and the object itself is acceptable, so only the length
    // can make this row refused.
    QTest::newRow("larger than a place file")
        << QByteArray(R"({"x": 1, "y": 2, "width": 9, "height": 9})") + QByteArray(5000, ' ')
        << none;
}

void TestWindowPlace::read() {
    QFETCH(QByteArray, json);
    QFETCH(std::optional<WindowPlace>, place);
    QCOMPARE(readWindowPlace(json), place);
}

void TestWindowPlace::writtenIsRead() {
    // The negative x and the set flag would expose a lost sign or a flag left at false.
    const WindowPlace place{{-1200, 40}, {1024, 700}, true};
    const QByteArray file = writeWindowPlace(place);
    // Keeps written files far below the length that the padded row in read_data expects to be
    // refused.
    QVERIFY(file.size() < 100);
    QCOMPARE(readWindowPlace(file), std::optional(place));
}

void TestWindowPlace::fit_data() {
    QTest::addColumn<QRect>("content");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    const QMargins openbox(1, 20, 1, 5);  // left, top (the title bar), right, bottom
    const QRect screen(0, 0, 1280, 800);
    // The frame takes 1 + 1 from the width and 20 + 5 from the height, which leaves 1278 x 775 for
    // the content.
    QTest::newRow("1280 x 800 on a 1280 x 800 screen")
        << QRect(1, 20, 1280, 800) << openbox << screen << QRect(1, 20, 1278, 775);
    QTest::newRow("fits already") << QRect(101, 120, 900, 600) << openbox << screen
                                  << QRect(101, 120, 900, 600);
    QTest::newRow("a panel at the bottom")
        << QRect(1, 20, 1280, 800) << openbox << QRect(0, 0, 1280, 760) << QRect(1, 20, 1278, 735);
    QTest::newRow("a panel on the left")
        << QRect(1, 20, 900, 600) << openbox << QRect(48, 0, 1232, 800) << QRect(49, 20, 900, 600);
    // The size fits, so only the position moves: 1280 - 1 - 900 = 379 and 800 - 5 - 600 = 195.
    QTest::newRow("off the right and bottom edges")
        << QRect(1000, 700, 900, 600) << openbox << screen << QRect(379, 195, 900, 600);
    QTest::newRow("off the top: the title bar comes back")
        << QRect(100, -300, 900, 600) << openbox << screen << QRect(100, 20, 900, 600);
    // Without a frame x becomes 1280 - 900 = 380, while y stays because 100 + 600 is within 800.
    QTest::newRow("on a screen that is gone")
        << QRect(3000, 100, 900, 600) << QMargins() << screen << QRect(380, 100, 900, 600);
    // The room inside the frame is 298 x 375, less than the minimum of 360 x 480 that fit()
    // passes. The minimum wins, and the content runs past the right and bottom edges.
    QTest::newRow("the smallest window, larger than the room: its top-left stays on screen")
        << QRect(10, 30, 900, 600) << openbox << QRect(0, 0, 300, 400) << QRect(1, 20, 360, 480);
}

void TestWindowPlace::fit() {
    QFETCH(QRect, content);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(fitContent(content, frame, available, QSize(360, 480)), fitted);
}

QTEST_APPLESS_MAIN(TestWindowPlace)
#include "test_window_place.moc"
