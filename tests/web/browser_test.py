#!/usr/bin/env python3
"""Plays the games in headless Chromium from build-web/, served with its compressed copies.

For each game, on a fresh profile: loads index.html?game=G&level=1&autoplay=1&seed=1&speed=16,
reads the final JSON line from <pre id="result">, checks the run was won, takes a screenshot that
must show a drawn scene, and reports the first frame's time, the bytes transferred and the game's
speed against real time. The blob game's run is recorded (record=1): the recording the page offers
replays headless with build/app/twinrun play --input FILE --verify. The blob game then goes on, on
the same profile: a reload right after the result plays on from the stored level; with the server stopped, a reload still plays (the offline
copy); a hidden page's game time stands still. Last, a 360x780 phone with touch only plays blob
level 1 to its result on a canvas filling the screen. Exits non-zero if any check failed."""
import argparse
import base64
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import serve as web_server  # noqa: E402
from png import png_pixels  # noqa: E402

CHROMIUM_FLAGS = [
    "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--no-default-browser-check", "--mute-audio", "--hide-scrollbars",
    "--autoplay-policy=no-user-gesture-required",
]


class Browser:
    """Headless Chromium driven over its DevTools pipe (fd 3 in, fd 4 out, NUL-separated JSON)."""

    def __init__(self, executable, profile):
        to_chrome_r, self._to_chrome = os.pipe()
        self._from_chrome, from_chrome_w = os.pipe()

        def wire_pipes():
            # Lift both ends above 4 first: a pipe made on fd 3 or 4 would otherwise be copied onto
            # itself (keeping its close-on-exec flag) or overwritten by the other end.
            high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_chrome_r, from_chrome_w)]
            for target, fd in zip((3, 4), high):
                os.dup2(fd, target, inheritable=True)
                os.close(fd)

        args = [executable, *CHROMIUM_FLAGS, f"--user-data-dir={profile}", "--remote-debugging-pipe", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, close_fds=False, preexec_fn=wire_pipes)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self._buffer = b""
        self._next_id = 0
        self.console = []

    def call(self, method, params=None, session=None):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read()
            if reply.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", "")) for a in reply["params"].get("args", [])))
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def _read(self):
        while b"\0" not in self._buffer:
            chunk = os.read(self._from_chrome, 1 << 16)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def open_page(self, url, width, height, touch=False):
        self.target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": self.target, "flatten": True})["sessionId"]
        self.call("Runtime.enable", session=session)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": True}, session)
        if touch:
            self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5}, session)
        self.navigate(session, url)
        return session

    def navigate(self, session, url):
        self.console.clear()
        self.call("Page.navigate", {"url": url}, session)

    def touch(self, session, kind, x=0, y=0):
        """touchStart, touchMove or touchEnd of one finger at CSS pixel (x, y)."""
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points}, session)

    def hide(self):
        """Another tab in front hides the page; returns that tab's id for show()."""
        other = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.call("Target.activateTarget", {"targetId": other})
        return other

    def show(self, other):
        self.call("Target.closeTarget", {"targetId": other})
        self.call("Target.activateTarget", {"targetId": self.target})

    def evaluate(self, session, expression):
        return self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                         session).get("result", {}).get("value")

    def screenshot(self, session, path):
        data = self.call("Page.captureScreenshot", {"format": "png"}, session)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        self.process.kill()
        self.process.wait()
        os.close(self._to_chrome)
        os.close(self._from_chrome)


def scene_drawn(path):
    """Whether the picture shows a scene: many colours over most of the frame, not a flat fill."""
    width, height, rows = png_pixels(path)
    sample = [rows[y][x] for y in range(0, height, 8) for x in range(0, width, 8)]
    colours = {(r >> 3, g >> 3, b >> 3) for r, g, b in sample}
    dark = sum(1 for r, g, b in sample if r + g + b < 30)
    return len(colours) >= 40 and dark < len(sample) // 2, f"{len(colours)} colours, {dark}/{len(sample)} dark"


def run_won(section):
    """The game's block of the final line says "state":"Win"."""
    return section.get("state") == "Win"


class Failed(Exception):
    pass


