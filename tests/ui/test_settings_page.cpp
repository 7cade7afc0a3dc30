// The settings page and the reminder bells offscreen, over the radio tab in a route host:
// the gear opens "Einstellungen", whose switch turns the track notifications on and keeps
// that in the preferences; a bell sets a reminder for the selected station, the week's
// schedule shows it, and the settings page lists it and removes it.
#include "data/reminder_service.h"
#include "data/track_notifier.h"
#include "session/listener_alerts.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QTemporaryDir>

// Drives the real QML screens with synthetic mouse and key events and checks each step at both
// ends: the item on screen and the C++ object or stored value behind it. Test slots share the
// fixture and service members, which init() builds anew and cleanup() takes down. Only the
// temporary directory outlives a slot. Effects that may arrive later are polled, while plain
// checks follow a state already waited for.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

namespace {
// The host registers itself with Routes on completion, so pages pushed later open over the
// PlayerScreen.
const QByteArray kRadioTab =
    "import QtQuick\n"
    "import de.olvani.OlvaniFM\n"
    "RouteHost {\n"
    "    id: host\n"
    "    Component.onCompleted: Routes.host = host\n"
    "    PlayerScreen { objectName: \"screen\"; anchors.fill: parent }\n"
    "}\n";
}  // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AudioPlayer::initBackend(); }
    // Order matters: ListenerAlerts takes raw pointers to the session, the reminders and the
    // notifier, so all three must exist first. The final wait keeps a test from clicking before
    // the bell is shown.
    void init() {
        fx.emplace();
        QVERIFY(fx->setUp());
        fx->makeService();
        reminders = std::make_unique<ReminderService>(nullptr, dir.filePath(u"reminders.json"_qs));
        tracks = std::make_unique<TrackNotifier>(nullptr);
        alerts = std::make_unique<ListenerAlerts>(fx->session.get(), reminders.get(), tracks.get(),
                                                  nullptr);
        QVERIFY(fx->load(kRadioTab, {1280, 1700}));
        QVERIFY(
            fx->waitFor([&] { return find(u"nextBell"_qs) && find(u"nextBell"_qs)->isVisible(); }));
    }
    // ListenerAlerts goes before the objects it was given pointers to, and the fixture with the
    // session goes last. The directory is shared, so a reminder file left behind would reach the
    // next test.
    void cleanup() {
        fx->tearDown();
        alerts.reset();
        tracks.reset();
        reminders.reset();
        fx.reset();
        QFile::remove(dir.filePath(u"reminders.json"_qs));
    }

    void gearOpensSettingsWhoseSwitchesPersist() {
        click(find(u"settings"_qs));
        QQuickItem* toggle = nullptr;
        // The lambda stores the item as it polls, so toggle holds the match once the wait
        // succeeds.
        QVERIFY(fx->waitFor([&] { return (toggle = find(u"trackNotificationsSwitch"_qs)); }));
        QTest::qWait(450);  // the page's transition
        QVERIFY(!toggle->property("checked").toBool());
        QVERIFY(find(u"remindersEmpty"_qs)->isVisible());

        click(toggle);
        QTRY_VERIFY(alerts->trackNotifications());
        QVERIFY(tracks->enabled());
        QTRY_COMPARE(fx->prefs.stored.value(ListenerAlerts::trackNotificationsKey), u"true"_qs);
        click(toggle);
        QTRY_VERIFY(!alerts->trackNotifications());
        // Switching off has to store the text "false", not merely leave "true" unwritten.
        QTRY_COMPARE(fx->prefs.stored.value(ListenerAlerts::trackNotificationsKey), u"false"_qs);

        // "Sender vorladen" is on for a new listener; off is kept with the preferences.
        QQuickItem* preconnect = find(u"preconnectSwitch"_qs);
        QVERIFY(preconnect);
        QTRY_VERIFY(preconnect->property("checked").toBool());
        click(preconnect);
        QTRY_VERIFY(!fx->session->preconnectEnabled());
        QVERIFY(!preconnect->property("checked").toBool());
        QTRY_COMPARE(fx->prefs.stored.value(u"preconnectStations"_qs), u"false"_qs);
    }

    void bellSetsAReminderThatSettingsListsAndRemoves() {
        QVERIFY(fx->session->playStationById(u"rock"_qs) == RadioSession::Outcome::done);
        QQuickItem* bell = find(u"nextBell"_qs);
        QCOMPARE(bell->property("icon").toString(), u"notifications_none"_qs);
        click(bell);
        QQuickItem* weekly = nullptr;
        // Visibility is checked too, since an item can be found while it is still hidden.
        QVERIFY(fx->waitFor(
            [&] { return (weekly = find(u"reminderChoice2"_qs)) && weekly->isVisible(); }));
        click(weekly);
        QTRY_COMPARE(reminders->reminders().size(), 1);
        const Reminder set = reminders->reminders().first();
        QCOMPARE(set.slot.show, u"Frühschicht"_qs);
        QCOMPARE(set.stationName, u"Olvani Rock"_qs);
        QVERIFY(set.weekly);
        QTRY_COMPARE(bell->property("icon").toString(), u"notifications_active"_qs);

        // The week's schedule shows the same reminder on its row.
        QTRY_VERIFY(!weekly->isVisible());  // the choice closed the menu
        click(find(u"weekButton"_qs));
        QQuickItem* weekBell = nullptr;
        QVERIFY(fx->waitFor([&] { return (weekBell = find(u"weekBell1"_qs)); }));
        QCOMPARE(weekBell->property("mode").toInt(), 2);
        QCOMPARE(find(u"weekBell0"_qs)->property("mode").toInt(), 0);
        QTest::keyClick(fx->window.get(), Qt::Key_Escape);
        // The sheet must be gone before the next click, which targets the screen beneath it.
        QTRY_VERIFY(!find(u"weekScheduleSheet"_qs));

        click(find(u"settings"_qs));
        QQuickItem* remove = nullptr;
        QVERIFY(fx->waitFor([&] { return (remove = find(u"removeReminder0"_qs)); }));
        QTest::qWait(450);
        QVERIFY(!find(u"remindersEmpty"_qs)->isVisible());
        click(remove);
        QTRY_COMPARE(reminders->reminders().size(), 0);
        QTRY_VERIFY(find(u"remindersEmpty"_qs)->isVisible());
        // A second service on the same path checks the saved state, not just the list in memory.
        QCOMPARE(ReminderService(nullptr, dir.filePath(u"reminders.json"_qs)).reminders().size(),
                 0);
    }

private:
    template <typename T = QQuickItem>
    T* find(const QString& name) {
        return UiFixture::find<T>(fx->window->contentItem(), name);
    }
    // Clicks the item's centre: one 40 by 20 is hit at its local (20, 10). Nothing is scrolled, so
    // the item must already lie inside the window and be at rest. On null, QVERIFY records the
    // failure but returns only from this helper, and the calling test runs on.
    void click(QQuickItem* item) {
        QVERIFY(item);
        const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(fx->window.get(), Qt::LeftButton, Qt::NoModifier, p.toPoint());
    }

    QTemporaryDir dir;
    std::optional<UiFixture> fx;
    std::unique_ptr<ReminderService> reminders;
    std::unique_ptr<TrackNotifier> tracks;
    std::unique_ptr<ListenerAlerts> alerts;
};

QTEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
