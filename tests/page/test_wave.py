"""The waveform strip: what its canvas shows (in device pixels), seeks, the trim handles' grab,
drag and clamp, and a handle released by a lost release."""
import json

from pagecase import PageCase, main

AMBER = (216, 162, 74)


class StripCase(PageCase):
    width, height = 1520, 536

    def setUp(self):
        self.r = PageCase.runner
        self.r.resize(self.width, self.height)
        self.r.load()
        self.r.emit("kdInit", {"_standalone": True})
        self.file()
        self.r.clear_sent()

    def file(self, dur=10.0, a=2.0, b=8.0, pos=5.0):
        self.r.emit("kdSession", {"name": "T", "hasFile": True, "file": "f.wav", "dur": dur, "trimA": a, "trimB": b})
        self.r.emit("kdWave", {"json": json.dumps([-0.9, 0.9] * 100)})
        self.r.emit("kdMeters", {"pos": pos, "playing": False})

    def px(self, x, y):
        return self.r.js("Array.from(document.getElementById('wave').getContext('2d')"
                         ".getImageData(%d, %d, 1, 1).data)" % (x, y))

    def assertColour(self, got, want, msg):
        self.assertEqual(got[3], 255, msg)
        for g, w in zip(got[:3], want):
            self.assertLessEqual(abs(g - w), 3, "%s: %s is not %s" % (msg, got, want))