PAGE_STATE = ("JSON.stringify({result: document.getElementById('result').textContent,"
              " firstFrame: window.twinrunFirstFrameMs || null, resultAt: window.twinrunResultMs || null,"
              " frames: (window.Module && Module.gameFrames) || 0})")
# Where the first frame's time went: files loaded, the runtime ready (code compiled, content
# unpacked, the store read), in ms since the page started.
STARTUP = ("JSON.stringify({runtime: window.twinrunRuntimeMs || 0, game: window.twinrunFirstGameFrameMs || 0,"
           " files: performance.getEntriesByType('resource')"
           ".filter(function (e) { return /twinrun\\.(wasm|data)$/.test(e.name); })"
           ".map(function (e) { return [e.name.split('/').pop(), Math.round(e.responseEnd)]; })})")
# Bytes that came over the network for the page and everything it loaded (0 from a cache).
TRANSFERRED = ("performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))"
               ".reduce(function (sum, e) { return sum + (e.transferSize || 0); }, 0)")


def await_result(browser, session, timeout, shot=None):
    """Polls the page until #result holds its line; takes the screenshot 300 frames into the run.
    Returns the parsed report, the first frame's time and the result's time (ms since the page started)."""
    started = time.monotonic()
    state, shot_taken = {}, shot is None
    while time.monotonic() - started < timeout:
        state = json.loads(browser.evaluate(session, PAGE_STATE) or "{}")
        if not shot_taken and state.get("frames", 0) >= 300:
            browser.screenshot(session, shot)
            shot_taken = True
        if (state.get("result") or "").strip():
            break
        time.sleep(0.1)
    if not shot_taken:
        browser.screenshot(session, shot)
    line = (state.get("result") or "").strip()
    if not line:
        raise Failed(f"no result in #result after {timeout} s; console:\n" + "\n".join(browser.console[-20:]))
    try:
        report = json.loads(line)
    except json.JSONDecodeError as e:
        raise Failed(f"#result is not JSON ({e}): {line[:200]}")
    if not state.get("firstFrame"):
        raise Failed("the page never reported a drawn frame")
    return report, state["firstFrame"], state.get("resultAt")


def play_level_one(browser, session, base, game, shots, timeout, record=""):
    """The bot's level 1 at speed 16 on a fresh profile: won, drawn, timed and weighed."""
    browser.navigate(session, f"{base}/index.html?game={game}&level=1&autoplay=1&seed=1&speed=16{record}")
    shot = os.path.join(shots, f"web-{game}.png")
    report, first_frame, result_at = await_result(browser, session, timeout, shot)
    if not run_won(report.get(game, {})):
        raise Failed(f"the bot's run was not won: {json.dumps(report)[:600]}")
    drawn, detail = scene_drawn(shot)
    if not drawn:
        raise Failed(f"the screenshot {shot} shows no scene ({detail})")
    transferred = browser.evaluate(session, TRANSFERRED)
    startup = json.loads(browser.evaluate(session, STARTUP))
    loaded = ", ".join(f"{name} loaded at {end} ms" for name, end in startup["files"])
    frames = report.get("frames", 0)
    ratio = frames / 60 / ((result_at - first_frame) / 1000) if result_at and result_at > first_frame else 0
    if not startup["game"]:
        raise Failed("the page never reported a frame past the boot scene")
    print(f"web: {game} level 1 won in the browser in {frames} frames; first frame {first_frame:.0f} ms after the "
          f"page started (goal 300; {loaded}, runtime ready at {startup['runtime']:.0f} ms, the game past its "
          f"boot scene drawn at {startup['game']:.0f} ms); "
          f"{transferred / 1e6:.2f} MB transferred (goal 2); speed=16 ran "
          f"{ratio:.1f}x real time (goal 12); screenshot {shot} ({detail})")
    return report


