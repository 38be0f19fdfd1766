"""Where the app's rack page shows its controls in a view of a given size, so that a script driving
the built app can click them: the page in WebKitGTK (the page tests' runner), as the app shows it
with a session of the given name whose file is loaded (the bar's buttons follow the name's length
when the window is wide). Prints "x y", the centre in whole view pixels, one line per selector; a
selector inside the BOUNCE dialog is measured with the dialog open.
Usage: page-point.py BUILD_DIR WIDTH HEIGHT SESSION SELECTOR...
"""
import json
import os
import sys

os.environ["KELDRA_BUILD_DIR"] = sys.argv[1]
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "page"))
import pagerunner  # noqa: E402


def main():
    width, height, session, selectors = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5:]
    r = pagerunner.PageRunner(width, height)
    r.resize(width, height)
    r.load()
    r.emit("kdInit", {"_standalone": True})
    r.emit("kdSession", {"name": session, "hasFile": True, "file": "take.wav", "dur": 2.0, "trimA": 0.0, "trimB": 2.0})
    for selector in selectors:
        if r.js("!!document.querySelector(%s)?.closest('#expBack')" % json.dumps(selector)):
            r.emit("kdPrintOpen", {})
        else:
            r.run("KD.expCancel()")
        x, y, w, h = r.rect(selector)
        print(round(x + w / 2), round(y + h / 2))


if __name__ == "__main__":
    main()
