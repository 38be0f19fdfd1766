"""The app's session layer: the build switch, the front door and its list, the naming dialog, the
session's values in the bar, the transport and its winds, the print status and the BOUNCE dialog."""
import json

from pagecase import PageCase, main

HOSTILE = '<img src=x onerror="window.__kdPwned=1">'
FRAME_MS = 1000 / 60


class AppCase(PageCase):
    def app(self):
        self.init(_standalone=True, _version="0.3.82")
        self.r.clear_sent()

    def session(self, **kw):
        p = {"name": "Take 1", "version": "", "folder": "", "hasFile": True, "file": "drums.wav", "sr": 48000,
             "dur": 100.0, "trimA": 0.0, "trimB": 100.0}
        p.update(kw)
        self.r.emit("kdSession", p)

    def meters(self, **kw):
        self.r.emit("kdMeters", kw)

    def js(self, expr):
        return self.r.js(expr)

    def on(self, sel, cls="on"):
        return self.js("document.querySelector(%s).classList.contains(%s)" % (json.dumps(sel), json.dumps(cls)))

    def display(self, id_):
        return self.js("getComputedStyle(document.getElementById(%s)).display" % json.dumps(id_))

    def asks(self):
        """What the page sent, without the focus reports and fits."""
        return [(n, p) for n, p in self.r.sent() if n not in ("kdFocus", "kdFit")]

    def sends(self, name):
        return [p for n, p in self.r.sent() if n == name]


class BuildSwitch(AppCase):
    def test_the_plugin_shows_none_of_it(self):
        self.init(_standalone=False)
        self.session()
        self.r.emit("kdSessionsOpen", {})
        self.r.emit("kdNewSession", {"name": "Take 1"})
        self.r.emit("kdPrintOpen", {})
        self.assertEqual([self.display(i) for i in ("sessGroup", "wavebar", "intro")], ["none", "none", "none"])
        self.assertEqual([self.on("#nameBack"), self.on("#expBack")], [False, False])
        self.assertEqual(self.r.rect("#presetbar")[3], 31)

    def test_the_app_takes_its_room_before_a_file_arrives(self):
        self.r.resize(1520, 611)
        self.r.load()
        self.init(_standalone=True)
        self.assertEqual([self.display(i) for i in ("sessGroup", "wavebar", "intro")], ["flex", "block", "block"])
        self.assertEqual(self.r.rect("#presetbar")[3], 37)
        self.assertEqual([p for n, p in self.r.sent() if n == "kdFit"][-1], {"natW": 1900, "natH": 632, "chromeH": 105})
        scale = self.js("document.getElementById('stack').style.transform")
        self.assertEqual(scale, "scale(0.8)")
        self.r.clear_sent()
        self.session(name="Take 1", hasFile=False, file="")
        self.session()
        self.r.emit("kdWave", {"json": json.dumps([-0.5, 0.5] * 50)})
        self.assertEqual(self.js("document.getElementById('stack').style.transform"), scale)
        self.assertEqual(self.sends("kdFit"), [])
        self.assertEqual(self.r.rect("#presetbar")[3], 37)

    def test_screenshots(self):
        self.r.resize(1520, 611)
        self.r.load()
        self.app()
        rows = [{"key": "Take %d/Take %d" % (i, i), "name": "Take %d" % i, "file": "drums-%d.wav" % i if i % 2 else "",
                 "date": "2026-12-%02d 1%d:30" % (i + 1, i)} for i in range(1, 5)]
        self.r.emit("kdSessions", {"json": json.dumps(rows)})
        print("screenshot:", self.r.snapshot("session-door.png"))
        self.r.emit("kdNewSession", {"name": "Take 5"})
        print("screenshot:", self.r.snapshot("session-name.png"))
        self.r.run("KD.nameDismiss()")
        self.session(name="Take 1", trimA=12.0, trimB=81.0)
        import math
        self.r.emit("kdWave", {"json": json.dumps([v for i in range(1200) for v in
                                                   (-abs(math.sin(i / 41.0)) * 0.9, abs(math.sin(i / 23.0)) * 0.85)])})
        self.meters(pos=37.4, playing=True, loop=False, exp=0.42)
        print("screenshot:", self.r.snapshot("session-app.png"))
        self.r.emit("kdExportCancel", {})
        self.meters(pos=12.0, playing=False, loop=True)
        self.r.emit("kdPrintOpen", {})
        self.assertTrue(self.on("#expBack"))
        print("screenshot:", self.r.snapshot("session-bounce.png"))
        self.r.run("KD.expCancel()")
        self.r.resize(900, 405)
        self.r.run("KD.fit(true)")
        self.meters(pos=12.0, playing=False, loop=True)
        print("screenshot:", self.r.snapshot("session-app-900.png"))
        self.r.resize(1140, 485)
        self.r.run("KD.fit(true)")
        self.meters(pos=37.4, playing=True, loop=True, exp=0.42)
        print("screenshot:", self.r.snapshot("session-app-1140.png"))


