// Spotify links: the test a link passes before it is sent, the form-encoded
// request address, and the API's answers.
#include "core/spotify_link.h"

#include <QTest>

using namespace olvani;
using namespace Qt::StringLiterals;

// The slots are declared here and defined below. Each _data function must be a slot too, since Qt
// Test looks it up by name.
class TestSpotifyLink : public QObject {
    Q_OBJECT

private slots:
    void linkTest_data();
    void linkTest();
    void requestAddress_data();
    void requestAddress();
    void trackAnswer_data();
    void trackAnswer();
    void failureAnswer_data();
    void failureAnswer();
};

void TestSpotifyLink::linkTest_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("web player track")
        << u"https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"_s << true;
    // The scheme may be missing; the domain alone is enough.
    QTest::newRow("web domain without scheme")
        << u"spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"_s << true;
    QTest::newRow("www") << u"https://www.spotify.com/de/"_s << true;
    QTest::newRow("URI") << u"spotify:track:4uLU6hMCjMI75M1A2tKUQC"_s << true;
    // The open.spotify host passes with another ending than .com, and with http as well as https.
    QTest::newRow("web player host on another domain") << u"http://open.spotify.link/xyz"_s << true;
    // A URI counts at the very start of the text only. Text in front of it, as in a pasted
    // sentence, makes the link fail.
    QTest::newRow("URI not at the start") << u"listen: spotify:track:4uLU6h"_s << false;
    QTest::newRow("Apple Music") << u"https://music.apple.com/de/album/waterloo/1422648512"_s
                                 << false;
    QTest::newRow("Deezer") << u"https://www.deezer.com/track/3135556"_s << false;
    QTest::newRow("YouTube") << u"https://youtu.be/Sj_9CiNkkn4"_s << false;
    // The bare name is neither a domain nor a URI, so looking for the word anywhere in the text
    // would be too loose.
    QTest::newRow("the word alone") << u"spotify"_s << false;
}

void TestSpotifyLink::linkTest() {
    QFETCH(QString, link);
    QFETCH(bool, accepted);
    QCOMPARE(isSpotifyLink(link), accepted);
}

void TestSpotifyLink::requestAddress_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QByteArray>("query");
    // The link has to travel as one value. Left bare, its & would end the value and make y=1 a
    // parameter of the request itself. The expected text is split inside %3D; the adjacent
    // literals join again.
    QTest::newRow("web link") << u"https://open.spotify.com/track/abc?si=x&y=1"_s
                              << QByteArray(
                                     "url=https%3A%2F%2Fopen.spotify.com%2Ftrack%2Fabc%3Fsi%"
                                     "3Dx%26y%3D1");
    QTest::newRow("URI") << u"spotify:track:abc"_s << QByteArray("url=spotify%3Atrack%3Aabc");
    // In form encoding a space becomes +, so a real plus has to become %2B. The ü turns into its
    // two UTF-8 bytes, C3 and BC, while ~ - . _ stay as they are and ! is escaped.
    QTest::newRow("space, plus, umlaut, unreserved")
        << u"a b+ü~-._!"_s << QByteArray("url=a+b%2B%C3%BC~-._%21");
}

void TestSpotifyLink::requestAddress() {
    QFETCH(QString, link);
    QFETCH(QByteArray, query);
    const QUrl url = spotifyResolveUrl(u"http://127.0.0.1:9"_s, link);
    // Comparing the encoded bytes shows an address that was decoded or encoded twice on the way,
    // such as %253A in place of %3A. The address is only built here; nothing is sent.
    QCOMPARE(url.toEncoded(), "http://127.0.0.1:9/fm/api/spotify?" + query);
}

void TestSpotifyLink::trackAnswer_data() {
    QTest::addColumn<QByteArray>("body");
    // Tells whether the body can be read at all. An unreadable body has blank artist and title
    // columns, which the test does not look at.
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::newRow("both") << QByteArray(R"({"artist":"Abba","title":"Waterloo"})") << true
                          << u"Abba"_s << u"Waterloo"_s;
    QTest::newRow("empty title") << QByteArray(R"({"artist":"Abba","title":""})") << true
                                 << u"Abba"_s << QString();
    // A null or absent field becomes empty text and the answer still counts as read.
    QTest::newRow("null and missing")
        << QByteArray(R"({"artist":null})") << true << QString() << QString();
    // A field of the wrong type spoils the whole answer, even though the artist next to it is
    // fine.
    QTest::newRow("title is a number")
        << QByteArray(R"({"artist":"Abba","title":7})") << false << QString() << QString();
    QTest::newRow("array") << QByteArray(R"([{"artist":"Abba"}])") << false << QString()
                           << QString();
    QTest::newRow("no JSON") << QByteArray("<html>") << false << QString() << QString();
}

void TestSpotifyLink::trackAnswer() {
    QFETCH(QByteArray, body);
    QFETCH(bool, read);
    QFETCH(QString, artist);
    QFETCH(QString, title);
    QString error;
    const std::optional<SpotifyTrack> track = readSpotifyTrack(body, &error);
    QCOMPARE(track.has_value(), read);
    // The error text is filled exactly when there is no track, so a caller can rely on either one.
    QCOMPARE(error.isEmpty(), read);
    // Leaves before the optional is dereferenced, which would be undefined without a value.
    if (!track) return;
    QCOMPARE(track->artist, artist);
    QCOMPARE(track->title, title);
}

void TestSpotifyLink::failureAnswer_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    // With nothing usable in the body the message falls back to the status code.
    QTest::newRow("404 without body") << 404 << QByteArray() << u"Fehler (404)"_s;
    // The server's own text wins and replaces the code, provided it is a JSON string; null and
    // true in the rows below do not qualify.
    QTest::newRow("error text") << 400 << QByteArray(R"({"error":"Kein Track-Link"})")
                                << u"Kein Track-Link"_s;
    QTest::newRow("null error") << 404 << QByteArray(R"({"error":null})") << u"Fehler (404)"_s;
    QTest::newRow("error is no text")
        << 500 << QByteArray(R"({"error":true})") << u"Fehler (500)"_s;
    // A body that is not JSON, such as a gateway's plain text, is not passed on to the user.
    QTest::newRow("plain text") << 502 << QByteArray("Bad Gateway") << u"Fehler (502)"_s;
}

void TestSpotifyLink::failureAnswer() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QCOMPARE(spotifyFailureMessage(status, body), message);
}

QTEST_APPLESS_MAIN(TestSpotifyLink)
#include "test_spotify_link.moc"
