// olvani-request-admin: looks at and moderates the song requests of the local network.
//
//   olvani-request-admin --db FILE list [N]
//   olvani-request-admin --db FILE set-status ID pending|approved|denied|played

#include <cstdio>
#include <string>

#include "request_store.h"

using olvani::net::RequestStore;

namespace {

// How long the tool waits for a database that another process keeps locked.
RequestStore::Clock::time_point deadline() {
    return RequestStore::Clock::now() + std::chrono::seconds(10);
}

// Returns the exit code for wrong usage and leaves the exit to main.
int usage() {
    std::fprintf(stderr,
                 "usage: olvani-request-admin --db FILE list [N]\n"
                 "       olvani-request-admin --db FILE set-status ID "
                 "pending|approved|denied|played\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    // Program name, --db, FILE and a command make four; the option must come first.
    if (argc < 4 || std::string(argv[1]) != "--db") return usage();
    const std::string db = argv[2];
    const std::string command = argv[3];
    try {
        // Creates the database and its table if FILE does not exist yet.
        RequestStore store(db);
        if (command == "list" && argc <= 5) {
            // Text that is no number or does not fit throws a logic_error, which ends in the usage
            // message below.
            const int n = argc == 5 ? std::stoi(argv[4]) : 50;
            for (const auto& r : store.list(n, deadline())) {
                // The temporary strings live until printf returns, so their c_str() pointers hold.
                // The fields read here are NOT NULL columns; get<std::string>() would throw on a
                // null.
                std::printf("%lld\t%s\t%s\t%s - %s\t(%s)\n", r["id"].get<long long>(),
                            r["createdAt"].get<std::string>().c_str(),
                            r["status"].get<std::string>().c_str(),
                            r["artist"].get<std::string>().c_str(),
                            r["title"].get<std::string>().c_str(),
                            r["requester"].get<std::string>().c_str());
            }
            return 0;
        }
        if (command == "set-status" && argc == 6) {
            const long long id = std::stoll(argv[4]);
            const std::string status = argv[5];
            // Tested before the store is asked, so a wrong word gives exit code 64; the store's
            // own exception would give 1.
            if (!RequestStore::isValidStatus(status)) {
                std::fprintf(stderr, "unknown status %s\n", status.c_str());
                return 64;
            }
            if (!store.setStatus(id, status, deadline())) {
                std::fprintf(stderr, "no request with id %lld\n", id);
                return 1;
            }
            std::printf("request %lld is now %s\n", id, status.c_str());
            return 0;
        }
    } catch (const std::logic_error&) {
        // This handler must stand before the one for std::exception, which would otherwise catch
        // these errors too.
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "olvani-request-admin: %s\n", e.what());
        return 1;
    }
    // Reached by an unknown command or a wrong number of arguments.
    return usage();
}
