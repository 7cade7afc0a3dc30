// Resolution of Spotify track links against the local catalogue.
#pragma once

#include <optional>
#include <string>

namespace olvani::net {

// The track id of a Spotify track link, or none when the text is not a track link.
// Accepted forms: "spotify:track:<id>", and web links on open.spotify.com, play.spotify.com or
// (www.)spotify.com, with or without scheme, with an optional "intl-xx" path segment, a query
// and a fragment: "https://open.spotify.com/intl-de/track/<id>?si=...". An id is 22 letters
// and digits.
std::optional<std::string> spotifyTrackId(const std::string& link);

}  // namespace olvani::net
