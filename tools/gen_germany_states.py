#!/usr/bin/env python3
"""Generates the weather map's geography: app/core/germany_states.h and .cpp.

Source: the federal states of Germany from the BKG "Verwaltungsgebiete 1:250 000" (VG250,
layer VG250_LAN), converted to WGS84 GeoJSON and simplified with a 200 m tolerance, as
published in the public repository SBejga/germany-administrative-geojson
(geojson/germany_states_simplify200.geojson, sha256 below). Terms of use: GeoNutzV; the
source note "(c) GeoBasis-DE / BKG 2018 (Daten veraendert)" must be shown wherever the
outlines are used, which is why the generated header carries it as `mapAttribution`.

How the data is made:

1. Each state's outline is the outer ring of the largest polygon of its land feature (the
   first sixteen features, one per state): islands and holes are dropped, so Brandenburg's
   outline covers Berlin and Niedersachsen's covers the city of Bremen. Bremen's largest
   polygon is the city of Bremen; Bremerhaven is a separate polygon and stays out.
2. Germany's outline is the outer boundary of the fourteen outer states' outlines: every
   ring edge that only one of them uses (shared borders carry the same vertices in the
   source), chained into rings, the largest kept.
3. Rings run clockwise on a north-up map. Anchors (see ANCHORS) are coordinates the map's
   data is known by (where a ring starts, Germany's extreme points); the nearest source
   vertex is moved onto each anchor and kept. Vertices that would round beyond one of
   Germany's extreme anchors are dropped first.
4. Visvalingam-Whyatt simplification (triangle areas in a local equirectangular metric) down
   to the exact point count of each ring. A state ring also keeps its northern, southern,
   western and eastern extreme vertex, so that the fixed boxes keep their margin of about 8 %
   of the outline's extent; and no removal may move a city of the map from one side of any
   state outline to the other, so every city stays inside or outside each outline as in the
   source data.
5. Coordinates are rounded to three decimals (states) or two (Germany) and the rings closed
   by repeating the first point. The script then checks the data (point counts, closed
   rings, boxes enclosing the outlines, cities and anchors) and stops with an error if
   anything fails, before it writes a file.

City coordinates are city centres rounded to two decimals (CITIES below).

Re-run (standard library only) from the repository's root:

    python3 tools/gen_germany_states.py path/to/germany_states_simplify200.geojson

and commit the two generated files. The output is deterministic.
"""

import collections
import hashlib
import heapq
import json
import math
import pathlib
import sys

SOURCE_SHA256 = "c5f0105e45bb1e98bf5604163597920c651aefeda7b23dc970620299019bdad2"
ATTRIBUTION = "© GeoBasis-DE / BKG 2018 (Daten verändert)"
ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT_H = ROOT / "app/core/germany_states.h"
OUT_CPP = ROOT / "app/core/germany_states.cpp"

# name, C++ identifier, points of the closed outline (first repeated last), box.
STATES = [
    ("Schleswig-Holstein", "schleswigHolstein", 86, 53.236, 55.178, 8.052, 11.356),
    ("Hamburg", "hamburg", 21, 53.378, 53.768, 9.675, 10.38),
    ("Mecklenburg-Vorpommern", "mecklenburgVorpommern", 84, 52.998, 54.594, 10.291, 14.722),
    ("Niedersachsen", "niedersachsen", 84, 51.094, 54.099, 6.291, 11.995),
    ("Bremen", "bremen", 18, 52.998, 53.246, 8.447, 9.033),
    ("Brandenburg", "brandenburg", 87, 51.186, 53.732, 10.996, 15.018),
    ("Berlin", "berlin", 26, 52.312, 52.702, 13.04, 13.822),
    ("Nordrhein-Westfalen", "nordrheinWestfalen", 71, 50.146, 52.701, 5.584, 9.754),
    ("Sachsen-Anhalt", "sachsenAnhalt", 79, 50.778, 53.198, 10.359, 13.409),
    ("Thüringen", "thueringen", 80, 50.084, 51.761, 9.65, 12.889),
    ("Sachsen", "sachsen", 69, 50.061, 51.792, 11.626, 15.291),
    ("Hessen", "hessen", 71, 49.224, 51.837, 7.589, 10.433),
    ("Rheinland-Pfalz", "rheinlandPfalz", 73, 48.811, 51.101, 5.905, 8.702),
    ("Saarland", "saarland", 32, 49.071, 49.685, 6.271, 7.494),
    ("Baden-Württemberg", "badenWuerttemberg", 76, 47.357, 49.966, 7.287, 10.743),
    ("Bayern", "bayern", 89, 47.007, 50.817, 8.608, 14.223),
]
INNER_STATES = ("Berlin", "Bremen")  # enclosed by another state's outline
GERMANY_POINTS = 129
GERMANY_BOUNDS = (47.2701, 55.0586, 5.8663, 15.0419)

