/*
 * Feeds JSON text through the readers for live station data and compares the numbers, texts,
 * stations, status objects and track labels that come out with fixed values. Most checks are
 * pairs: Qt Test calls the slot ending in _data first to fill a table, then calls the slot of the
 * same name once per row, and QFETCH takes the columns by name. The basic readers asInt, asStr and
 * clean are pinned first; the station and status tests then show the same leniency on whole
 * objects. Each row parses its own text, so the tests share no state and can run in any order.
 */
#include "core/live_data.h"
#include "olvani/build_config.h"

#include <nlohmann/json.hpp>

#include <QTest>

using nlohmann::json;
using namespace olvani;

// Qt Test finds the private slots through the meta-object and runs them as tests, so a helper
// without arguments added under this label would run as a test too.
class TestLiveData : public QObject {
    Q_OBJECT
private slots:
    // The value column holds JSON source, so a JSON string needs its own escaped quotes: "42" is
    // the number, "\"42\"" the text.
    void asInt_data() {
        QTest::addColumn<QString>("value");  // JSON text
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << "42" << qint64(42);
        QTest::newRow("float with zero fraction") << "128.0" << qint64(128);
        QTest::newRow("half up") << "7.5" << qint64(8);
        // Halves go away from zero on both sides. Adding 0.5 and rounding down would also turn 7.5
        // into 8, but would make -2.5 into -2.
        QTest::newRow("negative half away from zero") << "-2.5" << qint64(-3);
        QTest::newRow("text with spaces") << "\"  42 \"" << qint64(42);
        QTest::newRow("signed text") << "\"-17\"" << qint64(-17);
        QTest::newRow("plus sign") << "\"+5\"" << qint64(5);
        // Text counts as a whole integer or not at all: the number 7.5 rounds to 8, while the text
        // "7.5" gives 0 and not a partial 7.
        QTest::newRow("fraction as text") << "\"7.5\"" << qint64(0);
        QTest::newRow("letters") << "\"abc\"" << qint64(0);
        QTest::newRow("lone sign") << "\"-\"" << qint64(0);
        // About 1e20, past the qint64 limit of about 9.2e18. Text that overflows falls back to 0,
        // unlike the numbers further down, which clamp to the limit.
        QTest::newRow("overflowing text") << "\"99999999999999999999\"" << qint64(0);
        QTest::newRow("null") << "null" << qint64(0);
        QTest::newRow("boolean") << "true" << qint64(0);
        QTest::newRow("list") << "[1]" << qint64(0);
        QTest::newRow("object") << "{\"a\":1}" << qint64(0);
        // Converting a double outside the range of qint64 is undefined behaviour in C++, so the
        // limit has to be applied before the cast, not after it.
        QTest::newRow("huge float clamps") << "1e300" << std::numeric_limits<qint64>::max();
        // This is 2^64 - 1, which the JSON library stores as an unsigned integer. Reinterpreted as
        // signed it would come out as -1 instead of the maximum.
        QTest::newRow("huge unsigned clamps") << "18446744073709551615"
                                              << std::numeric_limits<qint64>::max();
    }
    void asInt() {
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        // The qualified name is needed: inside the class a plain asInt finds this slot, which
        // takes no argument. The same holds for asStr and clean below.
        QCOMPARE(olvani::asInt(json::parse(value.toStdString())), expected);
    }

