#!/usr/bin/env python3
"""Drives the real Dorvane window under Xvfb on folders of many small files.

Measures, side by side in one run:
  * 20,000 files of 1 KiB, CRC32 only: the window's time from start to
    "Finished" against dorvane-cli's time on the same tree, and how fast the
    window answers input all the way through: the time from sending
    Ctrl+Shift+C ("Export file info to clipboard") to the window owning the
    clipboard, sampled again and again while it works;
  * 100,000 files of 1-4 KiB, MD5 and SHA1: finish time against dorvane-cli,
    the window's peak memory and bytes per logged file, the log viewer's open
    time, the time to select all rows and copy them (Ctrl+A, Ctrl+C), and the
    memory after Clear Log.

Times are medians of --runs runs. Nothing is asserted: the figures are printed.

The window reports that it shows "Finished" through its one hook for this:
with DORVANE_REPORT_FINISHED set it prints "finished <files in the log>" on
standard output. Everything else goes through the X server as a user's input
would (xdotool), and the clipboard is watched with xclip: an xclip process
that owns the clipboard ends the moment another program takes it over.

  * with --only 1m: a million empty files with all ten types, the window's
    memory per logged file;
  * a large folder (/usr, about 140,000 files here): how soon the first file
    shows, input meanwhile, and how long a close request takes to end it.

Usage: bench/window_many_files.py [--build build/rel] [--runs 3] [--trees /var/tmp/dorvane-bench]
                                  [--only 20k|100k|1m|large] [--large /usr]
Needs: scripts/install-deps.sh --bench (Xvfb, xdotool, xclip), and a build
without sanitizers, e.g.
  cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF
  cmake --build build/rel --target dorvane dorvane-cli
"""

import argparse
import ctypes
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def log(*args):
    print(*args, flush=True)


# ---------------------------------------------------------------- test trees

def make_tree(path, folders, files_per_folder, sizes, seed):
    """A tree of folders*files_per_folder files; made once and kept (a stamp file beside it)."""
    stamp = path + ".complete"
    if os.path.exists(stamp):
        return
    log(f"Creating {folders * files_per_folder} files in {path} ...")
    shutil.rmtree(path, ignore_errors=True)
    rng = random.Random(seed)
    for f in range(folders):
        folder = os.path.join(path, f"d{f:03d}")
        os.makedirs(folder)
        for i in range(files_per_folder):
            size = rng.choice(sizes) if isinstance(sizes, list) else sizes
            with open(os.path.join(folder, f"f{i:05d}.bin"), "wb") as out:
                out.write(rng.randbytes(size))
    open(stamp, "w").close()


def warm(path):
    """Reads the tree once so that every timed run finds it in the page cache."""
    subprocess.run(["find", path, "-type", "f", "-exec", "cat", "{}", "+"], stdout=subprocess.DEVNULL, check=True)


# ---------------------------------------------------------------- X server