class Pixels(StripCase):
    dpr = 1

    def test_canvas_pixels(self):
        self.assertEqual(self.r.js("devicePixelRatio"), self.dpr)
        cw, ch, W, H = self.r.js("[wave.clientWidth, wave.clientHeight, wave.width, wave.height]")
        self.assertEqual((W, H), (round(cw * self.dpr), round(56 * self.dpr)))
        mid = H // 2
        ax, bx = round(0.2 * W), round(0.8 * W)
        cases = [("outside the window", round(0.105 * W), mid, (0x22, 0x26, 0x2a)),
                 ("before the playhead", round(0.405 * W), mid, (0xd8, 0xa2, 0x4a)),
                 ("after the playhead", round(0.705 * W), mid, (0x3c, 0x40, 0x45)),
                 ("the playhead", W // 2, 1, (0xf0, 0xf4, 0xf7)),
                 ("handle A", ax, 6, AMBER), ("handle A's far side", ax + 4, mid, AMBER),
                 ("handle B", bx - 1, H - 6, AMBER), ("handle B's far side", bx - 5, 6, AMBER),
                 ("handle A's grip", ax + 1, mid, (69, 52, 26))]
        for what, x, y, colour in cases:
            with self.subTest(what=what):
                self.assertColour(self.px(x, y), colour, what)
        self.assertEqual(self.px(round(0.105 * W), 1)[3], 0, "clear above the bars")
        self.assertEqual(self.px(W // 2 + 2 * self.dpr, 1)[3], 0, "the playhead is one device pixel wide")
        for what, payload in (("no overview", {"json": "nope"}), ("no duration", None)):
            with self.subTest(what=what):
                if payload:
                    self.r.emit("kdWave", payload)
                else:
                    self.file(dur=0)
                self.assertEqual(self.r.js("Array.from(wave.getContext('2d').getImageData(0, 0, wave.width, wave.height)"
                                           ".data).some(v => v !== 0)"), False)


class Pointer(StripCase):
    def at(self, sec, dur=10.0, dx=0):
        x, y, w, h = self.r.rect("#wave")
        return x + sec / dur * w + dx, y + h / 2

    def press(self, x, y, moves=(), end="pointerup"):
        self.r.pointer("#wave", "pointerdown", x=x, y=y)
        for mx in moves:
            self.r.pointer("#wave", "pointermove", x=mx, y=y)
        if end:
            self.r.pointer("#wave", end, x=moves[-1] if moves else x, y=y)

    def secs(self, x):
        left, _y, w, _h = self.r.rect("#wave")
        return min(1, max(0, (round(x) - left) / w)) * 10.0

    def trims(self):
        return [p for n, p in self.r.sent() if n == "kdTrim"]

    def seeks(self):
        return [p["sec"] for n, p in self.r.sent() if n == "kdSeek"]

    def test_reach_and_seeks_clamped_into_the_window(self):
        x, y = self.at(2.0, dx=11)
        self.press(x, y)
        self.assertEqual(len(self.trims()), 1, "11 px from A grabs it")
        self.assertAlmostEqual(self.trims()[0]["a"], self.secs(x), places=6)
        self.r.clear_sent()
        self.file()
        self.r.clear_sent()
        # where the press lands, the seek sent
        left, _t, w, _h = self.r.rect("#wave")
        for px, want in ((self.at(2.0, dx=12)[0], None), (left + 1, 2.0), (left + w - 1, 8.0), (self.at(5.0)[0], None)):
            with self.subTest(x=px):
                self.press(px, y)
                self.assertEqual(self.trims(), [])
                self.assertAlmostEqual(self.seeks()[-1], want if want is not None else self.secs(px), places=6)
                self.r.clear_sent()

    def test_a_wins_a_tie(self):
        self.file(dur=1000.0, a=500.0, b=500.5, pos=500.0)
        self.r.clear_sent()
        x, y = self.at(500.25, dur=1000.0)
        self.press(x, y, moves=[x - 50])
        t = self.trims()
        self.assertEqual(len(t), 1)
        self.assertLess(t[0]["a"], 500)
        self.assertEqual(t[0]["b"], 500.5)

    def test_one_trim_per_drag_and_the_half_second(self):
        x, y = self.at(8.0)
        self.press(x, y, moves=[x - 40, x - 80, x - 60])
        self.assertEqual(self.trims(), [{"a": 2.0, "b": self.secs(x - 60)}])
        self.r.clear_sent()
        x, y = self.at(2.0)
        b = self.r.js("KD.S.trimB")
        self.press(x, y, moves=[x + 200, x + 2000])
        self.assertEqual(self.trims(), [{"a": b - 0.5, "b": b}], "A stops half a second before B")
        self.assertEqual(self.seeks()[0], self.r.js("KD.S.trimA"), "the playhead moves into the new window")
        self.assertEqual(self.r.js("[wavebar.dataset.trimA, wavebar.dataset.trimB]"), ["%.3f" % (b - 0.5), "%.3f" % b])

    def test_a_lost_release_ends_a_handle_grab(self):
        for lost in ("lostpointercapture", "pointercancel", "blur"):
            with self.subTest(lost=lost):
                self.file()
                self.r.clear_sent()
                x, y = self.at(8.0)
                self.press(x, y, moves=[x - 50], end=None)
                self.assertEqual(self.trims(), [])
                if lost == "blur":
                    self.r.run("window.dispatchEvent(new Event('blur'))")
                else:
                    self.r.run("wave.dispatchEvent(new PointerEvent('%s', {pointerId: 1, bubbles: true}))" % lost)
                self.assertEqual(self.trims(), [{"a": 2.0, "b": self.secs(x - 50)}])
                b = self.r.js("KD.S.trimB")
                self.r.pointer("#wave", "pointermove", x=x - 200, y=y, buttons=0)
                self.r.pointer("#wave", "pointerup", x=x - 200, y=y)
                self.assertEqual(self.r.js("KD.S.trimB"), b, "the handle no longer follows the pointer")
                self.assertEqual(len(self.trims()), 1)

    def test_cursor(self):
        for sec, dx, cursor in ((2.0, 10, "ew-resize"), (8.0, -10, "ew-resize"), (5.0, 0, "pointer")):
            x, y = self.at(sec, dx=dx)
            self.r.pointer("#wave", "pointermove", x=x, y=y, buttons=0)
            self.assertEqual(self.r.js("wave.style.cursor"), cursor)

    def test_nothing_without_a_file(self):
        self.r.emit("kdSession", {"name": "T", "hasFile": False, "dur": 0})
        self.r.clear_sent()
        x, y = self.at(5.0)
        self.press(x, y, moves=[x + 10])
        self.assertEqual(self.r.sent(), [])


class Redraws(StripCase):
    def test_a_push_that_changes_nothing_drawn_leaves_the_canvas_alone(self):
        self.r.run("window.__kdClears = 0; const c = CanvasRenderingContext2D.prototype.clearRect;"
                   " CanvasRenderingContext2D.prototype.clearRect = function () { window.__kdClears++;"
                   " return c.apply(this, arguments); };")
        for _ in range(3):
            self.r.emit("kdMeters", {"pos": 5.0, "playing": False, "err": 0.1})
        self.assertEqual(self.r.js("window.__kdClears"), 0)
        self.r.emit("kdMeters", {"pos": 5.5, "playing": True})
        self.assertEqual(self.r.js("window.__kdClears"), 1)

    def test_a_moving_playhead_redraws_its_own_columns_alone_and_the_same_picture(self):
        # Every clear and fill of a step stays in its band: WebKit repaints the bounds of what was
        # drawn, not of the clip, so one stroke across the strip repaints the whole strip.
        self.r.run("window.__kdDrawW = []; const proto = CanvasRenderingContext2D.prototype;"
                   " for (const name of ['clearRect', 'fillRect']) { const f = proto[name];"
                   " proto[name] = function (x, y, w, h) { window.__kdDrawW.push([name, w]);"
                   " return f.apply(this, arguments); }; }")
        picture = "Array.from(wave.getContext('2d').getImageData(0, 0, wave.width, wave.height).data).join()"
        width = self.r.js("wave.width")
        # across the window's middle, then onto handle B and past it
        for steps in ((5.1, 5.2, 5.3, 5.4), (7.96, 7.98, 8.0, 8.02)):
            with self.subTest(steps=steps):
                self.r.emit("kdMeters", {"pos": steps[0] - 0.1, "playing": True})
                self.r.run("window.__kdDrawW = []")
                for pos in steps:
                    self.r.emit("kdMeters", {"pos": pos, "playing": True})
                drawn = self.r.js("window.__kdDrawW")
                self.assertEqual(len([n for n, _w in drawn if n == "clearRect"]), len(steps))
                for name, w in drawn:
                    self.assertLess(w, width / 10, "a playhead step's %s spans %s of %s columns" % (name, w, width))
                stepped = self.r.js(picture)
                self.r.emit("kdWave", {"json": json.dumps([-0.9, 0.9] * 100)})
                self.assertEqual(self.r.js("window.__kdDrawW.filter(d => d[0] === 'clearRect').pop()[1]"), width)
                self.assertTrue(self.r.js(picture) == stepped, "the stepped picture differs from a whole redraw")

if __name__ == "__main__":
    main()
