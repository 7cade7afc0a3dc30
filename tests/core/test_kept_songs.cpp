// The kept songs: one entry per song, newest first, at most 500, their texts and file format.
#include "core/kept_songs.h"

#include <QTest>

using namespace olvani;

namespace {
// A null artist gives a song without one. The time is always 21:xx on 31.12.2026, with minute
// telling apart two keepings of a song.
KeptSong song(const char* artist, const char* title, int minute = 0) {
    return {artist ? OptText(QString::fromUtf8(artist)) : std::nullopt, QString::fromUtf8(title),
            u"rock"_qs, u"Olvani Rock"_qs, QDateTime(QDate(2026, 12, 31), QTime(21, minute))};
}
}  // namespace

class TestKeptSongs : public QObject {
    Q_OBJECT
private slots:
    void keptOnceNewestFirstAtMost500() {
        QList<KeptSong> songs;
        keepSong(songs, song("A", "One"));
        keepSong(songs, song("B", "Two"));
        keepSong(songs, song("a", "ONE  ", 5));  // the same song: moves to the top
        QCOMPARE(songs.size(), 2);
        QCOMPARE(songs[0].title, u"ONE  "_qs);
        // The entry now reads "a" and "ONE  ", yet the key of "A" and "one" finds it: case and
        // trailing spaces do not count.
        QVERIFY(isKept(songs, TrackPlay::keyOf(u"A"_qs, u"one"_qs)));
        QVERIFY(removeKeptSong(songs, songs[0].key()));
        QVERIFY(!removeKeptSong(songs, u"|nothing"_qs));
        // "Two" is still in the list, so 511 songs pass through. The limit drops it and 0 to 9,
        // leaving 509 down to 10, which is 500.
        for (int i = 0; i < 510; ++i) keepSong(songs, song("X", qPrintable(QString::number(i))));
        QCOMPARE(songs.size(), maxKeptSongs);
        QCOMPARE(songs.first().title, u"509"_qs);
        QCOMPARE(songs.last().title, u"10"_qs);  // the oldest went
    }

    void texts() {
        const KeptSong s = song("Die Ärzte", "Schrei nach Liebe");
        QCOMPARE(s.label(), u"Die Ärzte – Schrei nach Liebe"_qs);
        QVERIFY(s.shareText().startsWith(u"Die Ärzte – Schrei nach Liebe – gerade auf Olvani FM"_qs));
        // The line for one song leaves out the year; the exported list below includes it.
        QCOMPARE(s.keptLine(), u"Olvani Rock · 31.12. 21:00"_qs);
        QCOMPARE(keptSongsText({s}), u"Gemerkte Songs – Olvani FM\n\n"
                                     u"Die Ärzte – Schrei nach Liebe (Olvani Rock, 31.12.2026 21:00)\n"_qs);
    }

    // The search terms stay one path segment, whatever the title holds.
    void spotifySearch() {
        // A bare slash would split the path and a bare question mark would start the query, so
        // both must come out percent-encoded.
        QCOMPARE(song("AC/DC", "T.N.T. ?").spotifySearchUrl().toString(QUrl::FullyEncoded),
                 u"https://open.spotify.com/search/AC%2FDC%20T.N.T.%20%3F"_qs);
        // Without an artist the search is the title alone, with no space before it.
        QCOMPARE(song(nullptr, "Solo").spotifySearchUrl().path(), u"/search/Solo"_qs);
    }

    void fileRoundTripAndDamage() {
        const QList<KeptSong> list{song("A", "One"), song(nullptr, "Two", 3)};
        QCOMPARE(keptSongsFromJson(keptSongsToJson(list)), list);
        // Text whose top level is not an array is refused as a whole, with none as the result. In
        // an array, bad entries are dropped one by one, so the next line gets an empty list
        // instead.
        QCOMPARE(keptSongsFromJson("{\"title\":\"x\"}"), std::nullopt);
        QCOMPARE(keptSongsFromJson("[{\"title\":\"\"}, 7]"), QList<KeptSong>{});
    }
};

// Runs without an application object, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestKeptSongs)
#include "test_kept_songs.moc"
