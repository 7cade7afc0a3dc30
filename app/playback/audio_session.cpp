/*
 * Turns two system events into signals the player can act on: logind's sleep notice and the
 * default sound output ceasing to be headphones. The constructor tries both sources, and a missing
 * one is logged and leaves the session usable. Sleep arrives over D-Bus directly on a slot. Output
 * changes travel from a subscription through a server query and a sink query to a yes/no verdict,
 * which is queued to the session and compared there with the previous one. The preset is merely
 * remembered, since nothing has to be applied.
 */
#include "playback/audio_session.h"

#include "playback/audio_log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPromise>
#include <QThread>

#include <memory>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <cstring>
#include <stdexcept>

namespace olvani {

// The output watch talks to the pulse server on libpulse's own thread and hands
// every verdict ("the default output is / is not headphones") to the session's
// thread as a queued call, so it works with any Qt event dispatcher.
struct AudioSession::OutputWatch {
    AudioSession* owner = nullptr;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    ~OutputWatch() {
        // Stopping joins the loop's thread, so no callback can run while the context is taken
        // down. The loop is freed last because the context was built on its API. The null checks
        // cover a watch that failed halfway through its setup.
        if (loop) pa_threaded_mainloop_stop(loop);
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) pa_threaded_mainloop_free(loop);
    }

    static bool isHeadphones(const pa_sink_info* info) {
        // The port is judged before the device: a port of unknown type named
        // "analog-output-headphones" already matches by its name. The form factor decides only
        // when the port gives no match or there is none.
        if (const pa_sink_port_info* port = info->active_port) {
            if (port->type == PA_DEVICE_PORT_TYPE_HEADPHONES ||
                port->type == PA_DEVICE_PORT_TYPE_HEADSET)
                return true;
            const QString name = QString::fromUtf8(port->name).toLower();
            if (name.contains(u"headphone") || name.contains(u"headset")) return true;
        }
        const char* formFactor = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
        return formFactor && (std::strcmp(formFactor, "headphone") == 0 ||
                              std::strcmp(formFactor, "headset") == 0);
    }

    static void onSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
        // The reply ends with a call that carries no sink (eol above 0, below 0 on an error), so
        // only real entries yield a verdict.
        if (eol != 0 || !info) return;
        auto* watch = static_cast<OutputWatch*>(data);
        // Decided here because the info is valid only during the callback; just the bool crosses
        // to the other thread.
        const bool headphones = isHeadphones(info);
        AudioSession* owner = watch->owner;
        QMetaObject::invokeMethod(
            owner, [owner, headphones] { owner->_onOutputKind(headphones); }, Qt::QueuedConnection);
    }

    static void onServer(pa_context* context, const pa_server_info* info, void* data) {
        if (!info || !info->default_sink_name) return;
        // Unref drops only this reference; the query goes on and answers through onSink.
        if (pa_operation* op =
                pa_context_get_sink_info_by_name(context, info->default_sink_name, onSink, data))
            pa_operation_unref(op);
    }

    // The default output may have changed: the server's default sink or a sink's active port.
    static void onEvent(pa_context* context, pa_subscription_event_type_t, uint32_t, void* data) {
        if (pa_operation* op = pa_context_get_server_info(context, onServer, data))
            pa_operation_unref(op);
    }

    static void onState(pa_context* context, void* data) {
        switch (pa_context_get_state(context)) {
            case PA_CONTEXT_READY:
                // Subscribing is possible only once the context is ready, hence here and not after
                // connecting.
                pa_context_set_subscribe_callback(context, onEvent, data);
                if (pa_operation* op =
                        pa_context_subscribe(context,
                                             pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK |
                                                                    PA_SUBSCRIPTION_MASK_SERVER),
                                             nullptr, nullptr))
                    pa_operation_unref(op);
                // Asks for the present output at once; otherwise the kind would stay unknown until
                // the first change.
                onEvent(context, PA_SUBSCRIPTION_EVENT_SERVER, 0, data);
                break;
            case PA_CONTEXT_FAILED:
                qCInfo(lcAudio) << "audio session: sound server connection lost:"
                                << pa_strerror(pa_context_errno(context));
                break;
            default:
                break;
        }
    }
};

