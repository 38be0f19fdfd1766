"""What one change costs the page to draw: the built page in the project's page runner (WebKitGTK
with compositing off, as in the app), the rack of a session with a file at the app's default
size; each change is made thirty times, one per animation frame, and timed from that frame to the
task after its paint. Prints the median of each. Run by hand after a build, under a display:
  tests/ui/with-display.sh /usr/bin/python3 bench/page_frames.py [BUILD_DIR] [CSS...]
Each CSS argument is laid over the page for a second pass, so a change of style can be weighed
before it is made ("*{box-shadow:none}").
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "page"))
if len(sys.argv) > 1 and os.path.isdir(sys.argv[1]):
    os.environ["KELDRA_BUILD_DIR"] = os.path.abspath(sys.argv.pop(1))
import pagerunner  # noqa: E402
from gi.repository import WebKit2  # noqa: E402

pagerunner.CLOCK = "/* the page keeps real time here */"

# One change each, made on frame i; the ones a user or the 30 Hz push makes most.
CHANGES = r"""
window.__kdChanges = {
  "nothing": () => {},
  "one readout window (SERVO ERR)": (i) => { KD.el("w_errms").textContent = (i % 100 / 100).toFixed(2); },
  "three readout windows": (i) => {
    KD.el("w_errms").textContent = (i % 100 / 100).toFixed(2);
    KD.el("w_err").textContent = (i % 10 / 10).toFixed(1);
    KD.el("w_pitch").textContent = "+" + (i % 3);
  },
  "delay digits": (i) => { KD.el("pcmDigits").textContent = "00" + (90 + i % 9); },
  "TAPE SPEED lit": () => document.querySelector(".strip [data-ips='30']").classList.toggle("is-on"),
  "TAPE SPEED clicked": (i) => document.querySelector(".strip [data-ips='" + (i % 2 ? "15" : "30") + "']").click(),
  "strip lamp": () => document.querySelectorAll(".strip .lampled")[1].classList.toggle("lit"),
  "MIDI LEARN armed": () => KD.el("learnBtn").classList.toggle("armed"),
  "knob value box": (i) => { KD.el("v_wow").textContent = (i % 100) + " %"; },
  "knob cap turned": (i) => { document.querySelector(".strip .dial .kc").style.transform = "rotate(" + i * 7 + "deg)"; },
};
window.__kdTime = (name, n) => new Promise((done) => {
  const times = [];
  const step = (i) => requestAnimationFrame(() => {
    const t0 = performance.now();
    window.__kdChanges[name](i);
    const ch = new MessageChannel();
    ch.port1.onmessage = () => {
      times.push(performance.now() - t0);
      if (i + 1 < n) setTimeout(() => step(i + 1), 20);
      else done(times.sort((a, b) => a - b)[times.length >> 1]);
    };
    ch.port2.postMessage(0);
  });
  step(0);
});
"""


def main():
    r = pagerunner.PageRunner(1520, 610)
    r.view.get_settings().set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
    r.load()
    r.emit("kdInit", {"_standalone": True, "_version": "0"})
    r.emit("kdSession", {"name": "Take 1", "hasFile": True, "file": "take.wav", "dur": 40.0, "trimA": 0, "trimB": 40.0})
    r.run(CHANGES)
    names = r.js("Object.keys(window.__kdChanges)")
    passes = [""] + sys.argv[1:]
    table = {}
    for css in passes:
        r.run("(document.getElementById('kdBenchStyle') || document.head.appendChild(Object.assign("
              "document.createElement('style'), { id: 'kdBenchStyle' }))).textContent = %s" % json.dumps(css))
        for name in names:
            r.run("window.__kdMedian = null; window.__kdTime(%s, 30).then((m) => { window.__kdMedian = m; })" % json.dumps(name))
            r.pump_until(lambda: r.js("window.__kdMedian !== null"))
            table.setdefault(name, []).append(r.js("window.__kdMedian"))
    print("| change | " + " | ".join(["page as built"] + passes[1:]) + " |")
    print("|---" * (len(passes) + 1) + "|")
    for name in names:
        print("| %s | %s |" % (name, " | ".join("%.0f ms" % v for v in table[name])))


if __name__ == "__main__":
    main()
