#!/usr/bin/env python3
"""Plays each game's level 1 by its bot in headless Chromium from a served build-web/.

For each game: loads index.html?game=G&level=1&autoplay=1&seed=1, reads the final JSON line
from <pre id="result">, checks the run was won, and takes a screenshot that must show a drawn
scene (not a blank or one-colour canvas). Exits non-zero on the first failure."""
import argparse
import base64
import fcntl
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

CHROMIUM_FLAGS = [
    "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--no-default-browser-check", "--mute-audio", "--hide-scrollbars",
    "--autoplay-policy=no-user-gesture-required",
]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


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

    def open_page(self, url, width, height):
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Runtime.enable", session=session)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": True}, session)
        self.call("Page.navigate", {"url": url}, session)
        return session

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


def png_pixels(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG, as Chromium writes them."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or kind not in (2, 6) or interlace:
                raise ValueError("unsupported PNG layout")
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if kind == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        prev = line
    return width, height, rows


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


def check_game(executable, base, game, shots, timeout):
    url = f"{base}/index.html?game={game}&level=1&autoplay=1&seed=1&speed=16"
    shot = os.path.join(shots, f"web-{game}.png")
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        browser = Browser(executable, profile)
        try:
            session = browser.open_page(url, 540, 960)
            started = time.monotonic()
            line, first_frame, shot_taken = "", None, False
            while time.monotonic() - started < timeout:
                state = browser.evaluate(session, "JSON.stringify({result: document.getElementById('result')"
                                                  ".textContent, firstFrame: window.twinrunFirstFrameMs || null})")
                state = json.loads(state) if state else {}
                first_frame = first_frame or state.get("firstFrame")
                line = (state.get("result") or "").strip()
                if first_frame and not shot_taken and time.monotonic() - started > 2:
                    browser.screenshot(session, shot)
                    shot_taken = True
                if line:
                    break
                time.sleep(0.25)
            if not shot_taken:
                browser.screenshot(session, shot)
        finally:
            browser.close()
    if not line:
        return f"{game}: no result in #result after {timeout} s; console:\n" + "\n".join(browser.console[-20:])
    try:
        report = json.loads(line)
    except json.JSONDecodeError as e:
        return f"{game}: #result is not JSON ({e}): {line[:200]}"
    if not first_frame:
        return f"{game}: the page never reported a drawn frame"
    if not run_won(report.get(game, {})):
        return f"{game}: the bot's run was not won: {line[:600]}"
    drawn, detail = scene_drawn(shot)
    if not drawn:
        return f"{game}: the screenshot {shot} shows no scene ({detail})"
    print(f"web: {game} level 1 won in the browser in {report.get('frames')} frames; first frame drawn "
          f"{first_frame:.0f} ms after the page started; screenshot {shot} ({detail})")
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-web")
    parser.add_argument("--shots", default="build-web-test")
    parser.add_argument("--games", default="blob,stilt")
    parser.add_argument("--timeout", type=int, default=120, help="seconds a game may take")
    a = parser.parse_args()
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("web: chromium is not installed", file=sys.stderr)
        return 2
    if not os.path.exists(os.path.join(a.build, "index.html")):
        print(f"web: {a.build}/index.html is missing; run scripts/web build", file=sys.stderr)
        return 2
    os.makedirs(a.shots, exist_ok=True)
    server = serve(a.build)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    failures = [f for g in a.games.split(",") if (f := check_game(browser, base, g, a.shots, a.timeout))]
    server.shutdown()
    for f in failures:
        print("web: FAIL " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