# Coordinates a ring is fixed to: the start of a ring, Germany's extreme points.
ANCHORS = {
    "Schleswig-Holstein": {"start": (55.044, 8.407)},
    "Hamburg": {"start": (53.718, 10.072)},
    "Germany": {
        "start": (55.044, 8.407),  # 55.04, 8.41 at two decimals
        "south": (47.27, 10.17),
        "west": (51.04, 5.87),
        "east": (51.31, 15.03),
    },
}

CITIES = {
    "Schleswig-Holstein": [("Kiel", 54.32, 10.14), ("Lübeck", 53.87, 10.69),
                           ("Flensburg", 54.78, 9.43), ("Neumünster", 54.07, 9.99),
                           ("Norderstedt", 53.71, 10.00), ("Husum", 54.49, 9.05)],
    "Hamburg": [("Hamburg", 53.55, 9.99), ("Harburg", 53.46, 9.98),
                ("Bergedorf", 53.49, 10.21), ("Wandsbek", 53.58, 10.08)],
    "Mecklenburg-Vorpommern": [("Rostock", 54.09, 12.10), ("Schwerin", 53.64, 11.40),
                               ("Neubrandenburg", 53.56, 13.26), ("Stralsund", 54.31, 13.08),
                               ("Greifswald", 54.09, 13.39), ("Zingst", 54.44, 12.69)],
    "Niedersachsen": [("Hannover", 52.38, 9.73), ("Braunschweig", 52.27, 10.53),
                      ("Oldenburg", 53.14, 8.21), ("Osnabrück", 52.28, 8.05),
                      ("Wolfsburg", 52.42, 10.79), ("Göttingen", 51.54, 9.92),
                      ("Wilhelmshaven", 53.53, 8.11)],
    "Bremen": [("Bremen", 53.08, 8.80), ("Bremerhaven", 53.54, 8.58)],
    "Brandenburg": [("Potsdam", 52.39, 13.06), ("Cottbus", 51.76, 14.33),
                    ("Brandenburg an der Havel", 52.41, 12.53),
                    ("Frankfurt (Oder)", 52.35, 14.55), ("Oranienburg", 52.75, 13.24)],
    "Berlin": [("Berlin", 52.52, 13.41), ("Spandau", 52.54, 13.20), ("Köpenick", 52.45, 13.57)],
    "Nordrhein-Westfalen": [("Köln", 50.94, 6.96), ("Düsseldorf", 51.23, 6.77),
                            ("Dortmund", 51.51, 7.47), ("Essen", 51.46, 7.01),
                            ("Bonn", 50.74, 7.10), ("Duisburg", 51.43, 6.76),
                            ("Bochum", 51.48, 7.22), ("Bielefeld", 52.03, 8.53),
                            ("Münster", 51.96, 7.63), ("Aachen", 50.78, 6.08)],
    "Sachsen-Anhalt": [("Magdeburg", 52.12, 11.63), ("Halle", 51.48, 11.97),
                       ("Dessau", 51.83, 12.24)],
    "Thüringen": [("Erfurt", 50.98, 11.03), ("Jena", 50.93, 11.59), ("Gera", 50.88, 12.08),
                  ("Weimar", 50.98, 11.32), ("Suhl", 50.61, 10.69)],
    "Sachsen": [("Dresden", 51.05, 13.74), ("Leipzig", 51.34, 12.37), ("Chemnitz", 50.83, 12.92),
                ("Zwickau", 50.72, 12.50), ("Görlitz", 51.15, 14.99)],
    "Hessen": [("Frankfurt", 50.11, 8.68), ("Wiesbaden", 50.08, 8.24), ("Kassel", 51.31, 9.48),
               ("Darmstadt", 49.87, 8.65), ("Offenbach", 50.10, 8.78), ("Gießen", 50.58, 8.68)],
    "Rheinland-Pfalz": [("Mainz", 49.99, 8.25), ("Ludwigshafen", 49.48, 8.45),
                        ("Koblenz", 50.36, 7.59), ("Trier", 49.75, 6.64),
                        ("Kaiserslautern", 49.44, 7.75)],
    "Saarland": [("Saarbrücken", 49.24, 7.00), ("Neunkirchen", 49.34, 7.18),
                 ("Homburg", 49.33, 7.34), ("Völklingen", 49.25, 6.86)],
    "Baden-Württemberg": [("Stuttgart", 48.78, 9.18), ("Freiburg", 48.00, 7.84),
                          ("Karlsruhe", 49.01, 8.40), ("Mannheim", 49.49, 8.47),
                          ("Heidelberg", 49.40, 8.67), ("Ulm", 48.40, 9.99),
                          ("Heilbronn", 49.14, 9.21)],
    "Bayern": [("München", 48.14, 11.58), ("Nürnberg", 49.45, 11.08),
               ("Oberstdorf", 47.41, 10.28), ("Augsburg", 48.37, 10.90),
               ("Würzburg", 49.79, 9.95), ("Regensburg", 49.01, 12.10),
               ("Ingolstadt", 48.77, 11.43), ("Bayreuth", 49.95, 11.57),
               ("Bamberg", 49.90, 10.90), ("Passau", 48.57, 13.43)],
}


