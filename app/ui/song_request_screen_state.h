// The requests tab's state: the request form (five fields, validated on
// demand), sending a request, the list of requests the API reports, and the
// Spotify link that the API resolves into artist and title, which then stay
// locked until the link is edited. It lives as long as the shell, so typed
// text and the list survive switching tabs; answers that arrive after it is
// gone are dropped.
#pragma once

#include "ui/form_field.h"
#include "ui/request_card.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace olvani {

Q_DECLARE_LOGGING_CATEGORY(lcRequests)

class HttpClient;
struct HttpResult;

struct SongRequestConfig {
    QString apiBaseUrl;  // empty: the build constant
    std::chrono::milliseconds listTimeout{8'000};
    std::chrono::milliseconds submitTimeout{10'000};
    std::chrono::milliseconds spotifyTimeout{15'000};
    qint64 maxBodyBytes = 4 * 1024 * 1024;
    std::function<QDateTime()> clock;  // local wall-clock time; empty: the system clock
    // How often the cards' time texts ("vor 5 Min.") follow the clock while the tab is shown.
    std::chrono::milliseconds clockInterval{60'000};
};

class SongRequestScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The five text controllers, in the order of the screen.
    Q_PROPERTY(olvani::FormField* spotifyField READ spotifyField CONSTANT)
    Q_PROPERTY(olvani::FormField* artistField READ artistField CONSTANT)
    Q_PROPERTY(olvani::FormField* titleField READ titleField CONSTANT)
    Q_PROPERTY(olvani::FormField* nameField READ nameField CONSTANT)
    Q_PROPERTY(olvani::FormField* messageField READ messageField CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    Q_PROPERTY(ListArea listArea READ listArea NOTIFY listChanged)
    // "Requests (N)", N counting every request the API sent.
    Q_PROPERTY(QString header READ header NOTIFY listChanged)
    // The cards of the first 25 requests, in the API's order.
    Q_PROPERTY(olvani::RequestCardModel* cards READ cards CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool resolving READ resolving NOTIFY resolvingChanged)
    Q_PROPERTY(bool spotifyLocked READ spotifyLocked NOTIFY spotifyLockedChanged)
    // Whether the tab is on screen, set by the view: the time texts follow the clock
    // meanwhile, and catch up at once when it shows again.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
public:
    // What the list area shows: a spinner until the first load ends, the empty
    // state, or the header and the cards.
    enum class ListArea { Loading, Empty, List };
    Q_ENUM(ListArea)

    static constexpr int maxCards = 25;

    explicit SongRequestScreenState(QObject* parent = nullptr);
    explicit SongRequestScreenState(SongRequestConfig config, QObject* parent = nullptr);
    ~SongRequestScreenState() override;

    // The configuration of states that QML creates (tests point it at a loopback server).
    static void setDefaultConfig(std::optional<SongRequestConfig> config);

    FormField* spotifyField() const { return _spotifyCtrl; }
    FormField* artistField() const { return _artistCtrl; }
    FormField* titleField() const { return _titleCtrl; }
    FormField* nameField() const { return _nameCtrl; }
    FormField* messageField() const { return _messageCtrl; }
    bool loading() const { return _loading; }
    ListArea listArea() const;
    QString header() const;
    int requestCount() const { return _requestCount; }
    RequestCardModel* cards() const { return _cards; }
    bool refreshing() const { return _refreshingLoads > 0; }
    bool sending() const { return _sending; }
    bool resolving() const { return _resolving; }
    bool spotifyLocked() const { return _spotifyLocked; }
    bool shown() const { return _shown; }
    void setShown(bool shown);
    bool clockRunning() const { return _clockTimer.isActive(); }

    void classBegin() override {}
    void componentComplete() override { initState(); }
    // Starts the first load of the list (once).
    void initState();

    // The send button: validates, then sends; ignored while a request is being sent.
    Q_INVOKABLE void submit() { _submitRequest(); }
    // The Spotify card's search button; ignored while a link is being resolved.
    Q_INVOKABLE void resolveSpotify() { _resolveSpotify(); }
    // Pull-to-refresh: `refreshing` stays true until the load has ended.
    Q_INVOKABLE void pullRefresh();

    QFuture<void> _loadRequests();
    QFuture<void> _submitRequest();
    QFuture<void> _resolveSpotify();

signals:
    void listChanged();
    void refreshingChanged();
    void sendingChanged();
    void resolvingChanged();
    void spotifyLockedChanged();
    void shownChanged();

private:
    void _applyRequests(const HttpResult& result);
    void _applySubmission(const HttpResult& result);
    void _applySpotify(const HttpResult& result);
    void _spotifyFailed(const QString& error);
    bool _validate();
    void _setSending(bool sending);
    void _setResolving(bool resolving);
    void _setSpotifyLocked(bool locked);
    QDateTime _now() const;

    SongRequestConfig _config;
    HttpClient* _http;
    FormField* _artistCtrl;
    FormField* _titleCtrl;
    FormField* _nameCtrl;
    FormField* _messageCtrl;
    FormField* _spotifyCtrl;
    RequestCardModel* _cards;
    int _requestCount = 0;
    bool _initialised = false;
    bool _loading = true;
    bool _sending = false;
    bool _resolving = false;
    bool _spotifyLocked = false;
    int _refreshingLoads = 0;
    bool _shown = false;
    QTimer _clockTimer;
};

}  // namespace olvani
