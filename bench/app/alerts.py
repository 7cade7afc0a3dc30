#!/usr/bin/python3
"""CPU and memory of the app with three show reminders set, beside the app without any, in
the same run: the real app in a user's desktop (Xvfb with openbox, a private session bus,
PulseAudio with a null sink, the local network; tests/desktop/desktop_session.py), started
as a new user each round, the selected station playing through the media controls' Play.
Rounds alternate between the two, so that both share the machine's moments.

    /usr/bin/python3 bench/app/alerts.py --build-dir build/main [--rounds 3] [--window 20]

Prints, per kind, the median share of one core over the window (playing, window shown) and
the resident size at its end.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))

from desktop import Process  # noqa: E402
from desktop_session import APP_ID, App, Session, cache_port, own_namespace, wait_for  # noqa: E402


def schedule(build):
    port = cache_port(build, "OLVANI_API_BASE_URL")
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/fm/api/schedule", timeout=10) as r:
        return json.load(r)


def reminders_of(slots):
    return [dict(slot, stationId="pop", stationName="Olvani Pop", weekly=True) for slot in slots]


def one_round(session, reminders, window):
    session.forget_user()
    if reminders:
        folder = session.data_path(APP_ID)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "reminders.json"), "w") as f:
            json.dump(reminders, f)
    app = App(session, accessible=False)
    try:
        app.wait_window()
        subprocess.run(["playerctl", "-p", "olvani_fm", "play"], env=session.env,
                       capture_output=True, timeout=10)
        if not wait_for(lambda: session.mpris_status() == "Playing", 30):
            raise RuntimeError("the app never played:\n" + app.log()[-2000:])
        time.sleep(5)  # the first polls and frames
        process = Process(app.proc.pid)
        cpu = process.cpu_share(window)
        rss = process.status_kb("VmRSS")
        if reminders:
            kept = json.load(open(os.path.join(session.data_path(APP_ID), "reminders.json")))
            if len(kept) != len(reminders):
                raise RuntimeError("the app dropped reminders: %d of %d" % (len(kept),
                                                                             len(reminders)))
        return cpu, rss
    finally:
        app.kill()


def main():
    own_namespace()
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--window", type=float, default=20.0)
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)

    session = Session(build)
    session.start()
    try:
        three = reminders_of(schedule(build)[:3])
        results = {"plain": [], "three reminders": []}
        for _ in range(args.rounds):
            results["plain"].append(one_round(session, [], args.window))
            results["three reminders"].append(one_round(session, three, args.window))
    finally:
        session.stop()

    print(f"{'kind':<18} {'CPU % of a core':>16} {'RSS MiB':>9}   ({args.rounds} rounds, "
          f"{args.window:.0f} s each, playing)")
    for kind, rounds in results.items():
        cpu = statistics.median(c for c, _ in rounds) * 100
        rss = statistics.median(r for _, r in rounds) / 1024
        print(f"{kind:<18} {cpu:>16.2f} {rss:>9.1f}")


if __name__ == "__main__":
    main()
