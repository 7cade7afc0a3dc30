/*
 * Runs the request form, the request list and the link lookup against the song-request service and
 * reports the outcome through properties, toasts and log lines. Each service call ends in a
 * continuation bound to this object, which hands the HttpResult to the matching _apply method.
 * Sending and resolving hold a flag from before the call to the end of that method and turn away a
 * second call meanwhile; loading the list has no such guard. A successful submission also loads
 * the list again.
 */
#include "ui/requests/song_request_screen_state.h"

#include "core/documents.h"
#include "core/song_requests.h"
#include "core/spotify_link.h"
#include "ui/app_globals.h"
#include "ui/shared/toast_queue.h"

#include <nlohmann/json.hpp>

namespace olvani {

namespace {

void toast(const QString& text, ToastQueue::Tone tone) {
    ToastQueue::instance()->show(text, tone);
}

// A body for a log line: control characters escaped, at most 2000 characters.
QString loggable(const QByteArray& body) {
    QString text = QString::fromUtf8(body.left(2000));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || c == 0x7F) {
            // A line feed becomes the four characters \x0a; the index moves on by 3 and the loop
            // adds 1, so the escape itself is not scanned again.
            const QString escaped = QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
            text.replace(i, 1, escaped);
            i += escaped.size() - 1;
        }
    }
    if (body.size() > 2000) text += QStringLiteral(" …");
    return text;
}

// What a call answers when the app has no song-request service.
QFuture<HttpResult> withoutService() {
    HttpResult result;
    result.error = QStringLiteral("no song-request service");
    return QtFuture::makeReadyFuture(result);
}

}  // namespace

SongRequestScreenState::SongRequestScreenState(QObject* parent)
    : SongRequestScreenState(AppGlobals::instance()->songRequests(), {}, parent) {}

SongRequestScreenState::SongRequestScreenState(SongRequestService* service,
                                               std::function<QDateTime()> clock, QObject* parent)
    : QObject(parent),
      _service(service),
      _clock(std::move(clock)),
      _artistCtrl(new FormField(QStringLiteral("Künstler *"), this)),
      _titleCtrl(new FormField(QStringLiteral("Titel *"), this)),
      _nameCtrl(new FormField(QStringLiteral("Dein Name *"), this)),
      _messageCtrl(new FormField(QStringLiteral("Nachricht (optional)"), this)),
      _spotifyCtrl(new FormField(spotifyLinkHint.toString(), this)),
      _cards(new RequestCardModel(this)) {
    // _now() calls the clock unchecked, and calling an empty std::function throws.
    if (!_clock) _clock = [] { return QDateTime::currentDateTime(); };
    // Editing the link unlocks artist and title; their texts stay.
    connect(_spotifyCtrl, &FormField::textChanged, this, [this] { _setSpotifyLocked(false); });
    // Only the interval is set here; setShown() starts and stops the timer, so the cards of a
    // hidden tab are not updated.
    _clockTimer.setInterval(std::chrono::minutes(1));
    connect(&_clockTimer, &QTimer::timeout, this, [this] { _cards->updateTimeTexts(_now()); });
}

SongRequestScreenState::~SongRequestScreenState() = default;

QDateTime SongRequestScreenState::_now() const {
    return _clock();
}

void SongRequestScreenState::initState() {
    // componentComplete() also comes through here, so a direct call before or after it starts no
    // second load.
    if (_initialised) return;
    _initialised = true;
    _loadRequests();
}

void SongRequestScreenState::setShown(bool shown) {
    if (shown == _shown) return;
    _shown = shown;
    if (_shown) {
        // The timer's first tick comes one full interval after start(); without this call the ages
        // would stay old until then.
        _cards->updateTimeTexts(_now());
        _clockTimer.start();
    } else {
        _clockTimer.stop();
    }
    emit shownChanged();
}

SongRequestScreenState::ListArea SongRequestScreenState::listArea() const {
    // _loading falls with the first answer and is not raised again, so later loads leave the
    // present list on screen.
    if (_loading) return ListArea::Loading;
    return _requestCount == 0 ? ListArea::Empty : ListArea::List;
}

QString SongRequestScreenState::header() const {
    return QStringLiteral("Requests (%1)").arg(_requestCount);
}

// The list.

QFuture<void> SongRequestScreenState::_loadRequests() {
    // _service is a QPointer: a service destroyed in the meantime reads as null and leads to the
    // error result.
    return (_service ? _service->loadRequests() : withoutService())
        .then(this, [this](const HttpResult& result) { _applyRequests(result); });
}

// A failure keeps the old rows and count, but every path ends alike: loading is over and
// listChanged goes out. After a failed first load the count is still 0, so the list area turns to
// Empty.
void SongRequestScreenState::_applyRequests(const HttpResult& result) {
    if (result.failed()) {
        qCWarning(lcRequests).noquote() << QStringLiteral("Load requests error: ") + result.error;
    } else if (!result.ok()) {
        qCInfo(lcRequests) << "the request list answered with status" << result.status;
    } else {
        QString error;
        const std::optional<nlohmann::json> list = parseDocument(result.body, error);
        if (!list) {
            qCWarning(lcRequests).noquote() << QStringLiteral("Load requests error: ") + error;
        } else if (!list->is_array()) {
            qCInfo(lcRequests) << "the request list is no JSON array; the old list stays";
        } else {
            const QDateTime now = _now();
            QList<RequestCardRow> rows;
            for (const nlohmann::json& request : *list) {
                if (rows.size() == maxCards) break;
                rows.append(buildRequestCard(request, now));
            }
            // Counts the whole answer, not the rows: 40 requests give 25 cards under "Requests
            // (40)".
            _requestCount = int(list->size());
            _cards->setRows(std::move(rows));
        }
    }
    _loading = false;
    emit listChanged();
}

