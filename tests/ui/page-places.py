"""Where the app's rack page shows its elements after a given series of events, so that a script
driving the built app can click them: the page in WebKitGTK (the page tests' runner) in a view of
the given size. Steps, as one JSON list: ["load"] a fresh page, ["emit", NAME, PAYLOAD] an event
from the editor, ["click", SELECTOR] a click, ["at", SELECTOR] prints the element's centre as
"x y" in whole view pixels.
Usage: page-places.py BUILD_DIR WIDTH HEIGHT STEPS
"""
import json
import os
import sys

os.environ["KELDRA_BUILD_DIR"] = sys.argv[1]
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "page"))
import pagerunner  # noqa: E402


def main():
    width, height, steps = int(sys.argv[2]), int(sys.argv[3]), json.loads(sys.argv[4])
    r = pagerunner.PageRunner(width, height)
    r.resize(width, height)
    for step in steps:
        if step[0] == "load":
            r.load()
        elif step[0] == "emit":
            r.emit(step[1], step[2])
        elif step[0] == "click":
            r.dom_click(step[1])
        elif step[0] == "at":
            x, y = r.center(step[1])
            print(round(x), round(y))
        else:
            raise ValueError("no such step: " + step[0])


if __name__ == "__main__":
    main()
