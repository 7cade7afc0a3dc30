// olvani-source: one station's live source for Icecast.
//
// Encodes a continuous sine tone (the station's own frequency) with GStreamer and sends it to an
// Icecast mount over the Icecast 2 source protocol (HTTP PUT). The track title rotates on a fixed
// clock and is set through Icecast's metadata endpoint. Any connection failure ends the process
// with a non-zero code; the network's supervisor starts it again.
//
// The source password is read from a file (--password-file), never from the command line.

#include <arpa/inet.h>
#include <gst/gst.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};

void onSignal(int) {
    g_stop = true;
}

struct Options {
    std::string host = "127.0.0.1";
    int port = 18472;
    std::string mount;
    std::string passwordFile;
    std::string station;
    std::string name;
    std::string genre;
    std::string tracksFile;
    double freq = 440.0;
    int channels = 2;
    int samplerate = 44100;
    int bitrate = 128;
    int rotateSeconds = 20;
};

[[noreturn]] void fail(const std::string& message, int code = 2) {
    std::fprintf(stderr, "olvani-source: %s\n", message.c_str());
    std::exit(code);
}

Options parseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string key = argv[i];
        if (i + 1 >= argc) fail("missing value for " + key, 64);
        std::string v = argv[++i];
        try {
            if (key == "--host")
                o.host = v;
            else if (key == "--port")
                o.port = std::stoi(v);
            else if (key == "--mount")
                o.mount = v;
            else if (key == "--password-file")
                o.passwordFile = v;
            else if (key == "--station")
                o.station = v;
            else if (key == "--name")
                o.name = v;
            else if (key == "--genre")
                o.genre = v;
            else if (key == "--tracks")
                o.tracksFile = v;
            else if (key == "--freq")
                o.freq = std::stod(v);
            else if (key == "--channels")
                o.channels = std::stoi(v);
            else if (key == "--samplerate")
                o.samplerate = std::stoi(v);
            else if (key == "--bitrate")
                o.bitrate = std::stoi(v);
            else if (key == "--rotate-seconds")
                o.rotateSeconds = std::stoi(v);
            else
                fail("unknown option " + key, 64);
        } catch (const std::logic_error&) {
            fail("bad value for " + key, 64);
        }
    }
    if (o.mount.empty() || o.mount[0] != '/') fail("--mount must start with /", 64);
    if (o.passwordFile.empty()) fail("--password-file is required", 64);
    if (o.channels < 1 || o.channels > 2) fail("--channels must be 1 or 2", 64);
    if (o.rotateSeconds < 1) o.rotateSeconds = 1;
    return o;
}

std::string readPassword(const std::string& path) {
    std::ifstream in(path);
    std::string pw;
    if (!in || !std::getline(in, pw) || pw.empty()) fail("cannot read the password file", 2);
    return pw;
}

std::string base64(const std::string& in) {
    static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    while (i + 2 < in.size()) {
        unsigned n =
            (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += tbl[n >> 18 & 63];
        out += tbl[n >> 12 & 63];
        out += tbl[n >> 6 & 63];
        out += tbl[n & 63];
        i += 3;
    }
    if (i + 1 == in.size()) {
        unsigned n = (unsigned char)in[i] << 16;
        out += tbl[n >> 18 & 63];
        out += tbl[n >> 12 & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        unsigned n = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += tbl[n >> 18 & 63];
        out += tbl[n >> 12 & 63];
        out += tbl[n >> 6 & 63];
        out += '=';
    }
    return out;
}

// Opens the source connection and performs the PUT handshake. Returns the connected socket.
int connectSource(const Options& o, const std::string& password) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) fail("socket failed");
    timeval tv{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(o.port));
    if (::inet_pton(AF_INET, o.host.c_str(), &addr.sin_addr) != 1) fail("bad host " + o.host);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        fail("cannot connect to Icecast on port " + std::to_string(o.port));

    std::ostringstream req;
    req << "PUT " << o.mount << " HTTP/1.1\r\n"
        << "Host: " << o.host << ':' << o.port << "\r\n"
        << "Authorization: Basic " << base64("source:" + password) << "\r\n"
        << "User-Agent: olvani-source/1.0\r\n"
        << "Content-Type: audio/mpeg\r\n"
        << "Ice-Public: 0\r\n"
        << "Ice-Name: " << o.name << "\r\n"
        << "Ice-Genre: " << o.genre << "\r\n"
        << "Ice-Description: Olvani FM " << o.name << "\r\n"
        << "Ice-Bitrate: " << o.bitrate << "\r\n"
        << "Ice-Audio-Info: ice-samplerate=" << o.samplerate << ";ice-bitrate=" << o.bitrate
        << ";ice-channels=" << o.channels << "\r\n"
        << "Expect: 100-continue\r\n\r\n";
    const std::string head = req.str();
    if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size()))
        fail("cannot send the source request");

    std::string answer;
    char buf[512];
    while (answer.find("\r\n\r\n") == std::string::npos && answer.size() < 4096) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) fail("Icecast closed the source connection during the handshake");
        answer.append(buf, static_cast<size_t>(n));
    }
    const auto sp = answer.find(' ');
    const int status = sp == std::string::npos ? 0 : std::atoi(answer.c_str() + sp + 1);
    if (status != 100 && status != 200)
        fail("Icecast refused mount " + o.mount + " with status " + std::to_string(status));
    return fd;
}