    void asStr_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << "null" << "";
        QTest::newRow("integer") << "5" << "5";
        QTest::newRow("fraction") << "12.5" << "12.5";
        // The shortest text that reads back as the same number: as the server sent it.
        QTest::newRow("shortest round trip") << "-265.4427723310923" << "-265.4427723310923";
        QTest::newRow("tenth") << "0.1" << "0.1";
        // The integer 5 and the float 5.0 keep different texts, so a float stays recognisable as
        // one even when its fraction is zero.
        QTest::newRow("whole float keeps its fraction") << "5.0" << "5.0";
        QTest::newRow("negative zero") << "-0.0" << "-0.0";
        // Very large and very small floats switch to an exponent with a sign and at least two
        // digits, hence 1e+300 here and 1.5e-07 below.
        QTest::newRow("large float") << "1e300" << "1e+300";
        // From 2^53 on as well: the shortest digits, not every digit of the exact value.
        QTest::newRow("float from 2^53")
            << "8.790488749890146e+16" << "87904887498901460.0";
        QTest::newRow("2^53") << "9007199254740992.0" << "9007199254740992.0";
        QTest::newRow("negative, beyond 2^53")
            << "-8.790488749890146e+16" << "-87904887498901460.0";
        QTest::newRow("small float") << "1.5e-7" << "1.5e-07";
        // Integers must not pass through a double: above 2^53 doubles cannot hold every integer,
        // and this one would end in 680 instead of 678.
        QTest::newRow("large integer") << "123456789012345678" << "123456789012345678";
        QTest::newRow("boolean") << "false" << "false";
        // The doubled backslash leaves \n for the JSON parser, which turns it into a real line
        // break. Trimming therefore has to remove line breaks as well as spaces.
        QTest::newRow("trimmed") << "\"  Radio Eins \\n\"" << "Radio Eins";
        QTest::newRow("umlauts") << "\"Schlagerstübchen\"" << "Schlagerstübchen";
    }
    void asStr() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(olvani::asStr(json::parse(value.toStdString())), expected);
    }

    // Placeholders are compared after trimming and lower-casing, and the whole text has to match.
    // That is why " Stream Name " is junk while "various artists", which merely begins with one,
    // is kept.
    void clean_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("junk");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("unknown mixed case") << "UnKnoWn" << true;
        QTest::newRow("null") << "NULL" << true;
        QTest::newRow("stream name") << " Stream Name " << true;
        QTest::newRow("unspecified description") << "Unspecified description" << true;
        QTest::newRow("various") << "various" << true;
        QTest::newRow("no title") << "No Title" << true;
        QTest::newRow("placeholder inside a longer text") << "various artists" << false;
        QTest::newRow("real title") << "Wonderwall" << false;
        // A no-break space in front and an ideographic space behind: trimming has to know Unicode
        // white space, or the placeholder would slip through.
        QTest::newRow("no-break spaces around") << "\u00a0Unknown\u3000" << true;
        // U+212A lower-cases to the plain letter k, so the text becomes "unknown" and matches.
        QTest::newRow("kelvin sign lower-cases to k") << "UN\u212ANOWN" << true;
        // Lower-casing keeps the long s apart from s; case folding would not.
        QTest::newRow("long s") << "\u017Ftream name" << false;
    }
    void clean() {
        QFETCH(QString, text);
        QFETCH(bool, junk);
        QCOMPARE(isJunk(text), junk);
        // Both functions must agree on each row: junk becomes an empty optional, the rest comes
        // back as given. The kept rows have no outer white space, so trimming of kept text shows
        // in liveStatus(), where "  Song " arrives as "Song".
        QCOMPARE(olvani::clean(text), junk ? OptText() : OptText(text));
    }

    // Outer spaces are tolerated but case is not: " coming_soon " is recognised, "Available" is
    // not. Whatever matches no name ends as unknown, so a misspelt, missing or non-text value
    // never reads as available.
    void stationAvailability_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<Availability>("expected");
        QTest::newRow("available") << R"({"availability":"available"})" << Availability::available;
        QTest::newRow("coming soon") << R"({"availability":" coming_soon "})"
                                     << Availability::comingSoon;
        QTest::newRow("maintenance") << R"({"availability":"maintenance"})"
                                     << Availability::maintenance;
        QTest::newRow("capitalised") << R"({"availability":"Available"})" << Availability::unknown;
        QTest::newRow("missing") << R"({})" << Availability::unknown;
        QTest::newRow("number") << R"({"availability":1})" << Availability::unknown;
    }
    void stationAvailability() {
        QFETCH(QString, object);
        QFETCH(Availability, expected);
        QCOMPARE(Station::fromJson(json::parse(object.toStdString())).availability, expected);
    }

    void stationFields() {
        // The two raw literals join into one JSON text. The \/ reaches the parser unchanged and is
        // read as a plain slash, and the unknown key "extra" is ignored.
        const auto s = Station::fromJson(json::parse(
            R"({"id":" pop ","name":"Olvani Pop","genre":"Pop","streamUrl":"http:\/\/x\/pop")"
            R"(,"extra":[1,2]})"));
        QCOMPARE(s.id, u"pop");
        QCOMPARE(s.name, u"Olvani Pop");
        QCOMPARE(s.genre, u"Pop");
        QCOMPARE(s.streamUrl, u"http:" "//x/pop");
        // The tagline is looked up by id, so this also depends on the trimming of " pop ": with
        // its spaces the id would miss the fixed entry.
        QCOMPARE(s.tagline(), u"Die Charts. Ohne Werbepause.");
        // Odd input never throws: a non-object reads as an object without keys.
        const auto empty = Station::fromJson(json::parse("[1,2,3]"));
        QVERIFY(empty.id.isEmpty() && empty.streamUrl.isEmpty());
        // A numeric id is taken over as text instead of being dropped.
        QCOMPARE(Station::fromJson(json::parse(R"({"id":7})")).id, u"7");
    }

    // One answer with mixed types: listeners arrives as text, the peak as 30.4, which rounds to
    // 30, and the sample rate as text. The artist "UNKNOWN" is a placeholder, so display() shows
    // the title alone.
    void liveStatus() {
        const auto s = LiveStatus::fromJson(json::parse(R"({
            "stream_title":"Artist - Song","artist":"UNKNOWN","title":"  Song ",
            "listeners":"12","listeners_peak":30.4,"bitrate":128,"samplerate":"44100",
            "channels":2,"server_type":"audio/mpeg"})"));
        QCOMPARE(s.artist, OptText());
        QCOMPARE(s.title, OptText(u"Song"_qs));
        QCOMPARE(s.display(), OptText(u"Song"_qs));
        QCOMPARE(s.listeners, 12);
        QCOMPARE(s.listenersPeak, 30);
        QCOMPARE(s.samplerate, 44100);
        QCOMPARE(s.formatLabel(), u"MP3 · 128 kbps · Stereo");

        // With no keys present, texts become empty optionals and numbers 0, so a caller can tell a
        // missing title from an empty one but not a missing count from zero.
        const auto missing = LiveStatus::fromJson(json::object());
        QCOMPARE(missing.streamTitle, OptText());
        QCOMPARE(missing.serverType, OptText());
        QCOMPARE(missing.listeners, 0);
        QCOMPARE(missing.display(), OptText());
    }

    void display_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");  // "<none>" for none
        QTest::newRow("artist and title") << R"({"artist":"A","title":"T","stream_title":"S"})"
                                          << "A – T";
        QTest::newRow("title only") << R"({"title":"T","stream_title":"S"})" << "T";
        // An artist without a title is not enough for a line of its own; the stream title takes
        // its place.
        QTest::newRow("artist without title") << R"({"artist":"A","stream_title":"S"})" << "S";
        QTest::newRow("stream title only") << R"({"stream_title":"S"})" << "S";
        // The text "null" is a placeholder like the others, so nothing is left to show and the
        // result is an empty optional.
        QTest::newRow("nothing") << R"({"stream_title":"null"})" << "<none>";
    }
    void display() {
        QFETCH(QString, object);
        QFETCH(QString, expected);
        const OptText d = LiveStatus::fromJson(json::parse(object.toStdString())).display();
        QCOMPARE(d.value_or(u"<none>"_qs), expected);
    }

    void formatLabel_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mp3 stereo")
            << R"({"server_type":"audio/mpeg","bitrate":128,"channels":2})"
            << "MP3 · 128 kbps · Stereo";
        // A bitrate or channel count of 0 counts as unknown, and the part vanishes together with
        // its separator.
        QTest::newRow("aacp alone") << R"({"server_type":"audio/aacp","bitrate":0,"channels":0})"
                                    << "AACP";
        QTest::newRow("mono only") << R"({"channels":1})" << "Mono";
        QTest::newRow("no slash") << R"({"server_type":"ogg","bitrate":"96"})" << "OGG · 96 kbps";
        // "audio/mpeg" becomes MP3 on an exact match. Other types show the part after the slash in
        // upper case, so "audio/MPEG" yields MPEG.
        QTest::newRow("mpeg is case-sensitive") << R"({"server_type":"audio/MPEG"})" << "MPEG";
        QTest::newRow("nothing") << R"({})" << "";
    }
    void formatLabel() {
        QFETCH(QString, object);
        QFETCH(QString, expected);
        QCOMPARE(LiveStatus::fromJson(json::parse(object.toStdString())).formatLabel(), expected);
    }

    void trackPlay() {
        // Fixed times keep the test independent of the clock: the end lies 95 seconds after the
        // start, which heardFor() must return.
        const QDateTime t0(QDate(2026, 12, 15), QTime(10, 0, 0));
        TrackPlay withArtist{u"Nena"_qs, u"99 Luftballons"_qs, t0, t0.addSecs(95)};
        QCOMPARE(withArtist.label(), u"Nena – 99 Luftballons");
        QVERIFY(withArtist.shareText().startsWith(
            u"Nena – 99 Luftballons – gerade auf Olvani FM gehört 🎧 "_qs));
        // The address comes from the build configuration, so the test holds for whatever address
        // is set there.
        QVERIFY(withArtist.shareText().endsWith(QString::fromUtf8(build::websiteUrl)));
        QCOMPARE(withArtist.heardFor(), std::chrono::seconds(95));

        TrackPlay titleOnly{std::nullopt, u"Jingle"_qs, t0, t0};
        QCOMPARE(titleOnly.label(), u"Jingle");
    }

    // Case and every kind of white space (Unicode, not only ASCII) fold away.
    void trackKey_data() {
        // A key is the folded artist, a bar and the folded title. In "Song\t Title\n" the tab and
        // space shrink to one space and the line break at the end disappears, giving "song title".
        QTest::addColumn<OptText>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::newRow("ASCII runs")
            << OptText(u"  The  Band"_qs) << u"Song\t Title\n"_qs << u"the band|song title"_qs;
        QTest::newRow("no artist") << OptText() << u"A  B"_qs << u"|a b"_qs;
        // An empty artist and a missing one must give the same key, or one track could count as
        // two.
        QTest::newRow("empty artist") << OptText(u""_qs) << u"a b"_qs << u"|a b"_qs;
        const QList<std::pair<const char*, char16_t>> spaces = {
            {"no-break space", 0x00a0},  {"figure space", 0x2007},
            {"narrow no-break", 0x202f}, {"ideographic space", 0x3000},
            {"em space", 0x2003},        {"ogham space mark", 0x1680},
            {"line separator", 0x2028},  {"paragraph separator", 0x2029},
            {"next line", 0x0085},       {"medium math space", 0x205f},
        };
        // Each character is tried at the start, doubled between words, next to an ordinary space
        // and at the end, so mixed runs must shrink to one space as well.
        for (const auto& [name, space] : spaces) {
            const QString s(QChar{space});
            QTest::newRow(name) << OptText(s + u"Die" + s + s + u"Band"_qs)
                                << u"So" + s + u" What" + s << u"die band|so what"_qs;
        }
        // Not white space: a zero-width space stays part of the word.
        QTest::newRow("zero-width space")
            << OptText() << u"So\u200bWhat"_qs << u"|so\u200bwhat"_qs;
    }
    void trackKey() {
        QFETCH(OptText, artist);
        QFETCH(QString, title);
        QTEST(TrackPlay::keyOf(artist, title), "key");
        // The bar keeps the two parts apart: "a|b" and "ab|" differ, while plain joining would
        // give "ab" for both.
        QVERIFY(TrackPlay::keyOf(u"A"_qs, u"B"_qs) != TrackPlay::keyOf(u"AB"_qs, u""_qs));
    }
};

// Starts a QCoreApplication without a GUI, so no display is needed. The .moc include has to follow
// because a class with Q_OBJECT in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestLiveData)
#include "test_live_data.moc"
