// The values of one station card, as a table, and how the card model tells a new
// list: no QML, no player, no server.
#include "ui/radio/station_card.h"
#include "ui/radio/station_card_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace olvani;

// Checks the two halves of the station cards: how buildStationCard turns a station, its optional
// live status and a context into the values one card shows, and how StationCardModel::setRows gets
// from one list to the next. Qt Test pairs each slot with the _data slot of the same name and runs
// it once per table row, so a new case is usually just a new row. The helpers build stations,
// statuses and rows from short ids, and idsOf reads a model back into the same form for
// comparison. The metatype declarations serve the table columns that carry these types.
Q_DECLARE_METATYPE(olvani::Station)
Q_DECLARE_METATYPE(std::optional<olvani::LiveStatus>)
Q_DECLARE_METATYPE(olvani::StationCardContext)

namespace {

// The table relies on the texts made here: "Genre pop" is the second line expected for id "pop"
// when there is no artist.
Station station(const QString& id, Availability availability) {
    Station s;
    s.id = id;
    s.name = QStringLiteral("Olvani ") + id;
    s.genre = QStringLiteral("Genre ") + id;
    s.availability = availability;
    return s;
}

LiveStatus status(qint64 listeners, OptText artist, OptText title, OptText streamTitle = {}) {
    LiveStatus st;
    st.listeners = listeners;
    st.artist = std::move(artist);
    st.title = std::move(title);
    st.streamTitle = std::move(streamTitle);
    return st;
}

// Ids are separated by spaces, and every row gets the same line1. Two calls that differ only in
// line1 therefore give rows that differ in that value alone.
QList<StationCardRow> rowsOf(const QString& ids, const QString& line1 = {}) {
    QList<StationCardRow> rows;
    // Skipping empty parts makes "" an empty list instead of one row with an empty id.
    for (const QString& id : ids.split(u' ', Qt::SkipEmptyParts)) {
        StationCardRow row;
        row.stationId = id;
        row.name = QStringLiteral("Olvani ") + id;
        row.line1 = line1;
        rows << row;
    }
    return rows;
}

QString idsOf(const StationCardModel& model) {
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids << model.data(model.index(i), StationCardModel::StationIdRole).toString();
    return ids.join(u' ');
}

}  // namespace

// There are no init or cleanup slots and no members, so table rows share nothing.
class TestStationCard : public QObject {
    Q_OBJECT

private slots:
    void row_data();
    void row();
    void modelTellsChangesAsRows_data();
    void modelTellsChangesAsRows();
};

