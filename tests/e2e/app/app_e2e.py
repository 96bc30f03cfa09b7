#!/usr/bin/env python3
"""The real binary under a private X server: start-up, the agent server it
launches, the page's first request and the end of its children.

Run through tests/gui-run. Every case uses a throwaway HOME and state
directory, a free loopback port and the development agent server, and kills
whatever it started before it returns."""

import ctypes
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = os.environ["BRIMLY_APP_BINARY"]
AGENT_SERVER = os.environ["BRIMLY_AGENT_SERVER"]
WAIT_SECONDS = 40
NO_WINDOW_TRAY = "tray icons are not available in this build"


def press_ctrl_q_in(window_title):
    """Real key presses through XTest, into the window with that title: focus and
    pointer on it, as a user's click would leave them."""
    info = subprocess.run(["xwininfo", "-name", window_title], capture_output=True, text=True,
                          check=True).stdout
    window = int(re.search(r"Window id: (0x[0-9a-f]+)", info).group(1), 16)
    field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    x = field("Absolute upper-left X") + field("Width") // 2
    y = field("Absolute upper-left Y") + field("Height") // 2
    x11 = ctypes.CDLL("libX11.so.6")
    xtest = ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.c_int, ctypes.c_ulong]
    xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                        ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    try:
        control = x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"Control_L"))
        q = x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"q"))
        xtest.XTestFakeMotionEvent(display, -1, x, y, 0)
        x11.XSetInputFocus(display, window, 2, 0)  # RevertToParent, CurrentTime
        x11.XSync(display, 0)
        time.sleep(0.2)
        for code, down in ((control, 1), (q, 1), (q, 0), (control, 0)):
            xtest.XTestFakeKeyEvent(display, code, down, 0)
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie has ended; only its parent has not collected it yet.
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().split(") ", 1)[1][0] != "Z"
    except FileNotFoundError:
        return False