class Xvfb:
    """An X server of our own, on the first display number from 97 on that nobody holds."""

    def __init__(self, screen="1280x900x24"):
        number = 97
        while os.path.exists(f"/tmp/.X{number}-lock"):
            number += 1
        display = f":{number}"
        self.display = display
        self.proc = subprocess.Popen(["Xvfb", display, "-screen", "0", screen, "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, DISPLAY=display)
        self.env.pop("QT_QPA_PLATFORM", None)
        for _ in range(100):
            # A server that exited (the display was taken after all) must not be
            # mistaken for ours answering.
            if self.proc.poll() is not None:
                break
            if subprocess.run(["xdotool", "getmouselocation"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.05)
        raise RuntimeError(f"Xvfb did not start on {display}")

    def run(self, *args, **kwargs):
        return subprocess.run(list(args), env=self.env, **kwargs)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Clipboard:
    """Puts a marker on the clipboard with an xclip that runs until it loses it."""

    def __init__(self, x):
        self.x = x
        self.owner = None

    def claim(self):
        self.release()
        self.owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], env=self.x.env,
                                      stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.owner.stdin.write(b"bench-marker")
        self.owner.stdin.close()
        while self.text() != "bench-marker":
            time.sleep(0.002)

    def wait_taken(self, timeout):
        """Seconds until another program took the clipboard over; None on timeout."""
        try:
            self.owner.wait(timeout)
        except subprocess.TimeoutExpired:
            return None
        self.owner = None
        return True

    def text(self):
        r = self.x.run("xclip", "-o", "-selection", "clipboard", stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return r.stdout.decode("utf-8", "replace")

    def release(self):
        if self.owner and self.owner.poll() is None:
            self.owner.terminate()
            self.owner.wait()
        self.owner = None


# ---------------------------------------------------------------- the program

def close_request(display, wid):
    """Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW)."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(display.encode())
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(wid)
    event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(dpy, int(wid), 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def memory_kb(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


class Window:
    """One run of the window in a private program folder (its own Settings.ini)."""

    def __init__(self, x, program, folder, hash_types, paths):
        self.x = x
        os.makedirs(folder, exist_ok=True)
        exe = os.path.join(folder, "dorvane")
        shutil.copy2(program, exe)
        with open(os.path.join(folder, "Settings.ini"), "w") as ini:
            ini.write(f"[General]\nHashTypes={hash_types}\n")
        env = dict(x.env, DORVANE_REPORT_FINISHED="1")
        self.started = time.monotonic()
        self.proc = subprocess.Popen([exe] + paths, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True)
        self.lines = []
        self.finished_at = {}
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        self.wid = None

    def _read(self):
        for line in self.proc.stdout:
            now = time.monotonic()
            with self.cond:
                self.lines.append(line.strip())
                parts = line.split()
                if len(parts) == 2 and parts[0] == "finished":
                    self.finished_at.setdefault(int(parts[1]), now)
                self.cond.notify_all()

    def wait_finished(self, count, timeout):
        with self.cond:
            self.cond.wait_for(lambda: count in self.finished_at, timeout)
            return self.finished_at.get(count)

    def window_id(self, name="^Dorvane$", timeout=30.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = self.x.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.proc.pid), "--name", name,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            ids = r.stdout.split()
            if ids:
                return ids[0].decode()
            time.sleep(0.01)
        raise RuntimeError(f"no window {name}")

    def focus(self, wid):
        self.x.run("xdotool", "windowfocus", "--sync", wid, stderr=subprocess.DEVNULL)

    def keys(self, *keys):
        self.x.run("xdotool", "key", "--delay", "0", *keys)

    def end(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait()


def export_latency(window, clipboard, timeout=30.0):
    """Seconds from sending Ctrl+Shift+C until the window owns the clipboard."""
    clipboard.claim()
    t0 = time.monotonic()
    window.keys("ctrl+shift+c")
    if clipboard.wait_taken(timeout) is None:
        return None
    return time.monotonic() - t0


def key_latency_floor(x, clipboard, samples=15):
    """The same round trip with xclip taking the clipboard instead of the window:
    what sending a key and noticing the change cost without any program in between."""
    times = []
    for _ in range(samples):
        clipboard.claim()
        t0 = time.monotonic()
        x.run("xdotool", "key", "--delay", "0", "shift")
        taker = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], env=x.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        taker.stdin.write(b"x")
        taker.stdin.close()
        clipboard.wait_taken(10)
        times.append(time.monotonic() - t0)
        taker.terminate()
        taker.wait()
    return statistics.median(times)


# ---------------------------------------------------------------- measurements

def time_cli(cli, args, runs):
    times = []
    for _ in range(runs):
        t0 = time.monotonic()
        subprocess.run([cli] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append(time.monotonic() - t0)
    return statistics.median(times), times


def window_run(x, clipboard, program, tmp, hash_types, tree, count, sample_input, timeout):
    """Starts the window on the tree; returns (seconds to Finished, latencies, peak kB, window)."""
    window = Window(x, program, os.path.join(tmp, "prog"), hash_types, [tree])
    latencies = []
    stop = threading.Event()

    def sampler():
        wid = window.window_id()
        window.focus(wid)
        while not stop.is_set():
            lat = export_latency(window, clipboard)
            if lat is None:
                latencies.append(float("inf"))
                break
            latencies.append(lat)
            time.sleep(0.005)

    thread = threading.Thread(target=sampler, daemon=True) if sample_input else None
    if thread:
        thread.start()
    finished = window.wait_finished(count, timeout)
    stop.set()
    if thread:
        thread.join()
    if finished is None:
        window.end()
        raise RuntimeError(f"the window did not finish {count} files within {timeout} s")
    peak = memory_kb(window.proc.pid, "VmHWM")
    return finished - window.started, latencies, peak, window


def fmt_latencies(values):
    if not values:
        return "no samples"
    ms = sorted(v * 1000 for v in values)
    return (f"{len(ms)} samples, median {statistics.median(ms):.0f} ms, "
            f"90th {ms[int(len(ms) * 0.9) - 1 if len(ms) >= 10 else -1]:.0f} ms, max {ms[-1]:.0f} ms")


def bench_20k(x, clipboard, program, cli, tmp, trees, runs):
    tree = os.path.join(trees, "20k-1KiB")
    make_tree(tree, 20, 1000, 1024, seed=20)
    warm(tree)
    cli_median, cli_times = time_cli(cli, ["-a", "CRC32", tree], runs)
    win_times, all_lat = [], []
    for _ in range(runs):
        seconds, lat, _, window = window_run(x, clipboard, program, tmp, "CRC32", tree, 20000, True, 300)
        window.end()
        win_times.append(seconds)
        all_lat += lat
    win_median = statistics.median(win_times)
    log("\n20,000 files of 1 KiB, CRC32 only")
    log(f"  dorvane-cli: median {cli_median:.2f} s  (runs: {', '.join(f'{t:.2f}' for t in cli_times)})")
    log(f"  window:      median {win_median:.2f} s  (runs: {', '.join(f'{t:.2f}' for t in win_times)})"
        f"  ratio {win_median / cli_median:.2f}")
    log(f"  input (Ctrl+Shift+C to clipboard) while working: {fmt_latencies(all_lat)}")


def bench_100k(x, clipboard, program, cli, tmp, trees, runs):
    tree = os.path.join(trees, "100k-1-4KiB")
    make_tree(tree, 100, 1000, [1024, 2048, 3072, 4096], seed=100)
    warm(tree)
    # The idle window's memory, to tell what the log adds per file.
    idle = Window(x, program, os.path.join(tmp, "prog"), "MD5,SHA1", [])
    idle.window_id()
    time.sleep(1)
    idle_rss = memory_kb(idle.proc.pid, "VmRSS")
    idle.end()

    cli_median, cli_times = time_cli(cli, ["-a", "MD5,SHA1", tree], runs)
    win_times, peaks, all_lat = [], [], []
    for run in range(runs):
        last = run == runs - 1
        seconds, lat, peak, window = window_run(x, clipboard, program, tmp, "MD5,SHA1", tree, 100000, True, 900)
        win_times.append(seconds)
        peaks.append(peak)
        all_lat += lat
        if not last:
            window.end()
    win_median = statistics.median(win_times)
    rss = memory_kb(window.proc.pid, "VmRSS")

    # The log viewer: opened from the counts panel of the status bar.
    wid = window.window_id()
    geometry = x.run("xdotool", "getwindowgeometry", "--shell", wid, stdout=subprocess.PIPE, text=True).stdout
    g = dict(line.split("=") for line in geometry.split())
    window.focus(wid)
    t0 = time.monotonic()
    x.run("xdotool", "mousemove", "--sync", str(int(g["X"]) + 100), str(int(g["Y"]) + int(g["HEIGHT"]) - 10),
          "click", "1")
    viewer = window.window_id("^Log Viewer$")
    open_seconds = time.monotonic() - t0
    window.focus(viewer)
    window.keys("ctrl+a")
    clipboard.claim()
    t0 = time.monotonic()
    window.keys("ctrl+c")
    clipboard.wait_taken(120)
    copy_seconds = time.monotonic() - t0
    copied_lines = clipboard.text().count("\n")

    # Clear Log: the first button of the viewer's tool bar. The copied rows are
    # taken off the clipboard first, or the window would keep them for it.
    clipboard.claim()
    x.run("xdotool", "mousemove", "--window", viewer, "--sync", "30", "12", "click", "1")
    time.sleep(2)
    cleared_rss = memory_kb(window.proc.pid, "VmRSS")
    window.end()

    log("\n100,000 files of 1-4 KiB, MD5 and SHA1")
    log(f"  dorvane-cli: median {cli_median:.2f} s  (runs: {', '.join(f'{t:.2f}' for t in cli_times)})")
    log(f"  window:      median {win_median:.2f} s  (runs: {', '.join(f'{t:.2f}' for t in win_times)})"
        f"  ratio {win_median / cli_median:.2f}")
    log(f"  window peak memory (VmHWM): {', '.join(f'{p / 1024:.0f} MB' for p in peaks)}")
    log(f"  window memory: idle {idle_rss / 1024:.0f} MB, with 100,000 files logged {rss / 1024:.0f} MB "
        f"= {(rss - idle_rss) * 1024 / 100000:.0f} bytes per file; after Clear Log {cleared_rss / 1024:.0f} MB")
    log(f"  input (Ctrl+Shift+C to clipboard) while working: {fmt_latencies(all_lat)}")
    log(f"  log viewer opened in {open_seconds:.2f} s; Ctrl+A, Ctrl+C of all rows {copy_seconds:.2f} s "
        f"({copied_lines} lines copied)")


def bench_1m(x, program, tmp, trees):
    """A million empty files with the default selection (all ten types): the window's memory per logged file."""
    tree = os.path.join(trees, "1m-empty")
    make_tree(tree, 1000, 1000, 0, seed=1000)
    types = "CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K"
    idle = Window(x, program, os.path.join(tmp, "prog"), types, [])
    idle.window_id()
    time.sleep(1)
    idle_rss = memory_kb(idle.proc.pid, "VmRSS")
    idle.end()

    window = Window(x, program, os.path.join(tmp, "prog"), types, [tree])
    finished = window.wait_finished(1000000, 3600)
    if finished is None:
        window.end()
        raise RuntimeError("the window did not finish a million files within an hour")
    time.sleep(1)
    rss = memory_kb(window.proc.pid, "VmRSS")
    peak = memory_kb(window.proc.pid, "VmHWM")
    window.end()
    log("\n1,000,000 empty files, all ten types")
    log(f"  window: {finished - window.started:.1f} s to Finished; peak {peak / 1024:.0f} MB")
    log(f"  window memory: idle {idle_rss / 1024:.0f} MB, with 1,000,000 files logged {rss / 1024:.0f} MB "
        f"= {(rss - idle_rss) * 1024 / 1000000:.0f} bytes per file")


def bench_large_folder(x, clipboard, program, tmp, folder):
    """A folder like /usr given to the window: when the first file shows, how input is
    answered meanwhile, and how long a close request takes to end the program."""
    window = Window(x, program, os.path.join(tmp, "prog"), "MD5,SHA1", [folder])
    wid = window.window_id()
    window.focus(wid)
    first, latencies = None, []
    # Closed while far from done: /usr takes the window well over 5 s.
    while time.monotonic() - window.started < 2:
        lat = export_latency(window, clipboard)
        latencies.append(lat if lat is not None else float("inf"))
        # The export's first line is the path box: the file being hashed.
        if first is None and lat is not None and clipboard.text().startswith(folder.rstrip("/") + "/"):
            first = time.monotonic() - window.started
    t0 = time.monotonic()
    close_request(x.display, wid)
    try:
        window.proc.wait(60)
        closed = f"{time.monotonic() - t0:.2f} s"
    except subprocess.TimeoutExpired:
        closed = "not within 60 s"
    window.end()
    log(f"\n{folder} given to the window, MD5 and SHA1")
    log(f"  first file shown after {first:.2f} s" if first is not None else "  no file shown within 2 s")
    log(f"  input (Ctrl+Shift+C to clipboard) during the first 2 s: {fmt_latencies(latencies)}")
    log(f"  close request at 2 s: the program ended after {closed}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "rel"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--trees", default="/var/tmp/dorvane-bench")
    parser.add_argument("--only", choices=["20k", "100k", "1m", "large"])
    parser.add_argument("--large", default="/usr", help="a large folder for the close request (default /usr)")
    args = parser.parse_args()

    program = os.path.join(args.build, "bin", "dorvane")
    cli = os.path.join(args.build, "bin", "dorvane-cli")
    for path in (program, cli):
        if not os.access(path, os.X_OK):
            sys.exit(f"not found: {path} (build it first, see --help)")
    for tool in ("Xvfb", "xdotool", "xclip"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: scripts/install-deps.sh --bench")

    x = Xvfb()
    clipboard = Clipboard(x)
    tmp = tempfile.mkdtemp(prefix="dorvane-bench-")
    try:
        log(f"key round trip without the window (xdotool + xclip): {key_latency_floor(x, clipboard) * 1000:.0f} ms")
        if args.only in (None, "20k"):
            bench_20k(x, clipboard, program, cli, tmp, args.trees, args.runs)
        if args.only in (None, "100k"):
            bench_100k(x, clipboard, program, cli, tmp, args.trees, args.runs)
        if args.only == "1m":  # a million files take a while to make: only when asked
            bench_1m(x, program, tmp, args.trees)
        if args.only in (None, "large"):
            bench_large_folder(x, clipboard, program, tmp, args.large)
    finally:
        clipboard.release()
        x.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
