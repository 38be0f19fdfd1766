"""Writes a PNG of the X screen, or of one box of it, for the scripts that drive the built app
(ImageMagick's import is not among the test tools).
Usage: screen-shot.py OUT.png [X Y WIDTH HEIGHT]
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402


def main():
    root = Gdk.get_default_root_window()
    box = [int(v) for v in sys.argv[2:6]] if len(sys.argv) >= 6 else [0, 0, root.get_width(), root.get_height()]
    shot = Gdk.pixbuf_get_from_window(root, *box)
    if shot is None:
        sys.exit("no picture of the screen")
    shot.savev(sys.argv[1], "png", [], [])


if __name__ == "__main__":
    main()
