// Which Qt Quick renderer start-up picks: the decision for the machines a listener has, the
// render-node check, and the real detection on an X server without a GPU (Xvfb), with the
// loop that draws the software renderer's frames.
#include "startup/renderer.h"
#include "startup/startup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <atomic>
#include <cstdio>

// Tests the choice of renderer first as a plain decision over a table of inputs, then as a check
// of a device directory, and last as real detection followed by start-up and a drawn window. The
// start-up test depends on main(), which runs the X server and sets the environment before the
// application exists. The backend that this test leaves set holds for the rest of the process.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;

// QTest looks up the type of a table column as a metatype. The optionals let a cell say "no
// answer", which is neither false nor an empty name.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<olvani::RendererKind>)

namespace {

// An X server of the test's own, as on a desktop without a GPU; display() is empty when
// it could not be started.
class PrivateX {
public:
    // Option -displayfd 1 lets Xvfb pick a free display number and write it to standard output
    // once it is ready. One read therefore gives both the number and the readiness: a line "99"
    // becomes ":99". If Xvfb cannot start or stays silent for ten seconds, _display stays empty.
    PrivateX() {
        _server.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x800x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (_server.waitForReadyRead(10000))
            _display = u':' + QString::fromLatin1(_server.readLine()).trimmed();
    }
    // Waits for the server to end, because a QProcess destroyed while its program still runs kills
    // it and prints a warning.
    ~PrivateX() {
        _server.terminate();
        _server.waitForFinished();
    }
    QString display() const { return _display; }

private:
    QProcess _server;
    QString _display;
};

constexpr auto kSoftware = RendererKind::software;
constexpr auto kHardware = RendererKind::hardware;

}  // namespace

class TestRendererChoice : public QObject {
    Q_OBJECT

private slots:
    void chooseRenderer_data();
    void chooseRenderer();
    void renderNodeIsADeviceNamedRenderD();
    void thisMachineWithoutAGpuGetsTheSoftwareRenderer();
};

// QTest calls this before chooseRenderer(), then runs that test once per row. An empty expected
// kind means that the renderer is left to the user's setting.
void TestRendererChoice::chooseRenderer_data() {
    QTest::addColumn<QString>("userBackend");
    QTest::addColumn<bool>("renderNode");
    QTest::addColumn<std::optional<bool>>("xDirect");
    QTest::addColumn<std::optional<QString>>("glRenderer");
    QTest::addColumn<std::optional<RendererKind>>("kind");
    const std::optional<QString> none;
    const std::optional<RendererKind> usersChoice;
    const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    const std::optional<bool> offX11, dri(true), noDri(false);

    // The user's setting wins over what was found: this row has no render node and the next
    // reports llvmpipe, yet both expect an empty kind.
    QTest::newRow("user set QT_QUICK_BACKEND")
        << u"QT_QUICK_BACKEND=software"_qs << false << offX11 << none << usersChoice;
    QTest::newRow("user forces OpenGL on llvmpipe")
        << u"QSG_RHI_BACKEND=opengl"_qs << true << noDri << std::optional(llvmpipe) << usersChoice;
    QTest::newRow("no render node (VM, container)")
        << QString() << false << offX11 << none << std::optional(kSoftware);
    QTest::newRow("Xvfb or VNC on a machine with a GPU")
        << QString() << true << noDri << none << std::optional(kSoftware);
    QTest::newRow("render node, no OpenGL context")
        << QString() << true << dri << none << std::optional(kSoftware);
    QTest::newRow("llvmpipe") << QString() << true << dri << std::optional(llvmpipe)
                              << std::optional(kSoftware);
    QTest::newRow("softpipe") << QString() << true << offX11 << std::optional(u"softpipe"_qs)
                              << std::optional(kSoftware);
    QTest::newRow("old Mesa swrast")
        << QString() << true << dri << std::optional(u"Software Rasterizer"_qs)
        << std::optional(kSoftware);
    QTest::newRow("Mesa DRI swrast")
        << QString() << true << dri << std::optional(u"Mesa DRI swrast"_qs)
        << std::optional(kSoftware);
    // Here llvmpipe stands only inside the brackets, behind the name of another driver, so looking
    // at the start of the string would not be enough.
    QTest::newRow("zink over llvmpipe")
        << QString() << true << offX11
        << std::optional(u"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits))"_qs)
        << std::optional(kSoftware);
    QTest::newRow("Intel GPU") << QString() << true << dri
                               << std::optional(u"Mesa Intel(R) UHD Graphics 620 (KBL GT2)"_qs)
                               << std::optional(kHardware);
    // Names LLVM, the shader compiler, not llvmpipe.
    QTest::newRow("AMD GPU on Wayland")
        << QString() << true << offX11
        << std::optional(u"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)"_qs)
        << std::optional(kHardware);
    QTest::newRow("NVIDIA GPU") << QString() << true << dri
                                << std::optional(u"NVIDIA GeForce RTX 3060/PCIe/SSE2"_qs)
                                << std::optional(kHardware);
    QTest::newRow("VM with the host's GPU (virgl)")
        << QString() << true << dri << std::optional(u"virgl (AMD Radeon RX 6600)"_qs)
        << std::optional(kHardware);
}