class Door(AppCase):
    def rows(self):
        return self.js("Array.from(document.querySelectorAll('#sessList > div')).map(e => [e.className,"
                       " Array.from(e.children).map(c => c.textContent), e.dataset.n === undefined ? null : e.dataset.n])")

    def test_shown_until_a_named_session_and_from_the_menu(self):
        self.app()
        self.assertTrue(self.on("#intro"))
        self.assertFalse(self.on("#introClose"), "no BACK without a session")
        self.session(name="", hasFile=False)
        self.assertTrue(self.on("#intro"))
        self.session(name="Take 1")
        self.assertFalse(self.on("#intro"))
        self.r.emit("kdSessionsOpen", {})
        self.assertTrue(self.on("#intro"))
        self.assertTrue(self.on("#introClose"))
        self.r.dom_click("#introClose")
        self.assertFalse(self.on("#intro"))
        self.r.emit("kdSessionsOpen", {})
        self.session(name="Take 2")
        self.assertFalse(self.on("#intro"), "a named session closes it")
        self.assertEqual(self.r.texts("introVer"), ["v0.3.82"])

    def test_list(self):
        self.app()
        for text in ("not json", '{"a": 1}', "[]", ""):
            with self.subTest(text=text):
                self.r.emit("kdSessions", {"json": text})
                self.assertEqual(self.rows(), [["sessNone", [], None]])
                self.assertEqual(self.r.texts("sessList"), ["(none yet)"])
        rows = [{"key": "a&lt;b/a&lt;b", "name": "a<b", "file": "x.wav", "date": "2026-12-01 10:00"},
                {"key": "", "name": HOSTILE, "file": "", "date": "2026-12-02 11:00"}, 7]
        self.r.emit("kdSessions", {"json": json.dumps(rows)})
        self.assertEqual(self.rows(), [["sessRow", ["a<b", "x.wav", "2026-12-01 10:00"], "a&lt;b/a&lt;b"],
                                       ["sessRow", [HOSTILE, "no audio", "2026-12-02 11:00"], HOSTILE]])
        self.assertIsNone(self.js("window.__kdPwned || null"))
        self.r.clear_sent()
        self.r.dom_click("#sessList .sessRow:nth-child(1) .sName")
        self.r.dom_click("#sessList .sessRow:nth-child(2)")
        self.assertEqual(self.r.sent(), [("kdSessLoad", {"name": "a&lt;b/a&lt;b"}), ("kdSessLoad", {"name": HOSTILE})])

    def test_refused_while_a_print_runs(self):
        self.app()
        self.r.emit("kdSessions", {"json": json.dumps([{"key": "k/v", "name": "n"}])})
        self.r.clear_sent()
        self.r.dom_click("#introNew")
        self.r.dom_click("#btnImport")
        self.assertEqual(self.r.sent(), [("kdNewSessionAsk", {}), ("kdImport", {})])
        self.meters(pos=0, exp=0.1)
        self.r.clear_sent()
        for sel in ("#introNew", "#btnImport", "#sessList .sessRow"):
            self.r.dom_click(sel)
        self.assertEqual(self.r.sent(), [])


