// The readers of the station list, statuses and schedule documents: accepted
// shapes, shapes that are ignored or refused, and hostile bodies.
#include "core/documents.h"

#include <QTest>

using namespace olvani;
using namespace Qt::StringLiterals;

// The data tables below carry this enum in a column, and QTest moves column values around by their
// meta-type.
Q_DECLARE_METATYPE(olvani::DocumentOutcome)

namespace {
// Gives valid JSON for any depth from 1 up: nested(2) is [[]], with an empty array innermost.
// Whatever wraps the result in a body adds its own levels to the depth.
QByteArray nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}
}  // namespace

// QTest pairs each slot with the slot of the same name plus _data, and runs the test once per row
// of that table. A row must fill the columns in the order they were added.
class TestDocuments : public QObject {
    Q_OBJECT
private slots:
    void stations_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<DocumentOutcome>("outcome");
        QTest::addColumn<QStringList>("ids");
        const auto ok = DocumentOutcome::ok;
        const auto error = DocumentOutcome::error;
        QTest::newRow("bare array")
            << QByteArray(R"([{"id":"a"},{"id":"b"}])") << ok << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("object member") << QByteArray(R"({"stations":[{"id":"b"},{"id":"a"}]})")
                                       << ok << QStringList{u"b"_s, u"a"_s};
        QTest::newRow("object without member")
            << QByteArray(R"({"other":1})") << ok << QStringList{};
        QTest::newRow("member null") << QByteArray(R"({"stations":null})") << ok << QStringList{};
        QTest::newRow("document null") << QByteArray("null") << ok << QStringList{};
        // The first four elements are not objects; the next two have a blank id and no id. The
        // number 7 is kept and comes back as the text "7".
        QTest::newRow("non-objects skipped, blank ids dropped")
            << QByteArray(R"([1,"x",null,[],{"id":"  "},{"name":"no id"},{"id":7},{"id":"c"}])")
            << ok << QStringList{u"7"_s, u"c"_s};
        // A missing or null member means an empty list, but a member that is present with the
        // wrong kind of value is an error.
        QTest::newRow("member of another kind")
            << QByteArray(R"({"stations":{"id":"a"}})") << error << QStringList{};
        QTest::newRow("number") << QByteArray("42") << error << QStringList{};
        QTest::newRow("invalid json") << QByteArray("[{\"id\":") << error << QStringList{};
        QTest::newRow("empty body") << QByteArray() << error << QStringList{};
        // The bytes ff and fe occur nowhere in valid UTF-8, so the whole body is refused, not just
        // this id.
        QTest::newRow("invalid utf-8")
            << QByteArray("[{\"id\":\"a\xff\xfe\"}]") << error << QStringList{};
        QTest::newRow("too deep") << QByteArray("[{\"id\":" + nested(5000) + "}]") << error
                                  << QStringList{};
        // The outer array and object bring this body to 102 levels. An id that is an array becomes
        // its own JSON text without spaces, here 100 opening and 100 closing brackets.
        QTest::newRow("deep but allowed id is printed")
            << QByteArray("[{\"id\":" + nested(100) + "}]") << ok
            << QStringList{QString::fromLatin1(nested(100))};
        // Depth has to be counted outside strings. The escaped quote after the 5000 brackets does
        // not end the string, so it belongs to the expected id.
        QTest::newRow("brackets inside strings do not count")
            << QByteArray("[{\"id\":\"" + QByteArray(5000, '[') + "\\\"\"}]") << ok
            << QStringList{QString(5000, u'[') + u'"'};
    }
    void stations() {
        QFETCH(QByteArray, body);
        const StationsDocument doc = readStationsDocument(body);
        QTEST(doc.outcome, "outcome");
        QStringList ids;
        for (const Station& s : doc.stations) ids << s.id;
        QTEST(ids, "ids");
        // The error text must be empty exactly when the outcome is ok, so this holds for each row
        // without a column of its own.
        QCOMPARE(doc.error.isEmpty(), doc.outcome == DocumentOutcome::ok);
    }

    void statuses_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<DocumentOutcome>("outcome");
        QTest::addColumn<QStringList>("ids");          // document order
        QTest::addColumn<QList<qint64>>("listeners");  // -1: no status
        // Listeners given as the text "12" read as 12. The value 5 is no object, so "mid" keeps
        // its place in the list but has no status.
        QTest::newRow("document order kept")
            << QByteArray(R"({"zeta":{"listeners":3},"alpha":{"listeners":"12"},"mid":5})")
            << DocumentOutcome::ok << QStringList{u"zeta"_s, u"alpha"_s, u"mid"_s}
            << QList<qint64>{3, 12, -1};
        // The second "a" replaces the value without moving the entry. An empty object is still a
        // status, with 0 listeners, unlike the -1 of a missing one.
        QTest::newRow("repeated key: first place, last value")
            << QByteArray(R"({"a":{"listeners":1},"b":{},"a":{"listeners":9}})")
            << DocumentOutcome::ok << QStringList{u"a"_s, u"b"_s} << QList<qint64>{9, 0};
        QTest::newRow("nested keys are not members")
            << QByteArray(R"({"a":{"listeners":1,"x":{"b":2}}})") << DocumentOutcome::ok
            << QStringList{u"a"_s} << QList<qint64>{1};
        QTest::newRow("empty object")
            << QByteArray("{}") << DocumentOutcome::ok << QStringList{} << QList<qint64>{};
        // Valid JSON of the wrong type is told apart from a body that cannot be read: wrongKind
        // here, error in the rows below.
        QTest::newRow("array is another kind")
            << QByteArray("[]") << DocumentOutcome::wrongKind << QStringList{} << QList<qint64>{};
        QTest::newRow("string is another kind") << QByteArray("\"x\"") << DocumentOutcome::wrongKind
                                                << QStringList{} << QList<qint64>{};
        QTest::newRow("invalid json")
            << QByteArray("{\"a\":") << DocumentOutcome::error << QStringList{} << QList<qint64>{};
        // The byte c3 opens a two-byte sequence, but 28 is a plain bracket and cannot continue it.
        QTest::newRow("invalid utf-8 key")
            << QByteArray("{\"\xc3\x28\":{}}") << DocumentOutcome::error << QStringList{}
            << QList<qint64>{};
        QTest::newRow("too deep") << QByteArray("{\"a\":" + nested(200) + "}")
                                  << DocumentOutcome::error << QStringList{} << QList<qint64>{};
    }
    void statuses() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        QFETCH(QList<qint64>, listeners);
        const StatusesDocument doc = readStatusesDocument(body);
        QTEST(doc.outcome, "outcome");
        QStringList gotIds;
        QList<qint64> gotListeners;
        for (const auto& [id, status] : doc.statuses.entries()) {
            gotIds << id;
            gotListeners << (status ? status->listeners : -1);
            // An entry without a status is listed by entries(), yet find() must return null for
            // it, so the list and the lookup have to agree.
            QCOMPARE(doc.statuses.find(id) != nullptr, status.has_value());
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotListeners, listeners);
    }

    void schedule_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<DocumentOutcome>("outcome");
        QTest::addColumn<QStringList>("shows");
        QTest::newRow("array, non-objects skipped")
            << QByteArray(R"([{"day":"Montag","show":"A"},3,null,{"show":"B"}])")
            << DocumentOutcome::ok << QStringList{u"A"_s, u"B"_s};
        // Unlike the station list, a schedule wrapped in an object is not unwrapped.
        QTest::newRow("object is another kind")
            << QByteArray(R"({"schedule":[]})") << DocumentOutcome::wrongKind << QStringList{};
        QTest::newRow("invalid json")
            << QByteArray("[{]") << DocumentOutcome::error << QStringList{};
        // This row and the next pin the limit from both sides: 129 levels are refused and 128
        // pass. The accepted body yields no shows because its one element is an array, not an
        // object.
        QTest::newRow("too deep") << nested(129) << DocumentOutcome::error << QStringList{};
        QTest::newRow("at the depth limit") << nested(128) << DocumentOutcome::ok << QStringList{};
    }
    void schedule() {
        QFETCH(QByteArray, body);
        const ScheduleDocument doc = readScheduleDocument(body);
        QTEST(doc.outcome, "outcome");
        QStringList shows;
        for (const ShowSlot& s : doc.schedule) shows << s.show;
        QTEST(shows, "shows");
    }
};

// The tests run without an application object. The moc file is included after it because the
// Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestDocuments)
#include "test_documents.moc"
