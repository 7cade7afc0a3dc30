/*
 * Gathers facts about the machine's graphics, turns them into a backend choice and applies it to
 * Qt Quick. detectRenderer() collects the facts step by step and returns as soon as one settles
 * the matter; chooseRenderer() tests them in the same order, so it decides before it reaches a
 * fact that was not gathered. The two orders must stay in step. Only the software choice changes
 * Qt's settings; for the other two Qt's own selection stands.
 */
#include "startup/renderer.h"

#include "startup/app_log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include <cstring>

namespace olvani {

namespace {

struct TimedChoice {
    RendererChoice choice;
    double milliseconds = 0;
};

TimedChoice detectRendererTimed() {
    QElapsedTimer timer;
    timer.start();
    RendererChoice choice = detectRenderer();
    return {std::move(choice), timer.nsecsElapsed() / 1e6};
}

// The software renderer's own loop advances animations from a timer beside the frames, so a
// scrolling list showed 43-50 frames a second; its threaded loop draws on a thread of its
// own, paced to the screen, and advances the animations once per frame (59-60). Qt reads the choice
// once, when the first window makes the loop: one made and dropped here fixes it, and the
// variable goes again, so that nothing the app starts (a browser) inherits it. The user's
// own QSG_RENDER_LOOP wins.
QString pickSoftwareRenderLoop() {
    if (!qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        return u"the user's " + qEnvironmentVariable("QSG_RENDER_LOOP") + u" render loop";
    qputenv("QSG_RENDER_LOOP", "threaded");
    { QQuickWindow first; }
    // Removed only after the window above is gone, because Qt has read the variable by then.
    qunsetenv("QSG_RENDER_LOOP");
    return QStringLiteral("drawn on a thread of its own");
}

void applyRenderer(const TimedChoice& timed) {
    const RendererChoice& choice = timed.choice;
    QString loop;
    if (choice.kind == RendererKind::software) {
        // Must come before pickSoftwareRenderLoop(), which creates the first window: the graphics
        // API has to be set before any window exists.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        loop = u", " + pickSoftwareRenderLoop();
    }
    const QString kind = !choice.kind                            ? QStringLiteral("the user's")
                         : choice.kind == RendererKind::software ? QStringLiteral("software")
                                                                 : QStringLiteral("hardware");
    qCInfo(lcApp).noquote() << QStringLiteral("renderer: %1 (%2)%3, chosen in %4 ms")
                                   .arg(kind, choice.reason, loop)
                                   .arg(timed.milliseconds, 0, 'f', 1);
}

}  // namespace

RendererChoice chooseRenderer(const RendererFacts& facts) {
    // An empty kind tells applyRenderer() to leave the backend alone; the reason carries the
    // user's setting into the log.
    if (!facts.userBackend.isEmpty()) return {std::nullopt, facts.userBackend};
    if (!facts.renderNode)
        return {RendererKind::software, QStringLiteral("no DRI render node, so no GPU")};
    // Only a definite false counts. An empty optional, as on Wayland, compares unequal to false
    // and goes on to the OpenGL test.
    if (facts.xDirectRendering == false)
        return {RendererKind::software,
                QStringLiteral("the X server renders nothing directly, so OpenGL would run on "
                               "the software rasteriser")};
    if (!facts.glRenderer) return {RendererKind::software, QStringLiteral("no OpenGL context")};
    // Matches whole words in any case: "llvmpipe (LLVM, 256 bits)" selects software, while "Mesa
    // Intel(R) Graphics" falls through to hardware. Static, so the pattern is built once.
    static const QRegularExpression softwareRasteriser(
        QStringLiteral("\\b(llvmpipe|softpipe|swrast|software rasterizer)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (softwareRasteriser.match(*facts.glRenderer).hasMatch())
        return {RendererKind::software, u"OpenGL on the software rasteriser " + *facts.glRenderer};
    return {RendererKind::hardware, u"OpenGL on " + *facts.glRenderer};
}

// Device nodes are not regular files, so QDir::System is what lets them be listed. A missing
// directory gives an empty list and thus false; "card0" alone does not count either.
bool hasRenderNode(const QString& driDirectory) {
    return !QDir(driDirectory)
                .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files)
                .isEmpty();
}

std::optional<bool> xServerRendersDirectly() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return std::nullopt;
    // One round trip for all three.
    QList<xcb_query_extension_cookie_t> cookies;
    // All requests are sent before any reply is awaited. The X protocol takes the name with an
    // explicit length, so strlen leaves out the terminator.
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"})
        cookies << xcb_query_extension(connection, uint16_t(std::strlen(name)), name);
    bool direct = false;
    for (const xcb_query_extension_cookie_t& cookie : cookies) {
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
        // The loop runs on after a hit, so that every reply is fetched and freed. A failed query
        // gives a null reply, which counts as absent and which free() accepts.
        direct = direct || (reply && reply->present);
        free(reply);
    }
    return direct;
}

std::optional<QString> probeGlRenderer() {
    QOpenGLContext context;
    if (!context.create()) return std::nullopt;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, so that the two are compatible for
    // makeCurrent().
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) return std::nullopt;
    const auto* renderer =
        reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::optional<QString> name;
    // Copied while the context is current, since the string belongs to the driver. A null result
    // leaves the name empty, which leads to the software backend.
    if (renderer) name = QString::fromUtf8(renderer);
    context.doneCurrent();
    return name;
}

RendererChoice detectRenderer() {
    RendererFacts facts;
    // The first variable that is set and not empty is the one reported, for example
    // "QSG_RHI_BACKEND=vulkan"; the machine is then not probed at all.
    for (const char* variable : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}) {
        if (qEnvironmentVariableIsEmpty(variable)) continue;
        facts.userBackend = QString::fromLatin1(variable) + u'=' + qEnvironmentVariable(variable);
        return chooseRenderer(facts);
    }
    facts.renderNode = hasRenderNode();
    if (!facts.renderNode) return chooseRenderer(facts);
    facts.xDirectRendering = xServerRendersDirectly();
    if (facts.xDirectRendering == false) return chooseRenderer(facts);
    facts.glRenderer = probeGlRenderer();
    return chooseRenderer(facts);
}

void applyRendererChoice() {
    applyRenderer(detectRendererTimed());
}

}  // namespace olvani
