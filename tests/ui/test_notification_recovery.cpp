// The notification-permission recovery: the native side's report over the permissions
// channel, the 1-second wait, the dialog shown once, and its two actions. The native side
// is this test's handler of the channel (preferences and the settings call).
#include "data/local_prefs.h"
#include "data/method_channel.h"
#include "ui/app_state.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

namespace {

const QString kReport = QStringLiteral("onNotificationPermissionResult");

// The native side: preferences in memory, and the settings call, which records whether
// the dialog was still open at that moment and fails when told to.
struct NativeSide : FakePrefs {
    QStringList settingsCalls;  // "open" or "closed": the dialog's state at the call
    bool settingsFail = false;
    std::function<bool()> dialogOpen;

    NativeSide() {
        otherMethods = [this](const QString&, const QVariant&) {
            settingsCalls << (dialogOpen() ? u"open"_qs : u"closed"_qs);
            if (settingsFail)
                return MethodChannel::error(u"unavailable"_qs, u"no settings program"_qs);
            return MethodChannel::reply();
        };
    }
};

void report(const QVariant& allowed) {
    MethodChannel::invokeFromNative(MethodChannel::permissions, kReport, allowed);
}

}  // namespace

class TestNotificationRecovery : public QObject {
    Q_OBJECT

private slots:
    // The app's style, whose buttons write their text in capitals unless told otherwise.
    void initTestCase() { QQuickStyle::setStyle(u"Material"_qs); }
    void init();
    void cleanup();

    void reportShowsTheDialogOnce_data();
    void reportShowsTheDialogOnce();
    void dialogTexts();
    void reportDuringTeardownShowsNothing();
    void activateClosesBeforeTheSettingsCall_data();
    void activateClosesBeforeTheSettingsCall();
    void otherCallsAreAnsweredAndIgnored();

private:
    QQuickItem* dialogItem() const;
    bool dialogShown() const;
    void load();

    std::optional<UiFixture> fx;
    std::unique_ptr<NativeSide> native;
    QPointer<OlvaniFMAppState> state;
};

void TestNotificationRecovery::init() {
    LocalPrefs::resetForTesting();
    native = std::make_unique<NativeSide>();
    native->dialogOpen = [this] { return dialogShown(); };
    native->install();
    fx.emplace();
    load();
}

void TestNotificationRecovery::load() {
    QQuickItem* root = fx->load(
        "import QtQuick\nimport de.olvani.OlvaniFM\n"
        "Item { property alias appState: s\n"
        "  OlvaniFMAppState { id: s }\n"
        "  NotificationRecoveryDialog { appState: s }\n}\n",
        {800, 600});
    QVERIFY(root);
    state = qvariant_cast<OlvaniFMAppState*>(root->property("appState"));
    QVERIFY(state);
}

void TestNotificationRecovery::cleanup() {
    delete fx->root.data();
    fx->window.reset();
    fx->engine.reset();
    fx.reset();
    MethodChannel::setNativeHandler(MethodChannel::permissions, {});
}

QQuickItem* TestNotificationRecovery::dialogItem() const {
    // The popup's content lives in the window's overlay while it is open.
    return fx && fx->window ? UiFixture::find(fx->window->contentItem(), u"recoveryBody"_qs)
                            : nullptr;
}

bool TestNotificationRecovery::dialogShown() const {
    QQuickItem* body = dialogItem();
    return state && state->recoveryDialogOpen() && body && body->isVisible();
}

void TestNotificationRecovery::reportShowsTheDialogOnce_data() {
    QTest::addColumn<QVariant>("allowed");
    QTest::addColumn<bool>("shows");
    QTest::newRow("allowed") << QVariant(true) << false;
    QTest::newRow("not allowed") << QVariant(false) << true;
    QTest::newRow("none counts as not allowed") << QVariant() << true;
}

void TestNotificationRecovery::reportShowsTheDialogOnce() {
    QFETCH(QVariant, allowed);
    QFETCH(bool, shows);
    QElapsedTimer clock;
    clock.start();
    report(allowed);
    if (!shows) {
        QTest::qWait(1500);
        QVERIFY(!dialogShown());
        QVERIFY(!native->stored.contains(u"notifDialogShown"_qs));
        return;
    }
    QTest::qWait(700);
    QVERIFY(!dialogShown());  // a second passes first
    QTRY_VERIFY_WITH_TIMEOUT(dialogShown(), 3000);
    QVERIFY(clock.elapsed() >= 1000);
    QCOMPARE(native->stored.value(u"notifDialogShown"_qs), u"1");

    // "Später" closes it; the next report changes nothing.
    QMetaObject::invokeMethod(state, "recoveryLater");
    QTRY_VERIFY(!dialogShown());
    report(false);
    QTest::qWait(1500);
    QVERIFY(!dialogShown());

    // Nor does a new run of the root view once the flag is stored.
    delete fx->root.data();
    load();
    report(false);
    QTest::qWait(1500);
    QVERIFY(!dialogShown());
    QVERIFY(native->settingsCalls.isEmpty());
}

