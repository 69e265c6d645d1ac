#!/usr/bin/env python3
"""Start to first frame in a window: `twinrun play` (process start to its first game frame
presented, the "First game frame presented" log line) against window_minimal (process start to
its one frame), the two taken in turn in the same run. Run it under a virtual X server:

    xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/window_start.py \
        build/app/twinrun build/bench/window_minimal [--runs 7] [--game blob|stilt]

Each program's start is the monotonic clock just before it is spawned; its frame is the
monotonic time the program logs after presenting. One unmeasured run of each warms the caches."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

MARK = re.compile(r"First (?:game )?frame presented.*steady clock ([0-9.]+) s")


def first_frame(command, env):
    """Milliseconds from spawning the command to the frame it reports; None when it reports none."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    at = None
    for line in process.stderr:
        if at is None and (m := MARK.search(line)):
            at = float(m.group(1))
    process.wait(timeout=60)
    return None if at is None else (at - start) * 1000.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("twinrun")
    parser.add_argument("minimal")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--game", default="blob")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("window_start: no DISPLAY; run under xvfb-run")
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, XDG_DATA_HOME=folder)
        twinrun = [args.twinrun, "play", "--game", args.game, "--level", "1", "--frames", "12",
                   "--prefs", os.path.join(folder, "prefs.sqlite")]
        minimal = [args.minimal]
        times = {"twinrun": [], "minimal": []}
        for run in range(args.runs + 1):
            for name, command in (("twinrun", twinrun), ("minimal", minimal)):
                ms = first_frame(command, env)
                if ms is None:
                    sys.exit(f"window_start: {name} reported no first frame")
                if run > 0:
                    times[name].append(ms)
    game, least = statistics.median(times["twinrun"]), statistics.median(times["minimal"])
    for name, values in times.items():
        print(f"{name:8} " + " ".join(f"{v:6.1f}" for v in values) + " ms")
    print(f"twinrun play --game {args.game}: {game:.1f} ms to its first game frame; "
          f"window_minimal: {least:.1f} ms; ratio {game / least:.2f} (medians of {args.runs})")


if __name__ == "__main__":
    main()
