#!/usr/bin/env python3
"""Start-up time, start-up phases and memory of the real application, side by side
with WebKitGTK's MiniBrowser.

    tests/gui-run python3 bench/app/startup_and_memory.py [--runs 3] [--build build]

Each run starts, one after the other:
- app: the shipped program with the development agent server (SHLVL set, so no
  login-shell wait; a throwaway HOME and state directory; a free port). Time
  from exec to the page's first request to the agent server.
- traced: the same program built with its start-up trace points recorded
  (brimly-tessaro-traced): the phases from exec to the first agent-server
  request and to the first paint of the session view.
- MiniBrowser tiny: a tiny page over a loopback server; exec to DOMContentLoaded.
- MiniBrowser bundle: the same built bundle (frontend/dist) over a loopback
  server, the page globals set in the document, talking to its own development
  agent server with the same data; exec to the first agent-server request.
Once a side has loaded, it settles for a few seconds and the resident (RSS)
and proportional (PSS) memory of its whole process tree is read, with the web
process on its own. A MiniBrowser side's tree counts its agent server too,
so both sides hold the same processes' kinds.

Prints min, median and max over the runs of every figure, and the ratios of
the medians."""

import argparse
import http.server
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
AGENT_SERVER = os.path.join(TOP, "tests", "fixtures", "agent-server", "taskhand-server")
DIST = os.path.join(TOP, "frontend", "dist")
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
SETTLE_SECONDS = 4
RUN_LIMIT_SECONDS = 60
TRACE_PATH = "/__startup_trace"

TINY_HTML = b"""<!doctype html><html><head><title>start-up</title>
<script>document.addEventListener('DOMContentLoaded', () => {
  fetch('/loaded', { mode: 'no-cors' }).catch(() => {});
});</script></head><body><h1>Start-up</h1></body></html>"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def children_of():
    tree = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                ppid = int(stat.read().rsplit(") ", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        tree.setdefault(ppid, []).append(int(entry))
    return tree


def process_tree(root):
    tree = children_of()
    found, queue = [], [root]
    while queue:
        pid = queue.pop()
        found.append(pid)
        queue.extend(tree.get(pid, []))
    return found


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def memory_kib(pid):
    """(RSS, PSS) of one process in KiB."""
    rss = pss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Rss:"):
                    rss = int(line.split()[1])
                elif line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss


def tree_memory(root, extra=()):
    """Memory of a process tree (plus some other processes) in MiB, as a dict."""
    figures = {"tree_rss": 0.0, "tree_pss": 0.0, "web_rss": 0.0, "web_pss": 0.0,
               "agent_pss": 0.0}
    for pid in process_tree(root) + list(extra):
        rss, pss = memory_kib(pid)
        figures["tree_rss"] += rss / 1024
        figures["tree_pss"] += pss / 1024
        name = command_name(pid)
        if name.startswith("WebKitWebProces"):
            figures["web_rss"] += rss / 1024
            figures["web_pss"] += pss / 1024
        elif pid in extra or name == "node":
            figures["agent_pss"] += pss / 1024
    return figures


def end_tree(process, extra=()):
    pids = process_tree(process.pid) if process.poll() is None else []
    for pid in reversed(pids + list(extra)):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    process.wait(timeout=10)
    # A killed web process takes a while to give its memory back; the next side must not
    # start while it still does.
    deadline = time.time() + 10
    while time.time() < deadline and any(os.path.exists(f"/proc/{pid}/stat") and not zombie(pid)
                                          for pid in pids + list(extra)):
        time.sleep(0.01)


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(") ", 1)[1].startswith("Z")
    except (OSError, IndexError):
        return True


def read_record(record):
    try:
        with open(record) as lines:
            return [json.loads(line) for line in lines if line.strip()]
    except (FileNotFoundError, json.JSONDecodeError):
        return []


def first_request_at(entries, origin):
    """Wall-clock seconds of the page's first recorded request, or None."""
    for entry in entries:
        if (entry.get("event") == "http" and entry.get("origin") == origin
                and entry.get("path") != TRACE_PATH):
            return entry["at"] / 1000.0
    return None


def page_trace(entries):
    for entry in entries:
        if entry.get("event") == "http" and entry.get("path") == TRACE_PATH:
            try:
                return json.loads(entry["query"]["figures"]), json.loads(entry["query"]["resources"])
            except (KeyError, TypeError, json.JSONDecodeError):
                return None
    return None


def wait_for(condition, process, what):
    deadline = time.monotonic() + RUN_LIMIT_SECONDS
    while time.monotonic() < deadline and process.poll() is None:
        value = condition()
        if value is not None:
            return value
        time.sleep(0.005)
    raise RuntimeError(f"{what} did not happen in time")


