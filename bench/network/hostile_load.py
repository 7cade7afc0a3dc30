"""Load tool of bench_hostile.sh: hostile clients against a running local network, figures on
stdout. Python standard library; talks to 127.0.0.1 only; every loop is bounded in time and
count.

  hostile_load.py --api-port P --stream-port P --icecast-port P --runtime-dir DIR [--seconds 30] [--kills 10]
"""

import argparse
import collections
import http.client
import json
import multiprocessing
import os
import re
import signal
import socket
import sqlite3
import statistics
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "network"))
from network_fixture import api_pid, memory_kib, parse_reply, push_until_answered  # noqa: E402

HOST = "127.0.0.1"
SLOW_CLIENTS = 500
UPLOADS = 4
UPLOAD_MAX = 100 << 20  # bytes per oversized upload
POST_THREADS = 20
PACED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "paced.lua")


def cpu_seconds(pid):
    """User and system CPU time a process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def get_once(port, path, timeout=5.0):
    """One GET on a fresh connection; True when it was answered 200."""
    try:
        c = http.client.HTTPConnection(HOST, port, timeout=timeout)
        c.request("GET", path)
        r = c.getresponse()
        r.read()
        c.close()
        return r.status == 200
    except OSError:
        return False


def wrk_ms(text):
    """wrk's "1.23ms" / "456.00us" / "1.02s" in milliseconds."""
    for unit, factor in (("us", 0.001), ("ms", 1.0), ("s", 1000.0)):
        if text.endswith(unit):
            return float(text[:-len(unit)]) * factor
    return float("nan")


def probe(ports, seconds):
    """Normal GETs measured by wrk (C, its own latency timers): one connection per path, one
    request every 20 ms on it (paced.lua), for `seconds`. Icecast's own status document, which
    /api/stream/statuses reads on every call, is measured beside them as the peer. Returns
    printable lines."""
    targets = [(ports[0], "/fm/api/stations"), (ports[1], "/fm-logo.png"),
               (ports[1], "/api/stream/statuses"), (ports[2], "/status-json.xsl")]
    runs = [subprocess.Popen(["wrk", "-t1", "-c1", f"-d{seconds}s", "--latency", "--timeout", "5s",
                              "-s", PACED, f"http://{HOST}:{port}{path}"],
                             stdout=subprocess.PIPE, text=True) for port, path in targets]
    lines = []
    for (_, path), run in zip(targets, runs):
        out, _ = run.communicate(timeout=seconds + 30)
        pct = dict(re.findall(r"^\s+(50|99)%\s+(\S+)$", out, re.M))
        count = re.search(r"(\d+) requests in", out)
        bad = re.findall(r"Non-2xx or 3xx responses: \d+|Socket errors: .*", out)
        lines.append(f"  GET {path:<22} n={count.group(1) if count else '?':<5} "
                     f"p50 {wrk_ms(pct.get('50', '?')):7.2f} ms   "
                     f"p99 {wrk_ms(pct.get('99', '?')):7.2f} ms"
                     + f"   errors: {'; '.join(bad) or 'none'}")
    return lines


def slow_clients(seconds, ports, out):
    """SLOW_CLIENTS connections that send one header byte every 3 s; a connection the server
    drops is opened again, so that SLOW_CLIENTS are under way all the time."""
    request = b"GET /fm/api/stations HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"s" * 4000

    def connect(i):
        try:
            s = socket.create_connection((HOST, ports[i % 2]), timeout=2)
            s.setblocking(False)
            return [s, 0]
        except OSError:
            return None

    conns = [connect(i) for i in range(SLOW_CLIENTS)]
    dropped = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for i, c in enumerate(conns):
            if c is not None:
                s, pos = c
                try:
                    if s.recv(1) == b"":
                        raise ConnectionResetError
                except BlockingIOError:
                    try:
                        s.send(request[pos % len(request):pos % len(request) + 1])
                        c[1] += 1
                        continue
                    except OSError:
                        pass
                except OSError:
                    pass
                s.close()
                dropped += 1
            conns[i] = connect(i)
        time.sleep(max(0.0, min(3.0, end - time.monotonic())))
    for c in conns:
        if c:
            c[0].close()
    out.put({"dropped": dropped})


def upload_once(port, deadline):
    """One chunked POST that sends up to UPLOAD_MAX bytes until the server answers; returns
    the status (0 when none came)."""
    piece = (b"%x\r\n" % 65536) + b"u" * 65536 + b"\r\n"
    head = (b"POST /fm/api/requests HTTP/1.1\r\nHost: x\r\n"
            b"Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")
    reply = push_until_answered(port, head, piece, UPLOAD_MAX,
                                max(0.0, deadline - time.monotonic()))
    return parse_reply(reply)[0]


