/*
 * Translates GStreamer messages into the program's own terms in two steps. readHttpAnswer()
 * records what the server answered, and describeStreamError() later weighs an error message
 * against that record, because a failed read alone does not say whether the server had answered. A
 * status of 0 stands for no answer, so the HttpAnswer passed in has to belong to the connection
 * that failed. Neither function keeps state between calls.
 */
#include "playback/stream_errors.h"

#include <QUrl>

namespace olvani {

namespace {

QString reasonOf(const GError* error) {
    return QString::fromUtf8(error->message);
}

bool fromNetworkSource(GstMessage* message) {
    GstObject* source = GST_MESSAGE_SRC(message);
    // Goes by the element's role, a source that handles URIs, and not by its name; a message
    // without a source object yields false.
    return source && GST_IS_ELEMENT(source) &&
           GST_OBJECT_FLAG_IS_SET(source, GST_ELEMENT_FLAG_SOURCE) && GST_IS_URI_HANDLER(source);
}

QString hostOf(const QString& url) {
    const QUrl parsed(url);
    // QUrl gives -1 for a port the address leaves out, and then the host stands alone.
    return parsed.port() > 0 ? parsed.host() + u':' + QString::number(parsed.port())
                             : parsed.host();
}

}  // namespace

bool readHttpAnswer(GstMessage* message, HttpAnswer& answer) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT) return false;
    const GstStructure* s = gst_message_get_structure(message);
    if (!s || !gst_structure_has_name(s, "http-headers")) return false;
    guint status = 0;
    if (gst_structure_get_uint(s, "http-status-code", &status)) answer.status = int(status);
    // Cleared first, so an answer without a Content-Type does not keep the type of the one before.
    answer.contentType.clear();
    GstStructure* headers = nullptr;
    if (gst_structure_get(s, "response-headers", GST_TYPE_STRUCTURE, &headers, nullptr) &&
        headers) {
        // Header names keep the server's spelling.
        const int n = gst_structure_n_fields(headers);
        for (int i = 0; i < n; ++i) {
            const gchar* name = gst_structure_nth_field_name(headers, i);
            if (g_ascii_strcasecmp(name, "Content-Type") != 0) continue;
            // Parameters are cut off and case is levelled: "Audio/MPEG; rate=1" is kept as
            // "audio/mpeg".
            if (const gchar* value = gst_structure_get_string(headers, name))
                answer.contentType = QByteArray(value).split(';').first().trimmed().toLower();
        }
        // gst_structure_get() handed out a copy, which is freed here.
        gst_structure_free(headers);
    }
    return true;
}

// The first matching test decides, so their order matters: a status in the error's own details,
// then content no decoder takes, then the lack of an answer, then a failed read. An error that
// matches none keeps StreamFault::other with GStreamer's own text.
StreamFailure describeStreamError(GstMessage* message, int code, const HttpAnswer& answer,
                                  const QString& url) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    const GstStructure* details = nullptr;
    gst_message_parse_error_details(message, &details);

    StreamFailure failure;
    failure.code = code;
    failure.fault = StreamFault::other;
    failure.text = reasonOf(error);
    guint status = 0;
    if (details && gst_structure_get_uint(details, "http-status-code", &status)) {
        failure.httpStatus = int(status);
        const QString reason = reasonOf(error);
        if (status >= 300 && status < 400) {
            failure.fault = StreamFault::redirects;
            const gchar* to = gst_structure_get_string(details, "http-redirect-uri");
            failure.text = QStringLiteral("too many redirects (the last one %1 %2 to %3)")
                               .arg(status)
                               .arg(reason, QString::fromUtf8(to ? to : "?"));
        } else {
            failure.fault = StreamFault::httpStatus;
            failure.text = QStringLiteral("the server answered %1 %2").arg(status).arg(reason);
        }
    } else if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) {
        failure.fault = StreamFault::notAudio;
        failure.text = u"not audio: the server sent " +
                       (answer.contentType.isEmpty() ? QStringLiteral("something no decoder reads")
                                                     : QString::fromUtf8(answer.contentType));
    } else if (error->domain == GST_STREAM_ERROR &&
               (error->code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
                error->code == GST_STREAM_ERROR_WRONG_TYPE)) {
        failure.fault = StreamFault::notAudio;
        failure.text = u"not audio: " + reasonOf(error);
    } else if (error->domain == GST_RESOURCE_ERROR &&
               (error->code == GST_RESOURCE_ERROR_OPEN_READ ||
                error->code == GST_RESOURCE_ERROR_OPEN_READ_WRITE ||
                error->code == GST_RESOURCE_ERROR_NOT_FOUND) &&
               answer.status == 0) {
        failure.fault = StreamFault::connect;
        failure.text = u"cannot connect: " + reasonOf(error);
    } else if (answer.status == 0 && fromNetworkSource(message)) {
        // The http source of GStreamer 1.22 reports a refused or unreachable server only as
        // a flow error of its own ("Internal data stream error").
        failure.fault = StreamFault::connect;
        failure.text =
            u"cannot connect: no answer from " + hostOf(url) + u" (" + reasonOf(error) + u')';
    } else if (error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_READ) {
        // After a 200 a failed read is a dropped stream; with status 0 the server was never heard,
        // so it counts as connect.
        failure.fault = answer.status == 0 ? StreamFault::connect : StreamFault::dropped;
        failure.text =
            (answer.status == 0 ? u"cannot connect: " : u"connection lost: ") + reasonOf(error);
    }
    // The error and debug text are copies owned here; details belongs to the message and must not
    // be freed.
    g_error_free(error);
    g_free(debug);
    return failure;
}

}  // namespace olvani
