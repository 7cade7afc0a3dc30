// Reads the pipeline's error messages into a StreamFailure that names what happened:
// GStreamer's own texts say "Found" for a redirect loop and "missing a plug-in" for an
// HTML page served as a stream.
#pragma once

#include "playback/stream_failure.h"

#include <QByteArray>
#include <QString>

#include <gst/gst.h>

namespace olvani {

// What the server's answer said, from the http source's "http-headers" message.
struct HttpAnswer {
    int status = 0;
    QByteArray contentType;
};

// Notes the answer when `message` is the http source's "http-headers"; false otherwise.
bool readHttpAnswer(GstMessage* message, HttpAnswer& answer);

// `code` is the player's code for the error; `answer` what the server at `url` answered,
// if anything.
StreamFailure describeStreamError(GstMessage* error, int code, const HttpAnswer& answer,
                                  const QString& url);

}  // namespace olvani