class Naming(AppCase):
    def state(self):
        return self.js("[document.getElementById('nameBack').classList.contains('on'),"
                       " document.getElementById('sessNameTitle').textContent, document.getElementById('sessNameGo').textContent,"
                       " document.getElementById('sessNameIn').value, document.activeElement.id,"
                       " document.getElementById('sessNameIn').selectionStart, document.getElementById('sessNameIn').selectionEnd]")

    def test_modes_accept_and_empty(self):
        self.app()
        cases = [("kdNewSession", "NAME THIS SESSION", "CREATE", "kdSessNewName"),
                 ("kdSaveAsOpen", "SAVE THIS SESSION AS", "SAVE", "kdSessSaveAsName")]
        for opener, title, go, answer in cases:
            with self.subTest(opener=opener):
                self.r.emit(opener, {"name": "Take 3"})
                self.assertEqual(self.state(), [True, title, go, "Take 3", "sessNameIn", 0, 6])
                self.r.run("document.getElementById('sessNameIn').value = '   '")
                self.r.clear_sent()
                self.r.dom_click("#sessNameGo")
                self.assertEqual(self.asks(), [])
                self.assertEqual(self.state()[0::4], [True, "sessNameIn"])
                self.r.run("document.getElementById('sessNameIn').value = '  My take  '")
                self.r.dom_click("#sessNameGo")
                self.assertEqual(self.asks(), [(answer, {"name": "My take"})])
                self.assertFalse(self.state()[0])

    def test_keys_in_the_field(self):
        self.app()
        self.session()
        self.r.run("window.__kdKeys = []; document.addEventListener('keydown', e => window.__kdKeys.push(e.code))")
        self.r.emit("kdNewSession", {"name": "Take 3"})
        self.r.clear_sent()
        for key in ("x", "space", "y"):
            self.r.x_key(key, True)
            self.r.x_key(key, False)
        self.assertEqual(self.js("document.getElementById('sessNameIn').value"), "x y")
        self.assertEqual(self.js("window.__kdKeys"), [], "nothing reaches the page's key handlers")
        self.r.x_key("Return", True)
        self.r.x_key("Return", False)
        self.assertEqual(self.asks(), [("kdSessNewName", {"name": "x y"})])
        self.r.emit("kdSaveAsOpen", {"name": "Take 3"})
        self.r.clear_sent()
        self.r.x_key("Escape", True)
        self.r.x_key("Escape", False)
        self.assertEqual(self.asks(), [("kdSessNameCancel", {})])
        self.assertFalse(self.state()[0])

    def test_dismiss_only_while_open(self):
        self.app()
        self.r.run("KD.nameDismiss()")
        self.r.dom_click("#sessNameNo")
        self.assertEqual(self.r.sent(), [])
        self.r.emit("kdNewSession", {"name": "Take 3"})
        self.r.dom_click("#sessNameNo")
        self.r.run("KD.nameDismiss()")
        self.assertEqual(self.asks(), [("kdSessNameCancel", {})])


class Session(AppCase):
    def test_trim_defaults_and_clamp(self):
        self.app()
        # payload trim and duration, the window after the clamp
        cases = [({}, 10, (0, 10)), ({"trimA": None, "trimB": None}, 10, (0, 10)), ({"trimA": 2, "trimB": 0}, 10, (2, 10)),
                 ({"trimA": -3, "trimB": 40}, 10, (0, 10)), ({"trimA": 0, "trimB": 0.3}, 0.3, (0, 0.3)),
                 ({"trimA": 5, "trimB": 5.2}, 10, (5, 5.5)), ({"trimA": 9.8, "trimB": 10}, 10, (9.5, 10)),
                 ({"trimA": "3", "trimB": "4"}, 10, (0, 10)), ({"trimA": 4, "trimB": 6}, None, (0, 0))]
        for trim, dur, want in cases:
            with self.subTest(trim=trim, dur=dur):
                p = {"name": "T", "hasFile": True, "file": "f.wav", "dur": dur}
                p.update(trim)
                self.r.emit("kdSession", p)
                self.assertEqual(self.js("[KD.S.trimA, KD.S.trimB]"), list(want))
                self.assertEqual(self.js("[wavebar.dataset.trimA, wavebar.dataset.trimB]"),
                                 ["%.3f" % want[0], "%.3f" % want[1]])

    def test_bar_text_title_and_caps(self):
        self.app()
        cases = [(True, "drums.wav", "Take 1 \u2014 drums.wav", "1"), (False, "", "Take 1", "0.4"),
                 (True, HOSTILE, "Take 1 \u2014 " + HOSTILE, "1")]
        for has, file, text, opacity in cases:
            with self.subTest(file=file):
                self.session(hasFile=has, file=file)
                self.assertEqual(self.r.texts("sessName"), [text])
                self.assertEqual(self.js("sessName.title"), "Take 1")
                self.assertEqual(self.js("['btnRew','btnFf','btnPlay','btnStop','btnLoop']"
                                         ".map(i => getComputedStyle(document.getElementById(i)).opacity)"), [opacity] * 5)
        self.assertIsNone(self.js("window.__kdPwned || null"))



