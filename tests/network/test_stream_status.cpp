// The statuses document built from Icecast's status document, for the shapes Icecast writes.
// The cases live in data/stream_status_cases.json: name, Icecast document, expected statuses.
#include <QtTest>

#include <fstream>

#include "stream_status.h"

using nlohmann::json;

class TestStreamStatus : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs this with build() by the _data suffix and runs build() once for each row added
    // here.
    void build_data() {
        QTest::addColumn<QString>("icecast");
        QTest::addColumn<QString>("expected");
        std::ifstream in(OLVANI_STATUS_CASES);
        QVERIFY(in.good());
        for (const auto& c : json::parse(in)) {
            // Dumping the parsed JSON normalises it: nlohmann::json keeps object keys sorted, so
            // key order and spacing in the case file do not matter.
            QTest::newRow(c.at("name").get<std::string>().c_str())
                << QString::fromStdString(c.at("icecast").dump())
                << QString::fromStdString(c.at("expected").dump());
        }
    }

    void build() {
        QFETCH(QString, icecast);
        QFETCH(QString, expected);
        const std::vector<olvani::net::Station> stations{
            {"pop", "Pop", "Pop", "available", "/pop", {}},
            {"live", "Live", "Talk", "available", "/live", {}}};
        const json got = olvani::net::buildStatuses(json::parse(icecast.toStdString()), stations);
        // The comparison is of text, so array order counts, and so does the number type: 1 and 1.0
        // dump differently.
        QCOMPARE(QString::fromStdString(got.dump()), expected);
    }
};

QTEST_GUILESS_MAIN(TestStreamStatus)
#include "test_stream_status.moc"
