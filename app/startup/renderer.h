// The renderer choice: which Qt Quick backend draws the windows, decided before the
// first one exists. Without a GPU, OpenGL runs on a software rasteriser that costs
// more than a core; Qt Quick's own software renderer needs a few per cent of one.
#pragma once

#include <QString>

#include <optional>

namespace olvani {

enum class RendererKind { hardware, software };

// What start-up knows about the machine's graphics when it picks the backend.
struct RendererFacts {
    // "QT_QUICK_BACKEND=..." or "QSG_RHI_BACKEND=..." when the user set one; empty otherwise.
    QString userBackend;
    // A DRI render node (/dev/dri/renderD*) exists.
    bool renderNode = true;
    // The X server offers direct rendering (DRI3, DRI2 or NVIDIA's GLX); none off X11.
    // Without it (Xvfb, VNC, most remote desktops) OpenGL runs on Mesa's software rasteriser.
    std::optional<bool> xDirectRendering;
    // GL_RENDERER of a probe context; none when no OpenGL context could be made.
    std::optional<QString> glRenderer;
};

struct RendererChoice {
    std::optional<RendererKind> kind;  // none: the user's variable decides
    QString reason;
};

// The user's variable wins; without a render node, on an X server without direct
// rendering, without OpenGL or on Mesa's llvmpipe, softpipe or swrast the software
// backend; otherwise the GPU.
RendererChoice chooseRenderer(const RendererFacts& facts);
// Gathers the facts in the order above and only as far as the choice needs them. The
// OpenGL probe comes last: it loads the driver (on llvmpipe some 0.3 s and 55 MB that
// stay), which the hardware path loads anyway.
RendererChoice detectRenderer();
bool hasRenderNode(const QString& driDirectory = QStringLiteral("/dev/dri"));
// Needs the QGuiApplication; none when its windows are not on X11.
std::optional<bool> xServerRendersDirectly();
// GL_RENDERER of a throwaway offscreen context; none when none could be made.
// Needs the QGuiApplication.
std::optional<QString> probeGlRenderer();

// Detects the machine's facts, sets the backend the choice names (the software one with
// its threaded render loop) and logs the choice with the time it took. Needs the
// QGuiApplication.
void applyRendererChoice();

}  // namespace olvani
