// The texts of song requests: trimming as the API server trims, the form's
// validator, the submission body, relative times and error answers.
#include "core/song_requests.h"

#include <QTest>

using namespace olvani;
using namespace Qt::StringLiterals;

// The slots are only declared here and defined below in the same order, each table directly before
// the test that reads it.
class TestSongRequests : public QObject {
    Q_OBJECT

private slots:
    void trimBlank_data();
    void trimBlank();
    void requiredFields_data();
    void requiredFields();
    void bodyHasFiveKeysInOrder_data();
    void bodyHasFiveKeysInOrder();
    void relativeTime_data();
    void relativeTime();
    void isoDateTimes_data();
    void isoDateTimes();
    void submitFailure_data();
    void submitFailure();
};

// Blanks are removed at both ends only, and the set is wider than Qt's: it also holds characters
// that are invisible but not white space by Unicode, such as U+200B and U+FEFF.
void TestSongRequests::trimBlank_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("ascii blanks") << u" \t\r\n\v\fAbba \n"_s << u"Abba"_s;
    QTest::newRow("no-break and typographic spaces")
        << u"\u00A0\u2002\u2009\u200A\u202F\u205F\u3000Abba\u1680"_s << u"Abba"_s;
    QTest::newRow("line and paragraph separators, NEL") << u"\u2028\u0085Abba\u2029"_s << u"Abba"_s;
    // The invisible ones QString::trimmed() keeps.
    QTest::newRow("zero-width space") << u"\u200BAbba\u200B"_s << u"Abba"_s;
    QTest::newRow("word joiner and BOM") << u"\u2060\uFEFFAbba\uFEFF"_s << u"Abba"_s;
    QTest::newRow("Mongolian vowel separator") << u"\u180EAbba\u180E"_s << u"Abba"_s;
    // Ordinary and invisible blanks alternate here, so both kinds must be stripped in one pass;
    // trimming one kind after the other would leave some behind.
    QTest::newRow("only invisible blanks") << u" \u200B\u2060\uFEFF\u180E "_s << QString();
    QTest::newRow("inner blanks stay") << u" Daft\u200B Punk "_s << u"Daft\u200B Punk"_s;
    // A zero-width joiner belongs to an emoji sequence; it is no blank.
    QTest::newRow("zero-width joiner stays")
        << u"\u200D\U0001F3B5\u200D"_s << u"\u200D\U0001F3B5\u200D"_s;
    // The guitar sign is a surrogate pair of two UTF-16 units, and trimming must not cut it apart.
    QTest::newRow("emoji at the ends")
        << u"\u200B\U0001F3B8 Rock \U0001F3B8\u200B"_s << u"\U0001F3B8 Rock \U0001F3B8"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestSongRequests::trimBlank() {
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(olvani::trimBlank(text), trimmed);
    // isBlank() has to agree with trimBlank() on every row, so a field that passes as filled
    // cannot become empty once it is trimmed.
    QCOMPARE(isBlank(text), trimmed.isEmpty());
}

// The asterisk in the hint is what makes a field required. An empty error text means that the
// value is accepted.
void TestSongRequests::requiredFields_data() {
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("required, filled") << u"Künstler *"_s << u"Abba"_s << QString();
    QTest::newRow("required, empty") << u"Künstler *"_s << QString() << u"Pflichtfeld"_s;
    QTest::newRow("required, spaces") << u"Dein Name *"_s << u"   "_s << u"Pflichtfeld"_s;
    // A lone zero-width space looks empty to the user and must be refused like ordinary spaces.
    QTest::newRow("required, zero-width space") << u"Titel *"_s << u"\u200B"_s << u"Pflichtfeld"_s;
    QTest::newRow("optional, empty") << u"Nachricht (optional)"_s << QString() << QString();
}

void TestSongRequests::requiredFields() {
    QFETCH(QString, hint);
    QFETCH(QString, value);
    QFETCH(QString, error);
    QCOMPARE(requestFieldError(hint, value), error);
}

