"""Runs the rack page in WebKitGTK the way the editor's web view does, for the page tests.

The page is served from the juce:// scheme at juce://juce.backend/ with the editor's resource table
(the built document and the images in page/assets), every request logged. A document-start script
records what the page emits through window.__JUCE__.postMessage and then runs the integration
script of the installed JUCE module itself, so the listener loop and the JSON round trip are the
product's. A second start script replaces the page's clocks; tick(ms) runs what falls due.
Real X input goes through XTest.
"""
import ctypes
import json
import os
import re
import sys
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GLib, Gio, Gtk, WebKit2  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
BUILD = os.environ.get("KELDRA_BUILD_DIR", os.path.join(SOURCE, "build"))
PAGE = os.path.join(BUILD, "page", "rack-v21-wired.html")
ASSETS = os.path.join(SOURCE, "page", "assets")
SHOTS = os.path.join(BUILD, "tests", "page", "shots")
JUCE_ROOT = os.environ.get("KELDRA_JUCE_ROOT", "/opt/keldra-juce")
ROOT_URL = "juce://juce.backend/"

IMAGES = ["pcm42_hi_v3.png", "p42_level_cap.png", "p42_outmix_cap.png", "p42_manual.png",
          "p42_depth.png", "p42_waveform.png", "p42_rate.png", "p42stripknob_cap.png",
          "p42_feedback_cap.png", "brushed-v2.png", "wear.png"]

# The real time any one wait may take before the runner gives up (the page's clock is virtual);
# generous, since the machine may be shared by many builds.
WAIT_LIMIT_S = 60.0


def juce_integration_script():
    """The low-level integration script as the installed JUCE module injects it."""
    found = []
    for top, _dirs, files in os.walk(JUCE_ROOT):
        if "juce_WebBrowserComponent.cpp" in files and top.endswith(os.path.join("juce_gui_extra", "misc")):
            found.append(os.path.join(top, "juce_WebBrowserComponent.cpp"))
    if not found:
        raise RuntimeError("no juce_gui_extra/misc/juce_WebBrowserComponent.cpp under " + JUCE_ROOT)
    with open(found[0], encoding="utf-8") as f:
        text = f.read()
    m = re.search(r'lowLevelIntegrationsScript\s*=\s*R"\((.*?)\)";', text, re.S)
    if not m:
        raise RuntimeError("the integration script was not found in " + found[0])
    return m.group(1)


# Defines the native side's postMessage before JUCE's script runs, the way JUCE's Linux backend
# does, but recording each message instead of posting it.
RECORDER = r"""
window.__JUCE__ = { postMessage: function (text) { window.__kdSent.push(String(text)); } };
"""

# Collects errors and console errors, with or without the bridge.
WATCH = r"""
window.__kdSent = [];
window.__kdErrors = [];
window.__kdSeen = {};
['pointerdown', 'pointerup', 'pointermove', 'pointercancel', 'click', 'dblclick', 'wheel', 'keydown',
 'keyup', 'contextmenu'].forEach(function (t) {
  window.addEventListener(t, function () { window.__kdSeen[t] = (window.__kdSeen[t] || 0) + 1; }, true);
});
window.addEventListener('error', function (e) { window.__kdErrors.push(String(e.message)); });
window.addEventListener('unhandledrejection', function (e) { window.__kdErrors.push('rejection: ' + e.reason); });
(function () {
  var original = console.error;
  console.error = function () {
    window.__kdErrors.push(Array.prototype.map.call(arguments, String).join(' '));
    return original.apply(console, arguments);
  };
})();
"""