def recording_replays_headless(browser, session, twinrun):
    """The run's recording, saved through the page's link, replays headless to the same end."""
    fetch = "fetch(document.getElementById('recording').href).then(function (r) { return r.text(); })"
    text = browser.call("Runtime.evaluate", {"expression": fetch, "awaitPromise": True, "returnByValue": True},
                        session).get("result", {}).get("value")
    if not text or not text.startswith("# twinrun recording"):
        raise Failed(f"the page offered no recording of the run: {str(text)[:200]}")
    if not os.access(twinrun, os.X_OK):
        print(f"web: the recording was offered ({len(text)} bytes); {twinrun} is not built, so it was not replayed")
        return
    with tempfile.TemporaryDirectory() as folder:
        file = os.path.join(folder, "browser-run.txt")
        with open(file, "w") as f:
            f.write(text)
        replay = subprocess.run([twinrun, "play", "--input", file, "--verify"], capture_output=True, text=True,
                                timeout=120)
    if replay.returncode != 0:
        raise Failed(f"the browser's recording did not replay to the same end (exit {replay.returncode}): "
                     + (replay.stderr.strip().splitlines() or [""])[-1][:300])
    print(f"web: the run's recording ({len(text)} bytes, from the page's download link) replayed headless with "
          "--verify to the same end")


def stored_progress_survives_a_reload(browser, session, base, first, timeout):
    """Reloaded the moment the result showed, the page plays on from the level the run stored."""
    browser.navigate(session, f"{base}/index.html?game=blob&autoplay=1&seed=1&speed=16")
    report, _, _ = await_result(browser, session, timeout)
    before, after = first.get("profile", {}).get("level"), report.get("profile", {}).get("level")
    if not isinstance(before, int) or not isinstance(after, int) or after <= before:
        raise Failed(f"after a reload the stored level went from {before} to {after}: the first run's progress "
                     "was lost (the reload played level 1 again) or the next level was not won")
    print(f"web: a reload right after the result played on from level {before} (stored level now {after})")


def hidden_page_stands_still(browser, session):
    """While another tab is in front, the page's game time does not move; it moves again once shown."""
    clock = "JSON.stringify([document.visibilityState, Module.gameTime || 0])"
    time.sleep(0.5)
    other = browser.hide()
    time.sleep(0.3)
    state, hidden_at = json.loads(browser.evaluate(session, clock))
    if state != "hidden":
        raise Failed(f"the page did not become hidden behind another tab ({state})")
    time.sleep(1.5)
    _, hidden_later = json.loads(browser.evaluate(session, clock))
    browser.show(other)
    time.sleep(1.0)
    state, shown_later = json.loads(browser.evaluate(session, clock))
    if hidden_later != hidden_at:
        raise Failed(f"game time ran on while the page was hidden: {hidden_at:.3f} s -> {hidden_later:.3f} s")
    if state != "visible" or shown_later <= hidden_later:
        raise Failed(f"game time did not go on once the page was shown again ({state}, {shown_later:.3f} s)")
    print(f"web: hidden for 1.5 s the game time stood at {hidden_at:.2f} s, then went on to {shown_later:.2f} s")


def plays_offline(browser, session, base, server, timeout):
    """Once the offline copy is in place, a reload with the server gone starts and plays."""
    ready = "navigator.serviceWorker.ready.then(function () { return !!navigator.serviceWorker.controller; })"
    deadline = time.monotonic() + 30
    while not browser.call("Runtime.evaluate", {"expression": ready, "awaitPromise": True, "returnByValue": True},
                           session).get("result", {}).get("value"):
        if time.monotonic() > deadline:
            raise Failed("the offline worker never took control of the page")
        time.sleep(0.25)
    server.shutdown()
    server.server_close()
    browser.navigate(session, f"{base}/index.html?game=blob&level=1&autoplay=1&seed=1&speed=4")
    hidden_page_stands_still(browser, session)
    report, first_frame, _ = await_result(browser, session, timeout)
    if not run_won(report.get("blob", {})):
        raise Failed(f"offline, the bot's run was not won: {json.dumps(report)[:600]}")
    print(f"web: with the server stopped a reload played blob level 1 to a win (first frame {first_frame:.0f} ms, "
          "from the offline copy)")


def check_blob(executable, base, server, a):
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        browser = Browser(executable, profile)
        try:
            session = browser.open_page("about:blank", 540, 960)
            first = play_level_one(browser, session, base, "blob", a.shots, a.timeout, "&record=1")
            recording_replays_headless(browser, session, a.twinrun)
            stored_progress_survives_a_reload(browser, session, base, first, a.timeout)
            plays_offline(browser, session, base, server, a.timeout)
        finally:
            browser.close()