void SongRequestScreenState::pullRefresh() {
    // Pulls may overlap, so their loads are counted: two pulls go 0, 1, 2, 1, 0 and signal only at
    // the first and the last step. Counting up comes before the load, whose end counts down.
    ++_refreshingLoads;
    if (_refreshingLoads == 1) emit refreshingChanged();
    _loadRequests().then(this, [this] {
        --_refreshingLoads;
        if (_refreshingLoads == 0) emit refreshingChanged();
    });
}

// Sending.

bool SongRequestScreenState::_validate() {
    // Every field shows its own result, not only the first invalid one.
    bool valid = true;
    // validate() stands left of && so that it runs even when an earlier field has failed. The link
    // is not among these fields, so its text cannot stop a submission.
    for (FormField* field : {_artistCtrl, _titleCtrl, _nameCtrl, _messageCtrl})
        valid = field->validate() && valid;
    return valid;
}

QFuture<void> SongRequestScreenState::_submitRequest() {
    if (_sending) return QtFuture::makeReadyFuture();
    if (!_validate()) return QtFuture::makeReadyFuture();
    // Raised before the call so that _applySubmission() lowers it afterwards, even if the answer
    // is ready at once.
    _setSending(true);
    const RequestForm form{_artistCtrl->text(), _titleCtrl->text(), _nameCtrl->text(),
                           _messageCtrl->text(), _spotifyCtrl->text()};
    return (_service ? _service->submitRequest(form) : withoutService())
        .then(this, [this](const HttpResult& result) { _applySubmission(result); });
}

void SongRequestScreenState::_applySubmission(const HttpResult& result) {
    if (result.ok()) {
        // The name stays for the next request.
        for (FormField* field : {_artistCtrl, _titleCtrl, _messageCtrl, _spotifyCtrl})
            field->setText({});
        // Does nothing if clearing the link has already unlocked the fields through textChanged.
        _setSpotifyLocked(false);
        toast(QStringLiteral("Song-Request gesendet!"), ToastQueue::Tone::Success);
        _loadRequests();
    } else {
        QString error = result.error;
        // Stays empty when no answer came or the body yields no message; both cases end in the
        // connection toast, and the reason goes to the log.
        std::optional<QString> message;
        if (!result.failed()) message = submitFailureMessage(result.body, &error);
        if (message) {
            qCInfo(lcRequests).noquote()
                << "the request was refused with status" << result.status << *message;
            toast(*message, ToastQueue::Tone::Error);
        } else {
            qCWarning(lcRequests).noquote() << QStringLiteral("Submit request error: ") + error;
            toast(QStringLiteral("Verbindung fehlgeschlagen"), ToastQueue::Tone::ConnectionError);
        }
    }
    _setSending(false);
}

// The Spotify link.

QFuture<void> SongRequestScreenState::_resolveSpotify() {
    const QString link = trimBlank(_spotifyCtrl->text());
    if (link.isEmpty() || _resolving) return QtFuture::makeReadyFuture();
    if (!isSpotifyLink(link)) {
        toast(QStringLiteral("Bitte gib einen gültigen Spotify-Link ein"),
              ToastQueue::Tone::Warning);
        return QtFuture::makeReadyFuture();
    }
    _setResolving(true);
    return (_service ? _service->resolveSpotify(link) : withoutService())
        .then(this, [this](const HttpResult& result) { _applySpotify(result); });
}

void SongRequestScreenState::_applySpotify(const HttpResult& result) {
    if (result.failed()) {
        _spotifyFailed(result.error);
    } else {
        qCDebug(lcRequests).noquote()
            << QStringLiteral("Spotify response: %1 ").arg(result.status) + loggable(result.body);
        if (!result.ok()) {
            _setSpotifyLocked(false);
            toast(spotifyFailureMessage(result.status, result.body), ToastQueue::Tone::Error);
        } else {
            QString error;
            const std::optional<SpotifyTrack> track = readSpotifyTrack(result.body, &error);
            if (!track) {
                _spotifyFailed(error);
            } else {
                // A value the answer leaves empty keeps the field's text; both lock all the same.
                if (!track->artist.isEmpty()) _artistCtrl->setText(track->artist);
                if (!track->title.isEmpty()) _titleCtrl->setText(track->title);
                // Only the link field's textChanged is tied to unlocking, so filling in artist and
                // title does not lift the lock.
                _setSpotifyLocked(true);
                toast(QStringLiteral("Geladen: ") + track->artist + QStringLiteral(" - ") +
                          track->title,
                      ToastQueue::Tone::Success);
            }
        }
    }
    _setResolving(false);
}

// Shared by a call that failed and an ok answer that cannot be read. Unlocking lets the user fill
// in artist and title by hand.
void SongRequestScreenState::_spotifyFailed(const QString& error) {
    qCWarning(lcRequests).noquote() << QStringLiteral("Spotify resolve error: ") + error;
    _setSpotifyLocked(false);
    toast(QStringLiteral("Verbindung fehlgeschlagen – bitte erneut versuchen"),
          ToastQueue::Tone::ConnectionError);
}

// This setter and the two below signal only a real change, so callers may set a state that already
// holds.
void SongRequestScreenState::_setSending(bool sending) {
    if (sending == _sending) return;
    _sending = sending;
    emit sendingChanged();
}

void SongRequestScreenState::_setResolving(bool resolving) {
    if (resolving == _resolving) return;
    _resolving = resolving;
    emit resolvingChanged();
}

void SongRequestScreenState::_setSpotifyLocked(bool locked) {
    if (locked == _spotifyLocked) return;
    _spotifyLocked = locked;
    emit spotifyLockedChanged();
}

}  // namespace olvani
