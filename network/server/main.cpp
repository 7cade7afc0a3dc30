// olvani-api-server: the REST API and the stream server's API of the local radio network,
// two loopback listeners in one process.
//
//   olvani-api-server --data-dir DIR --db FILE [--api-port 18470] [--stream-port 18471]
//                     [--icecast-port 18472] [--stream-base-url http://127.0.0.1:18472]
//                     [--stations N]
//   olvani-api-server --data-dir DIR --list-sources
//
// --list-sources prints one tab-separated line per available station (id, mount, frequency,
// channels, sample rate, bit rate, name, genre) for the network script, and exits.
// --stations N serves N stations, the data file's followed by copies of them that share their
// mounts (a large network on the same few sources).

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "api_routes.h"
#include "data_files.h"
#include "http_server.h"
#include "request_store.h"

using namespace olvani::net;

namespace {

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "olvani-api-server: %s\n", why.c_str());
    std::exit(64);
}

int portArg(const std::string& v) {
    try {
        const int p = std::stoi(v);
        if (p > 0 && p < 65536) return p;
    } catch (const std::logic_error&) {
    }
    usage("bad port " + v);
}

long countArg(const std::string& v) {
    try {
        const long n = std::stol(v);
        if (n > 0 && n <= 100000) return n;
    } catch (const std::logic_error&) {
    }
    usage("bad station count " + v);
}

// Every connection is a descriptor: allow as many as the system lets this process have.
void raiseDescriptorLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, dbPath, streamBase;
    int apiPort = 18470, streamPort = 18471, icecastPort = 18472;
    bool listSources = false;
    long stationCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--list-sources") {
            listSources = true;
            continue;
        }
        if (i + 1 >= argc) usage("missing value for " + key);
        const std::string v = argv[++i];
        if (key == "--data-dir")
            dataDir = v;
        else if (key == "--db")
            dbPath = v;
        else if (key == "--api-port")
            apiPort = portArg(v);
        else if (key == "--stream-port")
            streamPort = portArg(v);
        else if (key == "--icecast-port")
            icecastPort = portArg(v);
        else if (key == "--stream-base-url")
            streamBase = v;
        else if (key == "--stations")
            stationCount = countArg(v);
        else
            usage("unknown option " + key);
    }
    if (dataDir.empty()) usage("--data-dir is required");

    NetworkData data;
    try {
        data = loadNetworkData(dataDir);
    } catch (const DataError& e) {
        std::fprintf(stderr, "olvani-api-server: %s\n", e.what());
        return 1;
    }
    if (listSources) {
        for (const auto& s : data.stations) {
            if (s.availability != "available") continue;
            std::printf("%s\t%s\t%g\t%d\t%d\t%d\t%s\t%s\n", s.id.c_str(), s.mount.c_str(),
                        s.format.freq, s.format.channels, s.format.samplerate, s.format.bitrate,
                        s.name.c_str(), s.genre.c_str());
        }
        return 0;
    }
    if (dbPath.empty()) usage("--db is required");
    // After the sources were listed: the copies have none of their own.
    if (stationCount > 0) extendStations(data.stations, std::size_t(stationCount));

    ServerConfig config;
    config.icecastPort = icecastPort;
    config.streamBaseUrl =
        streamBase.empty() ? "http://127.0.0.1:" + std::to_string(icecastPort) : streamBase;
    {
        std::ifstream logo(dataDir + "/fm-logo.png", std::ios::binary);
        config.logo.assign(std::istreambuf_iterator<char>(logo), {});
        if (config.logo.empty()) {
            std::fprintf(stderr, "olvani-api-server: %s/fm-logo.png missing\n", dataDir.c_str());
            return 1;
        }
    }

    std::unique_ptr<RequestStore> store;
    try {
        store = std::make_unique<RequestStore>(dbPath);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "olvani-api-server: %s\n", e.what());
        return 1;
    }

    // Signals go to the main thread only, which then stops both listeners.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Ends with the network script even when that one is killed hard.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    raiseDescriptorLimit();
    HttpServer server(HttpLimits{}, accessLogAndErrors());
    if (!server.listen("api", "127.0.0.1", apiPort, apiRoutes(data, *store, config))) {
        std::fprintf(stderr, "olvani-api-server: port %d is in use\n", apiPort);
        return 2;
    }
    if (!server.listen("stream", "127.0.0.1", streamPort, streamRoutes(data, config))) {
        std::fprintf(stderr, "olvani-api-server: port %d is in use\n", streamPort);
        return 2;
    }
    server.start();
    std::fprintf(stderr, "olvani-api-server: API on 127.0.0.1:%d, stream API on 127.0.0.1:%d\n",
                 apiPort, streamPort);

    int sig = 0;
    sigwait(&signals, &sig);
    std::fprintf(stderr, "olvani-api-server: stopping on signal %d\n", sig);
    server.stop();
    return 0;
}
