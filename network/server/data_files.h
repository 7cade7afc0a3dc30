// The network's fixed data: stations, schedule, Spotify catalogue and cities, read from JSON
// files in the data folder at start-up.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace olvani::net {

struct SourceFormat {
    double freq = 0;
    int channels = 2;
    int samplerate = 44100;
    int bitrate = 128;
};

struct Station {
    std::string id;
    std::string name;
    std::string genre;
    std::string availability;  // "available", "coming_soon" or "maintenance"
    std::string mount;         // Icecast mount, starting with "/"
    SourceFormat format;       // what the source sends; only for available stations
};

struct City {
    std::string name;
    double lat = 0;
    double lon = 0;
    double elevation = 0;  // metres, shifts the synthesised temperature
};

struct NetworkData {
    std::vector<Station> stations;
    nlohmann::json schedule;                          // array of slot objects
    std::map<std::string, nlohmann::json> catalogue;  // Spotify track id -> {artist, title}
    std::vector<City> germanyCities;                  // the weather map's cities, in order
    nlohmann::json noDataCity;                        // a city the map lists without measurements
    std::map<std::string, City> stateCities;          // every city of the state screens, by name
};

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads stations.json, schedule.json, spotify_catalogue.json and cities.json from dir.
// Throws DataError naming the file and the fault.
NetworkData loadNetworkData(const std::string& dir);

// Grows the list to `count` stations (a larger network): the stations of the data file come
// first, then copies of them in turn, "pop-2" "Olvani Pop 2" and so on. A copy shares the mount
// and so the stream and live status of its original; it has no source of its own.
void extendStations(std::vector<Station>& stations, std::size_t count);

}  // namespace olvani::net