AudioSession::AudioSession(QObject* parent) : QObject(parent) {
    if (!listenForSleep(QDBusConnection::systemBus()))
        qCInfo(lcAudio) << "audio session: no system bus, sleep is not an interruption";
    if (!listenForOutputChanges())
        qCInfo(lcAudio) << "audio session: no sound server, unplugged headphones go unnoticed";
}

AudioSession::~AudioSession() {
    delete _outputWatch;
}

bool AudioSession::listenForOutputChanges(const QString& server) {
    // The old watch goes first, and the flag is reset directly so that replacing a watch emits no
    // becomingNoisy. Each early return below lets the unique_ptr tear down the partial watch and
    // leaves _outputWatch null.
    delete std::exchange(_outputWatch, nullptr);
    _outputIsHeadphones = false;
    auto watch = std::make_unique<OutputWatch>();
    watch->owner = this;
    watch->loop = pa_threaded_mainloop_new();
    if (!watch->loop) return false;
    watch->context =
        pa_context_new(pa_threaded_mainloop_get_api(watch->loop), "Olvani FM output watch");
    if (!watch->context) return false;
    pa_context_set_state_callback(watch->context, OutputWatch::onState, watch.get());
    const QByteArray address = server.toUtf8();
    // Without autospawn, a missing server is not launched just to be watched.
    if (pa_context_connect(watch->context, server.isEmpty() ? nullptr : address.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    if (pa_threaded_mainloop_start(watch->loop) < 0) return false;
    // A server that accepts but never answers must not hold up the caller: two seconds at most.
    const QDeadlineTimer deadline(2000);
    // The context belongs to the loop's thread, so its state is read under the lock. The lock is
    // released for each 5 ms sleep, or the loop could not advance the connection. A failed or
    // terminated context ends the wait early.
    pa_threaded_mainloop_lock(watch->loop);
    pa_context_state_t state;
    while ((state = pa_context_get_state(watch->context)) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(state) && !deadline.hasExpired()) {
        pa_threaded_mainloop_unlock(watch->loop);
        QThread::msleep(5);
        pa_threaded_mainloop_lock(watch->loop);
    }
    pa_threaded_mainloop_unlock(watch->loop);
    if (state != PA_CONTEXT_READY) return false;
    _outputWatch = watch.release();
    return true;
}

void AudioSession::_onOutputKind(bool headphones) {
    // Only true to false emits. As a new watch starts from false, its first verdict never does,
    // and repeated events for the same output stay silent.
    const bool wasHeadphones = std::exchange(_outputIsHeadphones, headphones);
    if (wasHeadphones && !headphones) {
        qCInfo(lcAudio) << "audio session: output moved away from headphones";
        emit becomingNoisy();
    }
}

bool AudioSession::listenForSleep(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    // connect() is not const, so it is called on a copy, which shares the same underlying
    // connection.
    QDBusConnection connection(bus);
    return connection.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(_onPrepareForSleep(bool)));
}

void AudioSession::_onPrepareForSleep(bool start) {
    // The order matters on waking: FmBaseHandler pauses on the interruption's end too and resumes
    // on systemSleeping(false). Swapped, the pause would undo the resume.
    emit interruption({.begin = start, .type = AudioInterruptionType::pause});
    emit systemSleeping(start);
}

AudioSession* AudioSession::instance() {
    // Built on the first call, which therefore bears the wait for the sound server. The
    // application object must exist by then to become the parent.
    static AudioSession* session = new AudioSession(QCoreApplication::instance());
    return session;
}

QFuture<void> AudioSession::configure(AudioSessionPreset preset) {
    QPromise<void> promise;
    promise.start();
    if (_nextError) {
        // The error is used up here, so it fails one call only; the preset set earlier stays in
        // place.
        const QString error = *std::exchange(_nextError, std::nullopt);
        promise.setException(std::make_exception_ptr(std::runtime_error(error.toStdString())));
    } else {
        _preset = preset;
    }
    promise.finish();
    return promise.future();
}

}  // namespace olvani
