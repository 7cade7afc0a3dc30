// The radio tab as a screen reader reads it: the main shell in a real X window,
// its accessibility tree read over AT-SPI by a separate process. Every control
// has a German name and the role that says how to use it.
#include "ui/main_shell_state.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

namespace {

struct Node {
    QString role;
    QString name;
    QStringList states;
    QStringList actions;
};

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void controlsHaveGermanNamesAndRoles();
    void heartIsACheckBoxWithItsState();

private:
    QList<Node> readTree();
    static QList<Node> withRole(const QList<Node>& nodes, const QString& role) {
        QList<Node> out;
        for (const Node& n : nodes)
            if (n.role == role) out << n;
        return out;
    }
    static std::optional<Node> named(const QList<Node>& nodes, const QString& name) {
        for (const Node& n : nodes)
            if (n.name == name) return n;
        return std::nullopt;
    }

    std::optional<UiFixture> fx;
    QQuickItem* _shell = nullptr;
};

void TestAccessibility::initTestCase() {
    AudioPlayer::initBackend();
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != u"xcb")
        QSKIP("needs a real X window; run through tests/ui/a11y/run.sh");
    fx.emplace();
    QVERIFY(fx->setUp());
    LiveRadioConfig config;
    config.apiBaseUrl = fx->server.baseUrl();
    config.streamBaseUrl = fx->server.baseUrl();
    config.pollPeriod = std::chrono::hours(1);
    MainShellState::setServiceConfig(config);
    _shell = fx->load("import OlvaniFM\nMainShell {}\n", {1280, 800});
    QVERIFY(_shell);
    QVERIFY(fx->waitFor([this] { return UiFixture::find(_shell, QStringLiteral("card_pop")); }));
    QVERIFY(QTest::qWaitForWindowExposed(fx->window.get()));
}

void TestAccessibility::cleanupTestCase() {
    if (!fx) return;
    fx->tearDown();
    fx.reset();
    MainShellState::setServiceConfig(std::nullopt);
}

QList<Node> TestAccessibility::readTree() {
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(OLVANI_A11Y_READER), QCoreApplication::applicationName()});
    // The event loop keeps running, so the app answers the reader's questions.
    if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 60'000)) {
        reader.kill();
        qWarning() << "the accessibility reader did not finish";
        return {};
    }
    if (reader.exitCode() != 0) {
        qWarning().noquote() << "reader failed:" << reader.readAllStandardError();
        return {};
    }
    QList<Node> nodes;
    for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        Node n{o.value(u"role").toString(), o.value(u"name").toString(),
               o.value(u"states").toVariant().toStringList(),
               o.value(u"actions").toVariant().toStringList()};
        nodes << n;
    }
    return nodes;
}

void TestAccessibility::controlsHaveGermanNamesAndRoles() {
    const QList<Node> nodes = readTree();
    QVERIFY2(!nodes.isEmpty(), "nothing read over AT-SPI");

    // Every control a listener can press has a name.
    for (const QString& role : {QStringLiteral("push button"), QStringLiteral("check box"),
                                QStringLiteral("page tab"), QStringLiteral("slider")}) {
        for (const Node& n : withRole(nodes, role))
            QVERIFY2(!n.name.trimmed().isEmpty(), qPrintable(role + u" without a name"));
    }
    // The controls of the radio tab, by the names a screen reader speaks.
    for (const QString& name : {QStringLiteral("Aktualisieren"), QStringLiteral("Stumm schalten"),
                                QStringLiteral("Abspielen"), QStringLiteral("Wetter & mehr"),
                                QStringLiteral("Radio"), QStringLiteral("Wetter")}) {
        QVERIFY2(named(nodes, name), qPrintable(u"no control named " + name));
    }
    const auto refresh = named(nodes, QStringLiteral("Aktualisieren"));
    QCOMPARE(refresh->role, QStringLiteral("push button"));
    QVERIFY(refresh->states.contains(QStringLiteral("focusable")));
    QVERIFY(refresh->actions.contains(QStringLiteral("press")) ||
            refresh->actions.contains(QStringLiteral("Press")));

    // Each station card is a button that says the station, its badge and what plays.
    const auto pop = std::find_if(nodes.begin(), nodes.end(), [](const Node& n) {
        return n.role == u"push button" && n.name.startsWith(u"Olvani Pop, LIVE · 12");
    });
    QVERIFY2(pop != nodes.end(), "no button for the pop card");
    QVERIFY(pop->name.contains(u"Miles – So What"));

    const auto tabs = withRole(nodes, QStringLiteral("page tab"));
    QCOMPARE(tabs.size(), 3);
    QVERIFY(named(tabs, QStringLiteral("Radio"))->states.contains(QStringLiteral("selected")));
}

void TestAccessibility::heartIsACheckBoxWithItsState() {
    QList<Node> hearts = withRole(readTree(), QStringLiteral("check box"));
    const auto rock = named(hearts, QStringLiteral("Olvani Rock als Favorit"));
    QVERIFY2(rock, "no heart for the rock card");
    QVERIFY(!rock->states.contains(QStringLiteral("checked")));

    auto* shell = qvariant_cast<MainShellState*>(_shell->property("shellState"));
    QVERIFY(finish(shell->service()->toggleFavourite(QStringLiteral("rock"))));
    hearts = withRole(readTree(), QStringLiteral("check box"));
    QVERIFY(named(hearts, QStringLiteral("Olvani Rock als Favorit"))
                ->states.contains(QStringLiteral("checked")));
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
