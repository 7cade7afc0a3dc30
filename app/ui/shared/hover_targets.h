// Keeps Qt Quick's list of a delivery's pointer handlers from growing while the pointer
// rests over the window. Qt 6.4 notes, per pointing device, the handlers an event was
// delivered to; the list is meant to last one delivery, but the deliveries of hover events
// never empty it. After every frame in which something moved, Qt Quick sends a hover at
// the pointer's last position, so each hover handler under a resting pointer is added
// again with every frame of the glow, the pulsing dots or a spinner: about 3 MB an hour
// of radio with the pointer parked over the window, and a delivery to passive grabbers
// (a press on a tap handler) searches the whole list (QTBUG-135975, mended in later Qt
// versions). Emptying it between frames keeps it at one frame's deliveries.
#pragma once

#include <QtGlobal>

class QQuickWindow;

namespace olvani {

class HoverTargets {
public:
    // Empties the list after each frame of `window`.
    static void trimAfterEachFrame(QQuickWindow* window);
    // Entries in the primary pointing device's list, or -1 where Qt keeps no such list
    // this can reach.
    static qsizetype count();
    static void trim();
};

}  // namespace olvani