void TestNotificationRecovery::dialogTexts() {
    report(false);
    QTRY_VERIFY_WITH_TIMEOUT(dialogShown(), 3000);
    QQuickItem* overlay = fx->window->contentItem();
    QCOMPARE(UiFixture::find(overlay, u"recoveryTitle"_qs)->property("text").toString(),
             u"Benachrichtigungen sind aus");
    QCOMPARE(dialogItem()->property("text").toString(),
             QStringLiteral("Damit du die Wiedergabe (Play/Pause) und den aktuellen Song in der "
                            "Statusleiste siehst, muss Olvani FM Benachrichtigungen senden dürfen "
                            "– aktuell sind sie für diese App deaktiviert.\n\n"
                            "Ein Tipp auf „Aktivieren\" öffnet die Notification-Einstellungen "
                            "von Olvani FM. Dort nur noch einmal auf den Schalter tippen – "
                            "fertig."));
    QCOMPARE(UiFixture::find(overlay, u"recoveryLater"_qs)->property("text").toString(), u"Später");
    QCOMPARE(UiFixture::find(overlay, u"recoveryActivate"_qs)->property("text").toString(),
             u"Aktivieren");
    // Drawn as written, not in the style's capitals: the label is as wide as the text.
    for (const QString& name : {u"recoveryLater"_qs, u"recoveryActivate"_qs}) {
        QQuickItem* button = UiFixture::find(overlay, name);
        auto* label = button->property("contentItem").value<QQuickItem*>();
        QFont font = button->property("font").value<QFont>();
        font.setCapitalization(QFont::MixedCase);
        const double written =
            QFontMetricsF(font).horizontalAdvance(button->property("text").toString());
        QVERIFY2(qAbs(label->implicitWidth() - written) < 2.0,
                 qPrintable(QStringLiteral("%1: %2 wide, the text %3")
                                .arg(name)
                                .arg(label->implicitWidth())
                                .arg(written)));
    }

    // Escape closes it as "Später" does.
    QTest::keyClick(fx->window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!state->recoveryDialogOpen());
    QVERIFY(native->settingsCalls.isEmpty());
}

// The root view goes away between the report and its second: nothing is shown, nothing
// stored, and a report after it is not answered by anyone.
void TestNotificationRecovery::reportDuringTeardownShowsNothing() {
    report(false);
    QTest::qWait(300);
    delete fx->root.data();
    QVERIFY(!state);
    QTest::qWait(1200);
    QVERIFY(!native->stored.contains(u"notifDialogShown"_qs));
    QVERIFY(!dialogItem());

    QFuture<QVariant> late =
        MethodChannel::invokeFromNative(MethodChannel::permissions, kReport, false);
    QVERIFY(late.isFinished());
    QVERIFY_THROWS_EXCEPTION(MethodCallError, late.result());
}

void TestNotificationRecovery::activateClosesBeforeTheSettingsCall_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("settings open") << false;
    QTest::newRow("settings fail") << true;
}

void TestNotificationRecovery::activateClosesBeforeTheSettingsCall() {
    QFETCH(bool, fails);
    native->settingsFail = fails;
    report(false);
    QTRY_VERIFY_WITH_TIMEOUT(dialogShown(), 3000);
    if (fails)
        QTest::ignoreMessage(QtWarningMsg,
                             "Notification settings error: unavailable: no settings program");
    // Through the keyboard: the focused "Aktivieren" takes Return.
    QQuickItem* activate = UiFixture::find(fx->window->contentItem(), u"recoveryActivate"_qs);
    activate->forceActiveFocus();
    QTest::keyClick(fx->window.get(), Qt::Key_Return);
    QCOMPARE(native->settingsCalls, QStringList{u"closed"_qs});
    QTRY_VERIFY(!dialogShown());
}

void TestNotificationRecovery::otherCallsAreAnsweredAndIgnored() {
    QFuture<QVariant> answer =
        MethodChannel::invokeFromNative(MethodChannel::permissions, u"somethingElse"_qs, false);
    QVERIFY(answer.isFinished());
    QVERIFY(!answer.result().isValid());
    QTest::qWait(1500);
    QVERIFY(!dialogShown());
}

QTEST_MAIN(TestNotificationRecovery)
#include "test_notification_recovery.moc"
