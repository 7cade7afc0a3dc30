#include "ui/weather/city_map.h"

#include <QColor>

namespace olvani {

namespace {

QString degrees(int value) {
    return QString::number(value) + u"°C";
}

}  // namespace

QList<CityDotRow> buildCityDots(const QList<CityWeather>& cities,
                                const std::optional<QString>& selectedName, const CityMapLook& look,
                                QSizeF area) {
    QList<CityDotRow> rows;
    const QRectF frame(0, 0, area.width() + 2 * look.margin, area.height() + 2 * look.margin);
    for (qsizetype i = 0; i < cities.size(); ++i) {
        const CityWeather& city = cities.at(i);
        if (!city.temp) continue;
        CityDotRow row;
        row.name = city.name;
        row.centre =
            latLonToXY(look.box, city.lat, city.lon, area) + QPointF(look.margin, look.margin);
        // The frame clips a dot placed outside it (Bremerhaven on Bremen's map): it gets
        // no row, so the keyboard cannot reach a dot nobody sees.
        if (!frame.contains(row.centre)) continue;
        row.selected = selectedName && *selectedName == city.name;
        row.radius = row.selected ? look.selectedDotRadius : look.dotRadius;
        row.color = tempColor(city.temp, city.color);
        row.accessibleName = city.name + u", " + QString::number(*city.temp) + u" °C";
        row.city = int(i);
        rows.append(row);
    }
    return rows;
}

CityCard buildCityCard(const CityWeather& city) {
    CityCard card;
    card.name = city.name;
    card.color = tempColor(city.temp, city.color);
    if (city.temp) card.temp = QString::number(*city.temp);
    if (city.description) card.description = *city.description;
    if (city.feelsLike) {
        const QString value = degrees(*city.feelsLike);
        card.details.append(
            {CityDetail::Kind::FeelsLike, QStringLiteral("Gefühlt"), value, value + u" gefühlt"});
    }
    if (city.humidity) {
        const QString value = QString::number(*city.humidity) + u'%';
        card.details.append({CityDetail::Kind::Humidity, QStringLiteral("Feuchte"), value, value});
    }
    if (city.wind) {
        const QString value = QString::number(*city.wind) + u" km/h";
        card.details.append({CityDetail::Kind::Wind, QStringLiteral("Wind"), value, value});
    }
    QStringList parts{card.name};
    if (city.temp) parts << QString::number(*city.temp) + u" °C";
    if (!card.description.isEmpty()) parts << card.description;
    for (const CityDetailRow& row : card.details) parts << row.label + u' ' + row.value;
    card.accessibleName = parts.join(u", ");
    return card;
}

QVariantMap toVariant(const CityCard& card) {
    QVariantList details;
    for (const CityDetailRow& row : card.details) {
        details.append(QVariantMap{{QStringLiteral("kind"), int(row.kind)},
                                   {QStringLiteral("label"), row.label},
                                   {QStringLiteral("value"), row.value},
                                   {QStringLiteral("chip"), row.chip}});
    }
    return {{QStringLiteral("name"), card.name},
            {QStringLiteral("color"), QColor::fromRgba(card.color)},
            {QStringLiteral("temp"), card.temp},
            {QStringLiteral("description"), card.description},
            {QStringLiteral("details"), details},
            {QStringLiteral("accessibleName"), card.accessibleName}};
}

}  // namespace olvani
