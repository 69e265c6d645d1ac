#!/usr/bin/env python3
"""A real window under a virtual X server, played with real pointer and key input (xdotool),
recorded with --record, then replayed headless with --verify: the replay must end as the window
run did. Run under xvfb-run; the argument is the twinrun program."""
import os
import signal
import subprocess
import sys
import tempfile
import time

FRAMES = 3600  # a bound only: the run is closed once its input is played


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


def drag(window, points, pause=0.05):
    x, y = points[0]
    xdotool("mousemove", "--window", window, x, y, "mousedown", 1)
    for x, y in points[1:]:
        time.sleep(pause)
        xdotool("mousemove", "--window", window, x, y)
    xdotool("mouseup", 1)


def blob_input(window):
    xdotool("mousemove", "--window", window, 270, 480, "click", 1)  # tap to start
    time.sleep(0.4)
    drag(window, [(270, 600), (240, 600), (210, 600), (250, 600), (300, 600), (330, 600)])
    xdotool("key", "--window", window, "space")


def stilt_input(window):
    drag(window, [(270, 650), (270, 640), (230, 640), (200, 640), (260, 640), (320, 640), (300, 640)], 0.1)
    xdotool("key", "--window", window, "space")


def check(twinrun, game, play_input, folder):
    recording = os.path.join(folder, game + ".txt")
    env = dict(os.environ, XDG_DATA_HOME=folder)
    window_run = subprocess.Popen(
        [twinrun, "play", "--game", game, "--level", "1", "--prefs", os.path.join(folder, game + ".sqlite"),
         "--record", recording, "--frames", str(FRAMES)],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    window = xdotool("search", "--sync", "--onlyvisible", "--name", "twinrun").split()[0]
    xdotool("windowfocus", "--sync", window)
    play_input(window)
    time.sleep(0.2)
    window_run.send_signal(signal.SIGTERM)  # SDL turns it into the quit a closed window sends
    out, err = window_run.communicate(timeout=60)
    if window_run.returncode != 0:
        return f"{game}: the window run exited {window_run.returncode}: {err[-500:]}"
    with open(recording) as f:
        text = f.read()
    if "# mode window" not in text or " down " not in text or " hold space" not in text or " quit\n" not in text:
        return f"{game}: the recording lacks the window's pointer and key input:\n{text[:800]}"
    replay = subprocess.run([twinrun, "play", "--input", recording, "--verify"], env=env, capture_output=True, text=True)
    if replay.returncode != 0:
        return f"{game}: the replay exited {replay.returncode}: {replay.stderr[-800:]}"
    if out.strip().splitlines()[-1] != replay.stdout.strip().splitlines()[-1].replace(
            _seconds(replay.stdout), _seconds(out)):
        return f"{game}: the replay's result differs:\n{out[-400:]}\n{replay.stdout[-400:]}"
    print(f"{game}: {text.count(chr(10))} lines recorded in the window, replayed headless as recorded")
    return None


def _seconds(output):
    line = output.strip().splitlines()[-1]
    start = line.index('"seconds":') + len('"seconds":')
    return line[start:line.index(",", start)]


def main():
    twinrun = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        failures = [f for game, play in (("blob", blob_input), ("stilt", stilt_input))
                    if (f := check(twinrun, game, play, folder))]
    for f in failures:
        print("FAIL " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
