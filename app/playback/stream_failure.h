// What broke when a stream stopped, in the terms the reconnect logic, the log and the
// screens need: whether the server could be reached at all, what it answered, or what
// was wrong with what it sent.
#pragma once

#include <QObject>
#include <QString>

namespace olvani {

namespace StreamFaults {
Q_NAMESPACE
enum class StreamFault {
    none,
    connect,     // no connection to the server: refused, unreachable, name unknown, time-out
    httpStatus,  // the server answered with an error status (404 for a mount without source)
    redirects,   // the server sent redirect after redirect
    notAudio,    // the server answered with something that is not audio (an HTML page)
    stalled,     // connected, but the server sent nothing for a while
    noAudio,     // data came, but none of it decoded to sound (random bytes)
    dropped,     // the server ended the stream
    other,       // a decoder, output or address failure
};
Q_ENUM_NS(StreamFault)
}  // namespace StreamFaults
using StreamFaults::StreamFault;

struct StreamFailure {
    StreamFault fault = StreamFault::none;
    int code = 0;        // the player's error code (see PlayerException)
    int httpStatus = 0;  // the server's status code, when it answered
    QString text;        // one line for the log, naming what happened
};

// The server could not be reached or refused the stream: a light probe of the address
// tells when that changes. After the other faults the server did answer, so a probe
// that finds it answering again says nothing new.
constexpr bool serverOutOfReach(StreamFault fault) {
    return fault == StreamFault::connect || fault == StreamFault::httpStatus;
}

}  // namespace olvani