# Synthetic pointer events for the tables, aimed at an element's centre unless told otherwise.
POINTER = r"""
window.__kdPointer = function (selector, type, opts) {
  var el = typeof selector === 'string' ? document.querySelector(selector) : selector;
  if (!el) throw new Error('no element ' + selector);
  opts = opts || {};
  // Inside a CSS zoom WebKit gives rectangles divided by the zoom: scale them back to the window.
  var zoom = 1;
  for (var a = el; a && a.nodeType === 1; a = a.parentElement) zoom *= parseFloat(getComputedStyle(a).zoom) || 1;
  var b = el.getBoundingClientRect();
  var r = { left: b.left * zoom, top: b.top * zoom, width: b.width * zoom, height: b.height * zoom };
  var x = Math.round('x' in opts ? opts.x : r.left + r.width / 2);
  var y = Math.round('y' in opts ? opts.y : r.top + r.height / 2);
  var init = { bubbles: true, cancelable: true, composed: true, pointerId: opts.pointerId || 1,
               pointerType: 'mouse', isPrimary: true, clientX: x, clientY: y,
               button: opts.button || 0, buttons: type === 'pointerup' ? 0 : (opts.buttons === undefined ? 1 : opts.buttons),
               ctrlKey: !!opts.ctrlKey, shiftKey: !!opts.shiftKey, detail: opts.detail || 0,
               relatedTarget: opts.relatedTarget === undefined ? null : opts.relatedTarget };
  var Kind = /^pointer/.test(type) ? PointerEvent : MouseEvent;
  el.dispatchEvent(new Kind(type, init));
  return [x, y];
};
"""

# A virtual clock: timers, animation frames, performance.now and Date.now follow tick(ms) only.
CLOCK = r"""
(function () {
  var now = 0, seq = 0, nextId = 1, timers = new Map(), frames = new Map();
  var frameMs = 1000 / 60, nextFrame = frameMs, epoch = 1767225600000;
  function addTimer(fn, ms, args, repeat) {
    var id = nextId++;
    ms = Math.max(0, Number(ms) || 0);
    timers.set(id, { fn: fn, at: now + ms, every: repeat ? Math.max(1, ms) : 0, args: args, seq: seq++ });
    return id;
  }
  window.setTimeout = function (fn, ms) { return addTimer(fn, ms, [].slice.call(arguments, 2), false); };
  window.setInterval = function (fn, ms) { return addTimer(fn, ms, [].slice.call(arguments, 2), true); };
  window.clearTimeout = window.clearInterval = function (id) { timers.delete(id); };
  window.requestAnimationFrame = function (fn) { var id = nextId++; frames.set(id, fn); return id; };
  window.cancelAnimationFrame = function (id) { frames.delete(id); };
  performance.now = function () { return now; };
  Date.now = function () { return epoch + Math.floor(now); };
  function run(fn, args) {
    try { if (typeof fn === 'function') fn.apply(window, args || []); }
    catch (e) { window.__kdErrors.push('timer: ' + e); }
  }
  function dueTimer(limit) {
    var best = null;
    timers.forEach(function (t, id) {
      if (t.at <= limit && (!best || t.at < best.t.at || (t.at === best.t.at && t.seq < best.t.seq)))
        best = { id: id, t: t };
    });
    return best;
  }
  // Runs timers and 60 Hz frames due within ms, in time order (a timer before a frame due at the
  // same moment).
  window.__kdTick = function (ms) {
    var end = now + Math.max(0, ms);
    for (;;) {
      var t = dueTimer(end), frameDue = nextFrame <= end;
      if (!t && !frameDue) break;
      if (t && (!frameDue || t.t.at <= nextFrame)) {
        now = Math.max(now, t.t.at);
        if (t.t.every) { t.t.at += t.t.every; t.t.seq = seq++; } else timers.delete(t.id);
        run(t.t.fn, t.t.args);
      } else {
        now = nextFrame; nextFrame += frameMs;
        var due = Array.from(frames.entries()); frames.clear();
        due.forEach(function (e) { run(e[1], [now]); });
      }
    }
    now = end;
    return now;
  };
  window.__kdPending = function () { return { timers: timers.size, frames: frames.size }; };
})();
"""

BUTTONS = {"left": 1, "middle": 2, "right": 3, "wheel-up": 4, "wheel-down": 5}


class XInput:
    """Real pointer and key input through the XTest extension."""

    def __init__(self):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(None)
        if not self.dpy:
            raise RuntimeError("no X display for XTest")

    def _sync(self):
        self.x11.XSync(self.dpy, 0)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, int(round(x)), int(round(y)), 0)
        self._sync()

    def button(self, name, down):
        self.xtst.XTestFakeButtonEvent(self.dpy, BUTTONS[name], 1 if down else 0, 0)
        self._sync()

    def key(self, keysym, down):
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(keysym.encode()))
        if not code:
            raise ValueError("no key code for " + keysym)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self._sync()


