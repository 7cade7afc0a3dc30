// What the two weather maps show of their cities, computed without QML: the city dots
// in frame coordinates, and the texts of the selected city's tooltip and detail card.
// The map views only place and paint these values.
#pragma once

#include "core/geo.h"
#include "core/weather.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace olvani {

// The weather values shown below a city's temperature; the view picks an icon per kind.
namespace CityDetail {
Q_NAMESPACE
QML_ELEMENT
enum class Kind {
    FeelsLike,  // thermostat, "Gefühlt"
    Humidity,   // water drop, "Feuchte"
    Wind,       // wind, "Wind"
};
Q_ENUM_NS(Kind)
}  // namespace CityDetail

// How a map places its dots: its projection box, the margin of its frame and the dot radii.
struct CityMapLook {
    GeoBox box;
    double margin = 0;
    double dotRadius = 5;
    double selectedDotRadius = 7;
};

struct CityDotRow {
    QString name;
    QPointF centre;  // in frame coordinates: the projection plus the margin
    double radius = 0;
    quint32 color = 0;  // 0xAARRGGBB, from tempColor
    bool selected = false;
    QString accessibleName;  // "Berlin, 12 °C"
    int city = -1;           // index into the cities

    bool operator==(const CityDotRow&) const = default;
};

// One dot for each city with a temperature whose place lies inside the frame, in list
// order; a dot is selected when `selectedName` is its city's name.
QList<CityDotRow> buildCityDots(const QList<CityWeather>& cities,
                                const std::optional<QString>& selectedName, const CityMapLook& look,
                                QSizeF area);

struct CityDetailRow {
    CityDetail::Kind kind = CityDetail::Kind::FeelsLike;
    QString label;  // the tooltip's label: "Gefühlt", "Feuchte", "Wind"
    QString value;  // the tooltip's value: "9°C", "81%", "12 km/h"
    QString chip;   // the detail card's chip: "9°C gefühlt", "81%", "12 km/h"

    bool operator==(const CityDetailRow&) const = default;
};

// The selected city as its tooltip and detail card show it.
struct CityCard {
    QString name;
    quint32 color = 0;
    QString temp;                  // the whole degrees without unit: "12"
    QString description;           // empty when there is none
    QList<CityDetailRow> details;  // only the values the city has, in this order
    QString accessibleName;        // everything above in one sentence

    bool operator==(const CityCard&) const = default;
};

CityCard buildCityCard(const CityWeather& city);
// The card as QML reads it: name, color, temp, description, details [{kind, label, value,
// chip}], accessibleName.
QVariantMap toVariant(const CityCard& card);

}  // namespace olvani
