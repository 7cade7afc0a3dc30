// A stream joined mid-way begins with its first sound: the decoder's silence is dropped and
// the timestamps after it close up.
#include "loopback_stream.h"
#include "playback/leading_silence.h"

#include <QTest>

#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace olvani;

namespace {

struct Output {
    QByteArray data;                  // every sample that came out, in order
    std::vector<GstClockTime> times;  // each buffer's timestamp
    std::vector<GstClockTime> lengths;
};

// Runs `description` (an appsrc named "in", an element named "out" whose source pad gets the
// probe when `skip` is set, an appsink named "sink") on `input` and collects what comes out.
Output run(const QString& description, const std::vector<GstBuffer*>& input, bool skip) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) qFatal("%s", error->message);
    GstElement* in = gst_bin_get_by_name(GST_BIN(pipeline), "in");
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    if (skip) {
        GstPad* pad = gst_element_get_static_pad(out, "src");
        skipLeadingSilence(pad);
        gst_object_unref(pad);
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    for (GstBuffer* buffer : input) {
        GstFlowReturn flow;
        g_signal_emit_by_name(in, "push-buffer", buffer, &flow);
        gst_buffer_unref(buffer);
    }
    GstFlowReturn flow;
    g_signal_emit_by_name(in, "end-of-stream", &flow);

    Output result;
    for (;;) {
        GstSample* sample = nullptr;
        g_signal_emit_by_name(sink, "pull-sample", &sample);
        if (!sample) break;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        result.data.append(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
        gst_buffer_unmap(buffer, &map);
        result.times.push_back(GST_BUFFER_PTS(buffer));
        result.lengths.push_back(GST_BUFFER_DURATION(buffer));
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    for (GstElement* e : {in, out, sink, pipeline}) gst_object_unref(e);
    return result;
}

// Each buffer starts where the one before it ended (to the nanosecond of rounding).
bool contiguous(const Output& o) {
    for (size_t i = 1; i < o.times.size(); ++i) {
        const auto end = o.times[i - 1] + o.lengths[i - 1];
        if (o.times[i] + 1 < end || o.times[i] > end + 1) return false;
    }
    return true;
}

template <typename Sample>
QByteArray samples(const std::vector<double>& values, double fullScale) {
    QByteArray bytes;
    for (double v : values) {
        const Sample s = static_cast<Sample>(v * fullScale);
        bytes.append(reinterpret_cast<const char*>(&s), sizeof s);
    }
    return bytes;
}

}  // namespace

class TestLeadingSilence : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }
    void joinedMp3StreamStartsWithItsFirstSound();
    void dropsSilenceUpToTheLimit_data();
    void dropsSilenceUpToTheLimit();
};

// The fault itself: an MP3 stream entered in the middle (where a radio listener comes in)
// decodes to tens of milliseconds of silence first.
void TestLeadingSilence::joinedMp3StreamStartsWithItsFirstSound() {
    const QByteArray mp3 = test::makeMp3(3.0);
    const QByteArray joined = mp3.mid(20011);  // not on a frame boundary
    const auto feed = [&] {
        return std::vector<GstBuffer*>{gst_buffer_new_memdup(joined.constData(), joined.size())};
    };
    const QString description = QStringLiteral(
        "appsrc name=in caps=audio/mpeg,mpegversion=1 format=bytes ! mpegaudioparse ! "
        "mpg123audiodec name=out ! audio/x-raw,format=S16LE,channels=2 ! "
        "appsink name=sink sync=false");

    const Output plain = run(description, feed(), false);
    const Output skipped = run(description, feed(), true);
    const auto* p = reinterpret_cast<const int16_t*>(plain.data.constData());
    const auto* s = reinterpret_cast<const int16_t*>(skipped.data.constData());
    const qsizetype frames = plain.data.size() / 4;
    qsizetype silent = 0;
    while (silent < frames && std::abs(p[2 * silent]) <= 32 && std::abs(p[2 * silent + 1]) <= 32)
        ++silent;
    QVERIFY2(silent >= 441, qPrintable(QStringLiteral("%1 silent frames").arg(silent)));
    QVERIFY(silent <= 4410);

    // The same samples from the first sound on, starting at the stream's first timestamp.
    QCOMPARE(skipped.data.size(), plain.data.size() - silent * 4);
    QVERIFY(std::memcmp(s, p + 2 * silent, size_t(skipped.data.size())) == 0);
    QCOMPARE(skipped.times.front(), plain.times.front());
    QVERIFY(contiguous(skipped));
}

