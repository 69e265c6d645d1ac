#!/usr/bin/env python3
"""Times twinrun on content made n times bigger, at three sizes each four times the last.

    bench/scale_inputs.py [--program build/app/twinrun] [--sizes 19,75,300] [--only NAME]

Each input copies content/ into a scratch folder, grows one file, and runs one command on it
(TWINRUN_CONTENT pointing at the copy, a scratch store). A cost that grows with the input grows
about four times from one size to the next. Prints one line per run: input, size, seconds, peak
resident memory.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def repeat_components(data, n):
    """Every component list in the tree repeated n times."""
    if isinstance(data, dict):
        for key, value in data.items():
            if key == "components" and isinstance(value, list):
                data[key] = [json.loads(json.dumps(c)) for _ in range(n) for c in value]
            repeat_components(value, n)
    elif isinstance(data, list):
        for value in data:
            repeat_components(value, n)
    return data


def repeat_children(data, n):
    data["children"] = [json.loads(json.dumps(c)) for _ in range(n) for c in data["children"]]
    return data


# name: (file grown, how, command after the program)
INPUTS = {
    "coin-components": ("resources/Elements/CoinElement.json", repeat_components,
                        ["play", "--headless", "--autoplay", "--frames", "600"]),
    "roadside-components": ("resources/Scenery/Roadside.json", repeat_components,
                            ["play", "--headless", "--autoplay", "--level", "7", "--frames", "600"]),
    "gameplay-components": ("scenes/GameplayJM.json", repeat_components, ["play", "--headless", "--frames", "4"]),
    "stilt-road-components": ("resources/Authoring/Stilt/RoadPart.json", repeat_components,
                              ["level", "inspect", "stilt", "StiltLevels/Level1"]),
    "road-children-generate": ("resources/Authoring/Roads/RoadLong.json", repeat_children,
                               ["level", "generate", "7", "7"]),
    "road-children-play": ("resources/Authoring/Roads/RoadLong.json", repeat_children,
                           ["play", "--headless", "--autoplay", "--level", "7", "--frames", "600"]),
}


def run(program, name, n, scratch):
    path, grow, command = INPUTS[name]
    content = os.path.join(scratch, f"{name}-{n}")
    shutil.rmtree(content, ignore_errors=True)
    shutil.copytree(os.path.join(ROOT, "content"), content)
    target = os.path.join(content, path)
    with open(target) as f:
        data = grow(json.load(f), n)
    with open(target, "w") as f:
        json.dump(data, f, indent=1)
    if name == "road-children-play":  # the level as generate writes it from the grown road
        subprocess.run([program, "level", "generate", "7", "7"], env={**os.environ, "TWINRUN_CONTENT": content},
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    env = {**os.environ, "TWINRUN_CONTENT": content}
    args = [program] + command
    if command[0] == "play":
        args += ["--prefs", os.path.join(scratch, "prefs.sqlite"), "--log-level", "error"]
    start = time.monotonic()
    child = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    shutil.rmtree(content, ignore_errors=True)
    for leftover in ("prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm"):
        if os.path.exists(os.path.join(scratch, leftover)):
            os.remove(os.path.join(scratch, leftover))
    failed = "" if code == 0 else f" (exit {code})"
    print(f"{name} x{n}: {seconds:.2f} s, {usage.ru_maxrss // 1024} MB{failed}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "app", "twinrun"))
    parser.add_argument("--sizes", default="19,75,300")
    parser.add_argument("--only", choices=sorted(INPUTS))
    options = parser.parse_args()
    print(f"load average {os.getloadavg()[0]:.1f}", flush=True)
    with tempfile.TemporaryDirectory(prefix="twinrun-scale-") as scratch:
        for name in [options.only] if options.only else INPUTS:
            for n in (int(s) for s in options.sizes.split(",")):
                run(options.program, name, n, scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