def fail(message):
    sys.exit("gen_germany_states: " + message)


def point_in_polygon(poly, lat, lon):
    """Even-odd test with a ray toward increasing longitude, as the app does it."""
    inside = False
    j = len(poly) - 1
    for i in range(len(poly)):
        lat_i, lon_i = poly[i]
        lat_j, lon_j = poly[j]
        if (lat_i > lat) != (lat_j > lat):
            x = (lon_j - lon_i) * (lat - lat_i) / (lat_j - lat_i) + lon_i
            if lon < x:
                inside = not inside
        j = i
    return inside


def signed_area(ring):
    """Shoelace with longitude as x and latitude as y: negative for clockwise."""
    n = len(ring)
    return sum(ring[i][1] * ring[(i + 1) % n][0] - ring[(i + 1) % n][1] * ring[i][0]
               for i in range(n)) / 2


def distance_km(a, b):
    k = math.cos(math.radians((a[0] + b[0]) / 2))
    return 111.2 * math.hypot(a[0] - b[0], (a[1] - b[1]) * k)


def polygons(feature):
    g = feature["geometry"]
    return g["coordinates"] if g["type"] == "MultiPolygon" else [g["coordinates"]]


def load_rings(path):
    data = path.read_bytes()
    digest = hashlib.sha256(data).hexdigest()
    if digest != SOURCE_SHA256:
        print(f"note: source sha256 {digest} differs from the one this data was made from",
              file=sys.stderr)
    features = json.loads(data)["features"][:16]
    rings = {}
    for f in features:
        outer = max(polygons(f), key=lambda p: len(p[0]))[0]
        rings[f["properties"]["GEN"]] = [(p[1], p[0]) for p in outer]  # [lat, lon]
    missing = [s[0] for s in STATES if s[0] not in rings]
    if missing:
        fail("states missing from the source: " + ", ".join(missing))
    return rings


def outer_boundary(rings):
    """The largest ring of the edges that exactly one of the given closed rings uses."""
    uses = collections.Counter()
    for ring in rings:
        for a, b in zip(ring, ring[1:]):
            uses[frozenset((a, b))] += 1
    adjacent = collections.defaultdict(list)
    for edge, n in uses.items():
        if n == 1:
            a, b = tuple(edge)
            adjacent[a].append(b)
            adjacent[b].append(a)
    used = set()
    chains = []
    for start in sorted(adjacent):
        for first in adjacent[start]:
            if frozenset((start, first)) in used:
                continue
            used.add(frozenset((start, first)))
            chain = [start, first]
            while chain[-1] != start:
                here = chain[-1]
                ahead = [p for p in adjacent[here] if frozenset((here, p)) not in used]
                if not ahead:
                    break
                used.add(frozenset((here, ahead[0])))
                chain.append(ahead[0])
            if chain[-1] == start:
                chains.append(chain[:-1])
    return max(chains, key=lambda c: abs(signed_area(c)))