// Raw audio in 1152-frame buffers, its first `silent` frames quiet (below -60 dBFS), the rest
// a tone; 44.1 kHz.
void TestLeadingSilence::dropsSilenceUpToTheLimit_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("silent");
    QTest::addColumn<int>("dropped");

    // 100 ms at 44.1 kHz
    QTest::newRow("S16 stereo, silence into the second buffer") << u"S16LE"_qs << 2 << 1500 << 1500;
    QTest::newRow("F32 mono, silence within the first buffer") << u"F32LE"_qs << 1 << 300 << 300;
    QTest::newRow("S32 stereo") << u"S32LE"_qs << 2 << 2400 << 2400;
    QTest::newRow("F64 mono") << u"F64LE"_qs << 1 << 1152 << 1152;
    QTest::newRow("sound from the first sample") << u"S16LE"_qs << 2 << 0 << 0;
    QTest::newRow("longer silence: only the first 100 ms go") << u"S16LE"_qs << 1 << 9000 << 4410;
    QTest::newRow("a format it does not read passes untouched") << u"U8"_qs << 1 << 1500 << 0;
}

void TestLeadingSilence::dropsSilenceUpToTheLimit() {
    QFETCH(QString, format);
    QFETCH(int, channels);
    QFETCH(int, silent);
    QFETCH(int, dropped);
    constexpr int rate = 44100;
    constexpr int total = 1152 * 10;

    std::vector<double> values;
    for (int i = 0; i < total; ++i) {
        // A quiet hiss under -60 dBFS, then a tone at half scale.
        const double v = i < silent ? ((i % 2) ? 0.0008 : -0.0008)
                                    : 0.5 * std::cos(2 * M_PI * 440.0 * i / rate);
        for (int c = 0; c < channels; ++c) values.push_back(v);
    }
    QByteArray pcm;
    if (format == u"S16LE") pcm = samples<int16_t>(values, 32767.0);
    if (format == u"S32LE") pcm = samples<int32_t>(values, 2147483647.0);
    if (format == u"F32LE") pcm = samples<float>(values, 1.0);
    if (format == u"F64LE") pcm = samples<double>(values, 1.0);
    if (format == u"U8") {
        for (double v : values) pcm.append(char(quint8(128 + std::lround(v * 127))));
    }
    const int bpf = int(pcm.size()) / total;

    const GstClockTime start = 3 * GST_SECOND;  // where the stream's segment happens to begin
    std::vector<GstBuffer*> buffers;
    for (int frame = 0; frame < total; frame += 1152) {
        GstBuffer* b = gst_buffer_new_memdup(pcm.constData() + frame * bpf, 1152 * bpf);
        GST_BUFFER_PTS(b) = start + gst_util_uint64_scale_int(frame, GST_SECOND, rate);
        GST_BUFFER_DURATION(b) = gst_util_uint64_scale_int(1152, GST_SECOND, rate);
        buffers.push_back(b);
    }
    const QString description =
        QStringLiteral(
            "appsrc name=in format=time caps=audio/x-raw,format=%1,channels=%2,rate=%3,"
            "layout=interleaved ! identity name=out ! appsink name=sink sync=false")
            .arg(format)
            .arg(channels)
            .arg(rate);
    const Output out = run(description, buffers, true);

    QCOMPARE(out.data.size(), pcm.size() - dropped * bpf);
    QVERIFY(out.data == pcm.mid(dropped * bpf));
    QCOMPARE(out.times.front(), start);
    QVERIFY(contiguous(out));
}

QTEST_GUILESS_MAIN(TestLeadingSilence)
#include "test_leading_silence.moc"