class BarFit(AppCase):
    """The app's bar at the narrowest window the editor allows and at the default width: every item
    whole, inside the bar and clear of the others, nothing moving while the counter runs, and a
    print's chip taking its room from the name alone."""
    # The app's editor widths with the heights the window law gives them.
    SIZES = ((900, 405), (1000, 438), (1140, 485), (1200, 505), (1520, 611))

    def items(self):
        """Id (or class) and rectangle of every shown bar item: the bar's children, with the session
        group and the transport frame opened into theirs."""
        return self.js("""(() => {
          const shown = (e) => getComputedStyle(e).display !== 'none';
          const out = [];
          const walk = (parent) => { for (const e of parent.children) {
            if (!shown(e)) continue;
            if (e.id === 'sessGroup' || e.id === 'a827row') { walk(e); continue; }
            const r = e.getBoundingClientRect();
            out.push([e.id || e.className, r.left, r.top, r.right, r.bottom, e.scrollWidth - e.clientWidth]);
          } };
          walk(document.getElementById('presetbar'));
          return out; })()""")

    def check_fits(self, label):
        bar = self.r.rect("#presetbar")
        left, top, right, bottom = bar[0], bar[1], bar[0] + bar[2], bar[1] + bar[3]
        items = self.items()
        names = [i[0] for i in items]
        for must in ("sessName", "btnImport", "btnRew", "btnFf", "btnPlay", "btnStop", "btnLoop", "timeLbl",
                     "presetDD", "presetName", "presetSave"):
            self.assertIn(must, names, label)
        for name, l, t, r, b, clipped in items:
            self.assertTrue(left <= l and r <= right and top <= t and b <= bottom,
                            "%s: %s lies outside the bar %s" % (label, name, [l, t, r, b]))
            if name not in ("sessName", "expStat"):
                self.assertLessEqual(clipped, 0, "%s: %s cuts its text" % (label, name))
        for i, a in enumerate(items):
            for b in items[i + 1:]:
                self.assertTrue(a[3] <= b[1] or b[3] <= a[1], "%s: %s overlaps %s" % (label, a[0], b[0]))
        return {i[0]: i[1:5] for i in items}

    def test_every_item_whole_inside_and_apart(self):
        long_name = "A session with a name far too long for the bar"
        for w, h in self.SIZES:
            with self.subTest(width=w):
                self.r.resize(w, h)
                self.r.load()
                self.app()
                self.session(name=long_name, file="a-long-file-name-of-drums.wav", dur=5999.0, trimB=5999.0)
                self.assertEqual(self.r.rect("#presetbar")[2], w)
                self.meters(pos=0, playing=False, loop=False)
                before = self.check_fits("%d px" % w)
                self.assertGreater(before["sessName"][2] - before["sessName"][0], 40, "the name keeps some room")
                self.assertGreater(self.js("sessName.scrollWidth - sessName.clientWidth"), 0, "a long name is cut")
                self.assertEqual(self.js("getComputedStyle(sessName).textOverflow"), "ellipsis")
                for pos in (0.4, 59.9, 600.0, 5998.9):
                    self.meters(pos=pos, playing=True, loop=True)
                    self.assertEqual(self.check_fits("%d px at %s s" % (w, pos)), before, "the counter moved the bar")
                # A print's chip follows the counter and takes its room from the name: its texts
                # fit, and the preset controls stay where they were.
                group = ("sessName", "btnImport", "btnRew", "btnFf", "btnPlay", "btnStop", "btnLoop", "timeLbl")
                for text in ("PRINT 100%", "PRINT FAILED", "SAVED \u2713"):
                    self.r.run("KD.expStat(%s)" % json.dumps(text))
                    during = self.check_fits("%d px, chip %s" % (w, text))
                    self.assertLessEqual(self.js("expStat.scrollWidth - expStat.clientWidth"), 0, text)
                    self.assertGreaterEqual(during["expStat"][0], during["timeLbl"][2])
                    self.assertEqual({k: v for k, v in during.items() if k not in group + ("expStat",)},
                                     {k: v for k, v in before.items() if k not in group})
                self.r.run("KD.expStat('')")
                self.assertEqual(self.check_fits("%d px after the print" % w), before)

    def test_the_narrow_bar_keeps_the_preset_controls(self):
        """The legend, the rig clipboard and then undo and redo step aside, in that order, and
        come back; the plug-in's bar holds them all at its narrowest."""
        optional = ("bleg tx", "kdUndo", "kdRedo", "kdRigCopy", "kdRigPaste")
        want = {900: (), 1000: ("kdUndo", "kdRedo"), 1140: ("kdUndo", "kdRedo"),
                1200: ("kdUndo", "kdRedo", "kdRigCopy", "kdRigPaste"), 1520: optional}
        for w, h in self.SIZES:
            with self.subTest(width=w):
                self.r.resize(w, h)
                self.r.load()
                self.app()
                self.session()
                names = [i[0] for i in self.items()]
                self.assertEqual(sorted(n for n in names if n in optional), sorted(want[w]))
        self.r.resize(900, 330)
        self.r.load()
        self.init(_standalone=False)
        names = [i[0] for i in self.items()]
        for must in optional + ("presetDD", "presetName", "presetSave", "kdSetWrap"):
            self.assertIn(must, names)