def clockwise(ring):
    ring = list(ring[:-1] if ring[0] == ring[-1] else ring)
    return ring[::-1] if signed_area(ring) > 0 else ring


def nearest(ring, point):
    return min(range(len(ring)), key=lambda i: distance_km(ring[i], point))


def simplify(ring, keep, fixed, must_drop, guard):
    """Visvalingam-Whyatt on a closed ring (no repeated last point) down to `keep` points.

    `fixed` indices stay; `must_drop` indices go first, whatever their area; `guard(a, b, c)`
    returns False where dropping b (between a and c) is not allowed.
    """
    n = len(ring)
    k = math.cos(math.radians(sum(p[0] for p in ring) / n))

    def area(a, b, c):
        (ay, ax), (by, bx), (cy, cx) = ring[a], ring[b], ring[c]
        return abs((bx - ax) * k * (cy - ay) - (cx - ax) * k * (by - ay)) / 2

    prev = [(i - 1) % n for i in range(n)]
    succ = [(i + 1) % n for i in range(n)]
    alive = [True] * n
    version = [0] * n
    heap = []

    def push(i):
        if i in fixed:
            return
        version[i] += 1
        rank = -1.0 if i in must_drop else area(prev[i], i, succ[i])
        heapq.heappush(heap, (rank, i, version[i]))

    for i in range(n):
        push(i)
    count = n
    while count > keep:
        if not heap:
            fail(f"cannot simplify a ring of {n} points to {keep}")
        _, i, v = heapq.heappop(heap)
        if not alive[i] or v != version[i]:
            continue
        if i not in must_drop and not guard(prev[i], i, succ[i]):
            continue  # comes back when a neighbour goes
        alive[i] = False
        count -= 1
        p, q = prev[i], succ[i]
        succ[p], prev[q] = q, p
        push(p)
        push(q)
    if any(i in must_drop and alive[i] for i in range(n)):
        fail("a vertex beyond an extreme point stayed")
    return [ring[i] for i in range(n) if alive[i]]


def in_triangle(p, a, b, c):
    def side(u, v, w):
        return (v[1] - u[1]) * (w[0] - u[0]) - (w[1] - u[1]) * (v[0] - u[0])
    s1, s2, s3 = side(a, b, p), side(b, c, p), side(c, a, p)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def all_cities():
    return [(lat, lon) for cities in CITIES.values() for _, lat, lon in cities]


def make_state(name, count, ring):
    ring = clockwise(ring)
    anchors = ANCHORS.get(name, {})
    if "start" in anchors:
        i = nearest(ring, anchors["start"])
        print(f"  {name}: start moved {distance_km(ring[i], anchors['start']):.2f} km "
              "onto its anchor", file=sys.stderr)
        ring[i] = anchors["start"]
    else:  # the northernmost point, the western one of equals
        i = max(range(len(ring)), key=lambda j: (ring[j][0], -ring[j][1]))
    ring = ring[i:] + ring[:i]
    lats = [p[0] for p in ring]
    lons = [p[1] for p in ring]
    fixed = {0, lats.index(min(lats)), lats.index(max(lats)), lons.index(min(lons)),
             lons.index(max(lons))}
    cities = all_cities()

    def guard(a, b, c):
        # Dropping b changes the outline only inside the triangle a-b-c.
        return not any(in_triangle(p, ring[a], ring[b], ring[c]) for p in cities)

    points = simplify(ring, count - 1, fixed, set(), guard)
    return [(round(p[0], 3), round(p[1], 3)) for p in points]


def make_germany(rings):
    outer = [rings[s[0]] for s in STATES if s[0] not in INNER_STATES]
    ring = clockwise(outer_boundary(outer))
    anchors = ANCHORS["Germany"]
    fixed_points = {}
    for key, point in anchors.items():
        i = nearest(ring, point)
        print(f"  Germany: {key} moved {distance_km(ring[i], point):.2f} km onto its anchor",
              file=sys.stderr)
        ring[i] = point
        fixed_points[key] = i
    i = fixed_points["start"]
    ring = ring[i:] + ring[:i]
    index = {key: ring.index(anchors[key]) for key in anchors}
    south, west, east = anchors["south"][0], anchors["west"][1], anchors["east"][1]
    beyond = {j for j, (lat, lon) in enumerate(ring)
              if j not in index.values()
              and (round(lat, 2) <= south or round(lon, 2) <= west or round(lon, 2) >= east)}
    points = simplify(ring, GERMANY_POINTS - 1, set(index.values()), beyond,
                      lambda a, b, c: True)
    return [(round(p[0], 2), round(p[1], 2)) for p in points]


