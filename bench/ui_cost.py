"""What the page costs: the web process's CPU time in each place, how late keys and clicks show,
and how long the app takes to draw its page. Run by bench/ui-cost.sh under tests/ui/with-display.sh
(its own Xvfb, openbox and temporary HOME). CPU is read from /proc, so a loaded machine hardly
changes it; latencies are seen on screen, from the X input to the first drawn change.
Usage: ui_cost.py BUILD_DIR
"""
import glob
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import wave

BUILD = os.path.abspath(sys.argv[1])
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
os.environ["KELDRA_BUILD_DIR"] = BUILD
sys.path.insert(0, os.path.join(SOURCE, "tests", "page"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "ui"))
import paced_sink  # noqa: E402
from pagerunner import XInput  # noqa: E402  (also sets up Gdk)
from ui_stamps import page_stamps  # noqa: E402
from gi.repository import Gdk  # noqa: E402

APP = os.path.join(BUILD, "KELDRA_artefacts", "Release", "Standalone", "KELDRA")
HOSTS = glob.glob(os.path.join(BUILD, "tests", "ui", "**", "keldra_editor_host_tests"), recursive=True)
HOME = os.environ["HOME"]
TMP = os.environ.get("TMPDIR", "/tmp")
TICK = os.sysconf("SC_CLK_TCK")
SETTLE_S, MEASURE_S = 3.0, 10.0
rows = []
x = XInput()


def note(text):
    print("  " + text, flush=True)


# --- The audio device keeps real time (tests/ui/paced_sink.py).
def audio_device():
    return paced_sink.start(HOME, os.path.join(TMP, "device.fifo"))


# --- Processes and CPU.
def children(pid):
    out = []
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            text = open(stat).read()
        except OSError:
            continue
        comm = text[text.index("(") + 1:text.rindex(")")]
        ppid = int(text[text.rindex(")") + 2:].split()[1])
        out.append((int(stat.split("/")[2]), ppid, comm))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        for c, pp, comm in out:
            if pp == p:
                found.append((c, comm))
                todo.append(c)
    return found


def web_process(pid, limit=30):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        for c, comm in children(pid):
            if comm.startswith("WebKitWebProces"):
                return c
        time.sleep(0.1)
    raise RuntimeError("no WebKitWebProcess under %d" % pid)


def cpu_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def cpu_percent(pid, seconds=MEASURE_S):
    a, t = cpu_ticks(pid), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (cpu_ticks(pid) - a) / TICK / (time.monotonic() - t)


def measure(place, pid, target):
    time.sleep(SETTLE_S)
    pct = cpu_percent(pid)
    rows.append((place, "%.1f %% of a core" % pct, target, pct <= float(target.split()[0])))
    note("%s: %.1f %%" % (place, pct))


# --- The screen.
ROOT = Gdk.get_default_root_window()


def grab(r):
    pb = Gdk.pixbuf_get_from_window(ROOT, r[0], r[1], r[2], r[3])
    return pb.get_pixels(), pb.get_n_channels(), pb.get_rowstride(), r[2], r[3]


def ink(r, bright=150):
    px, n, stride, w, h = grab(r)
    count = 0
    for y in range(h):
        row = px[y * stride:y * stride + w * n]
        count += sum(1 for i in range(0, w * n, n) if (row[i] + row[i + 1] + row[i + 2]) > 3 * bright)
    return count


def changed(r, base):
    """How many pixels of the region differ clearly from an earlier grab of it."""
    px, n, stride, w, h = grab(r)
    old = base[0]
    count = 0
    for y in range(h):
        for i in range(y * stride, y * stride + w * n, n):
            if abs(px[i] - old[i]) + abs(px[i + 1] - old[i + 1]) + abs(px[i + 2] - old[i + 2]) > 90:
                count += 1
    return count


