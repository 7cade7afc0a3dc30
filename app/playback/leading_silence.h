// The silence a stream starts with when it is joined mid-way.
#pragma once

#include <gst/gst.h>

namespace olvani {

// An MP3 stream joined mid-way decodes to silence first: each frame leans on data of the
// frames before it (the bit reservoir), which a new listener never received, and the
// decoder's synthesis filter needs a frame to fill. That is 25-35 ms of nothing at the start of
// every station the listener picks, heard as a longer wait after the click.
//
// skipLeadingSilence() drops that silence from what the decoder behind `decoderSource` puts
// out: buffers until the first sample above -60 dBFS, at most kMaxLeadingSilence of them, and
// the silent front of the buffer that holds it. Every later buffer's timestamp moves up by the
// time dropped, so the output plays on from the first sound without a gap. Formats other than
// interleaved 16/32-bit integer and 32/64-bit float pass untouched.
constexpr GstClockTime kMaxLeadingSilence = 100 * GST_MSECOND;

void skipLeadingSilence(GstPad* decoderSource);

}  // namespace olvani
