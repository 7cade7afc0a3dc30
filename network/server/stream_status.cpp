/*
 * Turns Icecast's status document into one status object per known station. buildStatuses()
 * gathers the sources, matches each to stations by the path of its listen URL, and has statusOf()
 * read the fields. The lookup helpers return -1 for a missing number, which lets statusOf() try
 * one place after another before it settles on 0.
 */
#include "stream_status.h"

#include <cstdlib>
#include <string>

namespace olvani::net {
namespace {

// A count from Icecast's document, which writes numbers either as numbers or as texts.
long long number(const nlohmann::json& src, std::initializer_list<const char*> keys) {
    // Keys are tried in order of preference; a value of an unusable type, or a text without a
    // leading number, passes the search on to the next key.
    for (const char* k : keys) {
        const auto it = src.find(k);
        if (it == src.end()) continue;
        if (it->is_number_integer()) return it->get<long long>();
        if (it->is_number_float()) return static_cast<long long>(it->get<double>());
        if (it->is_string()) {
            const std::string s = it->get<std::string>();
            char* end = nullptr;
            // Parsing stops at the first non-digit, so "128 kbit" counts as 128; end still at the
            // start means that no number was read.
            const long long v = std::strtoll(s.c_str(), &end, 10);
            if (end != s.c_str()) return v;
        }
    }
    return -1;
}

// Values from the "audio_info" text the source announced, e.g. "ice-bitrate=128;...".
long long audioInfo(const nlohmann::json& src, const std::string& key) {
    const auto it = src.find("audio_info");
    if (it == src.end() || !it->is_string()) return -1;
    const std::string info = it->get<std::string>();
    // The "ice-" name wins over the plain one wherever each stands in the text.
    for (const auto& name : {"ice-" + key, key}) {
        size_t pos = 0;
        while ((pos = info.find(name + "=", pos)) != std::string::npos) {
            // The name must begin an entry. In "ice-bitrate=128" the plain "bitrate=" is found at
            // position 4, after a '-', and is passed over.
            if (pos == 0 || info[pos - 1] == ';')
                return std::atoll(info.c_str() + pos + name.size() + 1);
            pos += name.size();
        }
    }
    return -1;
}

// Expects a code point already checked by decodeCharRefs(). Each following byte carries six bits:
// 8211 (0x2013) takes the three-byte branch and becomes E2 80 93.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Icecast's status stylesheet writes characters outside Latin-1 as numeric character
// references ("&#8211;"); turn them back into UTF-8.
std::string decodeCharRefs(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, 2, "&#") == 0) {
            const auto end = s.find(';', i);
            // The distance limit keeps a stray "&#" from pairing with a distant semicolon. The
            // largest code point fits in both notations: "&#1114111;" and "&#x10FFFF;" each have a
            // distance of 9.
            if (end != std::string::npos && end - i <= 10) {
                const bool hex = i + 2 < end && (s[i + 2] == 'x' || s[i + 2] == 'X');
                const std::string digits = s.substr(i + (hex ? 3 : 2), end - i - (hex ? 3 : 2));
                char* stop = nullptr;
                const unsigned long cp = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
                // Refuses empty digits, trailing characters, zero, surrogates and values beyond
                // Unicode. A refused reference stays in the text as it was, copied byte by byte
                // below.
                const bool valid = !digits.empty() && *stop == '\0' && cp > 0 && cp <= 0x10FFFF &&
                                   !(cp >= 0xD800 && cp <= 0xDFFF);
                if (valid) {
                    appendUtf8(out, cp);
                    i = end + 1;
                    continue;
                }
            }
        }
        out += s[i++];
    }
    return out;
}

std::string mountOf(const nlohmann::json& src) {
    const auto it = src.find("listenurl");
    if (it == src.end() || !it->is_string()) return {};
    const std::string url = it->get<std::string>();
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? std::string() : url.substr(slash);
}

nlohmann::json statusOf(const nlohmann::json& src) {
    nlohmann::json s = nlohmann::json::object();
    const auto title = src.find("title");
    if (title != src.end() && title->is_string() && !title->get<std::string>().empty()) {
        const std::string t = decodeCharRefs(title->get<std::string>());
        s["stream_title"] = t;
        const auto sep = t.find(" - ");
        // Splits at the first separator, so "A - B - C" gives artist "A" and title "B - C". When
        // either side would be empty, only stream_title is set.
        if (sep != std::string::npos && sep > 0 && sep + 3 < t.size()) {
            s["artist"] = t.substr(0, sep);
            s["title"] = t.substr(sep + 3);
        }
    }
    s["listeners"] = std::max(0LL, number(src, {"listeners"}));
    s["listeners_peak"] = std::max(0LL, number(src, {"listener_peak"}));

    // Sources report the bit rate in different places, so the direct fields come first, then
    // audio_info, and audio_bitrate last.
    long long bitrate = number(src, {"bitrate", "ice-bitrate"});
    if (bitrate < 0) bitrate = audioInfo(src, "bitrate");
    if (bitrate < 0) {
        const long long bps = number(src, {"audio_bitrate"});
        // This field is divided down to the kbit/s of the others: 128000 becomes 128.
        bitrate = bps > 0 ? bps / 1000 : -1;
    }
    long long samplerate = number(src, {"samplerate", "ice-samplerate", "audio_samplerate"});
    if (samplerate < 0) samplerate = audioInfo(src, "samplerate");
    long long channels = number(src, {"channels", "ice-channels", "audio_channels"});
    if (channels < 0) channels = audioInfo(src, "channels");
    // Turns the -1 of a value found nowhere into 0, so these keys are present in each status.
    s["bitrate"] = std::max(0LL, bitrate);
    s["samplerate"] = std::max(0LL, samplerate);
    s["channels"] = std::max(0LL, channels);

    const auto type = src.find("server_type");
    if (type != src.end() && type->is_string()) s["server_type"] = type->get<std::string>();
    return s;
}

}  // namespace

nlohmann::json buildStatuses(const nlohmann::json& doc, const std::vector<Station>& stations) {
    nlohmann::json out = nlohmann::json::object();
    if (!doc.is_object()) return out;
    const auto stats = doc.find("icestats");
    if (stats == doc.end() || !stats->is_object()) return out;
    const auto sources = stats->find("source");
    if (sources == stats->end()) return out;

    // One source is written as an object, several as an array.
    std::vector<const nlohmann::json*> list;
    // The list holds pointers into doc, not copies; doc must stay unchanged while they are used.
    if (sources->is_object())
        list.push_back(&*sources);
    else if (sources->is_array())
        for (const auto& s : *sources)
            if (s.is_object()) list.push_back(&s);

    for (const auto* src : list) {
        const std::string mount = mountOf(*src);
        for (const auto& st : stations) {
            // There is no break, so stations that share a mount each get the status. If two
            // sources have the same mount, the later one overwrites the earlier.
            if (st.mount == mount) out[st.id] = statusOf(*src);
        }
    }
    return out;
}

}  // namespace olvani::net