def shade(r):
    px, n, stride, w, h = grab(r)
    total, light = [0, 0, 0], 0
    for y in range(0, h, 4):
        row = px[y * stride:y * stride + w * n]
        for i in range(0, w * n, 4 * n):
            for c in range(3):
                total[c] += row[i + c]
            if row[i] >= 200 and row[i + 1] >= 200 and row[i + 2] >= 200:
                light += 1
    samples = ((h + 3) // 4) * ((w + 3) // 4)
    return [t / samples for t in total], light / samples


def xdo(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True).stdout


def window_ids(name):
    return xdo("search", "--name", name).split()


def geometry(wid):
    """A window's place on the screen (xdotool gives a child's place in its parent)."""
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    g = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", info, re.M))
    return int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]), int(g["Width"]), int(g["Height"])


def app_view():
    """The app's web view: the largest child of the framed window named KELDRA."""
    for wid in window_ids("^KELDRA"):
        if "= " not in subprocess.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout:
            continue
        best = None
        tree = subprocess.run(["xwininfo", "-children", "-id", wid], capture_output=True, text=True).stdout
        for m in re.finditer(r"^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+", tree, re.M):
            area = int(m.group(2)) * int(m.group(3))
            if best is None or area > best[1]:
                best = (m.group(1), area)
        if best:
            return best[0]
    return None


def page_points(build, w, h, session, *selectors):
    out = subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "tests", "ui", "page-point.py"), build, str(w), str(h),
                          session] + list(selectors), capture_output=True, text=True,
                         env=dict(os.environ, WEBKIT_SKIA_ENABLE_CPU_RENDERING="1"))
    nums = [int(v) for v in out.stdout.split()]
    if len(nums) != 2 * len(selectors):
        raise RuntimeError("page-point: " + out.stderr[-400:])
    return [(nums[i], nums[i + 1]) for i in range(0, len(nums), 2)]


def wait(cond, limit=30.0, step=0.05):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(step)
    return cond()


def key(sym):
    x.key(sym, True)
    x.key(sym, False)


def chord(mod, sym):
    x.key(mod, True)
    key(sym)
    x.key(mod, False)


def click(px, py):
    x.move(px, py)
    x.button("left", True)
    x.button("left", False)


def until_changed(r, before, limit):
    """Seconds from now until the region's pixels differ from `before`, polled as fast as the
    screen can be read; None when nothing changed."""
    t = time.monotonic()
    while time.monotonic() - t < limit:
        if grab(r)[0] != before:
            return time.monotonic() - t
    return None


