#!/usr/bin/env python3
"""Side-by-side runs of the framework's GTK backend.

  tests/gui-run python3 bench/framework/run_bench.py [--build build] [--calls N] [--big-calls N] [--runs N]

(a) command round trip: __BRIMLY__.core.invoke against a bare
    script-message-with-reply handler in the same webview; a no-op command
    and a 1 MiB JSON answer.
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
    print(f"\n(b) start-up to DOMContentLoaded and whole-tree memory, median of {runs} runs")
    print(f"{'':14}{'load ms':>10}{'RSS MiB':>10}{'PSS MiB':>10}")
    medians = {}
    for name, samples in results.items():
        medians[name] = [statistics.median(column) for column in zip(*samples)]
        load, rss, pss = medians[name]
        print(f"{name:14}{load:10.0f}{rss:10.0f}{pss:10.0f}")
    ours, theirs = medians["framework"], medians["MiniBrowser"]
    print(f"{'ratio':14}" + "".join(f"{a / b:10.2f}" for a, b in zip(ours, theirs)))


def round_trip(app, calls, big_calls):
    output = subprocess.run([app, "roundtrip", str(calls), str(big_calls)], check=True,
                            capture_output=True, text=True, timeout=1800).stdout
    report = json.loads(output.strip().splitlines()[-1])
    print(f"(a) command round trip, timed on the native side (answer {report['answer_bytes']} bytes)")
    print(f"{'':34}{'calls':>7}{'median ms':>11}{'p99 ms':>9}{'mean ms':>9}")
    for kind, label in (("noop", "no-op"), ("big", "1 MiB, floor text made once"),
                        ("big_written", "1 MiB, floor writes the text")):
        entry = report[kind]
        for side in ("channel", "bare"):
            figures = entry[side]
            print(f"{label + ' ' + side:34}{figures['samples']:7}{figures['median_ms']:11.3f}"
                  f"{figures['p99_ms']:9.3f}{figures['mean_ms']:9.3f}")
        print(f"{label + ' ratio':34}{'':7}{entry['median_ratio']:11.2f}{entry['p99_ratio']:9.2f}")
        if kind == "noop" and report.get("noop_isolated_floor"):
            figures = report["noop_isolated_floor"]
            print(f"{'no-op bare, isolated world':34}{figures['samples']:7}{figures['median_ms']:11.3f}"
                  f"{figures['p99_ms']:9.3f}{figures['mean_ms']:9.3f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.environ.get("BUILD_DIR", "build"))
    parser.add_argument("--calls", type=int, default=10000)
    parser.add_argument("--big-calls", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--skip-round-trip", action="store_true")
    args = parser.parse_args()
    app = os.path.join(args.build, "bench", "framework", "framework_bench_app")
    if not args.skip_round_trip:
        round_trip(app, args.calls, args.big_calls)
    startup_side_by_side(app, args.runs)


if __name__ == "__main__":
    sys.exit(main())