def uploads(port, seconds, out):
    end = time.monotonic() + seconds
    statuses = []
    lock = threading.Lock()

    def run():
        while time.monotonic() < end:
            st = upload_once(port, end + 5)
            with lock:
                statuses.append(st)

    threads = [threading.Thread(target=run) for _ in range(UPLOADS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    out.put({"statuses": statuses})


def hostile_phase(args):
    ports = (args.api_port, args.stream_port, args.icecast_port)
    pid = api_pid(args.runtime_dir)
    seconds = args.seconds
    print("quiet (5 s, the same GETs without hostile clients):", *probe(ports, 5), sep="\n")
    rss_before = memory_kib(pid, "VmRSS")

    out = multiprocessing.Queue()
    slow = multiprocessing.Process(target=slow_clients, args=(2 * seconds + 8, ports, out))
    slow.start()
    time.sleep(3)  # every slow client connected
    cpu = cpu_seconds(pid)
    lines = probe(ports, seconds)
    print(f"{SLOW_CLIENTS} slow clients (1 header byte / 3 s each; {seconds} s; "
          f"API server CPU {cpu_seconds(pid) - cpu:.1f} s):", *lines, sep="\n")

    upload = multiprocessing.Process(target=uploads, args=(args.api_port, seconds + 4, out))
    upload.start()
    time.sleep(1)
    cpu = cpu_seconds(pid)
    lines = probe(ports, seconds)
    cpu = cpu_seconds(pid) - cpu
    results = [out.get() for _ in range(2)]
    for p in (upload, slow):
        p.join()
    merged = {k: v for r in results for k, v in r.items()}
    codes = merged["statuses"]
    print(f"{SLOW_CLIENTS} slow clients and {UPLOADS} chunked uploads of up to 100 MB at once "
          f"({seconds} s; API server CPU {cpu:.1f} s; {codes.count(413)} uploads answered 413, "
          f"{len(codes) - codes.count(413)} otherwise; {merged['dropped']} slow clients dropped "
          f"at the header deadline over both runs and reopened):", *lines, sep="\n")
    print(f"API server RSS: {rss_before / 1024:.1f} MiB before the hostile clients, peak "
          f"{memory_kib(pid, 'VmHWM') / 1024:.1f} MiB (VmHWM), "
          f"{memory_kib(pid, 'VmRSS') / 1024:.1f} MiB after")


def post_once(port, token):
    body = json.dumps({"artist": token, "title": "Lasttest", "requester": "Bench",
                       "message": None, "spotifyUrl": None})
    try:
        c = http.client.HTTPConnection(HOST, port, timeout=10)
        c.request("POST", "/fm/api/requests", body, {"Content-Type": "application/json"})
        r = c.getresponse()
        r.read()
        c.close()
        return r.status
    except OSError:
        return 0


def wait_for_new_server(runtime, port, old_pid, timeout=15):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            if api_pid(runtime) != old_pid and get_once(port, "/fm/api/stations", 1):
                return True
        except (OSError, ValueError):
            pass
        time.sleep(0.05)
    return False


def kill_phase(args):
    run = f"bench-{os.getpid()}-{time.time_ns()}"
    answered, others = set(), collections.Counter()
    lock = threading.Lock()
    stop = threading.Event()

    def poster(t):
        n = 0
        while not stop.is_set() and n < 100000:
            token = f"{run}-{t}-{n}"
            n += 1
            status = post_once(args.api_port, token)
            with lock:
                if status == 201:
                    answered.add(token)
                else:
                    others[status] += 1
            if status != 201:
                time.sleep(0.01)

    threads = [threading.Thread(target=poster, args=(t,)) for t in range(POST_THREADS)]
    for t in threads:
        t.start()
    t0 = time.monotonic()
    restarts = []
    for _ in range(args.kills):
        time.sleep(1.0)
        pid = api_pid(args.runtime_dir)
        killed = time.monotonic()
        os.kill(pid, signal.SIGKILL)
        if not wait_for_new_server(args.runtime_dir, args.api_port, pid):
            print("  the API server did not come back within 15 s")
            break
        restarts.append(time.monotonic() - killed)
    time.sleep(1.0)
    stop.set()
    for t in threads:
        t.join(timeout=30)
    elapsed = time.monotonic() - t0

    db = sqlite3.connect(os.path.join(args.runtime_dir, "requests.sqlite"), timeout=10)
    rows = db.execute("SELECT artist, COUNT(*) FROM requests WHERE artist LIKE ? GROUP BY artist",
                      (run + "-%",)).fetchall()
    db.close()
    stored = {artist: count for artist, count in rows}
    lost = len(answered - stored.keys())
    duplicated = sum(1 for c in stored.values() if c > 1)
    unanswered = len(stored.keys() - answered)
    print(f"kill -9 of the API server {len(restarts)} times under {POST_THREADS}-thread POST load "
          f"({elapsed:.1f} s; back answering after median "
          f"{statistics.median(restarts) * 1000 if restarts else 0:.0f} ms):")
    print(f"  POSTs answered 201: {len(answered)}   rows stored: {sum(stored.values())}   "
          f"lost (201, not stored): {lost}   duplicated: {duplicated}")
    failed = others.pop(0, 0)
    print(f"  stored without an answer (in flight at a kill): {unanswered}   "
          f"connection failed while down: {failed}   other answers: {dict(others) or 'none'}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--api-port", type=int, required=True)
    ap.add_argument("--stream-port", type=int, required=True)
    ap.add_argument("--icecast-port", type=int, required=True)
    ap.add_argument("--runtime-dir", required=True)
    ap.add_argument("--seconds", type=int, default=30)
    ap.add_argument("--kills", type=int, default=10)
    args = ap.parse_args()
    hostile_phase(args)
    kill_phase(args)


if __name__ == "__main__":
    main()
