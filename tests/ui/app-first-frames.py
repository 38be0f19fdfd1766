"""The app's window shows the page's background from the moment it is mapped until the page has
drawn: never the window manager's colour before the first paint, the view's white, GTK's window
colour in the web helper, nor WebKit's white before the page paints. The window is read as fast as
the screen can be read, from its map to the front door drawn after the page's ready line in the
log. The window has its final size when it is mapped: it never changes its size meanwhile.
Usage (under with-display.sh): app-first-frames.py APP
"""
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf, GdkX11  # noqa: E402

LIMIT_S = 60
MENU_BAR_H = 30  # and a little more: what is below it is the page's
LOG = os.path.join(os.environ["HOME"], ".local", "state", "Ostrel", "KELDRA.log")


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def app_window():
    """The app's window as the window manager framed it, once it has its size (the view's own
    helper window carries the name too, unframed)."""
    for wid in run("xdotool", "search", "--name", "^KELDRA$").split():
        width = re.search(r"Width: +(\d+)", run("xwininfo", "-id", wid))
        if width and int(width.group(1)) >= 400 and "= " in run("xprop", "-id", wid, "_NET_FRAME_EXTENTS"):
            return wid
    return None


def viewable(wid):
    return "IsViewable" in run("xwininfo", "-id", wid)


def shares(pixbuf):
    """The shares of light pixels (the theme's window grey, white) and of any ink at all, on a
    grid over the frame."""
    small = pixbuf.scale_simple(max(1, pixbuf.get_width() // 8), max(1, pixbuf.get_height() // 8),
                                GdkPixbuf.InterpType.NEAREST)
    px, n, stride = small.get_pixels(), small.get_n_channels(), small.get_rowstride()
    w, h = small.get_width(), small.get_height()
    light = ink = 0
    for y in range(h):
        row = px[y * stride:y * stride + w * n]
        for i in range(0, w * n, n):
            r, g, b = row[i], row[i + 1], row[i + 2]
            light += r >= 200 and g >= 200 and b >= 200
            ink += max(r, g, b) >= 100
    return light / (w * h), ink / (w * h)


def main():
    if os.path.exists(LOG):
        os.remove(LOG)  # the ready line of this start only
    out = open(os.path.join(os.environ.get("TMPDIR", "/tmp"), "app.log"), "w")
    app = subprocess.Popen([sys.argv[1]], stdout=out, stderr=subprocess.STDOUT)
    display = Gdk.Display.get_default()
    start = time.monotonic()
    try:
        # The framework maps passing windows of the app while it builds the window: only the
        # window that shows the page is judged, from its map on.
        window, wid, light_frames, frames, drawn, sizes = None, None, [], 0, False, []
        while time.monotonic() - start < LIMIT_S and not drawn:
            if window is None:
                wid = app_window()
                if wid and viewable(wid):
                    try:
                        window = GdkX11.X11Window.foreign_new_for_display(display, int(wid))
                    except TypeError:  # gone already
                        window = None
                    frames, light_frames, sizes = 0, [], []
                continue
            ready = os.path.exists(LOG) and "PAGE  ready" in open(LOG).read()
            _, _, w, h = window.get_geometry()
            if not sizes or sizes[-1] != (w, h):
                sizes.append((w, h))
            pixbuf = Gdk.pixbuf_get_from_window(window, 0, MENU_BAR_H, w, h - MENU_BAR_H) if h > MENU_BAR_H else None
            if pixbuf is None:
                window = None  # a passing window, gone
                continue
            frames += 1
            light, ink = shares(pixbuf)
            if light > 0.2:
                light_frames.append("%.0f ms: %.0f %% light" % (1000 * (time.monotonic() - start), 100 * light))
            # The front door: its title and button on the page's background.
            drawn = ready and 0 < ink < 0.2
        print("%d frames of the window %s read from its map to the page drawn" % (frames, wid))
        if not drawn:
            sys.exit("FAIL: the page was never drawn")
        if light_frames:
            sys.exit("FAIL: the window showed a light frame before the page drew:\n  " + "\n  ".join(light_frames))
        if len(sizes) > 1:
            sys.exit("FAIL: the window changed its size after it was shown: "
                     + " -> ".join("%dx%d" % s for s in sizes))
        if frames < 5:
            sys.exit("FAIL: only %d frames read: the page drew before the window could be watched" % frames)
        print("PASS")
    finally:
        app.terminate()
        app.wait()


if __name__ == "__main__":
    main()