void TestRendererChoice::chooseRenderer() {
    QFETCH(QString, userBackend);
    QFETCH(bool, renderNode);
    QFETCH(std::optional<bool>, xDirect);
    QFETCH(std::optional<QString>, glRenderer);
    QFETCH(std::optional<RendererKind>, kind);
    const RendererChoice choice = olvani::chooseRenderer({.userBackend = userBackend,
                                                          .renderNode = renderNode,
                                                          .xDirectRendering = xDirect,
                                                          .glRenderer = glRenderer});
    QCOMPARE(choice.kind, kind);
    QVERIFY(!choice.reason.isEmpty());
    if (!userBackend.isEmpty()) QVERIFY(choice.reason.contains(userBackend));
    // The reason has to quote the OpenGL name only if the decision got as far as that name. An
    // empty xDirect also differs from false, so the softpipe row is checked, while the row that
    // forces OpenGL is left out by its false and by the user's setting.
    if (glRenderer && renderNode && xDirect != false && userBackend.isEmpty())
        QVERIFY(choice.reason.contains(*glRenderer));
}

// Ordinary empty files take the place of devices, so the answer has to come from the file name. A
// missing directory must give false as well.
void TestRendererChoice::renderNodeIsADeviceNamedRenderD() {
    QTemporaryDir dri;
    QVERIFY(dri.isValid());
    QVERIFY(!hasRenderNode(dri.filePath(u"missing"_qs)));
    QFile card(dri.filePath(u"card0"_qs));
    QVERIFY(card.open(QIODevice::WriteOnly));
    QVERIFY(!hasRenderNode(dri.path()));  // a display controller alone renders nothing
    QFile node(dri.filePath(u"renderD128"_qs));
    QVERIFY(node.open(QIODevice::WriteOnly));
    QVERIFY(hasRenderNode(dri.path()));
}

// The real detection and start-up's use of it, on the X server that main() started.
void TestRendererChoice::thisMachineWithoutAGpuGetsTheSoftwareRenderer() {
    QCOMPARE(QGuiApplication::platformName(), u"xcb");
    QVERIFY(qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"));

    // Xvfb renders nothing directly, and OpenGL on it runs on Mesa's software rasteriser.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(xServerRendersDirectly(), std::optional(false));
    const double xCheckMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const std::optional<QString> glRenderer = probeGlRenderer();
    const double probeMs = timer.nsecsElapsed() / 1e6;
    QVERIFY(glRenderer);
    qInfo().noquote() << "Xvfb: asking the X server took" << xCheckMs
                      << "ms; the OpenGL probe found" << *glRenderer << "in" << probeMs << "ms";
    // Claims a render node and passes no answer from the X server, so the probed name alone has to
    // lead to software.
    QCOMPARE(olvani::chooseRenderer({.renderNode = true, .glRenderer = glRenderer}).kind,
             std::optional(kSoftware));
    QCOMPARE(detectRenderer().kind, std::optional(kSoftware));

    // Start-up picks it before the first window and says so in one line.
    QTest::ignoreMessage(
        QtInfoMsg,
        QRegularExpression(
            u"^renderer: software \\(.+\\), drawn on a thread of its own, chosen in [0-9.]+ ms$"_qs));
    // QTest fails a test when an announced message never arrives, so this warning and the renderer
    // line are both required.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^Starting the audio service failed"_qs));
    StartupOptions options;
    options.bus = QDBusConnection(QStringLiteral("no bus"));
    options.audioSink = QStringLiteral("fakesink");
    options.rootUrl.clear();
    const QFuture<void> started = startApp(options);
    QTRY_VERIFY(started.isFinished());
    QCOMPARE(QQuickWindow::sceneGraphBackend(), u"software");
    QQuickWindow window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.rendererInterface());
    QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

    // Its frames are drawn off the GUI thread, and what the app starts later does not
    // inherit the choice.
    std::atomic<QThread*> drawnOn = nullptr;
    // The direct connection runs the lambda on the thread that emits frameSwapped. A default
    // connection would queue the call to the window's own thread and record the GUI thread
    // instead. The pointer is atomic because one thread writes it while another polls it.
    connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&drawnOn] { drawnOn = QThread::currentThread(); }, Qt::DirectConnection);
    // Asks for another frame, since the first may have been swapped before the connection was
    // made.
    window.update();
    QTRY_VERIFY(drawnOn.load());
    QVERIFY(drawnOn.load() != QThread::currentThread());
    QVERIFY(qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"));
}

// Locals are destroyed in reverse order, so the application closes its connection to the display
// before x ends the server.
int main(int argc, char** argv) {
    // A desktop session without a GPU and without the tests' renderer override.
    PrivateX x;
    if (x.display().isEmpty()) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", x.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QSG_RHI_BACKEND");
    QGuiApplication app(argc, argv);
    TestRendererChoice test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_renderer_choice.moc"