// The body is compared byte for byte, so the order of the keys and the absence of spaces matter as
// well as the values.
void TestSongRequests::bodyHasFiveKeysInOrder_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("optional fields empty")
        << QString() << QString()
        << QByteArray(
               R"({"artist":"Abba","title":"Waterloo","requester":"Jo","message":null,"spotifyUrl":null})");
    // Optional fields made up of blanks alone are sent as null, just like empty ones, and their
    // keys are still present.
    QTest::newRow("optional fields blank")
        << u"   "_s << u"\u200B \uFEFF"_s
        << QByteArray(
               R"({"artist":"Abba","title":"Waterloo","requester":"Jo","message":null,"spotifyUrl":null})");
    QTest::newRow("optional fields trimmed")
        << u" Grüße \"aus\" Köln\n"_s << u" spotify:track:abc\u200B"_s
        << QByteArray(
               R"({"artist":"Abba","title":"Waterloo","requester":"Jo","message":"Grüße \"aus\" Köln","spotifyUrl":"spotify:track:abc"})");
}

void TestSongRequests::bodyHasFiveKeysInOrder() {
    QFETCH(QString, message);
    QFETCH(QString, link);
    QFETCH(QByteArray, body);
    // The three required fields have different blanks at their ends, so each row also checks that
    // they are trimmed.
    const RequestForm form{u"\u00A0Abba "_s, u"Waterloo\u2060"_s, u"\tJo"_s, message, link};
    QCOMPARE(requestBody(form), body);
}

// Each unit is rounded down, and the next larger one takes over exactly at its limit: 59.999 s is
// still "gerade eben", while 60 s is "vor 1 Min.".
void TestSongRequests::relativeTime_data() {
    QTest::addColumn<QString>("createdAt");
    QTest::addColumn<QString>("text");
    // Now is 2026-12-14 21:30:00 local time.
    QTest::newRow("30 s ago") << u"2026-12-14T21:29:30"_s << u"gerade eben"_s;
    QTest::newRow("59.999 s ago") << u"2026-12-14T21:29:00.001"_s << u"gerade eben"_s;
    QTest::newRow("1 min ago") << u"2026-12-14T21:29:00"_s << u"vor 1 Min."_s;
    QTest::newRow("59 min 59 s ago") << u"2026-12-14T20:30:01"_s << u"vor 59 Min."_s;
    QTest::newRow("60 min ago") << u"2026-12-14T20:30:00"_s << u"vor 1 Std."_s;
    QTest::newRow("23 h 59 min ago") << u"2026-12-13T21:31:00"_s << u"vor 23 Std."_s;
    // The day text has a single form, so one day also reads "Tagen".
    QTest::newRow("24 h ago") << u"2026-12-13T21:30:00"_s << u"vor 1 Tagen"_s;
    // The distance is 3 days and 12.5 hours, and the half day is dropped.
    QTest::newRow("3 days ago") << u"2026-12-11T09:00:00"_s << u"vor 3 Tagen"_s;
    // A time ahead of now, for example from a clock that differs, shows as just now and not as a
    // negative distance.
    QTest::newRow("in the future") << u"2026-12-14T23:00:00"_s << u"gerade eben"_s;
    QTest::newRow("unparsable") << u"gestern"_s << QString();
    // The text has the right shape, but February has no 30th day. It is treated like unparsable
    // text and gives an empty result.
    QTest::newRow("no such date") << u"2026-02-30T10:00:00"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestSongRequests::relativeTime() {
    QFETCH(QString, createdAt);
    QFETCH(QString, text);
    // Passing the current time in keeps the results independent of the real clock. It is local
    // time, as are the rows, which carry no offset.
    const QDateTime now(QDate(2026, 12, 14), QTime(21, 30));
    QCOMPARE(relativeTimeText(createdAt, now), text);
}

void TestSongRequests::isoDateTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("utc");  // invalid: not a date-time
    const QDateTime at(QDate(2026, 12, 14), QTime(20, 30, 5), Qt::UTC);
    QTest::newRow("UTC, as the API sends it") << u"2026-12-14T20:30:05Z"_s << at;
    QTest::newRow("fraction") << u"2026-12-14T20:30:05.250Z"_s << at.addMSecs(250);
    // QDateTime holds milliseconds, so the digits beyond the third are cut off.
    QTest::newRow("microseconds") << u"2026-12-14T20:30:05.123456Z"_s << at.addMSecs(123);
    QTest::newRow("offset") << u"2026-12-14T22:30:05+02:00"_s << at;
    // The offset is subtracted to reach UTC: 15:00:05 plus 5 h 30 min is 20:30:05, the same
    // instant as the first row.
    QTest::newRow("offset without colon") << u"2026-12-14T15:00:05-0530"_s << at;
    QTest::newRow("space, basic format") << u"20261214 203005z"_s << at;
    // Text without an offset is local time. The expectation is built from local time as well, so
    // the row holds in whichever zone the test runs.
    QTest::newRow("local time") << u"2026-12-14T21:30:05"_s
                                << QDateTime(QDate(2026, 12, 14), QTime(21, 30, 5)).toUTC();
    QTest::newRow("date only") << u"2026-12-14"_s
                               << QDateTime(QDate(2026, 12, 14), QTime(0, 0)).toUTC();
    // The whole text must be a date-time; a valid beginning is not enough.
    QTest::newRow("trailing text") << u"2026-12-14T20:30:05Z!"_s << QDateTime();
    QTest::newRow("hour 25") << u"2026-12-14T25:30:05Z"_s << QDateTime();
    QTest::newRow("offset hour 24") << u"2026-12-14T20:30:05+24:00"_s << QDateTime();
}

