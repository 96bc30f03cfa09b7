#!/usr/bin/env python3
"""Start-up time and memory of the real application, with the development agent server.

    tests/gui-run python3 bench/app/startup_and_memory.py [--runs 10] [--binary build/src/brimly-tessaro]

Each run starts the program with SHLVL set (no login-shell wait), a throwaway HOME
and state directory and a free port, and measures the time from the process start
to the main page's first request to the agent server (the page sends it from its
start-up sequence once its document has loaded, so this bounds DOMContentLoaded
from above). After the last run's page has loaded it reads the resident memory of
the shell process and of its whole process tree (web content, network process,
agent server). Prints the median, the spread and the memory figures."""

import argparse
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
AGENT_SERVER = os.path.join(TOP, "tests", "fixtures", "agent-server", "taskhand-server")
SETTLE_SECONDS = 3
RUN_LIMIT_SECONDS = 60


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return 0


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                ppid = int(stat.read().rsplit(") ", 1)[1].split()[1])
        except (FileNotFoundError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, queue = [], [root]
    while queue:
        pid = queue.pop()
        found.append(pid)
        queue.extend(children.get(pid, []))
    return found


def first_page_request(record):
    try:
        with open(record) as lines:
            for line in lines:
                entry = json.loads(line)
                if entry.get("event") == "http" and entry.get("origin") == "brimly://localhost":
                    return entry["at"] / 1000.0
    except (FileNotFoundError, json.JSONDecodeError):
        pass
    return None


def install(binary, root):
    folder = os.path.join(root, "bin")
    os.makedirs(os.path.join(folder, "sidecar"))
    shutil.copy2(binary, os.path.join(folder, "brimly-tessaro"))
    os.symlink(os.path.join(os.path.dirname(binary), "brimly-keep-awake"),
               os.path.join(folder, "brimly-keep-awake"))
    os.symlink(AGENT_SERVER, os.path.join(folder, "sidecar", "taskhand-server"))
    return os.path.join(folder, "brimly-tessaro")


def one_run(program, root, measure_memory):
    home = tempfile.mkdtemp(dir=root)
    record = os.path.join(home, "record.jsonl")
    env = dict(os.environ, HOME=home, HELPMATE_STATE_DIR=os.path.join(home, "state"),
               TASKHAND_PORT=str(free_port()), TASKHAND_FIXTURE_RECORD=record, SHLVL="1")
    started = time.time()
    app = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + RUN_LIMIT_SECONDS
        loaded = None
        while loaded is None and time.monotonic() < deadline and app.poll() is None:
            time.sleep(0.02)
            loaded = first_page_request(record)
        if loaded is None:
            raise RuntimeError("the page did not load")
        memory = None
        if measure_memory:
            time.sleep(SETTLE_SECONDS)
            tree = descendants(app.pid)
            memory = (rss_kib(app.pid), sum(rss_kib(pid) for pid in tree), len(tree))
        return loaded - started, memory
    finally:
        tree = descendants(app.pid) if app.poll() is None else []
        app.kill()
        app.wait(timeout=10)
        for pid in tree[1:]:
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--binary", default=os.path.join(TOP, "build", "src", "brimly-tessaro"))
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="brimly-bench-")
    try:
        program = install(os.path.abspath(args.binary), root)
        times, memory = [], None
        for run in range(args.runs):
            seconds, measured = one_run(program, root, run == args.runs - 1)
            times.append(seconds)
            memory = measured or memory
        print(f"start to first page request: median {statistics.median(times) * 1000:.0f} ms "
              f"(min {min(times) * 1000:.0f}, max {max(times) * 1000:.0f}, {len(times)} runs)")
        shell, tree, count = memory
        print(f"resident memory after load: shell {shell / 1024:.1f} MiB, "
              f"process tree {tree / 1024:.1f} MiB ({count} processes)")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
