/*
 * Turns the data folder's four JSON files into one NetworkData, and can later pad its station list
 * with copies. The loader reads stations, schedule, catalogue and cities in that order and stops
 * at the first fault, so a caller gets either a complete result or a DataError. JSON library
 * exceptions, from bad syntax, absent keys or wrong types, are converted to DataError here, so
 * callers need to catch just that type.
 */
#include "data_files.h"

#include <fstream>
#include <set>

namespace olvani::net {
namespace {

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw DataError("cannot open " + path);
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(path + ": " + e.what());
    }
}

// Name and coordinates are mandatory, as at() throws when a key is absent; a missing elevation
// counts as 0, but one of the wrong type still throws.
City readCity(const nlohmann::json& j) {
    City c;
    c.name = j.at("name").get<std::string>();
    c.lat = j.at("lat").get<double>();
    c.lon = j.at("lon").get<double>();
    c.elevation = j.value("elevation", 0.0);
    return c;
}

}  // namespace

// A count at or below the current size leaves the list unchanged, and an empty list stays empty,
// which also keeps the modulo below from dividing by zero.
void extendStations(std::vector<Station>& stations, std::size_t count) {
    const std::size_t originals = stations.size();
    if (originals == 0) return;
    stations.reserve(count);
    for (std::size_t i = originals; i < count; ++i) {
        Station copy = stations[i % originals];
        // With 3 originals, index 3 gives station 0 the suffix 2, and index 7 gives station 1 (7 %
        // 3) the suffix 3 (7 / 3 + 1).
        const std::string n = std::to_string(i / originals + 1);
        copy.id += "-" + n;
        copy.name += " " + n;
        stations.push_back(std::move(copy));
    }
}

NetworkData loadNetworkData(const std::string& dir) {
    NetworkData d;
    const std::string stationsPath = dir + "/stations.json";
    try {
        std::set<std::string> ids;
        const auto doc = readJson(stationsPath);
        for (const auto& j : doc.at("stations")) {
            Station s;
            s.id = j.at("id").get<std::string>();
            s.name = j.at("name").get<std::string>();
            s.genre = j.at("genre").get<std::string>();
            s.availability = j.at("availability").get<std::string>();
            s.mount = j.at("mount").get<std::string>();
            // insert() reports false in second when the id was already seen.
            if (s.id.empty() || !ids.insert(s.id).second) throw DataError("duplicate or empty id");
            if (s.mount.empty() || s.mount[0] != '/') throw DataError("mount must start with /");
            // A station that is not available may omit its source and then keeps the SourceFormat
            // defaults.
            if (j.contains("source")) {
                const auto& f = j.at("source");
                s.format.freq = f.at("freq").get<double>();
                s.format.channels = f.at("channels").get<int>();
                s.format.samplerate = f.at("samplerate").get<int>();
                s.format.bitrate = f.at("bitrate").get<int>();
            } else if (s.availability == "available") {
                throw DataError("available station " + s.id + " has no source");
            }
            d.stations.push_back(s);
        }
    } catch (const nlohmann::json::exception& e) {
        throw DataError(stationsPath + ": " + e.what());
    }

    d.schedule = readJson(dir + "/schedule.json");
    if (!d.schedule.is_array()) throw DataError(dir + "/schedule.json: array expected");

    const std::string cataloguePath = dir + "/spotify_catalogue.json";
    try {
        const auto doc = readJson(cataloguePath);
        for (const auto& j : doc.at("tracks")) {
            // A repeated track id replaces the earlier entry.
            d.catalogue[j.at("id").get<std::string>()] = {
                {"artist", j.at("artist").get<std::string>()},
                {"title", j.at("title").get<std::string>()}};
        }
    } catch (const nlohmann::json::exception& e) {
        throw DataError(cataloguePath + ": " + e.what());
    }

    const std::string citiesPath = dir + "/cities.json";
    try {
        const auto doc = readJson(citiesPath);
        for (const auto& j : doc.at("germany")) d.germanyCities.push_back(readCity(j));
        // Kept as raw JSON, so its fields are not checked here.
        d.noDataCity = doc.at("germanyNoData");
        for (const auto& [state, list] : doc.at("states").items()) {
            for (const auto& j : list) {
                City c = readCity(j);
                // Keyed by city name alone: of two states' cities with the same name, the one read
                // last stays.
                d.stateCities[c.name] = c;
            }
        }
    } catch (const nlohmann::json::exception& e) {
        throw DataError(citiesPath + ": " + e.what());
    }
    return d;
}

}  // namespace olvani::net