class StaticServer:
    """Serves a tiny page (noting when /loaded is fetched) or the built bundle
    with the page globals set in its document, on a loopback port."""

    def __init__(self, dist=None, globals_script=""):
        self.loaded_at = None
        owner = self
        index = b""
        if dist:
            with open(os.path.join(dist, "index.html"), "rb") as page:
                index = page.read().replace(
                    b"<head>", b"<head><script>" + globals_script.encode() + b"</script>", 1)

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=dist or TOP, **kwargs)

            def do_GET(self):
                path = urllib.parse.urlsplit(self.path).path
                if not dist:
                    if path == "/loaded":
                        owner.loaded_at = time.time()
                    self.reply(TINY_HTML if path != "/loaded" else b"", "text/html")
                elif path in ("/", "/index.html"):
                    self.reply(index, "text/html")
                else:
                    super().do_GET()

            def reply(self, body, kind):
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def guess_type(self, path):
                return "text/javascript" if path.endswith(".js") else super().guess_type(path)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/index.html"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def install(binary, traced, root):
    """The programs with the development agent server beside them, as an installed copy sees it."""
    folder = os.path.join(root, "bin")
    os.makedirs(os.path.join(folder, "sidecar"))
    os.symlink(os.path.join(os.path.dirname(binary), "brimly-keep-awake"),
               os.path.join(folder, "brimly-keep-awake"))
    os.symlink(AGENT_SERVER, os.path.join(folder, "sidecar", "taskhand-server"))
    os.symlink(os.path.join(os.path.dirname(os.path.abspath(binary)), "web-process"),
               os.path.join(folder, "web-process"))
    programs = {}
    for name, source in (("app", binary), ("traced", traced)):
        if source and os.path.exists(source):
            programs[name] = os.path.join(folder, os.path.basename(source))
            shutil.copy2(source, programs[name])
    return programs


def app_run(program, root):
    home = tempfile.mkdtemp(dir=root)
    record = os.path.join(home, "record.jsonl")
    env = dict(os.environ, HOME=home, HELPMATE_STATE_DIR=os.path.join(home, "state"),
               TASKHAND_PORT=str(free_port()), TASKHAND_FIXTURE_RECORD=record, SHLVL="1")
    started = time.time()
    app = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    marks = []
    reader = threading.Thread(target=lambda: marks.extend(app.stderr), daemon=True)
    reader.start()
    try:
        loaded = wait_for(lambda: first_request_at(read_record(record), "brimly://localhost"),
                          app, "the page's first agent-server request")
        time.sleep(SETTLE_SECONDS)
        result = {"first_request_ms": (loaded - started) * 1000, **tree_memory(app.pid)}
        result["phases"] = native_phases(marks, started)
        page = page_trace(read_record(record))
        if page:
            figures, result["resources"] = page
            result["phases"] += [(name.replace("_", " "), (at / 1000 - started) * 1000)
                                 for name, at in figures.items()
                                 if isinstance(at, (int, float)) and name != "js_heap_bytes"]
        return result
    finally:
        end_tree(app)


def native_phases(lines, started):
    phases = []
    for line in list(lines):
        parts = line.strip().split(" ", 2)
        if len(parts) == 3 and parts[0] == "startup-trace":
            phases.append((parts[2], int(parts[1]) / 1e3 - started * 1000))
    return phases


