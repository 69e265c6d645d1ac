#!/usr/bin/env python3
"""Page start to first frame in headless Chromium, each run on a fresh profile and a fresh browser,
as the browser test measures it: the page's first drawn frame (Module.onFirstFrame) and its first
frame past the boot scene (Module.onFirstGameFrame), in ms since the page started. With more than
one build folder the builds take turns, so each is measured beside the others.

    python3 bench/web_start.py build-web [OTHER-BUILD ...] [--runs 9] [--games blob,stilt]
        [--settle SECONDS]

--settle waits that long between the browser's start and the page's, so the figure leaves out
the browser's own start (its GPU process starting beside the page)."""
import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
sys.path.insert(0, os.path.join(here, "..", "web"))
import browser_test  # noqa: E402
import serve  # noqa: E402

TIMES = "JSON.stringify([window.twinrunFirstFrameMs || 0, window.twinrunFirstGameFrameMs || 0])"


def start_times(chromium, base, game, settle):
    """First frame and first game frame (None if not reported) of one fresh-profile start, in ms."""
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        browser = browser_test.Browser(chromium, profile)
        try:
            session = browser.open_page("about:blank", 540, 960)
            time.sleep(settle)
            browser.navigate(session, f"{base}/index.html?game={game}&level=1&autoplay=1&seed=1&speed=16")
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                first, game_frame = json.loads(browser.evaluate(session, TIMES) or "[0, 0]")
                if first and game_frame:
                    return first, game_frame
                if first:  # a build that doesn't report its game frame gets a few seconds
                    deadline = min(deadline, time.monotonic() + 3)
                time.sleep(0.05)
            if first:
                return first, None
            sys.exit(f"web_start: {base} drew no frame in 30 s")
        finally:
            browser.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--games", default="blob,stilt")
    parser.add_argument("--settle", type=float, default=0)
    args = parser.parse_args()
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        sys.exit("web_start: chromium is not installed")
    servers = [serve.start(build) for build in args.builds]
    games = args.games.split(",")
    times = {(build, game): [] for build in args.builds for game in games}
    for _ in range(args.runs):
        for game in games:
            for build, server in zip(args.builds, servers):
                base = f"http://127.0.0.1:{server.server_address[1]}"
                times[(build, game)].append(start_times(chromium, base, game, args.settle))
    for (build, game), runs in times.items():
        first = sorted(round(f) for f, _ in runs)
        shown = sorted(round(g) for _, g in runs if g)
        game_line = f"game past its boot scene median {statistics.median(shown):.0f} ms {shown}" if shown else \
            "no game frame reported"
        print(f"{build} {game}: first frame median {statistics.median(first):.0f} ms {first}; {game_line}")
    print(f"load average {' '.join(open('/proc/loadavg').read().split()[:3])}, {args.runs} runs each, "
          f"settle {args.settle} s")


if __name__ == "__main__":
    main()