void TestSongRequests::isoDateTimes() {
    QFETCH(QString, text);
    QFETCH(QDateTime, utc);
    const QDateTime parsed = parseIsoDateTime(text);
    QCOMPARE(parsed.isValid(), utc.isValid());
    // Invalid results have nothing further to compare, and the time spec below is promised only
    // for valid ones.
    if (!utc.isValid()) return;
    // Whatever offset the text had, the result is in local time, ready for display; the instant
    // itself is compared in UTC.
    QCOMPARE(parsed.timeSpec(), Qt::LocalTime);
    QCOMPARE(parsed.toUTC(), utc);
}

// Three outcomes are told apart: the server's own text, a general message for an object whose
// error is missing or null, and no message when the body cannot be understood.
void TestSongRequests::submitFailure_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");  // empty: the body cannot be read
    QTest::newRow("error text") << QByteArray(R"({"error":"Titel ist zu lang"})")
                                << u"Titel ist zu lang"_s;
    QTest::newRow("object without error") << QByteArray(R"({"id":7})") << u"Fehler beim Senden"_s;
    QTest::newRow("null error") << QByteArray(R"({"error":null})") << u"Fehler beim Senden"_s;
    // An error that is present but not text counts as unreadable and does not fall back to the
    // general message.
    QTest::newRow("error is no text") << QByteArray(R"({"error":{"code":3}})") << QString();
    QTest::newRow("array") << QByteArray(R"(["error"])") << QString();
    QTest::newRow("plain text") << QByteArray("Internal Server Error") << QString();
    QTest::newRow("no body") << QByteArray() << QString();
}

void TestSongRequests::submitFailure() {
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QString readError;
    const std::optional<QString> got = submitFailureMessage(body, &readError);
    QCOMPARE(got.value_or(QString()), message);
    // Exactly one side may be filled: either there is a message for the user, or readError tells
    // why the body could not be read.
    QCOMPARE(readError.isEmpty(), !message.isEmpty());
}

QTEST_APPLESS_MAIN(TestSongRequests)
#include "test_song_requests.moc"