def check_stilt(executable, base, server, a):
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        browser = Browser(executable, profile)
        try:
            play_level_one(browser, browser.open_page("about:blank", 540, 960), base, "stilt", a.shots, a.timeout)
        finally:
            browser.close()


def logged(browser, session, text):
    browser.evaluate(session, "0")  # collects the console lines so far
    return any(text in line for line in browser.console)


def check_touch(executable, base, server, a):
    """A 360x780 phone, touch only: the canvas fills the screen, a tap starts blob level 1 and a
    finger steering left and right plays it to its result."""
    width, height = 360, 780
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        browser = Browser(executable, profile)
        try:
            session = browser.open_page(f"{base}/index.html?game=blob&level=1&seed=1", width, height, touch=True)
            deadline = time.monotonic() + a.timeout
            while not browser.evaluate(session, "window.twinrunFirstFrameMs || 0"):
                if time.monotonic() > deadline:
                    raise Failed("touch: the page never drew a frame")
                time.sleep(0.1)
            time.sleep(1.5)
            box = json.loads(browser.evaluate(session, "JSON.stringify((function (c) { var r = c.getBoundingClientRect();"
                                                       " return [r.width, r.height, c.width, c.height]; })"
                                                       "(document.getElementById('canvas')))"))
            if box != [width, height, width, height]:
                raise Failed(f"touch: the canvas is {box[0]}x{box[1]} CSS pixels ({box[2]}x{box[3]} drawn), "
                             f"not the screen's {width}x{height}")
            if logged(browser, session, "Change state to: Play"):
                raise Failed("touch: the run started before any tap")
            browser.touch(session, "touchStart", width / 2, height * 0.45)
            time.sleep(0.15)
            browser.touch(session, "touchEnd")
            time.sleep(0.5)
            if not logged(browser, session, "Change state to: Play"):
                raise Failed("touch: a tap did not start the run; console:\n" + "\n".join(browser.console[-10:]))
            x, step = width / 2, 12
            browser.touch(session, "touchStart", x, height * 0.7)
            while not (logged(browser, session, "Change state to: Win") or logged(browser, session, "Change state to: Lose")):
                if time.monotonic() > deadline:
                    raise Failed("touch: level 1 reached no result; console:\n" + "\n".join(browser.console[-10:]))
                if not width * 0.3 < x + step < width * 0.7:
                    step = -step
                x += step
                browser.touch(session, "touchMove", x, height * 0.7)
                time.sleep(0.1)
            browser.touch(session, "touchEnd")
            shot = os.path.join(a.shots, "web-touch-360x780.png")
            time.sleep(1)
            browser.screenshot(session, shot)
            outcome = "won" if logged(browser, session, "Change state to: Win") else "lost"
            print(f"web: at {width}x{height} with touch only the canvas fills the screen and blob level 1 was "
                  f"played to its result ({outcome}); screenshot {shot}")
        finally:
            browser.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-web")
    parser.add_argument("--shots", default="build-web-test")
    parser.add_argument("--checks", default="blob,stilt,touch", help="of blob, stilt, touch")
    parser.add_argument("--timeout", type=int, default=90, help="seconds a run may take")
    parser.add_argument("--twinrun", default="build/app/twinrun", help="the desktop program that replays a recording")
    a = parser.parse_args()
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("web: chromium is not installed", file=sys.stderr)
        return 2
    if not os.path.exists(os.path.join(a.build, "index.html")):
        print(f"web: {a.build}/index.html is missing; run scripts/web build", file=sys.stderr)
        return 2
    os.makedirs(a.shots, exist_ok=True)
    checks = {"blob": check_blob, "stilt": check_stilt, "touch": check_touch}
    failures = []
    for name in a.checks.split(","):
        server = web_server.start(a.build)  # the blob check stops its server to go offline
        base = f"http://127.0.0.1:{server.server_address[1]}"
        try:
            checks[name](browser, base, server, a)
        except (Failed, RuntimeError) as e:
            failures.append(f"{name}: {e}")
        finally:
            server.shutdown()
            server.server_close()
    for f in failures:
        print("web: FAIL " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
