#include "playback/leading_silence.h"

#include <gst/audio/audio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace olvani {

namespace {

// Below -60 dBFS a sample counts as silence.
constexpr double kQuiet = 1.0 / 1024.0;

struct LeadIn {
    GstClockTime origin = GST_CLOCK_TIME_NONE;  // where the stream's first buffer began
    GstClockTime shift = 0;                     // time dropped off the front
    bool sounding = false;                      // the first sound (or the limit) has passed
};

template <typename Sample>
gsize firstLoud(const guint8* data, gsize samples, double fullScale) {
    const auto* s = reinterpret_cast<const Sample*>(data);
    const double limit = kQuiet * fullScale;
    for (gsize i = 0; i < samples; ++i)
        if (std::abs(static_cast<double>(s[i])) > limit) return i;
    return samples;
}

// The first frame (one sample per channel) of `frames` that is not silent; `frames` when all
// are. Nothing for a format this cannot read.
std::optional<gsize> firstSoundingFrame(const GstAudioInfo& info, const guint8* data,
                                        gsize frames) {
    const gsize channels = std::max(1, GST_AUDIO_INFO_CHANNELS(&info));
    const gsize samples = frames * channels;
    gsize first = 0;
    switch (GST_AUDIO_INFO_FORMAT(&info)) {
        case GST_AUDIO_FORMAT_S16:
            first = firstLoud<int16_t>(data, samples, 32768.0);
            break;
        case GST_AUDIO_FORMAT_S32:
            first = firstLoud<int32_t>(data, samples, 2147483648.0);
            break;
        case GST_AUDIO_FORMAT_F32:
            first = firstLoud<float>(data, samples, 1.0);
            break;
        case GST_AUDIO_FORMAT_F64:
            first = firstLoud<double>(data, samples, 1.0);
            break;
        default:
            return std::nullopt;
    }
    return first / channels;
}

GstClockTime framesToTime(guint64 frames, int rate) {
    return gst_util_uint64_scale_int(frames, GST_SECOND, rate);
}

// Decides on a buffer while the stream has not sounded yet: drops it, cuts its silent front,
// or lets it pass. Sets `sounding` once the decision is over.
GstPadProbeReturn lookForSound(GstPad* pad, GstPadProbeInfo* info, LeadIn& s) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstAudioInfo audio;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    const bool known = caps && gst_audio_info_from_caps(&audio, caps) &&
                       GST_AUDIO_INFO_LAYOUT(&audio) == GST_AUDIO_LAYOUT_INTERLEAVED &&
                       GST_AUDIO_INFO_BPF(&audio) > 0 && GST_AUDIO_INFO_RATE(&audio) > 0;
    if (caps) gst_caps_unref(caps);
    if (!known || !GST_BUFFER_PTS_IS_VALID(buffer)) {
        s.sounding = true;
        return GST_PAD_PROBE_OK;
    }
    if (!GST_CLOCK_TIME_IS_VALID(s.origin)) s.origin = GST_BUFFER_PTS(buffer);

    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        s.sounding = true;
        return GST_PAD_PROBE_OK;
    }
    const int rate = GST_AUDIO_INFO_RATE(&audio);
    const gsize bpf = GST_AUDIO_INFO_BPF(&audio);
    const gsize frames = map.size / bpf;
    const std::optional<gsize> found = firstSoundingFrame(audio, map.data, frames);
    gst_buffer_unmap(buffer, &map);
    if (!found) {
        s.sounding = true;
        return GST_PAD_PROBE_OK;
    }

    // The silence that may still go, counted from where the stream began.
    const GstClockTime start = GST_BUFFER_PTS(buffer);
    const GstClockTime spent = start > s.origin ? start - s.origin : 0;
    const guint64 allowed = spent >= kMaxLeadingSilence
                                ? 0
                                : gst_util_uint64_scale(kMaxLeadingSilence - spent, rate, GST_SECOND);
    gsize cut = *found;
    if (cut == frames && cut <= allowed) {
        s.shift = start + framesToTime(frames, rate) - s.origin;
        return GST_PAD_PROBE_DROP;
    }
    cut = std::min<gsize>(cut, allowed);
    s.sounding = true;
    if (cut == 0) return GST_PAD_PROBE_OK;

    GstBuffer* rest =
        gst_buffer_copy_region(buffer, GST_BUFFER_COPY_ALL, cut * bpf, (frames - cut) * bpf);
    GST_BUFFER_PTS(rest) = start + framesToTime(cut, rate);
    GST_BUFFER_DURATION(rest) = framesToTime(frames - cut, rate);
    GST_BUFFER_OFFSET(rest) = GST_BUFFER_OFFSET_NONE;
    GST_BUFFER_OFFSET_END(rest) = GST_BUFFER_OFFSET_NONE;
    gst_buffer_unref(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = rest;
    s.shift = GST_BUFFER_PTS(rest) - s.origin;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn onBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto& s = *static_cast<LeadIn*>(data);
    const bool first = !s.sounding;  // the buffer the decision ends with
    if (first) {
        const GstPadProbeReturn decided = lookForSound(pad, info, s);
        if (decided != GST_PAD_PROBE_OK) return decided;
        if (s.shift == 0) return GST_PAD_PROBE_REMOVE;  // the stream began with sound
    }
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    if (GST_BUFFER_PTS_IS_VALID(buffer))
        GST_BUFFER_PTS(buffer) -= std::min(GST_BUFFER_PTS(buffer), s.shift);
    // After what was dropped, the output begins afresh here.
    if (first) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

}  // namespace

void skipLeadingSilence(GstPad* decoderSource) {
    gst_pad_add_probe(
        decoderSource, GST_PAD_PROBE_TYPE_BUFFER, &onBuffer, new LeadIn,
        [](gpointer data) { delete static_cast<LeadIn*>(data); });
}

}  // namespace olvani
