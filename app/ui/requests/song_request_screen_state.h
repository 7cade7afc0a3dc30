// The requests tab's state: the request form (five fields, validated on
// demand), sending a request, the list of requests the API reports, and the
// Spotify link that the API resolves into artist and title, which then stay
// locked until the link is edited. It lives as long as the shell, so typed
// text and the list survive switching tabs; answers that arrive after it is
// gone are dropped.
#pragma once

#include "data/song_request_service.h"
#include "ui/requests/form_field.h"
#include "ui/requests/request_card.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>

#include <chrono>
#include <functional>

namespace olvani {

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

    // The app's song-request service (AppGlobals), as QML creates the state.
    explicit SongRequestScreenState(QObject* parent = nullptr);
    // `clock` gives the local wall-clock time the cards' ages are counted from; empty: the
    // system clock.
    explicit SongRequestScreenState(SongRequestService* service,
                                    std::function<QDateTime()> clock = {},
                                    QObject* parent = nullptr);
    ~SongRequestScreenState() override;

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
    // How often the cards' time texts ("vor 5 Min.") follow the clock while the tab is shown.
    void setClockInterval(std::chrono::milliseconds interval) { _clockTimer.setInterval(interval); }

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

    QPointer<SongRequestService> _service;
    std::function<QDateTime()> _clock;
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
