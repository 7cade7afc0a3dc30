// What the weather tab's state and a state screen's state share: the cities of the last
// load, the loading flag, the selected city, and the map they are shown on. The view
// tells the state how much room the map has; the state fits the map frame into it and
// hands the view the dots, the tooltip's place and the selected city's texts in frame
// coordinates. Presses on the frame, on a dot or on the tooltip come back here.
//
// Loads may overlap (repeated refreshes): each applies its result when it ends, so the
// last to finish wins. Answers that arrive after the state is gone are dropped.
#pragma once

#include "core/geo.h"
#include "core/weather.h"
#include "data/weather_service.h"
#include "ui/weather/city_dot_model.h"
#include "ui/weather/city_map.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

#include <optional>

namespace olvani {

class CityMapState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_UNCREATABLE("The base of the weather maps' states")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The loading view instead of the map.
    Q_PROPERTY(bool showLoading READ showLoading NOTIFY showLoadingChanged)
    Q_PROPERTY(olvani::CityDotModel* dots READ dots CONSTANT)
    // The room the map may take, set by the view; the frame is fitted and centred in it.
    Q_PROPERTY(QSizeF mapSpace READ mapSpace WRITE setMapSpace NOTIFY mapSpaceChanged)
    // The map frame in the coordinates of the map space; empty when there is no map.
    Q_PROPERTY(QRectF frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(double margin READ margin NOTIFY frameChanged)
    // The frame less its margin: where the painters draw.
    Q_PROPERTY(QSizeF viewArea READ viewArea NOTIFY frameChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    // The selected city as loaded (see toVariant(CityCard)); empty without a selection.
    Q_PROPERTY(QVariantMap selected READ selectedCard NOTIFY selectionChanged)
    // The tooltip's top-left corner in frame coordinates.
    Q_PROPERTY(QPointF tooltipPosition READ tooltipPosition NOTIFY tooltipPositionChanged)
    // The source note of the outlines, shown on the map.
    Q_PROPERTY(QString attribution READ attribution CONSTANT)
    // What went wrong with the last load that ended; the view says it in German.
    Q_PROPERTY(Problem problem READ problem NOTIFY problemChanged)
    // Cities of the last load without weather (CitiesMissing), of citiesAsked in all.
    Q_PROPERTY(int missingCities READ missingCities NOTIFY problemChanged)
    Q_PROPERTY(int citiesAsked READ citiesAsked NOTIFY problemChanged)
public:
    enum class Problem {
        None,
        Unreachable,    // no answer: network error, time-out, connection lost
        BadAnswer,      // an answer that could not be read
        ServerStatus,   // an answer with a status other than 200
        CitiesMissing,  // some cities of a state came without weather
    };
    Q_ENUM(Problem)

    ~CityMapState() override;

    bool loading() const { return _loading; }
    bool showLoading() const { return _showLoading; }
    CityDotModel* dots() const { return _dots; }
    QSizeF mapSpace() const { return _space; }
    void setMapSpace(QSizeF space);
    QRectF frame() const { return _frame.frame; }
    double margin() const { return _frame.margin; }
    QSizeF viewArea() const { return _frame.viewArea(); }
    bool hasSelection() const { return _selected.has_value(); }
    QVariantMap selectedCard() const;
    QPointF tooltipPosition() const { return _tooltipPosition; }
    static QString attribution();

    Problem problem() const { return _problem; }
    int missingCities() const { return _missingCities; }
    int citiesAsked() const { return _citiesAsked; }

    const QList<CityWeather>& cities() const { return _cities; }
    const std::optional<CityWeather>& selectedCity() const { return _selected; }

    // A press on the map frame at (x, y) in frame coordinates; presses on the margin do
    // nothing.
    Q_INVOKABLE void pressAt(double x, double y);
    // What a press at (x, y) would select or open, by name, for the pointer's hover
    // look; empty where it would do neither.
    Q_INVOKABLE QString pressTargetAt(double x, double y) const;
    // A tap on the dot of row `row` of `dots`: selects its city; on the dot drawn
    // selected, _tapSelectedDot().
    Q_INVOKABLE void tapDot(int row);
    // A tap on the tooltip.
    Q_INVOKABLE void clearSelection();
    // The refresh button.
    Q_INVOKABLE virtual void refresh() = 0;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void loadingChanged();
    void showLoadingChanged();
    void citiesChanged();
    void mapSpaceChanged();
    void frameChanged();
    void selectionChanged();
    void tooltipPositionChanged();
    void problemChanged();

protected:
    // `service` null: the app's weather service (AppGlobals), as QML creates the states.
    CityMapState(WeatherService* service, QObject* parent);

    // Starts the first load once the view is complete.
    virtual void initState() = 0;
    virtual MapFrame _fitFrame(QSizeF space) const = 0;
    virtual CityMapLook _look() const = 0;
    virtual QPointF _tooltipTopLeft(QPointF cityPoint, QSizeF area) const = 0;
    // A press at `point` of the view area (the frame less its margin) of `area`.
    virtual void _handleTap(QPointF point, QSizeF area) = 0;
    // Whether the loading view replaces the map.
    virtual bool _loadingView() const = 0;
    // The name of what a press at `point` of the view area would select or open.
    virtual QString _pressTarget(QPointF point, QSizeF area) const = 0;
    // A tap on the selected city's dot: clears the selection.
    virtual void _tapSelectedDot() { _setSelected(std::nullopt); }

    // Null when the app has none: the loads then fail as unreachable.
    WeatherService* _service() const { return _weather; }

    void _setLoading(bool loading);
    // The cities and the loading flag in one change.
    void _setCities(QList<CityWeather> cities, bool loading);
    void _setSelected(std::optional<CityWeather> city);
    void _setProblem(Problem problem, int missingCities = 0, int citiesAsked = 0);
    // Fits the frame into the map space again and moves dots and tooltip with it.
    void _relayout();

private:
    void _update();

    QPointer<WeatherService> _weather;
    CityDotModel* _dots;
    QList<CityWeather> _cities;
    bool _loading = true;
    bool _showLoading = true;
    std::optional<CityWeather> _selected;
    QSizeF _space;
    MapFrame _frame;
    QPointF _tooltipPosition;
    Problem _problem = Problem::None;
    int _missingCities = 0;
    int _citiesAsked = 0;
};

}  // namespace olvani
