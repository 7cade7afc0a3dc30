// libFuzzer target: arbitrary bytes into the readers of the station list, the
// stream statuses and the broadcast schedule, and through the values they build.
#include "core/documents.h"

#include <cstddef>
#include <cstdint>

using namespace olvani;

// Gives the same bytes to all three readers in turn, so an input shaped for one also tests how the
// others cope with it. A broken promise traps, which libFuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView body(reinterpret_cast<const char*>(data), qsizetype(size));

    const StationsDocument stations = readStationsDocument(body);
    qsizetype sink = stations.error.size();
    for (const Station& s : stations.stations) {
        if (s.id.isEmpty()) __builtin_trap();  // never handed out
        sink += s.name.size() + s.genre.size() + s.streamUrl.size() + s.tagline().size();
    }

    const StatusesDocument statuses = readStatusesDocument(body);
    for (const auto& [id, status] : statuses.statuses.entries()) {
        if (!status) continue;
        if (statuses.statuses.find(id) == nullptr) __builtin_trap();
        sink += status->display().value_or(QString()).size() + status->formatLabel().size();
        // Only the lowest bit is added, so a huge listener count from the input cannot overflow
        // the signed sum.
        sink += qsizetype(status->listeners & 1);
    }

    const ScheduleDocument schedule = readScheduleDocument(body);
    for (const ShowSlot& slot : schedule.schedule) {
        sink += qsizetype(slot.weekStart() & 1) + qsizetype(slot.weekEnd() & 1);
        sink += slot.timeRange().size();
    }
    // Minutes within a week: its first, 21:30 on its first day (21 * 60 + 30 = 1290) and its last,
    // 10079.
    for (const qint64 minute : {qint64(0), qint64(1290), qint64(7 * 1440 - 1)}) {
        if (const auto current = currentShowAt(schedule.schedule, minute))
            sink += current->show.size();
        if (const auto next = nextShowAt(schedule.schedule, minute)) sink += next->show.size();
    }
    // The volatile store makes the sum observable, so the optimiser cannot drop the work that
    // feeds it.
    volatile qsizetype keep = sink;
    (void)keep;
    return 0;
}