struct Track {
    std::string artist;
    std::string title;
    std::string streamTitle;
    std::string song() const {
        if (!streamTitle.empty()) return streamTitle;
        return artist + " - " + title;
    }
};

std::vector<Track> loadTracks(const Options& o) {
    std::vector<Track> tracks;
    if (o.tracksFile.empty()) return tracks;
    try {
        std::ifstream in(o.tracksFile);
        auto doc = nlohmann::json::parse(in);
        const auto& list = doc.at(o.station);
        for (const auto& t : list) {
            tracks.push_back(
                {t.value("artist", ""), t.value("title", ""), t.value("streamTitle", "")});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "olvani-source: no track list for %s: %s\n", o.station.c_str(),
                     e.what());
    }
    return tracks;
}

// Sets the mount's stream title; failures are logged and retried on the next tick.
bool setTitle(const Options& o, const std::string& password, const std::string& song) {
    httplib::Client cli(o.host, o.port);
    cli.set_connection_timeout(2, 0);
    cli.set_read_timeout(2, 0);
    cli.set_basic_auth("source", password.c_str());
    httplib::Params params{
        {"mount", o.mount}, {"mode", "updinfo"}, {"charset", "UTF-8"}, {"song", song}};
    auto res = cli.Get(httplib::append_query_params("/admin/metadata", params).c_str());
    if (!res || res->status != 200) {
        std::fprintf(stderr, "olvani-source: metadata update for %s failed\n", o.mount.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    const Options o = parseArgs(argc, argv);
    const std::string password = readPassword(o.passwordFile);
    const std::vector<Track> tracks = loadTracks(o);

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Ends with the network script even when that one is killed hard.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    const int fd = connectSource(o, password);

    // A live test tone at the station's frequency, encoded at a constant bit rate. Like a
    // station's encoder it hands Icecast every MP3 frame as soon as it is encoded: the tone
    // comes in blocks of one frame (1152 samples, 576 below 32 kHz), so each block gives
    // one frame and one write, every 26 ms at 44.1 kHz.
    //
    // What a new listener waits for is Icecast's, not the source's: Icecast 2.4 gathers a
    // source's MP3 data into blocks of 1400 bytes and serves its listeners once per block
    // (every 87.5 ms at 128 kbit/s, 175 ms at 64 kbit/s). It takes a listener in when a
    // block completes, sends the response headers with the next block and the burst two
    // blocks later: 0.26 to 0.35 s from connect to the first audio byte at 128 kbit/s,
    // however the source writes.
    const int frameSamples = o.samplerate >= 32000 ? 1152 : 576;
    std::ostringstream desc;
    desc << "audiotestsrc is-live=true wave=sine volume=0.6 samplesperbuffer=" << frameSamples
         << " freq=" << o.freq
         << " ! audioconvert ! audioresample ! audio/x-raw,rate=" << o.samplerate
         << ",channels=" << o.channels
         << " ! lamemp3enc target=bitrate cbr=true bitrate=" << o.bitrate
         << " ! fdsink name=out sync=false fd=" << fd;
    GError* err = nullptr;
    GstElement* pipeline = gst_parse_launch(desc.str().c_str(), &err);
    if (!pipeline) fail(std::string("pipeline: ") + (err ? err->message : "unknown"));
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail("pipeline does not start");
    std::fprintf(stderr, "olvani-source: %s on air at %.0f Hz\n", o.mount.c_str(), o.freq);

    GstBus* bus = gst_element_get_bus(pipeline);
    int exitCode = 0;
    long shownSlot = -1;
    auto nextTry = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!g_stop) {
        GstMessage* msg = gst_bus_timed_pop_filtered(
            bus, 200 * GST_MSECOND,
            static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        if (msg) {
            if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
                GError* e = nullptr;
                gst_message_parse_error(msg, &e, nullptr);
                std::fprintf(stderr, "olvani-source: %s stopped: %s\n", o.mount.c_str(),
                             e ? e->message : "error");
                if (e) g_error_free(e);
            }
            gst_message_unref(msg);
            exitCode = 3;
            break;
        }
        // The title follows the wall clock, so a restarted source carries on where it was.
        const auto now = std::chrono::steady_clock::now();
        if (!tracks.empty() && now >= nextTry) {
            const long slot = static_cast<long>(std::time(nullptr) / o.rotateSeconds);
            if (slot != shownSlot) {
                const Track& t = tracks[static_cast<size_t>(slot) % tracks.size()];
                if (setTitle(o, password, t.song())) shownSlot = slot;
            }
            nextTry = now + std::chrono::milliseconds(500);
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    ::close(fd);
    return exitCode;
}