// The first three columns are the input, the rest the expected card. Values must be streamed in
// the order the columns are added. The enums travel as int, and row() casts them the same way.
void TestStationCard::row_data() {
    QTest::addColumn<Station>("station");
    QTest::addColumn<std::optional<LiveStatus>>("status");
    QTest::addColumn<StationCardContext>("context");
    QTest::addColumn<QString>("badgeText");
    QTest::addColumn<int>("badge");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<double>("artOpacity");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("action");

    using B = CardBadge::Kind;
    using F = CardFrame::Kind;
    using A = CardAction::Kind;
    const Station pop = station(QStringLiteral("pop"), Availability::available);
    const QString tagline = pop.tagline();
    // Both contexts name "rock", which no row uses as its station, so these cards stay unselected.
    // They differ only in the last flag, which decides between "LADE…" and "NICHT LIVE" when there
    // is no status.
    const StationCardContext loaded{QStringLiteral("rock"), {}, PlayState::idle, true};
    const StationCardContext loading{QStringLiteral("rock"), {}, PlayState::idle, false};
    auto selected = [](PlayState state) {
        return StationCardContext{QStringLiteral("pop"), {}, state, true};
    };
    const auto milesSoWhat = status(12, QStringLiteral("Miles"), QStringLiteral("So What"));

    QTest::newRow("artist and title")
        << pop << std::optional(milesSoWhat) << loaded << "LIVE · 12" << int(B::Live)
        << "Miles – So What" << false << "Miles" << 1.0 << int(F::Plain) << int(A::Play);
    // Without an artist the second line falls back to the genre.
    QTest::newRow("stream title only")
        << pop << std::optional(status(4, {}, {}, QStringLiteral("Rock Nonstop"))) << loaded
        << "LIVE · 4" << int(B::Live) << "Rock Nonstop" << false << "Genre pop" << 1.0
        << int(F::Plain) << int(A::Play);
    QTest::newRow("title without artist")
        << pop << std::optional(status(1, {}, QStringLiteral("Solo"))) << loaded << "LIVE · 1"
        << int(B::Live) << "Solo" << false << "Genre pop" << 1.0 << int(F::Plain) << int(A::Play);
    QTest::newRow("before the first poll")
        << pop << std::optional<LiveStatus>() << loading << "LADE…" << int(B::Loading) << tagline
        << false << "Genre pop" << 0.38 << int(F::Plain) << int(A::Play);
    QTest::newRow("no status after the poll")
        << pop << std::optional<LiveStatus>() << loaded << "NICHT LIVE" << int(B::Offline)
        << tagline << false << "Genre pop" << 0.38 << int(F::Plain) << int(A::Play);
    // The badge and the dimming follow the availability, while both text lines still come from the
    // status.
    QTest::newRow("unknown availability with a status")
        << station(QStringLiteral("x"), Availability::unknown) << std::optional(milesSoWhat)
        << loaded << "NICHT LIVE" << int(B::Offline) << "Miles – So What" << false << "Miles"
        << 0.38 << int(F::Plain) << int(A::Play);
    // Maintenance wins over the live status and over the loading flag, and replaces both lines,
    // the badge and the action.
    QTest::newRow("maintenance with a live status")
        << station(QStringLiteral("klassik"), Availability::maintenance)
        << std::optional(milesSoWhat) << loading << "WARTUNG" << int(B::Maintenance) << "In Wartung"
        << true << "Gleich wieder da" << 0.38 << int(F::Plain) << int(A::Maintenance);
    QTest::newRow("coming soon") << station(QStringLiteral("remix"), Availability::comingSoon)
                                 << std::optional<LiveStatus>() << loaded << "BALD"
                                 << int(B::ComingSoon) << "Bald auf Sendung" << true
                                 << "Wir arbeiten daran" << 0.38 << int(F::Plain)
                                 << int(A::ComingSoon);
    QTest::newRow("selected and playing")
        << pop << std::optional(milesSoWhat) << selected(PlayState::playing) << "LIVE · 12"
        << int(B::Live) << "Miles – So What" << false << "Miles" << 1.0 << int(F::Active)
        << int(A::Pause);
    // Buffering counts as playing here: the same active frame and the same Pause action.
    QTest::newRow("selected and connecting")
        << pop << std::optional(milesSoWhat) << selected(PlayState::buffering) << "LIVE · 12"
        << int(B::Live) << "Miles – So What" << false << "Miles" << 1.0 << int(F::Active)
        << int(A::Pause);
    // Idle and paused both keep the card marked as selected but offer Play again.
    QTest::newRow("selected, stopped elsewhere")
        << pop << std::optional(milesSoWhat) << selected(PlayState::idle) << "LIVE · 12"
        << int(B::Live) << "Miles – So What" << false << "Miles" << 1.0 << int(F::Selected)
        << int(A::Play);
    QTest::newRow("selected and paused")
        << pop << std::optional(milesSoWhat) << selected(PlayState::paused) << "LIVE · 12"
        << int(B::Live) << "Miles – So What" << false << "Miles" << 1.0 << int(F::Selected)
        << int(A::Play);
}

