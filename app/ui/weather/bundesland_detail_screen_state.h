// A state screen's state: asks the weather API for every city of the state at once,
// waits for all answers and shows the cities with a temperature on the state's dotted
// map. A press selects the city within 30 px, or clears the selection.
#pragma once

#include "core/germany_states.h"
#include "ui/weather/city_map_state.h"

#include <QFuture>

namespace olvani {

class BundeslandDetailScreenState : public CityMapState {
    Q_OBJECT
    QML_ELEMENT
    // The state shown, by its name in bundeslaender(); fixed for the screen's life.
    Q_PROPERTY(QString bundesland READ bundesland WRITE setBundesland NOTIFY bundeslandChanged)
public:
    // `service` null: the app's weather service.
    explicit BundeslandDetailScreenState(QObject* parent = nullptr);
    explicit BundeslandDetailScreenState(WeatherService* service, QObject* parent = nullptr);

    QString bundesland() const { return _name; }
    void setBundesland(const QString& name);

    // One request per city, all at once; ends when all have answered and the result is
    // applied (or dropped).
    QFuture<void> _loadCities();
    // Always yields a record: without weather when the request fails in any way.
    QFuture<CityWeather> _fetchCityWeather(const StateCity& city);
    Q_INVOKABLE void refresh() override { _loadCities(); }

signals:
    void bundeslandChanged();

protected:
    void initState() override;
    MapFrame _fitFrame(QSizeF space) const override;
    CityMapLook _look() const override;
    QPointF _tooltipTopLeft(QPointF cityPoint, QSizeF area) const override;
    void _handleTap(QPointF point, QSizeF area) override;
    QString _pressTarget(QPointF point, QSizeF area) const override;
    bool _loadingView() const override { return loading(); }

private:
    GeoBox _box() const { return _info ? _info->box() : GeoBox{}; }

    QString _name;
    const BundeslandInfo* _info = nullptr;
    bool _complete = false;
};

}  // namespace olvani
