"""CPU and memory of the app on a small machine and on this one, in the same run.

A toolkit sizes its worker pools by the cores a process may run on (the software rasteriser
hands large fills to one), so the same window can cost more on a machine with more cores. Each
core set gets a start of its own, restricted with taskset as a smaller machine would be; mpv,
the peer, is moved onto the same cores while it is measured beside the app:

  idle      CPU share, nothing playing, window shown, pointer away from the cards
  playing   CPU share while the first station plays, radio tab visible; mpv alike
  sheet     CPU share with the now-playing sheet open while it plays
  rss       peak resident size of that start, idle then playing, and after the sheet

With a baseline build (--baseline, e.g. the build before a change), each core set is measured
for it too, right after the app, so the two compare in one sitting.
"""

import os
import statistics
import subprocess
import time

from desktop import Process


def cpu_list(spec):
    """taskset's core list for a core set: 'all' (None: no restriction) or a count N."""
    if spec == "all":
        return None
    n = int(spec)
    allowed = sorted(os.sched_getaffinity(0))
    if not 1 <= n <= len(allowed):
        raise ValueError(f"core set {spec}: this machine lets us use {len(allowed)} cores")
    return ",".join(str(c) for c in allowed[:n])


def pin(pid, cores):
    """Moves every thread of a running process onto `cores` (None: all of ours)."""
    cores = cores or ",".join(str(c) for c in sorted(os.sched_getaffinity(0)))
    subprocess.run(["taskset", "-a", "-p", "-c", cores, str(pid)], check=True,
                   capture_output=True, timeout=10)


def label(spec):
    spec, _, build = spec.partition("@")
    text = "all cores" if spec == "all" else f"{spec} cores"
    return f"{text}, {build}" if build else text


def one_start(bench, spec, say, binary=None):
    """Idle, playing and sheet-open CPU and the peak RSS of one start on core set `spec`."""
    cores = cpu_list(spec.partition("@")[0])
    prefix = ("taskset", "-c", cores) if cores else ()
    app = bench.start_app(prefix, binary)
    out = {"cores": len(cores.split(",")) if cores else len(os.sched_getaffinity(0))}
    try:
        _, wid, origin = bench.launch(app)
        time.sleep(bench.args.settle)
        out["threads_idle"] = len(os.listdir(f"/proc/{app.proc.pid}/task"))
        bench.desktop.move(origin[0] + 700, origin[1] + 40)
        time.sleep(1.0)
        out["idle"] = app.stats.cpu_share(bench.args.window)
        say(f"{label(spec)}: idle CPU {out['idle'] * 100:.1f} %, "
            f"{out['threads_idle']} threads")
        station = bench.stations[0]
        if bench.click_and_wait(station, origin) is None:
            say(f"{label(spec)}: no sound after the click, playing figures not taken")
            return out
        bench.desktop.move(origin[0] + 700, origin[1] + 40)
        time.sleep(3.0)
        out["playing"], _ = bench.cpu_with_sound(app.stats)
        say(f"{label(spec)}: playing CPU {out['playing'] * 100:.1f} %")
        out["rss_listening"] = app.stats.status_kb("VmHWM") / 1024
        if bench.open_sheet(origin) is not None:
            time.sleep(1.0)
            out["sheet"], _ = bench.cpu_with_sound(app.stats)
            say(f"{label(spec)}: sheet open, playing: CPU {out['sheet'] * 100:.1f} %")
            bench.desktop.tap_key("Escape")
            time.sleep(1.0)
        out["rss_peak"] = app.stats.status_kb("VmHWM") / 1024
        bench.stop_sound()
        # The peer on the same cores, playing the same station.
        mpv = bench.mpv
        pin(mpv.proc.pid, cores)
        try:
            mpv.loadfile(station.url)
            time.sleep(3.0)
            out["mpv_playing"], _ = bench.cpu_with_sound(Process(mpv.proc.pid))
            say(f"{label(spec)}: mpv playing CPU {out['mpv_playing'] * 100:.1f} %")
            mpv.stop()
        finally:
            pin(mpv.proc.pid, None)
        bench.monitor.wait_silence(bench.freqs)
    finally:
        bench.stop_sound()
        app.stop()
    return out


def run(bench, specs, say, baseline=None):
    """Every core set in the order given (a set given twice is measured twice), each followed
    by the baseline build on the same set when there is one."""
    results = {}
    for spec in specs:
        results.setdefault(spec, []).append(one_start(bench, spec, say))
        time.sleep(1.0)
        if baseline:
            results.setdefault(f"{spec}@baseline", []).append(
                one_start(bench, spec, lambda *a: say("baseline:", *a), baseline))
            time.sleep(1.0)
    return results


def table(results):
    goals = {"idle": "<= 3 %", "playing": "<= 5 %", "sheet": "<= 6 %", "rss_listening": "<= 90 MB"}
    rows = [("", *(f"{label(s)} ({r[0]['cores']})" for s, r in results.items()), "goal")]

    def cell(runs, key, unit):
        values = [r[key] for r in runs if key in r]
        if not values:
            return "-"
        v = statistics.median(values)
        text = f"{v * 100:.1f} %" if unit == "%" else f"{v:.1f} MB"
        return text + (f" (n={len(values)})" if len(values) > 1 else "")

    for key, text, unit in (("idle", "CPU idle, window shown", "%"),
                            ("playing", "CPU playing, radio tab visible", "%"),
                            ("mpv_playing", "  beside it: mpv playing, same cores", "%"),
                            ("sheet", "CPU playing, now-playing sheet open", "%"),
                            ("rss_listening", "peak RSS, idle then playing", "MB"),
                            ("rss_peak", "  and after the sheet was open", "MB")):
        rows.append((text, *(cell(r, key, unit) for r in results.values()), goals.get(key, "")))
    rows.append(("threads, idle", *(str(r[0].get("threads_idle", "-")) for r in results.values()),
                 ""))
    widths = [max(len(row[i]) for row in rows) + 2 for i in range(len(rows[0]))]
    lines = ["CPU (share of one core) and memory on a small machine and on this one "
             "(taskset, same run):"]
    for row in rows:
        lines.append("  " + "".join(f"{c:<{w}}" for c, w in zip(row, widths)).rstrip())
    return "\n".join(lines)
