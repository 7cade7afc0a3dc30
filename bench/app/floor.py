"""The local network's floor: what any player waits for before it can sound.

A raw socket asks a mount the way a player does (GET, no metadata) and stamps, from the
moment connect() is called: the end of the response headers, the first byte of audio (the
start of the burst on connect) and the chunks that follow. Every connection counts as one
listener of the station for as long as it is open, so each probe closes at once.

    python3 bench/app/floor.py PORT MOUNT [MOUNT ...] [--runs N]
"""

import argparse
import random
import socket
import statistics
import time


# Icecast serves its listeners in the rhythm of its source's blocks (78 ms at 128 kbit/s, 183 ms
# at 64 kbit/s): how long a new connection waits for its first byte depends on where in that
# rhythm it starts. A probe that follows another at a fixed distance lands at the same place
# every time; a random pause of up to one slow block first lets the probes sample every place,
# as a listener's clicks do.
PHASE_SPREAD = 0.2


def probe(port, mount, follow=1.0, host="127.0.0.1", spread=PHASE_SPREAD):
    """One connection: seconds to headers, to the first audio byte, and the chunks after it."""
    if spread:
        time.sleep(random.uniform(0, spread))
    request = (
        f"GET {mount} HTTP/1.0\r\nHost: {host}:{port}\r\n"
        "User-Agent: olvani-bench-floor\r\nAccept: */*\r\n\r\n"
    ).encode()
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    s.settimeout(5.0)
    t0 = time.monotonic()
    try:
        s.connect((host, port))
        s.sendall(request)
        head = b""
        headers_at = first_at = None
        chunks = []  # (seconds since t0, bytes)
        while True:
            data = s.recv(65536)
            now = time.monotonic() - t0
            if not data:
                break
            if headers_at is None:
                head += data
                end = head.find(b"\r\n\r\n")
                if end < 0:
                    continue
                headers_at = now
                status = head.split(b"\r\n", 1)[0]
                if b" 200" not in status:
                    raise RuntimeError(f"{mount}: {status.decode(errors='replace')}")
                data = head[end + 4:]
                if not data:
                    continue
            if first_at is None:
                first_at = now
            chunks.append((now, len(data)))
            if now - first_at >= follow:
                break
    finally:
        s.close()
    return {"headers": headers_at, "first": first_at, "chunks": chunks}


def cadence(chunks, burst_bytes=0):
    """Median chunk size and gap once the burst is through (chunks after the first 0.3 s)."""
    if len(chunks) < 3:
        return None, None
    start = chunks[0][0] + 0.3
    later = [c for c in chunks if c[0] >= start]
    if len(later) < 3:
        return None, None
    gaps = [b[0] - a[0] for a, b in zip(later, later[1:])]
    return statistics.median(c[1] for c in later), statistics.median(gaps)


def burst_size(chunks, window=0.05):
    """Bytes that arrived within `window` seconds of the first audio byte."""
    if not chunks:
        return 0
    return sum(n for t, n in chunks if t - chunks[0][0] <= window)


def measure(port, mounts, runs=7, follow=1.0, pause=0.15):
    """Per mount: lists of header and first-byte times, burst sizes, chunk size and gap."""
    out = {}
    for mount in mounts:
        rows = []
        for _ in range(runs):
            rows.append(probe(port, mount, follow))
            time.sleep(pause)
        sizes, gaps = [], []
        for r in rows:
            size, gap = cadence(r["chunks"])
            if size is not None:
                sizes.append(size)
                gaps.append(gap)
        out[mount] = {
            "headers": [r["headers"] for r in rows],
            "first": [r["first"] for r in rows],
            "burst": [burst_size(r["chunks"]) for r in rows],
            "chunk": statistics.median(sizes) if sizes else None,
            "gap": statistics.median(gaps) if gaps else None,
        }
    return out


def table(result):
    lines = [
        f"{'mount':<10} {'headers (median, min-max)':<28} {'first audio byte':<28} "
        f"{'burst in 50 ms':>14} {'then: chunk':>12} {'every':>8}"
    ]
    for mount, r in result.items():
        def span(v):
            return f"{statistics.median(v):.3f} s ({min(v):.3f}-{max(v):.3f})"
        chunk = f"{r['chunk']:.0f} B" if r["chunk"] else "-"
        gap = f"{r['gap'] * 1000:.0f} ms" if r["gap"] else "-"
        lines.append(
            f"{mount:<10} {span(r['headers']):<28} {span(r['first']):<28} "
            f"{statistics.median(r['burst']):>12.0f} B {chunk:>12} {gap:>8}"
        )
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("port", type=int)
    ap.add_argument("mounts", nargs="+")
    ap.add_argument("--runs", type=int, default=7)
    args = ap.parse_args()
    print(table(measure(args.port, args.mounts, args.runs)))


if __name__ == "__main__":
    main()