def check(states, germany, rings):
    problems = []
    total = 0
    for (name, _, count, min_lat, max_lat, min_lon, max_lon), ring in zip(STATES, states):
        closed = ring + ring[:1]
        total += len(closed)
        if len(closed) != count:
            problems.append(f"{name}: {len(closed)} points, not {count}")
        if len(set(ring)) != len(ring):
            problems.append(f"{name}: repeated point")
        lats = [p[0] for p in ring]
        lons = [p[1] for p in ring]
        if not (min_lat < min(lats) and max(lats) < max_lat and min_lon < min(lons)
                and max(lons) < max_lon):
            problems.append(f"{name}: the box does not enclose the outline")
        margins = [(min(lats) - min_lat) / (max(lats) - min(lats)),
                   (max_lat - max(lats)) / (max(lats) - min(lats)),
                   (min(lons) - min_lon) / (max(lons) - min(lons)),
                   (max_lon - max(lons)) / (max(lons) - min(lons))]
        if not all(0.04 <= m <= 0.12 for m in margins):  # about 8 %
            problems.append(f"{name}: margins {margins}")
        print(f"  {name}: margins " + " ".join(f"{m:.3f}" for m in margins), file=sys.stderr)
        for city, lat, lon in CITIES[name]:
            in_box = min_lat <= lat <= max_lat and min_lon <= lon <= max_lon
            if in_box != (city != "Bremerhaven"):
                problems.append(f"{city}: inside its state's box is {in_box}")
            if not point_in_polygon(closed, lat, lon):
                print(f"  {city} lies outside the outline of {name}", file=sys.stderr)
        for lat, lon in all_cities():
            if point_in_polygon(closed, lat, lon) != point_in_polygon(rings[name], lat, lon):
                problems.append(f"{name}: a city at {lat}, {lon} changed sides")
    if total != 1046:
        problems.append(f"{total} state outline points, not 1046")
    outline = dict((s[0], r + r[:1]) for s, r in zip(STATES, states))
    for outer, inner, centre in (("Brandenburg", "Berlin", (52.52, 13.41)),
                                 ("Niedersachsen", "Bremen", (53.08, 8.80))):
        for state in (outer, inner):
            if not point_in_polygon(outline[state], *centre):
                problems.append(f"{centre} is not inside {state}")
    if len(germany) + 1 != GERMANY_POINTS or len(set(germany)) != len(germany):
        problems.append("Germany's outline has the wrong number of distinct points")
    if signed_area(germany) >= 0:
        problems.append("Germany's outline is not clockwise")
    anchors = ANCHORS["Germany"]
    start = (round(anchors["start"][0], 2), round(anchors["start"][1], 2))
    south = min(germany, key=lambda p: p[0])
    west = min(germany, key=lambda p: p[1])
    east = max(germany, key=lambda p: p[1])
    if (germany[0] != start or south != anchors["south"] or west != anchors["west"]
            or east != anchors["east"]
            or [p[0] for p in germany].count(south[0]) != 1
            or [p[1] for p in germany].count(west[1]) != 1
            or [p[1] for p in germany].count(east[1]) != 1):
        problems.append(f"Germany's outline: start {germany[0]}, south {south}, west {west}, "
                        f"east {east}")
    names = [c for s in STATES for c, _, _ in CITIES[s[0]]]
    if len(names) != 88 or len(set(names)) != 88:
        problems.append("the cities are not 88 distinct names")
    if problems:
        fail("\n  ".join(["the data does not hold:"] + problems))


def cpp_points(points, decimals):
    items = [f"{{{lat:.{decimals}f}, {lon:.{decimals}f}}}" for lat, lon in points]
    lines = []
    for i in range(0, len(items), 5):
        lines.append("    " + ", ".join(items[i:i + 5]) + ",")
    return "\n".join(lines)


NOTE = ("// Generated by tools/gen_germany_states.py from the BKG VG250 state outlines\n"
        "// (GeoNutzV, " + ATTRIBUTION + ").\n"
        "// Do not edit: change the script and run it again.\n")

