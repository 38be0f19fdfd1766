"""Key and click latency from the page's own time stamps: the built page in the project's page
runner (WebKitGTK with compositing off, as in the app), real X input, and the synchroniser's
readouts pushed at 30 Hz as a stopped rack moves them. A probe script of the bench's (not the
product's) takes each input event's time stamp and the time of the first animation frame after
the page wrote its answer (the frame that paints it), and of the task after that frame (its paint
done). Part of bench/ui_cost.py.
"""
import json
import time

import pagerunner
from pagerunner import PageRunner
from gi.repository import WebKit2

# Stamps the first frame after each typed key and each click: a frame asked for while the event is
# dispatched runs after the page's handlers have written their answer (the field's character, the
# lamp). A click's wait starts at its press.
PROBE = r"""
window.__kdStamps = [];
let pressAt = null;
const stamp = (kind, t0) => requestAnimationFrame(() => {
  const frame = performance.now();
  const ch = new MessageChannel();
  ch.port1.onmessage = () => window.__kdStamps.push([kind, frame - t0, performance.now() - t0]);
  ch.port2.postMessage(0);
});
addEventListener("keydown", (e) => stamp("key", e.timeStamp), true);
addEventListener("pointerdown", (e) => { pressAt = e.timeStamp; }, true);
addEventListener("click", () => { if (pressAt !== null) stamp("click", pressAt); pressAt = null; }, true);
"""

# A stopped rack's readouts: the servo's error wanders by a few hundredths of a frame, so ERR,
# SERVO ERR and PITCH change on most pushes.
METERS = r"""
let n = 0, err = 0.1, ips = 15.01;
setInterval(() => {
  n += 1;
  err += Math.sin(n * 12.9898) * 0.05;
  ips = 15 + Math.sin(n * 0.37) * 0.012;
  window.__JUCE__.backend.emitByBackend("kdMeters", JSON.stringify({
    ips, delay: 93.8 + Math.sin(n / 40) * 0.2, err, lock: true, nullMs: 93.75, liveMs: 0.12,
    thumb: 0, thumbHard: 0, armed: false, pos: 0, playing: false, loop: false }));
}, 33);
"""


def hold(r, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        r.pump()
        time.sleep(0.002)


def spread(values):
    values = sorted(values)
    return "median %.0f ms, worst %.0f ms" % (values[len(values) // 2], values[-1])


def page_stamps(rows, note):
    pagerunner.CLOCK = "/* the page keeps real time here */"
    width = 1520
    r = PageRunner(width, -(-width * 632 // 1900) + 105)
    r.view.get_settings().set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
    r.load(extra=PROBE)
    r.emit("kdInit", {"_standalone": True, "_version": "0"})
    r.emit("kdSession", {"name": "Take 1", "hasFile": True, "file": "take.wav", "dur": 40.0, "trimA": 0, "trimB": 40.0})
    r.run(METERS)
    hold(r, 2.0)

    # Twenty characters at ten a second into the naming dialog.
    r.emit("kdNewSession", {"name": ""})
    r.run("window.__kdStamps.length = 0")
    for _ in range(20):
        r.x_key("W", True)
        r.x_key("W", False)
        hold(r, 0.1)
    r.pump_until(lambda: len(r.js("window.__kdStamps")) >= 20)
    keys = r.js("window.__kdStamps")
    if r.js("document.getElementById('sessNameIn').value.length") != 20:
        note("typing: the field did not take every key")
    r.x_key("Escape", True)
    r.x_key("Escape", False)

    # TAPE SPEED 30 and 15 in turn.
    r.run("window.__kdStamps.length = 0")
    for i in range(6):
        r.x_move(*r.center(".strip [data-ips='%s']" % ("30" if i % 2 == 0 else "15")))
        hold(r, 0.5)
        # Pressed and released at once, as the on-screen measurement does.
        r._input().button("left", True)
        r._input().button("left", False)
        hold(r, 0.5)
    clicks = r.js("window.__kdStamps")

    for what, got, target in (("key", keys, 100), ("click", clicks, 50)):
        frames = [v[1] for v in got if v[0] == what]
        painted = [v[2] for v in got if v[0] == what]
        if not frames:
            rows.append(("%s, page's own stamps" % what, "never", "%d ms" % target, False))
            continue
        # The frame is the measure; the task after it also waits for whatever else was queued.
        rows.append(("%s to its frame, page's own stamps" % what, "%s (task after it: %s)" % (spread(frames), spread(painted)),
                     "%d ms" % target, max(frames) <= target))
        note("%s stamps: %s" % (what, json.dumps([[round(a), round(b)] for _, a, b in got])))
    r.window.destroy()
