// The weather tab's state: loads the weather of the cities the server chooses for the
// whole country, shows them on the dotted Germany map, and answers presses on the map: a
// city within 28 px is selected (a press inside a city-state, its dot included, while its
// city is selected opens the state), a press inside a state asks the view to open that
// state's screen, a press anywhere else clears the selection.
#pragma once

#include "ui/weather/city_map_state.h"

#include <QFuture>
#include <QVariantList>

namespace olvani {

class WeatherMapScreenState : public CityMapState {
    Q_OBJECT
    QML_ELEMENT
    // The legend: {label, color} of six temperature bands.
    Q_PROPERTY(QVariantList legend READ legend CONSTANT)
    // One keyboard button per state, in the order a press tests them (Berlin, Bremen, then
    // the others in map order): {name, x, y} with the place, in frame
    // coordinates, that a press would open the state from.
    Q_PROPERTY(QVariantList stateButtons READ stateButtons NOTIFY frameChanged)
public:
    // `service` null: the app's weather service.
    explicit WeatherMapScreenState(QObject* parent = nullptr);
    explicit WeatherMapScreenState(WeatherService* service, QObject* parent = nullptr);

    static QVariantList legend();
    QVariantList stateButtons() const;

    // GET /fm/api/weather/germany; ends when its result is applied (or dropped).
    QFuture<void> _fetchWeather();
    Q_INVOKABLE void refresh() override { _fetchWeather(); }
    // A state's keyboard button.
    Q_INVOKABLE void openState(const QString& name);

signals:
    // The view pushes the screen of the state called `name`.
    void stateRequested(const QString& name);

protected:
    void initState() override { _fetchWeather(); }
    MapFrame _fitFrame(QSizeF space) const override;
    CityMapLook _look() const override;
    QPointF _tooltipTopLeft(QPointF cityPoint, QSizeF area) const override;
    void _handleTap(QPointF point, QSizeF area) override;
    QString _pressTarget(QPointF point, QSizeF area) const override;
    bool _loadingView() const override { return loading() && cities().isEmpty(); }
    // On a city-state's own city (Berlin, Hamburg, Bremen) it opens the state, whose
    // outline the dot nearly covers; on any other city it clears the selection.
    void _tapSelectedDot() override;

private:
    void _applyWeather(const HttpResult& result);
};

}  // namespace olvani
