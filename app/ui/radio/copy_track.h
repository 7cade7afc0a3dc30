// Copies a heard track's share text to the clipboard and confirms it with the
// green toast "Titel kopiert – jetzt einfügen und teilen".
#pragma once

#include <QString>

namespace olvani {

extern const QString trackCopiedText;

// False (and a log line) when the process has no clipboard.
bool copyTrack(const QString& text);

}  // namespace olvani
