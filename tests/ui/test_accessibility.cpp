// The radio and requests tabs as a screen reader reads them: the main shell in
// a real X window, its accessibility tree read over AT-SPI by a separate
// process. Every control has a German name and the role that says how to use it.
#include "ui/main_shell_state.h"
#include "ui/requests/song_request_screen_state.h"
#include "ui_fixture.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

// Loads the shell once against a scripted server and compares what an outside Python reader
// reports with the expected names, roles, states and descriptions. A test calls readTree, which
// turns the reader's output into a list of Node, and searches that list with withRole and named.
// Such a list is a snapshot: after a change in the app the tree has to be read again. The tests
// share one shell and start from its radio tab, so the one that switches tabs switches back.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::testing;

namespace {

// One element of the tree, holding the strings just as the reader wrote them, such as the state
// "focusable" or the action "press".
struct Node {
    QString role;
    QString name;
    QString description;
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
    void requestsTabFieldsAndButtons_data();
    void requestsTabFieldsAndButtons();

private:
    QList<Node> readTree();
    static QList<Node> withRole(const QList<Node>& nodes, const QString& role) {
        QList<Node> out;
        for (const Node& n : nodes)
            if (n.role == role) out << n;
        return out;
    }
    // The first match in tree order wins, whatever its role, so callers check the role themselves
    // or filter with withRole first. The result is a copy and outlives the list.
    static std::optional<Node> named(const QList<Node>& nodes, const QString& name) {
        for (const Node& n : nodes)
            if (n.name == name) return n;
        return std::nullopt;
    }

    std::optional<UiFixture> fx;
    QQuickItem* _shell = nullptr;
    // Empty until the first row of the requests test fills it. A failed read is kept as an empty
    // list, so the later rows fail too without starting the reader again.
    std::optional<QList<Node>> _requestsTree;  // the tree while the requests tab shows
};

void TestAccessibility::initTestCase() {
    AudioPlayer::initBackend();
    // A skip here skips every test of the class. It comes before fx is created, which is why
    // cleanupTestCase has to cope with an empty fx.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != u"xcb")
        QSKIP("needs a real X window; run through tests/ui/a11y/run.sh");
    fx.emplace();
    QVERIFY(fx->setUp());
    LiveRadioConfig config;
    config.apiBaseUrl = fx->server.baseUrl();
    config.streamBaseUrl = fx->server.baseUrl();
    // Far longer than the run, so no periodic poll changes the tree between two reads.
    config.pollPeriod = std::chrono::hours(1);
    fx->makeService(config);
    fx->server.setResponse("/fm/api/requests", ScriptedResponse::json("[]"));
    fx->makeSongRequests();
    _shell = fx->load("import de.olvani.OlvaniFM\nMainShell {}\n", {1280, 800});
    QVERIFY(_shell);
    // The cards appear only some time after the shell has loaded; a tree read earlier could lack
    // them.
    QVERIFY(fx->waitFor([this] { return UiFixture::find(_shell, QStringLiteral("card_pop")); }));
    QVERIFY(QTest::qWaitForWindowExposed(fx->window.get()));
}

void TestAccessibility::cleanupTestCase() {
    if (!fx) return;
    fx->tearDown();
    fx.reset();
}

// Runs the reader to its end and parses one JSON object per output line. A timeout or a non-zero
// exit code gives a warning and an empty list, so callers must treat an empty list as a failed
// read.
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
        // Output that ends in a newline splits into one empty piece more than it has lines.
        if (line.trimmed().isEmpty()) continue;
        // A line that is no JSON object gives a Node with empty fields, not an error.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        Node n{o.value(u"role").toString(), o.value(u"name").toString(),
               o.value(u"description").toString(), o.value(u"states").toVariant().toStringList(),
               o.value(u"actions").toVariant().toStringList()};
        nodes << n;
    }
    return nodes;
}