class PageRunner:
    """One window with one web view; load() gives a fresh page for each case."""

    def __init__(self, width=1520, height=536):
        if not os.path.isfile(PAGE):
            raise RuntimeError("the built page is missing: " + PAGE + " (build keldra_rack_page)")
        self.requests = []
        self.integration = juce_integration_script()
        # A busy machine may take longer between two clicks than a person's double-click.
        Gtk.Settings.get_default().set_property("gtk-double-click-time", 2000)
        self.window = Gtk.Window(title="KELDRA page test")
        self.window.set_default_size(width, height)
        self.window.move(0, 0)
        self.view = WebKit2.WebView()
        settings = self.view.get_settings()
        settings.set_enable_developer_extras(True)
        self.view.get_context().register_uri_scheme("juce", self._serve)
        self.view.connect("load-changed", self._load_changed)
        self.crashed = None
        self.view.connect("web-process-terminated", self._terminated)
        self.window.add(self.view)
        self.window.show_all()
        self.loaded = False
        self.xin = None
        self.pointer_at = None
        self.pump_until(lambda: self.window.get_window() is not None and self.window.get_mapped())

    # Serving ------------------------------------------------------------------------------------
    def _table(self, path):
        if path in ("/", "/index.html"):
            with open(PAGE, "rb") as f:
                return f.read(), "text/html"
        prefix = "/assets/"
        if path.startswith(prefix) and path[len(prefix):] in IMAGES:
            file = os.path.join(ASSETS, path[len(prefix):])
            if os.path.isfile(file):
                with open(file, "rb") as f:
                    return f.read(), "image/png"
        return None

    def _serve(self, request):
        path = request.get_path()
        self.requests.append(path)
        found = self._table(path)
        data, mime = found if found else (b"", None)
        stream = Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(data))
        response = WebKit2.URISchemeResponse.new(stream, len(data))
        if mime:
            response.set_content_type(mime)
        response.set_status(200 if found else 404, None)
        request.finish_with_response(response)

    # Loading ------------------------------------------------------------------------------------
    def _load_changed(self, _view, event):
        if event == WebKit2.LoadEvent.FINISHED:
            self.loaded = True

    def _terminated(self, _view, reason):
        self.crashed = str(reason)

    def clear_cache(self):
        """Forgets what earlier pages loaded, so the next one asks for every resource again."""
        box = {}
        manager = self.view.get_website_data_manager()
        kinds = WebKit2.WebsiteDataTypes.MEMORY_CACHE | WebKit2.WebsiteDataTypes.DISK_CACHE
        manager.clear(kinds, 0, None, lambda m, res: box.setdefault("done", m.clear_finish(res)))
        self.pump_until(lambda: box)

    def load(self, bridge=True, extra=None, cold=False):
        """A fresh page; with bridge False the page runs as in a plain browser, with cold True
        nothing comes from the cache."""
        if cold:
            self.clear_cache()
        manager = self.view.get_user_content_manager()
        manager.remove_all_scripts()
        scripts = [WATCH, POINTER, CLOCK]
        if bridge:
            scripts += [RECORDER, self.integration]
        if extra:
            scripts.append(extra)
        for s in scripts:
            manager.add_script(WebKit2.UserScript.new(
                s, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                WebKit2.UserScriptInjectionTime.START, None, None))
        for attempt in (1, 2):
            self.requests = []
            self.loaded = False
            self.crashed = None  # a new page starts a new web process after a crash
            self.view.load_uri(ROOT_URL)
            try:
                self.pump_until(lambda: self.loaded)
                self.pump_until(lambda: self.js("document.readyState === 'complete'"))
                return
            except RuntimeError:
                # WebKit's web process has been seen to die now and then while a heavily loaded
                # machine started a page; such a case gets one more page, and says so.
                if not self.crashed or attempt == 2:
                    raise
                sys.stderr.write("pagerunner: the web process ended while loading (" + self.crashed + "); loading again\n")

    # Main loop and script -----------------------------------------------------------------------
    def pump_until(self, done, limit=WAIT_LIMIT_S):
        ctx = GLib.MainContext.default()
        end = time.monotonic() + limit
        while not done():
            if self.crashed:
                raise RuntimeError("the web process ended: " + self.crashed)
            if time.monotonic() > end:
                raise TimeoutError("the page did not get there in time")
            ctx.iteration(True)

    def pump(self):
        ctx = GLib.MainContext.default()
        while ctx.pending():
            ctx.iteration(False)

    def js(self, expr):
        """The value of a script expression, through JSON."""
        box = {}
        script = "JSON.stringify((function(){ return (" + expr + "); })())"

        def done(view, result):
            try:
                value = view.evaluate_javascript_finish(result)
                box["v"] = None if value.is_undefined() else value.to_string()
            except GLib.Error as e:
                box["e"] = e.message
        self.view.evaluate_javascript(script, -1, None, None, None, done)
        self.pump_until(lambda: "v" in box or "e" in box)
        if "e" in box:
            raise RuntimeError("script failed: " + box["e"] + " in " + expr)
        return None if box["v"] in (None, "undefined") else json.loads(box["v"])

    def run(self, code):
        self.js("(function(){ " + code + "\n})()")

    # The editor's side --------------------------------------------------------------------------
    def emit(self, name, payload):
        """Delivers one event as the editor does: emitByBackend with the payload's JSON text
        (non-finite numbers written as null, as JUCE writes them)."""
        text = payload if isinstance(payload, str) else json.dumps(
            payload, allow_nan=True).replace("NaN", "null").replace("-Infinity", "null").replace("Infinity", "null")
        return self.js("(function(){ try { window.__JUCE__.backend.emitByBackend(" + json.dumps(name) + ", "
                       + json.dumps(text) + "); return null; } catch (e) { return String(e); } })()")

    def sent(self, clear=False, shifts=False):
        """What the page emitted, as (name, payload) pairs. The layout-shift recorder's reports come
        whenever the engine draws, so they are left out unless asked for."""
        raw = self.js("window.__kdSent" + (".splice(0)" if clear else ""))
        out = []
        for text in raw or []:
            m = json.loads(text)
            if shifts or m.get("eventId") != "kdUiShift":
                out.append((m.get("eventId"), m.get("payload")))
        return out

    def clear_sent(self):
        self.js("window.__kdSent.splice(0).length")

    def errors(self):
        return self.js("window.__kdErrors")

    def tick(self, ms):
        return self.js("window.__kdTick(" + repr(float(ms)) + ")")

    def pointer(self, selector, kind, **opts):
        """One synthetic pointer or mouse event on an element; gives the client point used."""
        return self.js("window.__kdPointer(" + json.dumps(selector) + ", " + json.dumps(kind) + ", "
                       + json.dumps(opts) + ")")

    def dom_drag(self, selector, dys, end="pointerup", **opts):
        """A drag made of DOM events: down at the centre, moves by each dy (upward positive)."""
        x, y = self.pointer(selector, "pointerdown", **opts)
        for dy in dys:
            y -= dy
            self.pointer(selector, "pointermove", x=x, y=y)
        if end:
            self.pointer(selector, end, x=x, y=y)
        return x, y

    def dom_click(self, selector, **opts):
        self.pointer(selector, "pointerdown", **opts)
        self.pointer(selector, "pointerup", **opts)
        self.pointer(selector, "click", **opts)

    def P(self, pid):
        return self.js("window.KD.P[" + json.dumps(pid) + "]")

    def texts(self, *ids):
        return [self.js("document.getElementById(" + json.dumps(i) + ").textContent") for i in ids]

    # Geometry and screenshots -------------------------------------------------------------------
    def resize(self, width, height):
        self.window.resize(width, height)
        self.pump_until(lambda: self.js("[innerWidth, innerHeight]") == [width, height])

    def rect(self, selector):
        r = self.js("(function(){ var e = document.querySelector(" + json.dumps(selector) + ");"
                    " if (!e) return null; var r = e.getBoundingClientRect();"
                    " return [r.left, r.top, r.width, r.height]; })()")
        if r is None:
            raise LookupError("no element " + selector)
        return r

    def wait_images(self):
        """Until every image of the page is decoded, so a snapshot shows them all."""
        self.js("(function(){ window.__kdDecoded = false; Promise.all(Array.from(document.images)"
                ".map(i => i.decode().catch(() => 0))).then(() => { window.__kdDecoded = true; }); return 0; })()")
        self.pump_until(lambda: self.js("window.__kdDecoded"))

    def snapshot(self, name):
        self.wait_images()
        os.makedirs(SHOTS, exist_ok=True)
        path = os.path.join(SHOTS, name)
        box = {}

        def done(view, result):
            try:
                box["s"] = view.get_snapshot_finish(result)
            except GLib.Error as e:
                box["e"] = e.message
        self.view.get_snapshot(WebKit2.SnapshotRegion.VISIBLE, WebKit2.SnapshotOptions.NONE, None, done)
        self.pump_until(lambda: box)
        if "e" in box:
            raise RuntimeError("snapshot failed: " + box["e"])
        box["s"].write_to_png(path)
        return path

    @staticmethod
    def median_grey(png, box):
        """The median grey level (0..255) of a region (x, y, width, height) of a snapshot."""
        import cairo
        surface = cairo.ImageSurface.create_from_png(png)
        data, stride = surface.get_data(), surface.get_stride()
        x0, y0 = max(0, int(box[0])), max(0, int(box[1]))
        x1 = min(surface.get_width(), int(box[0] + box[2]))
        y1 = min(surface.get_height(), int(box[1] + box[3]))
        greys = []
        for y in range(y0, y1):
            row = y * stride
            for x in range(x0, x1):
                b, g, r = data[row + 4 * x], data[row + 4 * x + 1], data[row + 4 * x + 2]
                greys.append((299 * r + 587 * g + 114 * b) // 1000)
        greys.sort()
        return greys[len(greys) // 2]

    # Real X input -------------------------------------------------------------------------------
    def _screen(self, cx, cy):
        _ok, ox, oy = self.view.get_window().get_origin()
        return ox + cx, oy + cy

    def _input(self):
        if self.xin is None:
            self.xin = XInput()
        return self.xin

    def _settle(self, until=None):
        self.pump()
        if until:
            self.pump_until(lambda: self.js(until))
        # A script round trip after the input: the web process has taken what came before.
        self.js("0")

    def seen(self, kind):
        return self.js("window.__kdSeen[" + json.dumps(kind) + "] || 0")

    def _after(self, kind, act):
        """Runs one X action and waits until the page has seen one more event of that kind."""
        before = self.seen(kind)
        act()
        try:
            self.pump_until(lambda: self.seen(kind) > before)
        except TimeoutError:
            raise TimeoutError("the page never saw the " + kind + "; it saw " + json.dumps(self.js("window.__kdSeen")))

    def x_move(self, cx, cy):
        target = tuple(int(round(v)) for v in self._screen(cx, cy))
        if target == self.pointer_at:
            return  # X reports no motion to where the pointer already is
        self.pointer_at = target
        self._after("pointermove", lambda: self._input().move(*target))

    def x_button(self, name, down):
        self._after("pointerdown" if down else "pointerup", lambda: self._input().button(name, down))

    def x_wheel(self, name="wheel-down"):
        def roll():
            self._input().button(name, True)
            self._input().button(name, False)
        self._after("wheel", roll)

    def x_key(self, keysym, down):
        self._after("keydown" if down else "keyup", lambda: self._input().key(keysym, down))

    def x_modifier(self, keysym, down):
        """A bare modifier key, which the page may not see as a key event of its own."""
        self._input().key(keysym, down)
        self._settle()

    def x_click(self, cx, cy, button="left", count=1):
        self.x_move(cx, cy)
        if count == 2:
            # The first click is seen whole before the second goes out; the second is followed
            # until the page has seen the double-click.
            def click():
                self._input().button(button, True)
                self._input().button(button, False)
            self._after("pointerup", click)
            self._after("dblclick", click)
            return
        for _ in range(count):
            self.x_button(button, True)
            self.x_button(button, False)

    def center(self, selector):
        x, y, w, h = self.rect(selector)
        return x + w / 2, y + h / 2