class Transport(AppCase):
    def test_nothing_without_a_file(self):
        self.app()
        self.session(hasFile=False, file="", dur=0)
        for sel in ("#btnPlay", "#btnStop", "#btnLoop", "#btnRew", "#btnFf"):
            self.r.dom_click(sel)
        self.r.run("KD.windBegin(1)")
        self.r.tick(500)
        self.r.run("KD.windEnd(); KD.playToggle(); KD.loopToggle(); KD.deckStop()")
        self.assertEqual(self.r.sent(), [])

    def test_play_stop_loop_and_lamps(self):
        self.app()
        self.session(trimA=10.0, trimB=90.0)
        self.r.dom_click("#btnPlay")
        self.meters(pos=10.5, playing=True, loop=False)
        self.assertTrue(self.on("#btnPlay", "rolling") and self.on("#btnPlay", "is-on"))
        self.r.dom_click("#btnPlay")
        self.r.dom_click("#btnStop")
        self.r.dom_click("#btnLoop")
        self.assertTrue(self.on("#btnLoop", "is-on"))
        self.assertEqual(self.r.sent(), [("kdPlay", {"on": True}), ("kdPlay", {"on": False}), ("kdStop", {}),
                                         ("kdLoop", {"on": True})])
        self.meters(pos=10.5, playing=False, loop=False)
        self.assertFalse(self.on("#btnLoop", "is-on"))
        self.assertFalse(self.on("#btnPlay", "rolling"))
        # position, playing, STOP lit
        for pos, playing, lit in ((10.0, False, True), (10.019, False, True), (9.985, False, True), (10.021, False, False),
                                  (10.0, True, False), (50, False, False)):
            with self.subTest(pos=pos, playing=playing):
                self.meters(pos=pos, playing=playing)
                self.assertEqual(self.on("#btnStop", "is-on"), lit)

    def test_counter(self):
        self.app()
        self.session(dur=100.0)
        for pos, text in ((75.9, "1:15 / 1:40"), (0, "0:00 / 1:40"), (-3, "0:00 / 1:40"), (None, "0:00 / 1:40"),
                          (600.2, "10:00 / 1:40")):
            with self.subTest(pos=pos):
                self.meters(pos=pos)
                self.assertEqual(self.r.texts("timeLbl"), [text])
        w = self.r.rect("#timeLbl")[2]
        self.assertGreaterEqual(w, 92)
        self.meters(pos=5999)
        self.assertEqual(self.r.rect("#timeLbl")[2], w, "the counter keeps its width")


