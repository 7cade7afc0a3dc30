/*
 * Recognises Spotify track links and extracts the track id. spotifyTrackId() trims the text, then
 * takes either the "spotify:" form, cut at colons, or the web form, reduced to host and path and
 * cut at slashes. Both paths end in isTrackId(), and whatever does not match exactly gives
 * nullopt.
 */
#include "spotify.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "text.h"

namespace olvani::net {
namespace {

bool isTrackId(const std::string& id) {
    return id.size() == 22 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Empty parts are kept, so "a::b" gives three parts and an empty text gives one; callers can rely
// on exact part counts.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const auto pos = s.find(sep, start);
        parts.push_back(s.substr(start, pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return parts;
}

}  // namespace

std::optional<std::string> spotifyTrackId(const std::string& raw) {
    const std::string link = trimBlank(raw);
    if (link.empty()) return std::nullopt;

    if (lower(link.substr(0, 8)) == "spotify:") {
        const auto parts = split(link, ':');
        if (parts.size() == 3 && lower(parts[1]) == "track" && isTrackId(parts[2])) return parts[2];
        return std::nullopt;
    }

    std::string rest = link;
    // Lowercased only to compare the scheme; rest keeps its case because the id is returned as
    // written.
    const std::string l = lower(rest);
    if (l.rfind("https://", 0) == 0)
        rest = rest.substr(8);
    else if (l.rfind("http://", 0) == 0)
        rest = rest.substr(7);

    // Drop query and fragment.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string host = lower(rest.substr(0, slash));
    if (host != "open.spotify.com" && host != "play.spotify.com" && host != "spotify.com" &&
        host != "www.spotify.com")
        return std::nullopt;

    auto segments = split(rest.substr(slash + 1), '/');
    // A trailing slash leaves an empty last segment.
    if (!segments.empty() && segments.back().empty()) segments.pop_back();
    size_t i = 0;
    if (i < segments.size() && lower(segments[i]).rfind("intl-", 0) == 0) ++i;
    // The size test comes first and guards the index: "intl-de/track/<id>" needs i = 1 and three
    // segments.
    if (segments.size() != i + 2 || lower(segments[i]) != "track") return std::nullopt;
    if (!isTrackId(segments[i + 1])) return std::nullopt;
    return segments[i + 1];
}

}  // namespace olvani::net