def minibrowser_tiny_run(root):
    home = tempfile.mkdtemp(dir=root)
    server = StaticServer()
    try:
        started = time.time()
        browser = subprocess.Popen([MINIBROWSER, server.url.replace("index.html", "page.html")],
                                   env=dict(os.environ, HOME=home), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            loaded = wait_for(lambda: server.loaded_at, browser, "MiniBrowser's DOMContentLoaded")
            time.sleep(SETTLE_SECONDS)
            return {"first_request_ms": (loaded - started) * 1000, **tree_memory(browser.pid)}
        finally:
            end_tree(browser)
    finally:
        server.close()


def globals_script(port, token):
    os_version = ""
    try:
        with open("/etc/os-release") as release:
            for line in release:
                if line.startswith("VERSION_ID="):
                    os_version = line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return (f"window.__HELPMATE_HTTP__={json.dumps(f'http://127.0.0.1:{port}')};"
            f"window.__HELPMATE_WS__={json.dumps(f'ws://127.0.0.1:{port}')};"
            f"window.__HELPMATE_API_TOKEN__={json.dumps(token)};"
            f"window.__VYX_PLATFORM__=\"linux\";window.__VYX_OS_VERSION__={json.dumps(os_version)};"
            "window.__VYX_NATIVE_APPLE_AUTH__=false;")


def minibrowser_bundle_run(root):
    home = tempfile.mkdtemp(dir=root)
    record = os.path.join(home, "record.jsonl")
    port, token = free_port(), os.urandom(32).hex()
    server = StaticServer(DIST, globals_script(port, token))
    origin = f"http://127.0.0.1:{server.port}"
    agent = subprocess.Popen(
        [AGENT_SERVER, "--host", "127.0.0.1", "--port", str(port)],
        env=dict(os.environ, HOME=home, HELPMATE_STATE_DIR=os.path.join(home, "state"),
                 HELPMATE_API_TOKEN=token, TASKHAND_FIXTURE_RECORD=record,
                 TASKHAND_FIXTURE_ORIGINS=origin),
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: next((1 for e in read_record(record) if e.get("event") == "start"), None),
                 agent, "the agent server's start")
        time.sleep(0.3)  # listening follows the start record
        started = time.time()
        browser = subprocess.Popen([MINIBROWSER, server.url], env=dict(os.environ, HOME=home),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            loaded = wait_for(lambda: first_request_at(read_record(record), origin), browser,
                              "the bundle's first agent-server request in MiniBrowser")
            time.sleep(SETTLE_SECONDS)
            agent_tree = process_tree(agent.pid)
            return {"first_request_ms": (loaded - started) * 1000,
                    **tree_memory(browser.pid, agent_tree)}
        finally:
            end_tree(browser)
    finally:
        end_tree(agent)
        server.close()


def spread(values):
    return f"{min(values):8.1f} {statistics.median(values):8.1f} {max(values):8.1f}"


def print_side_by_side(results, runs):
    names = [name for name in ("app", "traced", "MiniBrowser tiny", "MiniBrowser bundle")
             if results.get(name)]
    rows = (("first_request_ms", "exec to first request / DOMContentLoaded, ms"),
            ("tree_rss", "whole-tree RSS, MiB"), ("tree_pss", "whole-tree PSS, MiB"),
            ("web_rss", "web process RSS, MiB"), ("web_pss", "web process PSS, MiB"),
            ("agent_pss", "agent server PSS, MiB"))
    print(f"\nside by side, {runs} runs each (min, median, max)")
    for key, label in rows:
        print(f"  {label}")
        for name in names:
            print(f"    {name:20}{spread([run[key] for run in results[name]])}")
    def ratio(key, ours, theirs):
        a = statistics.median(run[key] for run in results[ours])
        b = statistics.median(run[key] for run in results[theirs])
        per_run = [x[key] / y[key] for x, y in zip(results[ours], results[theirs]) if y[key]]
        return (f"{a / b:6.2f}x (per run {min(per_run):.2f} to {max(per_run):.2f})"
                if b and per_run else "   n/a")
    print("\nratios of the medians")
    goals = (("first_request_ms", "MiniBrowser tiny", "start-up: app first request / MiniBrowser tiny DOMContentLoaded (goal 1.10)"),
             ("tree_pss", "MiniBrowser bundle", "whole-tree PSS: app / MiniBrowser same bundle (goal 1.05)"),
             ("tree_rss", "MiniBrowser tiny", "whole-tree RSS: app / MiniBrowser tiny page (goal 1.15)"),
             ("first_request_ms", "MiniBrowser bundle", "start-up: app / MiniBrowser same bundle, first request"),
             ("tree_rss", "MiniBrowser bundle", "whole-tree RSS: app / MiniBrowser same bundle"),
             ("web_pss", "MiniBrowser bundle", "web process PSS: app / MiniBrowser same bundle"))
    for key, theirs, label in goals:
        if results.get(theirs):
            print(f"  {label}: {ratio(key, 'app', theirs)}")


def print_phases(traced):
    """Each phase's end after exec (median over the runs) and its own share."""
    if not traced:
        return
    ends = {}
    for run in traced:
        for name, at in run["phases"]:
            ends.setdefault(name, []).append(at)
    ordered = sorted(ends.items(), key=lambda item: statistics.median(item[1]))
    print(f"\nstart-up phases of the traced build, ms after exec ({len(traced)} runs: "
          "median end, then min and max; step = median end minus the previous phase's)")
    previous = 0.0
    for name, values in ordered:
        end = statistics.median(values)
        print(f"  {name:34}{end:8.1f}   ({min(values):7.1f} {max(values):7.1f})   step {end - previous:7.1f}")
        previous = end


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--build", default=os.environ.get("BUILD_DIR", os.path.join(TOP, "build")))
    parser.add_argument("--resources", action="store_true",
                        help="also list the page's loads in the last traced run")
    parser.add_argument("--sides", default="app,traced,MiniBrowser tiny,MiniBrowser bundle",
                        help="comma-separated sides to run")
    args = parser.parse_args()
    sides = [side.strip() for side in args.sides.split(",")]
    root = tempfile.mkdtemp(prefix="brimly-bench-")
    try:
        programs = install(os.path.join(args.build, "src", "brimly-tessaro"),
                           os.path.join(args.build, "bench", "app", "brimly-tessaro-traced"), root)
        run_side = {
            "app": lambda: app_run(programs["app"], root),
            "traced": lambda: app_run(programs["traced"], root),
            "MiniBrowser tiny": lambda: minibrowser_tiny_run(root),
            "MiniBrowser bundle": lambda: minibrowser_bundle_run(root),
        }
        results = {side: [] for side in sides}
        # Each run starts with the next side, so no side always follows the same one.
        for run in range(args.runs):
            for index in range(len(sides)):
                side = sides[(run + index) % len(sides)]
                results[side].append(run_side[side]())
        print_phases(results.get("traced"))
        if args.resources and results.get("traced"):
            print("\npage loads of the last traced run, ms after navigation start (start, end)")
            for name, start, end in results["traced"][-1].get("resources", []):
                print(f"  {name[:60]:60}{start:7}{end:7}")
        print_side_by_side(results, args.runs)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