class Winds(AppCase):
    def setUp(self):
        super().setUp()
        self.app()
        self.session(dur=1000.0, trimA=0.0, trimB=1000.0)
        self.meters(pos=100.0)
        self.r.clear_sent()

    def pos(self):
        return self.js("KD.S.pos")

    def test_tap_moves_one_second_each_way(self):
        for sel, want in (("#btnFf", 101.0), ("#btnRew", 100.0)):
            self.r.pointer(sel, "pointerdown")
            self.assertTrue(self.on(sel, "is-on"))
            self.r.tick(200)
            self.r.pointer(sel, "pointerup")
            self.assertFalse(self.on(sel, "is-on"))
            self.assertEqual(self.r.sent(clear=True), [("kdSeek", {"sec": want})])

    def test_speed_climbs_and_reports_are_spaced(self):
        self.r.run("KD.windBegin(1)")
        seen, times, t, last = [], [], 0.0, 0.0
        while t < 4000:
            before = self.pos()
            t = self.r.tick(FRAME_MS)
            speed = (self.pos() - before) / ((t - last) / 1000)
            held = t / 1000
            want = 0 if held < 0.25 else 2 + 22 * min(1, (held - 0.25) / 3)
            self.assertAlmostEqual(speed, want, delta=0.01, msg="held %.3f s" % held)
            last = t
            new = self.sends("kdSeek")
            self.r.clear_sent()
            times += [t] * len(new)
            seen += new
        self.assertAlmostEqual(2 + 22 * (1.0 - 0.25) / 3, 7.5)
        self.assertAlmostEqual(speed, 24.0, delta=0.001)
        gaps = [b - a for a, b in zip(times, times[1:])]
        self.assertGreater(min(gaps), 33)
        self.assertLess(max(gaps), 51)
        self.meters(pos=3.0)
        self.assertNotEqual(self.pos(), 3.0, "the push's position is ignored while winding")
        self.r.run("KD.windEnd()")
        self.assertEqual(self.r.sent(), [("kdSeek", {"sec": self.pos()})], "one exact final position")
        self.assertFalse(self.on("#btnFf", "is-on"))

    def test_winding_back_stops_at_zero(self):
        self.meters(pos=0.5)
        self.r.run("KD.windBegin(-1)")
        self.r.tick(1500)
        self.assertEqual(self.js("KD.wind.dir"), 0)
        self.assertEqual(self.r.sent()[-1], ("kdSeek", {"sec": 0}))
        self.r.run("KD.windEnd()")
        self.assertFalse(self.on("#btnRew", "is-on"))

    def test_blur_ends_a_wind(self):
        for start in ("cap", "key"):
            with self.subTest(start=start):
                if start == "cap":
                    self.r.pointer("#btnFf", "pointerdown")
                else:
                    self.r.run("KD.windBegin(1)")
                self.r.tick(600)
                self.r.run("window.dispatchEvent(new Event('blur'))")
                self.assertEqual(self.js("KD.wind.dir"), 0)
                self.assertFalse(self.on("#btnFf", "is-on"))
                at = self.pos()
                self.assertEqual(self.r.sent(clear=True)[-1], ("kdSeek", {"sec": at}))
                self.r.tick(500)
                self.r.pointer("#btnFf", "pointerup")
                self.assertEqual(self.pos(), at)
                self.assertEqual(self.r.sent(clear=True), [])


class PrintStatus(AppCase):
    def chip(self):
        return [self.on("#expStat"), self.r.texts("expStat")[0], self.js("KD.S.exporting")]

    def test_progress_and_the_silent_end(self):
        self.app()
        self.session()
        stamp = self.js("window.__kdFitStamp")
        self.meters(pos=0, exp=0.423)
        self.assertEqual(self.chip(), [True, "PRINT 42%", True])
        self.meters(pos=0, exp=0.5)
        self.assertEqual(self.chip(), [True, "PRINT 50%", True])
        self.assertEqual(self.js("window.__kdFitStamp"), stamp + 1, "the layout law runs only when the chip comes")
        for _ in range(15):
            self.meters(pos=0)
        self.assertEqual(self.chip(), [True, "PRINT 50%", True])
        self.meters(pos=0)
        self.assertEqual(self.chip(), [False, "", False])
        self.assertEqual(self.js("window.__kdFitStamp"), stamp + 2)

    def test_a_failure_says_why(self):
        self.app()
        self.session()
        bubble = "(function(){ const t = document.getElementById('kdTipBubble'); return [t.classList.contains('on'), t.classList.contains('warn'), t.textContent]; })()"
        for payload, shown in (({"why": "disk full"}, [True, True, "The bounce couldn't be saved: disk full."]),
                               ({"why": "<b>x</b>"}, [True, True, "The bounce couldn't be saved: <b>x</b>."]),
                               ({}, [False, False, None]), ({"why": 3}, [False, False, None])):
            with self.subTest(payload=payload):
                self.r.load()
                self.app()
                self.session()
                self.meters(pos=0, exp=0.9)
                self.r.emit("kdExportFail", payload)
                self.assertEqual(self.chip(), [True, "PRINT FAILED", False])
                got = self.js(bubble)
                self.assertEqual(got[:2], shown[:2])
                if shown[2] is not None:
                    self.assertEqual(got[2], shown[2])

    def test_ends(self):
        self.app()
        self.session()
        for name, text in (("kdExportDone", "SAVED \u2713"), ("kdExportFail", "PRINT FAILED"), ("kdExportCancel", "")):
            with self.subTest(name=name):
                self.meters(pos=0, exp=0.9)
                self.r.emit(name, {"path": "/x.wav"})
                self.assertEqual(self.chip(), [bool(text), text, False])
                self.r.tick(2490)
                self.assertEqual(self.chip()[0], bool(text))
                self.r.tick(20)
                self.assertEqual(self.chip(), [False, "", False])