void TestAccessibility::controlsHaveGermanNamesAndRoles() {
    const QList<Node> nodes = readTree();
    // Has to come first: the loop over the roles below would pass on an empty list without
    // checking anything.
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
    // Can be dereferenced unchecked, as the loop above has already found this name in the same
    // list.
    const auto refresh = named(nodes, QStringLiteral("Aktualisieren"));
    QCOMPARE(refresh->role, QStringLiteral("push button"));
    QVERIFY(refresh->states.contains(QStringLiteral("focusable")));
    QVERIFY(refresh->actions.contains(QStringLiteral("press")) ||
            refresh->actions.contains(QStringLiteral("Press")));

    // Each station card is a button that says the station, its badge and what plays.
    const auto pop = std::find_if(nodes.begin(), nodes.end(), [](const Node& n) {
        // Only the start is compared, because the name goes on with what is playing, which is
        // checked separately below.
        return n.role == u"push button" && n.name.startsWith(u"Olvani Pop, LIVE · 12");
    });
    QVERIFY2(pop != nodes.end(), "no button for the pop card");
    QVERIFY(pop->name.contains(u"Miles – So What"));

    const auto tabs = withRole(nodes, QStringLiteral("page tab"));
    // Counts the tabs exactly, so a tab added to the shell needs a new number here.
    QCOMPARE(tabs.size(), 3);
    QVERIFY(named(tabs, QStringLiteral("Radio"))->states.contains(QStringLiteral("selected")));
}

void TestAccessibility::heartIsACheckBoxWithItsState() {
    QList<Node> hearts = withRole(readTree(), QStringLiteral("check box"));
    const auto rock = named(hearts, QStringLiteral("Olvani Rock als Favorit"));
    QVERIFY2(rock, "no heart for the rock card");
    QVERIFY(!rock->states.contains(QStringLiteral("checked")));

    auto* shell = qvariant_cast<MainShellState*>(_shell->property("shellState"));
    // Toggled through the service, not by a press, so this checks that the heart follows the
    // model. Rock stays a favourite afterwards; the requests test does not look at it.
    QVERIFY(finish(fx->service->toggleFavourite(QStringLiteral("rock"))));
    hearts = withRole(readTree(), QStringLiteral("check box"));
    // Looked up by the same name as before: the name stays and only the state tells that the heart
    // is set.
    QVERIFY(named(hearts, QStringLiteral("Olvani Rock als Favorit"))
                ->states.contains(QStringLiteral("checked")));
}

void TestAccessibility::requestsTabFieldsAndButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("description");  // a field's hint, "*" marking it required
    const QString text = QStringLiteral("text");
    const QString button = QStringLiteral("push button");
    QTest::newRow("link") << QStringLiteral("Spotify-Link") << text
                          << QStringLiteral("https://open.spotify.com/track/...");
    QTest::newRow("search") << QStringLiteral("Spotify-Link laden") << button << QString();
    // The star belongs to the description alone: the field is named "Künstler" and described as
    // "Künstler *".
    QTest::newRow("artist") << QStringLiteral("Künstler") << text << QStringLiteral("Künstler *");
    QTest::newRow("title") << QStringLiteral("Titel") << text << QStringLiteral("Titel *");
    QTest::newRow("name") << QStringLiteral("Dein Name") << text << QStringLiteral("Dein Name *");
    QTest::newRow("message") << QStringLiteral("Nachricht") << text
                             << QStringLiteral("Nachricht (optional)");
    QTest::newRow("send") << QStringLiteral("Request senden") << button << QString();
}

void TestAccessibility::requestsTabFieldsAndButtons() {
    QFETCH(QString, name);
    QFETCH(QString, role);
    QFETCH(QString, description);
    if (!_requestsTree) {  // read once for every row
        auto* shell = qvariant_cast<MainShellState*>(_shell->property("shellState"));
        // The tab must be showing while the tree is read; tab 0 is restored afterwards for
        // whatever runs next.
        shell->setTab(1);
        _requestsTree = readTree();
        shell->setTab(0);
    }
    const auto node = named(*_requestsTree, name);
    QVERIFY2(node, qPrintable(u"no control named " + name));
    QCOMPARE(node->role, role);
    QVERIFY(node->states.contains(QStringLiteral("focusable")));
    if (role == u"text") QVERIFY(node->states.contains(QStringLiteral("editable")));
    // Compared exactly, so for the two buttons, whose expected text is empty, any description at
    // all is a failure.
    QCOMPARE(node->description, description);
}

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp and not in
// a header.
QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
