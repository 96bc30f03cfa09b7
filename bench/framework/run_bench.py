#!/usr/bin/env python3
"""Side-by-side runs of the framework's GTK backend.

  tests/gui-run python3 bench/framework/run_bench.py [--build build] [--calls N] [--big-calls N] [--runs N]

(a) command round trip: __BRIMLY__.core.invoke against a bare
    script-message-with-reply handler in the same webview (for the no-op, also
    posted to from the channel's own isolated world, and from that world
    reached through page events); a no-op command and a 1 MiB JSON answer,
    either already written (the command answers with the written text) or
    written per call on both sides. The sides take turns block by block.
(b) start-up and memory: process start to DOMContentLoaded, then the RSS and
    PSS of the whole process tree, for a framework window and for WebKitGTK's
    MiniBrowser opening the same page.

Needs a display and a session bus of its own (tests/gui-run gives both).
Never run by the test command.
"""

import argparse
import http.server
import json
import os
import signal
import statistics
import subprocess
import sys
import threading
import time

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
SETTLE_S = 2.0
LOAD_LIMIT_S = 30.0

# The same page as the framework's start-up page (bench_app.cpp).
STARTUP_HTML = b"""<!doctype html><html><head><title>start-up</title>
<script src="/startup.js"></script></head><body><h1>Start-up</h1></body></html>"""
STARTUP_JS = b"""
document.addEventListener('DOMContentLoaded', () => {
  fetch(window.__LOADED_URL__ || '/loaded', { mode: 'no-cors' }).catch(() => {});
});
"""


class LoadedServer:
    """Serves the page to MiniBrowser and notes when /loaded is fetched."""

    def __init__(self):
        self.loaded = threading.Event()
        self.loaded_at = None
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path.startswith("/loaded"):
                    owner.loaded_at = time.monotonic()
                    owner.loaded.set()
                    body, kind = b"", "text/plain"
                elif self.path.startswith("/startup.js"):
                    body, kind = STARTUP_JS, "text/javascript"
                else:
                    body, kind = STARTUP_HTML, "text/html"
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def reset(self):
        self.loaded.clear()
        self.loaded_at = None

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def children_of():
    tree = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            tree.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            pass
    return tree


def process_tree(root):
    tree = children_of()
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(tree.get(pid, []))
    return found


def tree_memory_kib(root):
    rss = pss = 0
    for pid in process_tree(root):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss


def end_tree(process):
    pids = process_tree(process.pid)
    for pid in reversed(pids):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass
    for pid in process_tree(process.pid) + pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    if process.poll() is None:
        process.wait()


def startup_run(command, server):
    server.reset()
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        if not server.loaded.wait(LOAD_LIMIT_S):
            raise RuntimeError(f"{command[0]} did not load the page in time")
        load_ms = (server.loaded_at - started) * 1000
        time.sleep(SETTLE_S)
        rss, pss = tree_memory_kib(process.pid)
        return load_ms, rss / 1024, pss / 1024
    finally:
        end_tree(process)


def spread(values):
    """min / median / max of a list of figures."""
    return min(values), statistics.median(values), max(values)


def print_spread(label, values, digits=3):
    low, mid, high = spread(values)
    print(f"{label:44}{low:10.{digits}f}{mid:10.{digits}f}{high:10.{digits}f}")


def startup_side_by_side(app, runs):
    server = LoadedServer()
    loaded_url = f"http://127.0.0.1:{server.port}/loaded"
    commands = {
        "framework": [app, "startup", loaded_url],
        "MiniBrowser": [MINIBROWSER, f"http://127.0.0.1:{server.port}/page.html"],
    }
    results = {name: [] for name in commands}
    try:
        for _ in range(runs):
            for name, command in commands.items():
                results[name].append(startup_run(command, server))
    finally:
        server.close()
    print(f"\n(b) start-up to DOMContentLoaded and whole-tree memory over {runs} runs")
    print(f"{'':44}{'min':>10}{'median':>10}{'max':>10}")
    for column, label, digits in ((0, "load ms", 0), (1, "RSS MiB", 0), (2, "PSS MiB", 0)):
        for name, samples in results.items():
            print_spread(f"{name} {label}", [sample[column] for sample in samples], digits)
        # Runs take turns, so each run's ratio compares neighbours in time.
        print_spread(f"ratio {label}", [a[column] / b[column] for a, b in
                                        zip(results["framework"], results["MiniBrowser"])], 2)


def round_trip(app, calls, big_calls, runs):
    reports = []
    for _ in range(runs):
        output = subprocess.run([app, "roundtrip", str(calls), str(big_calls)], check=True,
                                capture_output=True, text=True, timeout=1800).stdout
        reports.append(json.loads(output.strip().splitlines()[-1]))
    print(f"(a) command round trip, timed on the native side (answer {reports[0]['answer_bytes']}"
          f" bytes), each run's median and p99 in ms, over {runs} runs")
    print(f"{'':44}{'min':>10}{'median':>10}{'max':>10}")
    floor = [r["noop_isolated_floor"] for r in reports]
    crossing = [r["noop_crossing_floor"] for r in reports]
    noop = [r["noop"]["channel"] for r in reports]
    scripts = [r["noop_scripts_floor"] for r in reports]
    for label, figures in (("no-op channel", noop), ("no-op floor, isolated world", floor),
                           ("no-op floor, page world", [r["noop"]["bare"] for r in reports]),
                           ("no-op floor, isolated world via events", crossing),
                           ("no-op channel scripts, bare native side", scripts)):
        print_spread(label + " median", [f["median_ms"] for f in figures])
        print_spread(label + " p99", [f["p99_ms"] for f in figures])
    print_spread("no-op channel / isolated floor, median",
                 [a["median_ms"] / b["median_ms"] for a, b in zip(noop, floor)], 2)
    print_spread("no-op channel / isolated floor, p99",
                 [a["p99_ms"] / b["p99_ms"] for a, b in zip(noop, floor)], 2)
    print_spread("no-op channel / floor via events, median",
                 [a["median_ms"] / b["median_ms"] for a, b in zip(noop, crossing)], 2)
    print_spread("no-op channel / floor via events, p99",
                 [a["p99_ms"] / b["p99_ms"] for a, b in zip(noop, crossing)], 2)
    # What the native side adds: the same scripts and texts, answered at once.
    print_spread("no-op channel / its scripts on a bare side, median",
                 [a["median_ms"] / b["median_ms"] for a, b in zip(noop, scripts)], 2)
    for kind, label in (("big", "1 MiB written once"), ("big_written", "1 MiB written per call")):
        entries = [r[kind] for r in reports]
        print_spread(label + ", channel median", [e["channel"]["median_ms"] for e in entries])
        print_spread(label + ", floor median", [e["bare"]["median_ms"] for e in entries])
        print_spread(label + ", ratio of medians", [e["median_ratio"] for e in entries], 2)
        print_spread(label + ", ratio of p99s", [e["p99_ratio"] for e in entries], 2)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.environ.get("BUILD_DIR", "build"))
    parser.add_argument("--calls", type=int, default=10000)
    parser.add_argument("--big-calls", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--skip-round-trip", action="store_true")
    parser.add_argument("--skip-startup", action="store_true")
    args = parser.parse_args()
    app = os.path.join(args.build, "bench", "framework", "framework_bench_app")
    if not args.skip_round_trip:
        round_trip(app, args.calls, args.big_calls, args.runs)
    if not args.skip_startup:
        startup_side_by_side(app, args.runs)


if __name__ == "__main__":
    sys.exit(main())
