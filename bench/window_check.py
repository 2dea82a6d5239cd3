#!/usr/bin/env python3
"""Times the real verification window under Xvfb on a 100,000-line check file.

For each build given (--build, one or more), alternating run by run so that the
machine's noise falls on all alike:
  * the window: `dorvane --verify CHECK` from its start until it reports the
    check's end (with DORVANE_REPORT_FINISHED set the window prints
    "verified <summary>" on standard output when a check ends), and its peak
    memory;
  * `dorvane-cli -c CHECK` of the same build on the same check file.
The check file is a sha256sum file of a tree of 100,000 files of 1-4 KiB,
made once. Nothing is asserted: medians and the window/CLI ratios are printed.

Usage: bench/window_check.py [--build build/rel ...] [--runs 5] [--trees /var/tmp/dorvane-bench]
Needs: scripts/install-deps.sh --bench (Xvfb, xdotool), builds without sanitizers.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_many_files import Xvfb, log, make_tree, memory_kb, warm  # noqa: E402


def make_check_file(tree):
    """A sha256sum file of every file of the tree, beside the tree (which other benchmarks
    hash whole) and naming the files relative to its own folder."""
    parent, name = os.path.split(tree)
    check = tree + ".sha256"
    if os.path.exists(check):
        return check
    log(f"Writing {check} ...")
    files = subprocess.run(["find", name, "-type", "f", "-name", "*.bin"], cwd=parent, stdout=subprocess.PIPE,
                           check=True, text=True).stdout.split()
    files.sort()
    with open(check + ".tmp", "w") as out:
        for start in range(0, len(files), 2000):
            r = subprocess.run(["sha256sum", "--"] + files[start:start + 2000], cwd=parent, stdout=subprocess.PIPE,
                               check=True, text=True)
            out.write(r.stdout)
    os.rename(check + ".tmp", check)
    return check


def window_once(x, program, check, tmp, timeout):
    folder = os.path.join(tmp, "prog")
    os.makedirs(folder, exist_ok=True)
    exe = os.path.join(folder, "dorvane")
    subprocess.run(["cp", program, exe], check=True)
    with open(os.path.join(folder, "Settings.ini"), "w") as ini:
        ini.write("[General]\nHashTypes=CRC32\n")
    env = dict(x.env, DORVANE_REPORT_FINISHED="1")
    started = time.monotonic()
    proc = subprocess.Popen([exe, "--verify", check], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    done = {}

    def read():
        for line in proc.stdout:
            if line.startswith("verified "):
                done["at"] = time.monotonic()
                done["summary"] = line.strip()
                done["peak"] = memory_kb(proc.pid, "VmHWM")
                return

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    reader.join(timeout)
    proc.terminate()
    proc.wait()
    if "at" not in done:
        raise RuntimeError(f"{program}: the check did not end within {timeout} s")
    return done["at"] - started, done["peak"], done["summary"]


def cli_once(cli, check):
    t0 = time.monotonic()
    r = subprocess.run([cli, "-c", "--quiet", check], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if r.returncode != 0:
        raise RuntimeError(f"{cli} -c failed with {r.returncode}")
    return time.monotonic() - t0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="build folder with bin/dorvane and bin/dorvane-cli")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--trees", default="/var/tmp/dorvane-bench")
    parser.add_argument("--timeout", type=float, default=300)
    args = parser.parse_args()
    builds = args.build or ["build/rel"]

    tree = os.path.join(args.trees, "100k-1-4KiB")
    make_tree(tree, 100, 1000, [1024, 2048, 3072, 4096], seed=100)
    check = make_check_file(tree)
    warm(tree)

    x = Xvfb()
    results = {b: {"window": [], "cli": [], "peak": [], "summary": None} for b in builds}
    try:
        with tempfile.TemporaryDirectory() as tmp:
            for run in range(args.runs):
                for b in builds:
                    seconds, peak, summary = window_once(x, os.path.join(b, "bin", "dorvane"), check, tmp,
                                                         args.timeout)
                    results[b]["window"].append(seconds)
                    results[b]["peak"].append(peak)
                    results[b]["summary"] = summary
                    results[b]["cli"].append(cli_once(os.path.join(b, "bin", "dorvane-cli"), check))
                log(f"run {run + 1}: " + "; ".join(
                    f"{b}: window {results[b]['window'][-1]:.2f} s, cli {results[b]['cli'][-1]:.2f} s" for b in builds))
    finally:
        x.close()

    log("")
    log(f"100,000-line sha256sum check file, medians of {args.runs} runs:")
    for b in builds:
        r = results[b]
        window, cli = statistics.median(r["window"]), statistics.median(r["cli"])
        log(f"  {b}: window {window:.2f} s, dorvane-cli -c {cli:.2f} s, ratio {window / cli:.2f}, "
            f"window peak {statistics.median(r['peak']) / 1024:.0f} MB")
        log(f"    {r['summary']}")


if __name__ == "__main__":
    main()
