// The stream statuses document, built from Icecast's own status document (status-json.xsl).
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "data_files.h"

namespace olvani::net {

// Maps every station whose mount appears in icestats to its status object:
// "stream_title", "artist", "title" (split from an "Artist - Title" stream title),
// "listeners", "listeners_peak", "bitrate" (kbit/s), "samplerate" (Hz), "channels",
// "server_type". Stations whose mount is absent (source down) are left out.
// Tolerates any shape of input: unexpected values are skipped.
nlohmann::json buildStatuses(const nlohmann::json& statusDoc, const std::vector<Station>& stations);

}  // namespace olvani::net
