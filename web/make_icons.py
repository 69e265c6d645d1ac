#!/usr/bin/env python3
"""Draws the page's icons with the game itself: the blob's bot running level 1, rendered headless,
cropped to a square between the HUD and the banner and scaled down.

  web/make_icons.py [build/app/twinrun]   writes web/icon-512.png and web/icon-192.png"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png import png_pixels, write_png  # noqa: E402

SIZE, TOP = 512, 110  # the square's side and its first row in a 512x720 frame


def scaled(rows, size):
    """Each target pixel is the mean of the source pixels it covers."""
    n = len(rows)
    out = []
    for y in range(size):
        y0, y1 = y * n // size, max(y * n // size + 1, (y + 1) * n // size)
        line = []
        for x in range(size):
            x0, x1 = x * n // size, max(x * n // size + 1, (x + 1) * n // size)
            cells = [rows[j][i] for j in range(y0, y1) for i in range(x0, x1)]
            line.append(tuple(sum(c[k] for c in cells) // len(cells) for k in range(3)))
        out.append(line)
    return out


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else "build/app/twinrun"
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "frame.png")
        subprocess.run([game, "play", "--game", "blob", "--headless", "--autoplay", "--seed", "1", "--size", "512x720",
                        "--frames", "400", "--screenshot", shot, "--prefs", os.path.join(folder, "prefs.sqlite")], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        _, _, rows = png_pixels(shot)
    square = [row[:SIZE] for row in rows[TOP:TOP + SIZE]]
    write_png(os.path.join(here, "icon-512.png"), square)
    write_png(os.path.join(here, "icon-192.png"), scaled(square, 192))


if __name__ == "__main__":
    main()
