// The preferences file of the versions that kept it in ~/.config/olvani-fm/: moved once,
// at the first read, into the folder named by the app's id, so nothing stored is lost.
// A move that is cut short (the process killed) leaves one file the store reads: a rename
// is all or nothing, and across filesystems the old file goes only after its copy is in
// place; the next start finishes the job.
#pragma once

#include <QString>

namespace olvani::native {

enum class LegacyPrefs {
    none,      // no old file (or nothing regular at its path)
    moved,     // renamed into the new folder
    copied,    // copied across filesystems, then the old one removed
    finished,  // an earlier move had copied it: the old copy, equal to the new, removed
    kept,      // the new folder has a file of its own already: the old one stays, unread
    failed,    // the move failed (logged); the old file stays as it was
};

// Moves `fromDir`/prefs.json to `toDir`/prefs.json when there is no file there yet; removes
// `fromDir` when it is empty afterwards.
LegacyPrefs moveLegacyPrefs(const QString& fromDir, const QString& toDir);

}  // namespace olvani::native
