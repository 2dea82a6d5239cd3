#!/usr/bin/env python3
"""Times the early digests and the two files in flight, side by side in one run.

  * One 1 GiB file in the page cache, all ten classic algorithms ticked in the real
    window under Xvfb: the time until the SHA256 row fills and until the MD2 row fills,
    against `dorvane-cli -a SHA256` alone on the same file, and against a baseline
    window (--baseline, another build's folder), whose rows all fill at its "finished".
  * 32 files of 16 MiB: all ten against MD2 alone over the same files, by dorvane-cli
    and by the window (start to "finished 32"); the baseline's too when given.

The window tells when a row fills through its hook for benchmarks: with
DORVANE_REPORT_FINISHED set it prints "digest NAME ready" as each row of the file
being hashed fills, and "finished N" when it shows "Finished". Times are medians of
--runs runs. Nothing is asserted: the figures are printed.

Usage: bench/early_digests.py [--build build/rel] [--baseline /work/main/build/rel] [--runs 1]
                              [--only big|many] [--files /var/tmp/dorvane-bench]
Needs: scripts/install-deps.sh --bench (Xvfb, xdotool), and builds without sanitizers.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_many_files import Window, Xvfb, log, time_cli  # noqa: E402

TEN = "CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K"


def make_file(path, size):
    if os.path.exists(path) and os.path.getsize(path) == size:
        return
    log(f"Creating {path} ...")
    with open(path + ".part", "wb") as out:
        remaining = size
        while remaining:
            chunk = os.urandom(min(remaining, 1 << 24))
            out.write(chunk)
            remaining -= len(chunk)
    os.replace(path + ".part", path)


def warm(paths):
    for path in paths:
        subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)


class RowsWindow(Window):
    """The window, with the time each "digest NAME ready" line came."""

    def _read(self):
        self.rows = {}
        for line in self.proc.stdout:
            now = time.monotonic()
            with self.cond:
                parts = line.split()
                if len(parts) == 3 and parts[0] == "digest" and parts[2] == "ready":
                    self.rows.setdefault(parts[1], now - self.started)
                self.lines.append(line.strip())
                if len(parts) == 2 and parts[0] == "finished":
                    self.finished_at.setdefault(int(parts[1]), now)
                self.cond.notify_all()


def window_rows(x, program, tmp, hash_types, path, rows, timeout):
    """Seconds from start until each of rows fills, and until "finished 1"."""
    warm([path])
    window = RowsWindow(x, program, os.path.join(tmp, "prog"), hash_types, [path])
    try:
        finished = window.wait_finished(1, timeout)
        with window.cond:
            seen = dict(getattr(window, "rows", {}))
        return {row: seen.get(row) for row in rows}, (finished - window.started if finished else None)
    finally:
        window.end()


def fmt(seconds):
    return "   n/a  " if seconds is None else f"{seconds:7.2f} s"


def big_file(args, x, tmp):
    path = os.path.join(args.files, "early-1GiB.bin")
    make_file(path, 1 << 30)
    cli = os.path.join(args.build, "bin", "dorvane-cli")
    program = os.path.join(args.build, "bin", "dorvane")
    sha_cli, sha_ratio, ours_sha, ours_md2, base_md2 = [], [], [], [], []
    for run in range(args.runs):
        warm([path])
        t_cli, _ = time_cli(cli, ["-a", "SHA256", path], 1)
        rows, finished = window_rows(x, program, tmp, TEN, path, ["SHA256", "MD2"], 900)
        line = (f"run {run + 1}: dorvane-cli -a SHA256 {fmt(t_cli)}   window (ten): SHA256 row {fmt(rows['SHA256'])}"
                f"   MD2 row {fmt(rows['MD2'])}   finished {fmt(finished)}")
        sha_cli.append(t_cli)
        if rows["SHA256"] is not None:
            ours_sha.append(rows["SHA256"])
            sha_ratio.append(rows["SHA256"] / t_cli)
        if rows["MD2"] is not None:
            ours_md2.append(rows["MD2"])
        if args.baseline:
            base = os.path.join(args.baseline, "bin", "dorvane")
            _, base_finished = window_rows(x, base, tmp, TEN, path, [], 900)
            line += f"   baseline window: every row at {fmt(base_finished)}"
            if base_finished is not None:
                base_md2.append(base_finished)
        log(line)
    log("1 GiB, all ten in the window:")
    log(f"  SHA256 row {fmt(statistics.median(ours_sha) if ours_sha else None)}, "
        f"dorvane-cli -a SHA256 {fmt(statistics.median(sha_cli))}, "
        f"ratio {statistics.median(sha_ratio):.2f} (goal <= 1.5)" if sha_ratio else "  no SHA256 row time")
    if ours_md2:
        log(f"  MD2 row {fmt(statistics.median(ours_md2))}" +
            (f", baseline's rows {fmt(statistics.median(base_md2))}" if base_md2 else ""))


def many_files(args, x, tmp):
    folder = os.path.join(args.files, "early-32x16MiB")
    os.makedirs(folder, exist_ok=True)
    paths = []
    for i in range(32):
        path = os.path.join(folder, f"f{i:02d}.bin")
        make_file(path, 16 << 20)
        paths.append(path)
    cli = os.path.join(args.build, "bin", "dorvane-cli")
    program = os.path.join(args.build, "bin", "dorvane")
    builds = [("ours", cli, program)]
    if args.baseline:
        builds.append(("baseline", os.path.join(args.baseline, "bin", "dorvane-cli"),
                       os.path.join(args.baseline, "bin", "dorvane")))
    for name, cli_path, window_path in builds:
        results = {}
        for label, types in (("ten", TEN), ("MD2", "MD2")):
            cli_times, window_times_ = [], []
            for _ in range(args.runs):
                warm(paths)
                t, _ = time_cli(cli_path, ["-a", types, folder], 1)
                cli_times.append(t)
                warm(paths)
                window = Window(x, window_path, os.path.join(tmp, "prog"), types, [folder])
                done = window.wait_finished(32, 1800)
                window.end()
                window_times_.append(done - window.started if done else float("inf"))
            results[label] = (statistics.median(cli_times), statistics.median(window_times_))
        (cli_ten, win_ten), (cli_md2, win_md2) = results["ten"], results["MD2"]
        log(f"32 x 16 MiB, {name}: dorvane-cli ten {fmt(cli_ten)} / MD2 alone {fmt(cli_md2)} = "
            f"{cli_ten / cli_md2:.2f}   window ten {fmt(win_ten)} / MD2 alone {fmt(win_md2)} = "
            f"{win_ten / win_md2:.2f}   (goal <= 0.6)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/rel")
    parser.add_argument("--baseline", default="")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--only", choices=["big", "many"])
    parser.add_argument("--files", default="/var/tmp/dorvane-bench")
    args = parser.parse_args()
    os.makedirs(args.files, exist_ok=True)
    x = Xvfb()
    try:
        with tempfile.TemporaryDirectory() as tmp:
            if args.only in (None, "big"):
                big_file(args, x, tmp)
            if args.only in (None, "many"):
                many_files(args, x, tmp)
    finally:
        x.close()


if __name__ == "__main__":
    main()