def wait_until(predicate, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return predicate()


class Installation:
    """A copy of the executable with the agent server beside it, as scripts/run lays it
    out. A copy, not a link: the program finds its neighbours from its own real path."""

    def __init__(self, root):
        self.folder = os.path.join(root, "bin")
        os.makedirs(os.path.join(self.folder, "sidecar"))
        self.binary = os.path.join(self.folder, "brimly-tessaro")
        shutil.copy2(BINARY, self.binary)
        helper = os.path.join(os.path.dirname(BINARY), "brimly-keep-awake")
        os.symlink(helper, os.path.join(self.folder, "brimly-keep-awake"))
        os.symlink(AGENT_SERVER, os.path.join(self.folder, "sidecar", "taskhand-server"))


INSTALL_ROOT = tempfile.mkdtemp(prefix="brimly-e2e-install-")
INSTALLATION = None


def setUpModule():
    global INSTALLATION
    INSTALLATION = Installation(INSTALL_ROOT)


def tearDownModule():
    shutil.rmtree(INSTALL_ROOT, ignore_errors=True)


class AppCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="brimly-e2e-")
        self.home = os.path.join(self.root, "home")
        self.state = os.path.join(self.root, "state")
        os.makedirs(self.home)
        self.runtime = os.path.join(self.root, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.record = os.path.join(self.root, "record.jsonl")
        self.port = free_port()
        self.installation = INSTALLATION
        self.processes = []
        self.extra_pids = []

    def tearDown(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.wait(timeout=10)
        for pid in self.extra_pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.root, ignore_errors=True)

    def environment(self, **extra):
        env = dict(os.environ)
        env.pop("HELPMATE_STATE_DIR", None)
        env.update(
            HOME=self.home,
            HELPMATE_STATE_DIR=self.state,
            TASKHAND_PORT=str(self.port),
            TASKHAND_FIXTURE_RECORD=self.record,
            # The login-shell capture is tested on its own; here it would only add seconds.
            SHLVL="1",
            no_proxy="intranet.example, localhost",
            # The single-instance socket lives here, apart from any other copy on this machine.
            XDG_RUNTIME_DIR=self.runtime,
        )
        env.update(extra)
        return env

    def launch(self, **extra):
        errors = open(os.path.join(self.root, f"stderr-{len(self.processes)}.txt"), "w+")
        self.addCleanup(errors.close)
        process = subprocess.Popen(
            [self.installation.binary],
            env=self.environment(**extra),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=errors,
        )
        process.errors = errors
        self.processes.append(process)
        return process

    def records(self):
        try:
            with open(self.record) as lines:
                return [json.loads(line) for line in lines if line.strip()]
        except FileNotFoundError:
            return []

    def server_start(self, after=0):
        starts = [r for r in self.records() if r.get("event") == "start"]
        return starts[after] if len(starts) > after else None

    def page_health_request(self):
        for entry in self.records():
            if entry.get("event") == "http" and entry.get("path") == "/v1/health":
                return entry
        return None

    def wait_for_start(self, process, after=0):
        start = wait_until(lambda: self.server_start(after) or process.poll() is not None)
        if process.poll() is not None:
            process.errors.seek(0)
            err = process.errors.read()
            if NO_WINDOW_TRAY in err:
                self.skipTest("the display backend cannot build the tray yet")
            self.fail(f"the application ended early ({process.returncode}): {err}")
        self.assertIsInstance(start, dict, "the agent server did not start")
        self.extra_pids.append(start["pid"])
        return start

    def test_agent_server_gets_its_command_line_environment_and_the_page_reaches_it(self):
        app = self.launch()
        start = self.wait_for_start(app)
        self.assertEqual(start["argv"], ["--host", "127.0.0.1", "--port", str(self.port)])
        values = start["env_values"]
        self.assertEqual(values["HELPMATE_STATE_DIR"], self.state)
        self.assertEqual(values["HELPMATE_EXIT_WITH_PARENT"], "1")
        self.assertEqual(values["HELPMATE_PARENT_PID"], str(app.pid))
        self.assertEqual(values["BRIMLY_TESSARO_BUNDLE"], "1")
        self.assertIsNotNone(start["token_sha256"])
        for name in ("no_proxy", "NO_PROXY"):
            pieces = values[name].split(",")
            for wanted in ("intranet.example", "localhost", "127.0.0.1", "::1"):
                self.assertIn(wanted, pieces, name)
            self.assertEqual(pieces.count("localhost"), 1, name)

        # The page read its globals: it asked the agent server with the right token.
        health = wait_until(self.page_health_request)
        self.assertIsNotNone(health, "the page never asked the agent server")
        self.assertEqual(health["token"], "ok")
        self.assertEqual(health["origin"], "brimly://localhost")
        self.assertTrue(os.path.isfile(os.path.join(self.state, "config.toml")))

    def instance_socket(self):
        return os.path.join(self.runtime, "brimly-tessaro", "instance.sock")

    def start_until_the_page_asks(self, launches_before=0):
        app = self.launch()
        server = self.wait_for_start(app, after=launches_before)["pid"]
        self.assertIsNotNone(wait_until(self.page_health_request), "the page never asked")
        self.assertTrue(os.path.exists(self.instance_socket()))
        return app, server

    def assert_ended_in_order(self, app, server):
        self.assertEqual(app.wait(timeout=WAIT_SECONDS), 0)
        self.assertTrue(wait_until(lambda: not alive(server), 10), "the agent server outlived the app")
        self.assertFalse(os.path.exists(self.instance_socket()), "the instance socket was left behind")

    def test_the_polite_end_signals_quit_like_the_tray(self):
        for launch, ending in enumerate((signal.SIGTERM, signal.SIGINT, signal.SIGHUP)):
            with self.subTest(signal=ending.name):
                app, server = self.start_until_the_page_asks(launches_before=launch)
                app.send_signal(ending)
                self.assert_ended_in_order(app, server)

    def test_ctrl_q_in_the_main_window_quits_like_the_tray(self):
        app, server = self.start_until_the_page_asks()
        press_ctrl_q_in("Brimly Tessaro")
        self.assert_ended_in_order(app, server)

    def test_killing_the_shell_leaves_no_child_and_the_log_rotates(self):
        first = self.launch()
        server = self.wait_for_start(first)["pid"]
        first.kill()
        first.wait(timeout=10)
        self.assertTrue(wait_until(lambda: not alive(server), 10), "the agent server outlived the shell")

        second = self.launch()
        self.wait_for_start(second, after=1)
        logs = os.path.join(self.state, "logs")
        self.assertTrue(os.path.isfile(os.path.join(logs, "taskhand-server.log")))
        self.assertTrue(os.path.isfile(os.path.join(logs, "taskhand-server.log.old")))

    def test_a_second_launch_hands_over_and_ends_with_zero(self):
        first = self.launch()
        self.wait_for_start(first)
        wait_until(self.page_health_request)
        second = self.launch()
        self.assertEqual(second.wait(timeout=WAIT_SECONDS), 0)
        # It launched no agent server of its own, and the first copy runs on.
        self.assertEqual(len([r for r in self.records() if r.get("event") == "start"]), 1)
        self.assertIsNone(first.poll())


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