# --- The app.
def app_places():
    drain = audio_device()
    take = os.path.join(HOME, "Music", "take.wav")
    os.makedirs(os.path.dirname(take), exist_ok=True)
    with wave.open(take, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(48000)
        one = b"".join(struct.pack("<hh", int(8000 * math.sin(2 * math.pi * 220 * i / 48000)),
                                   int(8000 * math.sin(2 * math.pi * 330 * i / 48000))) for i in range(48000))
        w.writeframes(one * 40)

    out = open(os.path.join(TMP, "app.log"), "w")
    applog = os.path.join(HOME, ".local", "state", "Ostrel", "KELDRA.log")
    if os.path.exists(applog):
        os.remove(applog)  # the page's ready line of this start only
    started = time.monotonic()
    app = subprocess.Popen([APP], stdout=out, stderr=subprocess.STDOUT)
    log = lambda: open(applog).read() if os.path.exists(applog) else ""
    try:
        # From the start to the page drawn: the window's content is read every few milliseconds;
        # drawn is the front door's title on the page's background.
        light_seen, drawn_at, first_frame = False, None, None
        while time.monotonic() - started < 30 and drawn_at is None:
            ids = [w for w in window_ids("^KELDRA") if "= " in subprocess.run(
                ["xprop", "-id", w, "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout]
            if not ids:
                time.sleep(0.01)
                continue
            try:  # the framework maps passing windows while it builds the app's: one may be gone
                gx, gy, gw, gh = geometry(ids[0])
                (r, g, b), light = shade((gx, gy + 40, gw, gh - 40))
            except Exception:
                continue
            first_frame = first_frame or time.monotonic() - started
            if light > 0.2:
                light_seen = True
            if "PAGE  ready" in log() and max(r, g, b) < 60 and ink((gx + gw // 2 - 150, gy + 40, 300, gh // 3), 200) > 200:
                drawn_at = time.monotonic() - started
        rows.append(("app start to the page drawn", "%.2f s (window at %.2f s)%s" % (
            drawn_at or float("nan"), first_frame or float("nan"), ", LIGHT frame seen" if light_seen else ", no light frame"),
            "2 s, no white", bool(drawn_at and drawn_at <= 2.0 and not light_seen)))
        note("page drawn at %s s, light frame %s" % (drawn_at, light_seen))

        web = web_process(app.pid)
        view = app_view()
        vx, vy, vw, vh = geometry(view)
        measure("app front door, idle", web, "5 %")

        # Typing: 20 characters at 10 a second into the naming dialog; the field is read until
        # it stops changing after the last key.
        click(vx + vw // 2, vy + vh - 20)
        chord("Control_L", "n")
        (fx, fy), = page_points(BUILD, vw, vh, "Take 1", "#sessNameIn")
        field = (vx + fx - 150, vy + fy - 9, 300, 18)
        wait(lambda: ink(field) > 0, 20)
        time.sleep(1.0)
        key("BackSpace")
        time.sleep(2.0)
        empty = grab(field)
        for i in range(20):
            if i == 19:
                sent = time.monotonic()
            key("W")
            time.sleep(0.1 if i < 19 else 0)
        seen = []
        while time.monotonic() - sent < 15:
            seen.append((time.monotonic() - sent, changed(field, empty)))
        # Keys still on their way may land after the last one was sent: the last is on screen
        # once the field differs from its empty self by nearly all it finally does (the caret's
        # blink is less than half of one character).
        final = seen[-1][1]
        late = next((t for t, v in seen if v >= final - 0.5 * final / 20), None)
        rows.append(("last of 20 chars typed at 10/s, on screen", "%.0f ms" % (1000 * late) if late is not None else "never",
                     "100 ms", late is not None and late <= 0.1))
        note("typing: last char after %s s" % late)
        key("Escape")
        time.sleep(1.0)

        # A new session shows the rack.
        chord("Control_L", "n")
        time.sleep(1.0)
        key("Return")
        sessions = os.path.join(HOME, "Music", "KELDRA", "Sessions")
        wait(lambda: glob.glob(os.path.join(sessions, "*", "*.kdsession")), 30)
        name = os.path.basename(os.path.dirname(glob.glob(os.path.join(sessions, "*", "*.kdsession"))[0]))
        measure("app rack, new session, no file, idle", web, "5 %")

        # Button presses: TAPE SPEED 30 and 15 in turn, each seen as the first change on screen.
        (ax, ay), (bx, by) = page_points(BUILD, vw, vh, name, '[data-ips="30"]', '[data-ips="15"]')
        lat = []
        for i in range(6):
            px, py = (ax, ay) if i % 2 == 0 else (bx, by)
            r = (vx + px - 8, vy + py - 5, 16, 10)
            x.move(vx + px, vy + py)
            time.sleep(0.8)
            before = grab(r)[0]
            x.button("left", True)
            x.button("left", False)
            lat.append(until_changed(r, before, 10))
        good = [v for v in lat if v is not None]
        shown = "median %.0f ms, worst %.0f ms" % (1000 * sorted(good)[len(good) // 2], 1000 * max(good)) if good else "never"
        rows.append(("a button press, on screen", shown, "50 ms", len(good) == len(lat) and max(good) <= 0.05))
        note("button: %s" % lat)

        # Import through the file chooser, as a user does: the desktop's (zenity) takes a typed
        # path after Ctrl+L, the framework's own in its file box at the dialog's foot.
        chord("Control_L", "i")
        wait(lambda: window_ids("^Import audio$"), 20)
        dialog = window_ids("^Import audio$")[0]
        if shutil.which("zenity"):
            xdo("windowactivate", "--sync", dialog)
            chord("Control_L", "l")
            subprocess.run(["xdotool", "type", "--delay", "5", take])
            for _ in range(5):  # a Return while the chooser still completes the path goes there
                time.sleep(0.5)
                key("Return")
                if wait(lambda: not window_ids("^Import audio$"), 0.5):
                    break
        else:
            dx, dy, dw, dh = geometry(dialog)
            click(dx + dw // 2, dy + dh - 64)
            subprocess.run(["xdotool", "type", "--delay", "5", take])
            key("Return")
            key("Return")
        if not wait(lambda: os.path.exists(os.path.join(sessions, name, "Imports", "take.wav")), 30):
            raise RuntimeError("the import chooser brought no file into the session")
        time.sleep(2.0)
        measure("app rack, session with a file, stopped", web, "5 %")

        # Playing: Space is the transport's PLAY.
        click(vx + 10, vy + 10)
        key("space")
        got = drain.bytes
        measure("app rack, playing", web, "20 %")
        note("device drained %.0f kB/s at %d B/s" % ((drain.bytes - got) / (SETTLE_S + MEASURE_S) / 1000, drain.rate))
    finally:
        app.kill()
        app.wait()
        out.close()


# --- The plug-in editor in the GUI test host.
def editor_place(place, process, target, hide=False):
    """With `hide` the host hides the editor's window a few seconds after its page is up, keeping
    the editor, and the measure starts then; the framework's own helper process is noted too."""
    if not HOSTS:
        raise RuntimeError("no keldra-editor-host-tests under " + BUILD)
    out = open(os.path.join(TMP, "host.log"), "w")
    env = dict(os.environ, KELDRA_BENCH_HOLD_S="20", KELDRA_BENCH_PROCESS="1" if process else "0")
    if hide:
        env["KELDRA_BENCH_HIDE_S"] = "5"
    host = subprocess.Popen([HOSTS[0], "--gtest_also_run_disabled_tests", "--gtest_filter=*HeldOpenForBench"],
                            stdout=out, stderr=subprocess.STDOUT, env=env)
    try:
        wait(lambda: "bench: page ready" in open(os.path.join(TMP, "host.log")).read(), 40)
        web = web_process(host.pid)
        if hide:
            wait(lambda: "bench: hidden" in open(os.path.join(TMP, "host.log")).read(), 20)
            helpers = [c for c, comm in children(host.pid) if not comm.startswith("WebKit")]
            before = {c: cpu_ticks(c) for c in helpers}
            started = time.monotonic()
        measure(place, web, target)
        if hide:
            spent = sum(cpu_ticks(c) - t for c, t in before.items()) / TICK / (time.monotonic() - started)
            note("the framework's helper meanwhile: %.1f %%" % (100.0 * spent))
    finally:
        host.kill()
        host.wait()
        out.close()


def main():
    print("KELDRA ui-cost: web process CPU over %g s after %g s settling; latencies on screen" % (MEASURE_S, SETTLE_S), flush=True)
    try:
        app_places()
    except Exception as e:  # a place that cannot be reached is reported, the rest still run
        rows.append(("app", "FAILED: %s" % e, "", False))
    try:
        page_stamps(rows, note)
    except Exception as e:
        rows.append(("page's own stamps", "FAILED: %s" % e, "", False))
    for place, process, target, hide in (("plug-in editor, idle, no audio", False, "5 %", False),
                                         ("plug-in editor, host processing", True, "20 %", False),
                                         ("plug-in editor shown, then hidden, host processing", True, "1 %", True)):
        try:
            editor_place(place, process, target, hide)
        except Exception as e:
            rows.append((place, "FAILED: %s" % e, "", False))
    print()
    print("| place | measured | at most | |")
    print("|---|---|---|---|")
    for place, value, target, ok in rows:
        print("| %s | %s | %s | %s |" % (place, value, target, "ok" if ok else "OVER"))


if __name__ == "__main__":
    main()
