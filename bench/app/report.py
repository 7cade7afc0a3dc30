"""The table of bench/app/user_path.py: every figure of a run, beside its goal."""

import cores
import floor
from rounds import count, fmt, median, ms, ratio, spread


def report(bench, configs):
    """Prints every figure of the run, the floor first."""
    print()
    print("Network floor, raw socket, from connect() (median of "
          f"{bench.args.runs}, min-max):")
    print(floor.table(bench.floor_table))
    floor_median = median(bench.floor_samples)
    print(f"floor in the click rounds (128 kbit/s mounts, connect -> first audio byte): "
          f"{fmt(floor_median)} (n={len(bench.floor_samples)})")
    print()
    if bench.send_times:
        print(f"requests tab, press of the send button to the new request's card (median "
              f"of {count(bench.send_times)}, accessibility bridge on, AT-SPI read every "
              f"{fmt(bench.send_poll)}): {fmt(median(bench.send_times))}   goal <= 0.5 s")
        print()
    goals = {"launch": "<= 0.4 s", "idle": "<= 3 %", "playing": "<= 5 %",
             "minimised": "<= 2 %", "rss": "<= 90 MB",
             "requests_idle": "<= 3 %", "sheet_cpu": "<= 6 %", "tuner_ghost_cpu": "<= 8 %"}

    def cpu_rows(out, rows, named):
        for key, text in named:
            if key in out:
                rows.append((text, f"{out[key] * 100:.1f} %", goals[key]))

    for label, out in bench.results.items():
        print(f"== {label} ({describe(configs, label)}); rendering: {out.get('renderer', '?')}")
        rows = []
        if "launch" in out:
            rows.append(("launch to the first frame with station cards (median)",
                         f"{fmt(out['launch'])}  n={out.get('launch_n', 1)}",
                         goals["launch"]))
        cpu_rows(out, rows, (("idle", "CPU of one core, idle, window shown"),
                             ("requests_idle", "CPU, requests tab shown, idle"),
                             ("playing", "CPU, playing, radio tab visible"),
                             ("minimised", "CPU, playing, window minimised")))
        if "minimised_check" in out:
            rows.append(("  (while minimised)", out["minimised_check"], ""))
        if "mpv_playing" in out:
            rows.append(("  beside it: mpv playing the same station (no window)",
                         f"{out['mpv_playing'] * 100:.1f} %", ""))
        if "rss_listener_peak" in out:
            rows.append(("peak RSS before the sheet and the tuner",
                         f"{out['rss_listener_peak']:.1f} MB", goals["rss"]))
            rows.append(("  GIO's TLS module loaded (the streams are plain http)",
                         "yes" if out["tls_mapped"] else "no", "no"))
        if "rss_peak" in out:
            rows.append(("peak RSS", f"{out['rss_peak']:.1f} MB "
                         f"(now {out['rss_now']:.1f} MB)", goals["rss"]))
        if "app_stop" in out:
            fl = median(out["floor"])
            rows.append(("floor in these rounds (connect -> first audio byte)",
                         f"{fmt(fl)}  n={count(out['floor'])}", ""))
            rows.append(("  floor: median / p95 / max", spread(out["floor"]), ""))
            rows.append(("first click after start (stopped -> card)",
                         fmt(out["first_click"]), ""))
            if "races" in out:
                rows.append(("starts with no answer in 400 ms: second connection tried / won",
                             f"{out['races']} / {out['race_wins']} (whole run)", ""))
                rows.append(("starts that failed and reconnected after the back-off",
                             f"{out['reconnects']} (whole run)", ""))
            for key, text in (("stop", "stopped -> card"), ("switch", "switch")):
                app_m, mpv_m = median(out[f"app_{key}"]), median(out[f"mpv_{key}"])
                rows.append((f"click to sound, {text}: app / mpv (median)",
                             f"{fmt(app_m)} / {fmt(mpv_m)}  n={count(out[f'app_{key}'])}",
                             ""))
                rows.append(("  overhead over the floor: app / mpv",
                             f"{ms(app_m, fl)} / {ms(mpv_m, fl)}"
                             f"  ratio app/mpv {ratio(app_m, mpv_m)}",
                             "<= 40 ms, <= mpv"))
                tail_goal = f"p95 <= {fmt(fl + 0.1)}, max <= 1 s" if fl else ""
                for who in ("app", "mpv"):
                    rows.append((f"  {who}: median / p95 / max", spread(out[f"{who}_{key}"]),
                                 tail_goal))
        if "hover_stop" in out:
            fl = median(out.get("floor") or [])
            for key, text in (("stop", "stopped -> card"), ("switch", "switch")):
                rows.append((f"click to sound after a 400 ms rest on the card, {text}",
                             spread(out[f"hover_{key}"]),
                             "median <= 0.06 s" + (f", p95 <= {fmt(fl + 0.1)}, max <= 1 s"
                                                   if fl else "")))
        if out.get("unused"):
            conns = [c for c, _, _ in out["unused"]]
            sizes = [b for _, b, _ in out["unused"]]
            open_s = [t for _, _, t in out["unused"]]
            rows.append(("unused pre-connect (400 ms rest, then away): bytes received",
                         f"median {median(sizes) / 1000:.1f} KB, max {max(sizes) / 1000:.1f} KB"
                         f"  n={len(sizes)}", "<= burst + 3 s (about 115 KB)"))
            rows.append(("  connections per rest / open until (after the pointer came)",
                         f"{min(conns)}-{max(conns)} / {spread(open_s)}", "1 / about 3.4 s"))
        # Timed rounds: median, p95 and the worst of the samples.
        for key, text, goal in (
                ("next", "playerctl next to the next station's sound", "<= 0.25 s"),
                ("sheet_open", "press on the mini player to the sheet fully open",
                 "<= 0.3 s"),
                ("tune_in", "Return (tune in) to the station's sound, from stopped, "
                 "the needle rested 0.5 s", "median <= 0.06 s")):
            if key in out:
                rows.append((f"{text} (median / p95 / max)", spread(out[key]), goal))
        cpu_rows(out, rows, (("sheet_cpu", "CPU, sheet open, playing"),
                             ("tuner_ghost_cpu", "CPU, tuner open, idle on the ghost")))
        if "sheet_drag_first" in out:
            rows.append(("sheet drag: the pointer past the drag distance to the first frame",
                         fmt(out["sheet_drag_first"]), ""))
        for key, text in (("sheet_drag", "frames while the sheet is dragged"),
                          ("sheet_spring", "frames while it springs back"),
                          ("fling", "frames while the dial flings")):
            if key in out:
                n, span, worst, over = out[key]
                rows.append((text, f"{n} in {span:.2f} s, longest gap {fmt(worst)}, "
                             f"{over} over 33 ms", "none over 33 ms"))
        width = max(len(r[0]) for r in rows) + 2
        for name, value, goal in rows:
            print(f"  {name:<{width}} {value:<44} {goal}")
        print()

    if getattr(bench, "core_results", None):
        print(cores.table(bench.core_results))
        print()


def describe(configs, label):
    env = configs[label]
    if not env:
        return "no override, as scripts/run starts it"
    return " ".join(f"{k}={v}" for k, v in env.items())