class Bounce(AppCase):
    def shown(self):
        return self.on("#expBack")

    def test_opens_only_with_a_file_and_no_print(self):
        self.app()
        self.r.emit("kdPrintOpen", {})
        self.assertFalse(self.shown())
        self.session()
        self.meters(pos=0, exp=0.2)
        self.r.emit("kdPrintOpen", {})
        self.assertFalse(self.shown())
        self.r.emit("kdExportDone", {"path": ""})
        self.r.emit("kdPrintOpen", {})
        self.assertTrue(self.shown())

    def test_modal_choices_print_and_cancel(self):
        self.app()
        self.session()
        self.r.emit("kdPrintOpen", {})
        self.r.run("window.__kdBehind = 0; document.addEventListener('click', () => window.__kdBehind++);"
                   "document.addEventListener('pointerdown', () => window.__kdBehind++)")
        self.r.dom_click("#expBack", x=5, y=5)
        self.r.x_click(5, 5)
        self.assertTrue(self.shown())
        self.assertEqual(self.js("window.__kdBehind"), 0)
        self.r.run("expBits.value = '32'; expFmt.value = 'aiff'; expFmt.dispatchEvent(new Event('change'))")
        self.assertEqual(self.js("[expBits.value, expBits.querySelector('[value=\"32\"]').disabled]"), ["24", True])
        self.r.run("expFmt.value = 'wav'; expFmt.dispatchEvent(new Event('change'))")
        self.assertEqual(self.js("[expBits.value, expBits.querySelector('[value=\"32\"]').disabled]"), ["24", False])
        for fmt, bits, want in (("aiff", "16", {"aiff": True, "bits": 16}), ("wav", "32", {"aiff": False, "bits": 32})):
            self.r.emit("kdPrintOpen", {})
            self.r.run("expFmt.value = '%s'; expFmt.dispatchEvent(new Event('change')); expBits.value = '%s'" % (fmt, bits))
            self.r.clear_sent()
            self.r.dom_click("#expGo")
            self.assertEqual(self.r.sent(), [("kdExport", want)])
            self.assertFalse(self.shown())
        self.r.emit("kdPrintOpen", {})
        self.r.emit("kdExportDone", {"path": ""})
        self.r.dom_click("#expNo")
        self.assertFalse(self.shown())
        self.assertEqual([self.on("#expStat"), self.js("KD.S.exporting")], [False, False])

    def test_escape_leaves_with_a_choice_list_focused(self):
        self.app()
        self.session()
        for sel in ("expFmt", "expBits"):
            with self.subTest(sel=sel):
                self.r.emit("kdPrintOpen", {})
                self.r.run("document.getElementById('%s').focus()" % sel)
                self.assertEqual(self.js("document.activeElement.id"), sel)
                self.r.run("window.__kdKeys = 0; document.addEventListener('keydown', () => window.__kdKeys++)")
                self.r.x_key("Escape", True)
                self.r.x_key("Escape", False)
                self.assertFalse(self.shown())
                self.assertEqual(self.js("window.__kdKeys"), 0, "the key stops at the dialog")
                self.assertEqual(self.r.sent(clear=True), [])


if __name__ == "__main__":
    main()