HEADER = NOTE + """
// The geography of the weather map: the sixteen federal states with their outlines and
// boxes, the cities shown on each state's screen, and Germany's box and coarse outline.
// All of it is constant and built once on first use.
#pragma once

#include "core/geo.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <span>

namespace olvani {

// The source note that must be shown wherever the outlines are drawn.
// "(Daten verändert)" is kept on one line where the note breaks.
inline constexpr QStringView mapAttribution = u"%(attribution)s";

struct BundeslandInfo {
    // Also the key into stateCities().
    QString name;
    // Closed (the last point repeats the first), clockwise, without holes.
    QList<LatLon> polygon;
    double minLat = 0;
    double maxLat = 0;
    double minLon = 0;
    double maxLon = 0;

    GeoBox box() const { return {minLat, maxLat, minLon, maxLon}; }
};

struct StateCity {
    // Sent to the weather API as it stands.
    QString name;
    double lat = 0;
    double lon = 0;
};

// The sixteen states in map order (the order of the painters and the tap test).
const QList<BundeslandInfo>& bundeslaender();
// The state called `name`, or null.
const BundeslandInfo* bundeslandNamed(QStringView name);
// Each state's cities by the state's name, in display order; %(cities)d in all.
const QMap<QString, QList<StateCity>>& stateCities();

// The box of the Germany view.
inline constexpr GeoBox germanyBounds{%(bounds)s};
// Germany's coarse outline, closed, clockwise from the north-west: %(germany)d points.
std::span<const LatLon> germanyOutline();

}  // namespace olvani
"""


def write(states, germany):
    header = HEADER % {
        "attribution": ATTRIBUTION.replace("Daten ", "Daten\\u00a0"),
        "cities": sum(len(c) for c in CITIES.values()),
        "bounds": ", ".join(str(v) for v in GERMANY_BOUNDS),
        "germany": GERMANY_POINTS,
    }
    # The tables keep the script's layout: clang-format leaves the file as it is.
    out = [NOTE, '#include "core/germany_states.h"\n\n#include <array>\n\n// clang-format off\n',
           "namespace olvani {\nnamespace {\n\n"]
    for (name, ident, *_), ring in zip(STATES, states):
        closed = ring + ring[:1]
        out.append(f"constexpr std::array<LatLon, {len(closed)}> {ident}{{{{\n"
                   f"{cpp_points(closed, 3)}\n}}}};\n")
    out.append(f"constexpr std::array<LatLon, {GERMANY_POINTS}> germany{{{{\n"
               f"{cpp_points(germany + germany[:1], 2)}\n}}}};\n")
    out.append("""
QList<LatLon> toList(std::span<const LatLon> points) {
    return QList<LatLon>(points.begin(), points.end());
}

}  // namespace

const QList<BundeslandInfo>& bundeslaender() {
    static const QList<BundeslandInfo> states{
""")
    for name, ident, _, min_lat, max_lat, min_lon, max_lon in STATES:
        out.append(f'        {{QStringLiteral("{name}"), toList({ident}), {min_lat}, {max_lat}, '
                   f"{min_lon}, {max_lon}}},\n")
    out.append("""    };
    return states;
}

const BundeslandInfo* bundeslandNamed(QStringView name) {
    for (const BundeslandInfo& state : bundeslaender()) {
        if (state.name == name) return &state;
    }
    return nullptr;
}

const QMap<QString, QList<StateCity>>& stateCities() {
    static const QMap<QString, QList<StateCity>> cities{
""")
    for name, *_ in STATES:
        rows = "".join(f'            {{QStringLiteral("{c}"), {lat:.2f}, {lon:.2f}}},\n'
                       for c, lat, lon in CITIES[name])
        out.append(f'        {{QStringLiteral("{name}"), {{\n{rows}        }}}},\n')
    out.append("""    };
    return cities;
}

std::span<const LatLon> germanyOutline() {
    return germany;
}

}  // namespace olvani
// clang-format on
""")
    OUT_H.write_text(header, encoding="utf-8")
    OUT_CPP.write_text("".join(out), encoding="utf-8")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rings = load_rings(pathlib.Path(sys.argv[1]))
    states = [make_state(s[0], s[2], rings[s[0]]) for s in STATES]
    germany = make_germany(rings)
    check(states, germany, rings)
    write(states, germany)
    print(f"wrote {OUT_H.relative_to(ROOT)} and {OUT_CPP.relative_to(ROOT)}", file=sys.stderr)


if __name__ == "__main__":
    main()
