// End to end: the requests tab's state against the local radio network
// (network/olvani-network) on free loopback ports: a request is sent and shows
// up after the reload; the moderation command approves it and a refresh shows
// "Genehmigt". A link of the network's Spotify catalogue fills and locks
// artist and title.
#include "data/http_client.h"
#include "local_network.h"
#include "ui/requests/song_request_screen_state.h"
#include "ui/shared/toast_queue.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <nlohmann/json.hpp>

using namespace olvani;
using namespace Qt::StringLiterals;

namespace {

template <typename T>
bool finish(QFuture<T> future, int timeoutMs = 15000) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// The card of the request by `artist`, if the list shows it.
std::optional<RequestCardRow> cardOf(const SongRequestScreenState& st, const QString& artist) {
    for (const RequestCardRow& row : st.cards()->rows())
        if (row.artist == artist) return row;
    return std::nullopt;
}

}  // namespace

class TestE2eSongRequests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        _network = std::make_unique<test::LocalNetwork>(QStringLiteral(OLVANI_SOURCE_DIR),
                                                        QStringLiteral(OLVANI_BUILD_DIR));
        QVERIFY2(_network->start(90000), qPrintable(_network->log()));
        ToastQueue::instance()->setDurationMs(1);
    }
    void cleanupTestCase() { _network.reset(); }

    void sendThenApprove() {
        SongRequestConfig config;
        config.apiBaseUrl = _network->apiBaseUrl();
        SongRequestService service(config);
        SongRequestScreenState st(&service);
        st.initState();
        QTRY_VERIFY_WITH_TIMEOUT(!st.loading(), 10000);

        const QString artist = u"E2E Band "_s + QUuid::createUuid().toString(QUuid::Id128).left(8);
        st.artistField()->setText(artist);
        st.titleField()->setText(u"Probelauf"_s);
        st.nameField()->setText(u"  Testhörer\u200B"_s);
        st.messageField()->setText(u"Grüße aus dem Test"_s);
        QSignalSpy toasts(ToastQueue::instance(), &ToastQueue::shown);
        QVERIFY(finish(st._submitRequest()));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), u"Song-Request gesendet!"_s);

        // The reload after sending shows the new request.
        QTRY_VERIFY_WITH_TIMEOUT(cardOf(st, artist).has_value(), 10000);
        RequestCardRow card = *cardOf(st, artist);
        QCOMPARE(card.title, u"Probelauf"_s);
        QCOMPARE(card.requester, u"Testhörer"_s);  // trimmed like the server trims
        QCOMPARE(card.message, u"Grüße aus dem Test"_s);
        QCOMPARE(card.statusLabel, u"Ausstehend"_s);
        QCOMPARE(card.timeText, u"gerade eben"_s);
        QCOMPARE(st.cards()->rows().first().artist, artist);  // newest first

        // The moderation command approves it; a refresh shows it.
        const QString id = idOf(artist);
        QVERIFY(!id.isEmpty());
        QVERIFY2(_network->ctl({u"set-request-status"_s, id, u"approved"_s}),
                 qPrintable(_network->log()));
        QVERIFY(finish(st._loadRequests()));
        card = *cardOf(st, artist);
        QCOMPARE(card.status, RequestStatus::Kind::Approved);
        QCOMPARE(card.statusLabel, u"Genehmigt"_s);
    }

    void catalogueLinkFillsAndLocks() {
        SongRequestConfig config;
        config.apiBaseUrl = _network->apiBaseUrl();
        SongRequestService service(config);
        SongRequestScreenState st(&service);
        st.spotifyField()->setText(
            u"https://open.spotify.com/intl-de/track/8aJeqZdxuqj7DGWr9EphGP?si=1"_s);
        QVERIFY(finish(st._resolveSpotify()));
        QVERIFY(st.spotifyLocked());
        QCOMPARE(st.artistField()->text(), u"Rostfrei"_s);
        QCOMPARE(st.titleField()->text(), u"Dieselherz"_s);

        // A track the catalogue lacks: the server's 404 with its own text; unlocked.
        st.spotifyField()->setText(u"spotify:track:0000000000000000000000"_s);
        QVERIFY(!st.spotifyLocked());
        QSignalSpy toasts(ToastQueue::instance(), &ToastQueue::shown);
        QVERIFY(finish(st._resolveSpotify()));
        QVERIFY(!st.spotifyLocked());
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(ToastQueue::instance()->tone(), ToastQueue::Tone::Error);
        QCOMPARE(toasts.first().first().toString(), u"Titel nicht im Katalog gefunden."_s);
    }

private:
    // The id the API gave the request by `artist`.
    QString idOf(const QString& artist) {
        HttpClient http;
        QFuture<HttpResult> answer = http.get(QUrl(_network->apiBaseUrl() + u"/fm/api/requests"));
        if (!finish(answer) || !answer.result().ok()) return {};
        for (const auto& request : nlohmann::json::parse(answer.result().body.toStdString()))
            if (request.value("artist", "") == artist.toStdString())
                return QString::number(request.value("id", 0));
        return {};
    }

    std::unique_ptr<test::LocalNetwork> _network;
};

QTEST_MAIN(TestE2eSongRequests)
#include "test_e2e_song_requests.moc"