void TestStationCard::row() {
    // The fetched locals hide the helper functions station() and status() in this body.
    QFETCH(Station, station);
    QFETCH(std::optional<LiveStatus>, status);
    QFETCH(StationCardContext, context);
    const StationCardRow row = buildStationCard(station, status, context);
    QTEST(row.badgeText, "badgeText");
    // QTEST reads the column as the type of its first argument, so without the cast the enum would
    // not match the int column.
    QTEST(int(row.badge), "badge");
    QTEST(row.line1, "line1");
    QTEST(row.line1Warning, "warning");
    QTEST(row.line2, "line2");
    QTEST(row.artOpacity, "artOpacity");
    QTEST(int(row.frame), "frame");
    QTEST(int(row.action), "action");
    QCOMPARE(row.selected, context.selectedId == station.id);
    QCOMPARE(row.stationId, station.id);
}

void TestStationCard::modelTellsChangesAsRows_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("first list") << ""
                                << "a b c";
    QTest::newRow("same list") << "a b c d"
                               << "a b c d";
    QTest::newRow("one more at the end") << "a b c"
                                         << "a b c d";
    QTest::newRow("new ones between") << "a b c"
                                      << "x a y z b c";
    QTest::newRow("some gone") << "a b c d e"
                               << "b d";
    QTest::newRow("reversed") << "a b c d"
                              << "d c b a";
    // Here b and d go, x arrives, and the survivors a, c, e end up in reverse order, all in one
    // setRows call.
    QTest::newRow("gone, new and moved at once") << "a b c d e"
                                                 << "e x c a";
    QTest::newRow("listed twice") << "a a b"
                                  << "b a";
    QTest::newRow("emptied") << "a b"
                             << "";
}

// Every card whose station stays listed keeps its row (a persistent index follows
// it, so its delegate stays), the model never resets, and a row that only changed
// its values says so.
void TestStationCard::modelTellsChangesAsRows() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    StationCardModel model;
    // Attached before the first setRows, so it checks the model's signals and structure during the
    // fill as well as the change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(rowsOf(before));
    QHash<QString, QPersistentModelIndex> kept;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QString id = model.data(model.index(i), StationCardModel::StationIdRole).toString();
        // For an id listed twice the first row is the one followed. In "a a b" to "b a" that first
        // a has to survive.
        if (!kept.contains(id)) kept.insert(id, QPersistentModelIndex(model.index(i)));
    }
    // The spies start after the first fill, so its signals are not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy counted(&model, &StationCardModel::countChanged);

    // The new first line makes every surviving row differ from before, so each one has a change to
    // report.
    model.setRows(rowsOf(after, QStringLiteral("neu")));
    QCOMPARE(idsOf(model), after);
    QCOMPARE(resets.count(), 0);
    // The count is announced once if the size differs and not at all otherwise: 5 to 4 rows gives
    // one signal, a reversal none.
    QCOMPARE(counted.count(), rowsOf(before).size() == rowsOf(after).size() ? 0 : 1);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        // Ids that are gone are skipped. An empty "after" splits into one empty string, which
        // matches no id.
        if (!after.split(u' ').contains(it.key())) continue;
        QVERIFY2(it.value().isValid(), qPrintable(it.key()));
        QCOMPARE(it.value().data(StationCardModel::StationIdRole).toString(), it.key());
        QCOMPARE(it.value().data(StationCardModel::Line1Role).toString(), QStringLiteral("neu"));
    }
    // Only the rows that stayed had values to change, and only their first line.
    int kinds = 0;
    for (const QList<QVariant>& args : std::as_const(changed)) {
        // The third argument of dataChanged is the list of roles. An empty list, which in Qt means
        // all roles, would fail here.
        QCOMPARE(args.at(2).value<QList<int>>(), QList<int>{StationCardModel::Line1Role});
        ++kinds;
    }
    // This is an upper bound, because one signal may cover several neighbouring rows and removed
    // rows send none.
    QVERIFY(kinds <= kept.size());

    // The same list again changes nothing.
    changed.clear();
    // The rows are built afresh with equal values, so the model has to compare contents to stay
    // silent.
    model.setRows(rowsOf(after, QStringLiteral("neu")));
    QCOMPARE(changed.count(), 0);
}

// Runs on a plain core application, so no display is needed.
QTEST_GUILESS_MAIN(TestStationCard)
#include "test_station_card.moc"
