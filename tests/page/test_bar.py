"""The frame round the rack: the window law, the bar (presets, history, clipboard, SETTINGS), the
window-size menu, focus reports, the update banner and the page-wide guards."""
import json

from pagecase import PageCase, main

HOSTILE = '<img src=x onerror="window.__kdPwned=1">'


# Stands a viewport property in for the real one while window.__kdFake names a value for it.
FAKE = """(function(){ for (const p of ['innerWidth', 'innerHeight']) {
  const d = Object.getOwnPropertyDescriptor(window, p) || Object.getOwnPropertyDescriptor(Window.prototype, p);
  const real = () => (d.get ? d.get.call(window) : d.value);
  Object.defineProperty(window, p, { get: () => (window.__kdFake && p in window.__kdFake ? window.__kdFake[p] : real()),
                                     configurable: true });
} })();"""


def cls(sel, name):
    return "document.querySelector(%s).classList.contains(%s)" % (json.dumps(sel), json.dumps(name))


class WindowLaw(PageCase):
    def fits(self):
        return [p for n, p in self.r.sent() if n == "kdFit"]

    def scale(self):
        return self.r.js("(function(){ const t = document.getElementById('stack').style.transform;"
                         " const m = /scale\\(([^)]+)\\)/.exec(t); return m ? Number(m[1]) : t; })()")

    def test_viewports(self):
        # window, k, the menu's font size
        cases = [((1520, 600), 0.8, 14.0), ((1520, 536), (536 - 31) / 632, 14.0),
                 ((900, 330), (330 - 31) / 632, 23.7), ((2280, 820), 1.2, 11.2)]
        for (w, h), k, menu in cases:
            with self.subTest(size=(w, h)):
                self.r.resize(w, h)
                self.r.load()
                self.assertAlmostEqual(self.scale(), k, places=6)
                self.assertIn(("kdFit", {"natW": 1900, "natH": 632, "chromeH": 31}), self.r.sent())
                self.assertAlmostEqual(self.r.rect("#presetbar")[2], 1900 * k, delta=0.01)
                self.assertEqual(self.r.rect("#presetbar")[3], 31)
                self.assertEqual(self.r.js("parseFloat(document.getElementById('kdWinPct').style.fontSize)"), menu)
                self.assertAlmostEqual(self.r.js("parseFloat(document.getElementById('pcmDigits').style.fontSize)"),
                                       self.r.js("document.getElementById('pcm').offsetWidth") * 0.031, delta=0.005)

    def test_the_bar_keeps_its_height_whatever_the_face(self):
        self.r.run("document.getElementById('presetbar').style.fontSize = '30px';"
                   "document.documentElement.style.setProperty('--font-sans', 'serif')")
        self.r.clear_sent()
        self.r.run("KD.fit(true)")
        self.assertEqual(self.r.rect("#presetbar")[3], 31)
        self.assertEqual(self.fits(), [])

    def test_report_only_on_a_change(self):
        self.r.resize(1520, 600)
        self.r.load()
        self.r.clear_sent()
        for _ in range(3):
            self.r.run("KD.fit(true)")
        self.r.tick(700)
        self.assertEqual(self.fits(), [])
        stamp = self.r.js("window.__kdFitStamp")
        self.r.run("KD.fit(false)")
        self.assertEqual(self.r.js("window.__kdFitStamp"), stamp + 1)

    def test_no_room_changes_nothing_and_sends_nothing(self):
        # The viewport (or the natural box) of a window being created.
        cases = [("innerHeight", 31), ("innerHeight", 20), ("innerHeight", 0), ("innerWidth", 0)]
        for prop, value in cases:
            with self.subTest(prop=prop, value=value):
                self.r.load()
                before = self.r.js("document.getElementById('stack').style.transform")
                stamp = self.r.js("window.__kdFitStamp")
                self.r.clear_sent()
                self.r.run(FAKE + "window.__kdFake = {%s: %d}; KD.fit(true)" % (prop, value))
                self.assertEqual(self.r.js("document.getElementById('stack').style.transform"), before)
                self.assertEqual(self.r.js("window.__kdFitStamp"), stamp)
                self.assertEqual(self.fits(), [])
                self.assertTrue(self.r.js("parseFloat(document.getElementById('presetbar').style.width) > 0"))
        self.r.load()
        self.r.run("document.getElementById('stack').style.display = 'none'")
        self.r.clear_sent()
        self.r.run("KD.fit(true)")
        self.assertEqual(self.fits(), [])

    def test_no_room_at_the_first_fit_leaves_it_to_the_next(self):
        self.r.load(extra=FAKE + "window.__kdFake = {innerHeight: 0};")
        self.assertEqual(self.r.js("document.getElementById('stack').style.transform"), "none")
        self.assertEqual(self.fits(), [])
        self.r.run("window.__kdFake = null; KDLAB.fit = false; KD.fit(true)")
        self.assertEqual(self.fits(), [{"natW": 1900, "natH": 632, "chromeH": 31}], "the first real fit runs")

    def test_banner_and_strip_add_to_the_chrome(self):
        self.r.resize(1520, 600)
        self.r.load()
        self.r.run("const w = document.getElementById('wavebar');"
                   "w.style.cssText = 'display:block;position:fixed;bottom:0;height:75px;background:#222';"
                   "KD.fit(true)")
        self.assertEqual(self.fits()[-1], {"natW": 1900, "natH": 632, "chromeH": 106})
        k = (600 - 106) / 632
        self.assertAlmostEqual(self.scale(), k, places=6)
        x, _y, w, _h = self.r.rect("#wavebar")
        self.assertAlmostEqual(w, 1900 * k, delta=0.01)
        self.assertEqual(x, round((1520 - 1900 * k) / 2))
        self.r.emit("kdUpdate", {"version": "0.4.0", "notes": ""})
        self.assertEqual(self.fits()[-1]["chromeH"], 136)
        self.assertAlmostEqual(self.scale(), (600 - 136) / 632, places=6)
        self.assertEqual(self.r.rect("#presetbar")[1], 30, "the bar sits under the banner")
        self.r.dom_click("#kdUpdNo")
        self.assertEqual(self.fits()[-1]["chromeH"], 106)
        self.assertAlmostEqual(self.scale(), k, places=6)


class Presets(PageCase):
    def rows(self):
        return self.r.js("Array.from(document.querySelectorAll('#presetList > div'))"
                         ".map(e => [e.className, e.textContent, e.dataset.n === undefined ? null : e.dataset.n])")

    def test_list_from_the_editor(self):
        names = ["* Default", "<b>bold</b> & \"quoted\"", HOSTILE]
        cases = [(json.dumps(names), [["pitem", n, n] for n in names]),
                 ("[]", [["pnone", "(no presets)", None]]),
                 ("not json", [["pnone", "(no presets)", None]]),
                 ('{"a": 1}', [["pnone", "(no presets)", None]]),
                 ("", [["pnone", "(no presets)", None]])]
        for text, rows in cases:
            with self.subTest(text=text):
                self.r.emit("kdPresets", {"json": text})
                self.assertEqual(self.rows(), rows)
        self.assertEqual(self.r.js("document.querySelectorAll('#presetList img, #presetList b').length"), 0)
        self.assertIsNone(self.r.js("window.__kdPwned || null"))

    def test_a_row_sends_its_name_exactly_and_names_nothing(self):
        names = ["<b>bold</b> & \"quoted\"", " spaced "]
        self.r.emit("kdPresets", {"json": json.dumps(names)})
        for i, name in enumerate(names):
            with self.subTest(name=name):
                self.r.dom_click("#presetBtn")
                self.assertTrue(self.r.js(cls("#presetList", "open")))
                self.r.clear_sent()
                self.r.dom_click("#presetList .pitem:nth-child(%d)" % (i + 1))
                self.assertEqual(self.r.sent(), [("kdLoadPreset", {"name": name})])
                self.assertFalse(self.r.js(cls("#presetList", "open")))
                self.assertEqual(self.r.texts("presetBtnTxt"), ["\u2014"])

    def test_outside_press_closes_the_list(self):
        self.r.dom_click("#presetBtn")
        self.r.pointer("#presetBtnTxt", "pointerdown")
        self.assertTrue(self.r.js(cls("#presetList", "open")))
        self.r.dom_click(".strip [data-stock='1']")
        self.assertFalse(self.r.js(cls("#presetList", "open")))

    def test_the_button_is_named_by_the_base_only(self):
        self.assertEqual(self.r.texts("presetBtnTxt"), ["\u2014"])
        self.r.emit("kdBase", {"_preset": "* Default", "mix": 0.5})
        self.assertEqual(self.r.texts("presetBtnTxt"), ["* Default"])
        self.r.emit("kdPresetSaveFailed", {"name": "x"})
        self.r.emit("kdBase", {"_preset": HOSTILE})
        self.assertEqual(self.r.texts("presetBtnTxt"), [HOSTILE])
        self.r.emit("kdBase", {"mix": 0.5})
        self.assertEqual(self.r.texts("presetBtnTxt"), ["\u2014"])
        self.assertIsNone(self.r.js("window.__kdPwned || null"))

    def test_save(self):
        border = "getComputedStyle(document.getElementById('presetName')).borderTopColor"
        for blank in ("", "   \t "):
            with self.subTest(blank=blank):
                self.r.run("document.getElementById('presetName').value = %s" % json.dumps(blank))
                self.r.dom_click("#presetSave")
                self.assertEqual(self.r.sent(), [])
                self.r.tick(200)
                self.assertEqual(self.r.js(border), "rgb(208, 69, 58)")
                self.r.tick(600)
                self.assertEqual(self.r.js(border), "rgb(53, 56, 60)")
        self.r.run("document.getElementById('presetName').value = '  My <rig> '")
        self.r.dom_click("#presetSave")
        self.assertEqual(self.r.sent(), [("kdSavePreset", {"name": "My <rig>"})])
        self.assertEqual(self.r.js("document.getElementById('presetName').value"), "")


class History(PageCase):
    def titles(self):
        return self.r.js("['kdUndo', 'kdRedo'].map(i => { const b = document.getElementById(i);"
                         " return [b.classList.contains('is-off'), b.title]; })")

    def test_titles(self):
        self.assertEqual(self.titles(), [[True, "Nothing to undo"], [True, "Nothing to redo"]])
        cases = [({"undo": True, "redo": False, "undoLabel": "MIX", "redoLabel": ""},
                  [[False, "Undo MIX"], [True, "Nothing to redo"]]),
                 ({"undo": True, "redo": True, "undoLabel": "", "redoLabel": HOSTILE},
                  [[False, "Undo the last move"], [False, "Redo " + HOSTILE]]),
                 ({"undo": False, "redo": True, "undoLabel": "MIX"}, [[True, "Nothing to undo"], [False, "Redo the last move"]]),
                 ({}, [[True, "Nothing to undo"], [True, "Nothing to redo"]])]
        for payload, titles in cases:
            with self.subTest(payload=payload):
                self.r.emit("kdHistory", payload)
                self.assertEqual(self.titles(), titles)

    def test_clicks(self):
        self.r.dom_click("#kdUndo")
        self.assertEqual(self.r.sent(), [], "disabled")
        self.r.emit("kdHistory", {"undo": True, "redo": True, "undoLabel": "", "redoLabel": ""})
        self.r.dom_click("#kdUndo")
        self.r.dom_click("#kdRedo")
        self.assertEqual(self.names(), ["kdRigUndo", "kdRigRedo"])

    def keys(self, shift):
        self.r.x_modifier("Control_L", True)
        if shift:
            self.r.x_modifier("Shift_L", True)
        self.r.x_key("z", True)
        self.r.x_key("z", False)
        if shift:
            self.r.x_modifier("Shift_L", False)
        self.r.x_modifier("Control_L", False)
        return [n for n in self.names() if n in ("kdRigUndo", "kdRigRedo")]

    def test_keys_in_the_plug_in_not_in_a_field_nor_in_the_app(self):
        self.r.x_click(*self.r.center("#kdCap"))
        self.r.clear_sent()
        self.assertEqual(self.keys(False), ["kdRigUndo"])
        self.r.clear_sent()
        self.assertEqual(self.keys(True), ["kdRigRedo"])
        self.r.x_click(*self.r.center("#presetName"))
        self.assertEqual(self.r.js("document.activeElement.id"), "presetName")
        self.r.clear_sent()
        self.assertEqual(self.keys(False), [], "the field has it")
        self.r.run("document.activeElement.blur()")
        self.init(_standalone=True)
        self.r.clear_sent()
        self.assertEqual(self.keys(False), [], "the app's Edit menu has it")


class Clipboard(PageCase):
    def test_flashes(self):
        # button, what the page sends, the flash, its time, the label after
        cases = [("#kdRigCopy", "kdRigCopy", "COPIED", 1200, "COPY"),
                 ("#kdReport", "kdSendReport", "Opening mail\u2026", 2500, "Send Report\u2026")]
        for sel, name, text, ms, rest in cases:
            with self.subTest(sel=sel):
                self.r.clear_sent()
                self.r.dom_click(sel)
                self.assertEqual(self.r.sent(), [(name, {})])
                self.assertEqual(self.r.js("document.querySelector(%s).textContent" % json.dumps(sel)), text)
                self.r.tick(ms - 200)
                self.r.dom_click(sel)
                self.r.tick(ms - 1)
                self.assertEqual(self.r.js("document.querySelector(%s).textContent" % json.dumps(sel)), text,
                                 "the second flash restarted the time")
                self.r.tick(1)
                self.assertEqual(self.r.js("document.querySelector(%s).textContent" % json.dumps(sel)), rest)

    def test_a_flash_moves_nothing_in_the_bar(self):
        def boxes():
            return self.r.js("Array.from(document.querySelectorAll('#presetbar > *')).map(e => {"
                             " const r = e.getBoundingClientRect(); return [e.id || e.className, r.left, r.width,"
                             " e.scrollWidth - e.clientWidth]; })")
        before = boxes()
        self.r.emit("kdRigPasteFail", {})
        self.r.dom_click("#kdRigCopy")
        self.assertEqual(self.r.texts("kdRigCopy", "kdRigPaste"), ["COPIED", "NOT A RIG"])
        self.assertEqual(boxes(), before)

    def test_paste_says_nothing_on_success_and_flashes_a_refusal(self):
        self.r.dom_click("#kdRigPaste")
        self.assertEqual(self.r.sent(), [("kdRigPaste", {})])
        self.assertEqual(self.r.texts("kdRigPaste"), ["PASTE"])
        before = self.r.js("JSON.stringify(KD.P)")
        self.r.emit("kdRigPasteFail", {})
        self.assertEqual(self.r.texts("kdRigPaste"), ["NOT A RIG"])
        self.r.tick(1000)
        self.r.emit("kdRigPasteFail", {})
        self.r.tick(1499)
        self.assertEqual(self.r.texts("kdRigPaste"), ["NOT A RIG"])
        self.r.tick(1)
        self.assertEqual(self.r.texts("kdRigPaste"), ["PASTE"])
        self.assertEqual(self.r.js("JSON.stringify(KD.P)"), before)


class Settings(PageCase):
    BOXES = [("#kdLive", "live", 0), ("#kdAutoChase", "autochase", 1), ("#kdAutoZero", "autozero", 1)]

    def ticks(self):
        return self.r.js("['kdLive', 'kdAutoChase', 'kdAutoZero'].map(i => document.getElementById(i).checked)")

    def test_panel_opens_and_closes(self):
        self.r.dom_click("#kdSettings")
        self.assertTrue(self.r.js(cls("#kdSetPanel", "open")))
        self.r.pointer("#kdSetVer", "pointerdown")
        self.assertTrue(self.r.js(cls("#kdSetPanel", "open")), "a press inside keeps it")
        self.r.dom_click("#kdSettings")
        self.assertFalse(self.r.js(cls("#kdSetPanel", "open")))
        self.r.dom_click("#kdSettings")
        self.r.pointer("#kManual", "pointerdown")
        self.r.pointer("#kManual", "pointerup")
        self.assertFalse(self.r.js(cls("#kdSetPanel", "open")))

    def test_switches_follow_the_mirror_and_snap_back(self):
        self.assertEqual(self.ticks(), [False, True, True])
        self.init(live=1, autochase=0, autozero=0.2)
        self.assertEqual(self.ticks(), [True, False, False])
        self.init(live=0, autochase=1, autozero=1)
        self.r.dom_click("#kdSettings")
        for how in ("box", "sentence"):
            for sel, pid, default in self.BOXES:
                target = sel if how == "box" else "label[for='%s'] span" % sel[1:]
                with self.subTest(target=target):
                    self.r.clear_sent()
                    self.r.run("document.querySelector(%s).click()" % json.dumps(target))
                    self.assertEqual(self.sets(), [(pid, 1 - default)])
                    self.assertEqual(self.r.P(pid), 1 - default)
            self.assertEqual(self.ticks(), [True, False, False])
            # The editor refuses: the next push puts the boxes back.
            self.init(live=0, autochase=1, autozero=1)
            self.assertEqual(self.ticks(), [False, True, True])

    def test_a_switch_by_the_keyboard(self):
        self.r.x_click(*self.r.center("#kdCapTxt"))
        self.r.dom_click("#kdSettings")
        self.r.run("document.getElementById('kdLive').focus()")
        self.assertEqual(self.r.js("document.activeElement.id"), "kdLive")
        self.r.clear_sent()
        self.r.x_key("space", True)
        self.r.x_key("space", False)
        self.assertEqual(self.sets(), [("live", 1)])
        self.assertEqual(self.ticks(), [True, True, True])

    def test_manual_and_version(self):
        self.r.dom_click("#kdSettings")
        self.r.dom_click("#kdManualBtn")
        self.assertEqual(self.r.sent(), [("kdOpenManual", {})])
        self.init(_version="0.3.82")
        self.assertEqual(self.r.texts("kdCapTxt", "kdSetVer"), ["KELDRA v0.3.82", "KELDRA v0.3.82"])
        self.assertEqual(self.r.js("document.querySelectorAll('#kdCap #kdWinPct').length"), 1)
        self.init(_version=HOSTILE)
        self.assertEqual(self.r.texts("kdCapTxt"), ["KELDRA v" + HOSTILE])
        self.assertIsNone(self.r.js("window.__kdPwned || null"))

    def test_the_app_hides_settings(self):
        self.init(_standalone=True)
        self.assertEqual(self.r.js("getComputedStyle(document.getElementById('kdSettings')).display"), "none")
        self.assertNotIn("kdOpenSettings", self.names())


class WindowMenu(PageCase):
    def state(self):
        return self.r.js("[document.getElementById('kdWinPct').dataset.pct, document.getElementById('kdWinPctTxt').textContent,"
                         " Array.from(document.querySelectorAll('.witem.is-on')).map(e => e.textContent),"
                         " document.getElementById('kdWinPct').classList.contains('open')]")

    def test_menu(self):
        self.assertEqual(self.r.js("Array.from(document.querySelectorAll('.witem')).map(e => e.textContent)"),
                         ["100 %", "90 %", "75 %", "60 %"])
        self.assertEqual(self.state(), ["100", "100 %", ["100 %"], False])
        self.r.dom_click("#kdWinPctBtn")
        self.assertTrue(self.state()[3])
        self.r.dom_click(".witem[data-pct='60']")
        self.assertEqual(self.state(), ["60", "60 %", ["60 %"], False], "painted at once")
        self.assertEqual(self.r.sent(), [("kdSetWindowPct", {"pct": 60})])
        self.r.emit("kdWindowPct", {"pct": 75})
        self.assertEqual(self.state(), ["75", "75 %", ["75 %"], False])
        self.r.emit("kdWindowPct", {"pct": 120})
        self.assertEqual(self.state(), ["120", "120 %", [], False])
        self.r.dom_click("#kdWinPctBtn")
        self.r.pointer("#presetbar", "pointerdown")
        self.assertFalse(self.state()[3])
        self.assertEqual(self.names(), ["kdSetWindowPct"])

    def test_the_menu_adds_nothing_to_the_natural_box(self):
        self.assertEqual(self.r.js("[document.getElementById('stack').offsetWidth, document.getElementById('stack').offsetHeight]"),
                         [1900, 632])


class Focus(PageCase):
    def test_text_fields_report_focus(self):
        self.r.run("document.getElementById('presetName').focus()")
        self.r.run("document.getElementById('presetName').blur()")
        self.r.run("document.getElementById('kdLive').focus()")
        self.r.run("document.getElementById('kdLive').blur()")
        self.assertEqual(self.r.sent(), [("kdFocus", {"editing": True}), ("kdFocus", {"editing": False})])


class Banner(PageCase):
    def test_text_is_text(self):
        self.r.emit("kdUpdate", {"version": HOSTILE, "notes": HOSTILE})
        self.assertEqual(self.r.texts("kdUpdTxt"), ["KELDRA %s is available \u2014 %s" % (HOSTILE, HOSTILE)])
        self.assertEqual(self.r.js("document.querySelectorAll('#kdUpdBar *').length"), 3)
        self.r.tick(100)
        self.assertIsNone(self.r.js("window.__kdPwned || null"))
        self.r.emit("kdUpdate", {"version": "0.4.0", "notes": ""})
        self.assertEqual(self.r.texts("kdUpdTxt"), ["KELDRA 0.4.0 is available"])
        self.r.emit("kdUpdate", {"version": 4, "notes": None})
        self.assertEqual(self.r.texts("kdUpdTxt"), ["KELDRA  is available"])

    def test_download_states(self):
        self.r.emit("kdUpdate", {"version": "0.4.0", "notes": "Faster servo."})
        self.assertTrue(self.r.js(cls("#kdUpdBar", "on")))
        steps = [("click", None, "DOWNLOADING\u2026", ["kdGetUpdate"]),
                 ("click", None, "DOWNLOADING\u2026", []),
                 ("dl", 0.424, "DOWNLOADING 42%", []),
                 ("meters", None, "DOWNLOADING 42%", []),
                 ("click", None, "DOWNLOADING 42%", []),
                 ("dl", 2, "CHECK DOWNLOADS", []),
                 ("dl", -2, "DOWNLOAD FAILED \u2014 RETRY", []),
                 ("click", None, "DOWNLOADING\u2026", ["kdGetUpdate"])]
        for act, dl, text, sent in steps:
            with self.subTest(act=act, dl=dl):
                self.r.clear_sent()
                if act == "click":
                    self.r.dom_click("#kdUpdGet")
                elif act == "dl":
                    self.r.emit("kdMeters", {"dl": dl, "lock": True})
                else:
                    self.r.emit("kdMeters", {"lock": True})
                self.assertEqual(self.r.texts("kdUpdGet"), [text])
                self.assertEqual([n for n in self.names() if n != "kdFit"], sent)

    def test_close(self):
        self.r.emit("kdUpdate", {"version": "0.4.0", "notes": ""})
        self.r.dom_click("#kdUpdNo")
        self.assertFalse(self.r.js(cls("#kdUpdBar", "on")))
        self.assertEqual(self.r.rect("#presetbar")[1], 0)
        self.assertEqual([p["chromeH"] for n, p in self.r.sent() if n == "kdFit"], [61, 31])


class Guards(PageCase):
    def test_layers(self):
        z = self.r.js("['presetbar', 'kdUpdBar', 'kdOverlay', 'kdLab'].map(i => getComputedStyle(document.getElementById(i)).zIndex)")
        self.assertEqual(z, ["500", "1200", "2100", "3000"])

    def test_the_wheel_scrolls_only_the_lists(self):
        self.r.emit("kdPresets", {"json": json.dumps(["preset %02d" % i for i in range(40)])})
        self.r.dom_click("#presetBtn")
        x, y = self.r.center("#presetList")
        self.r.x_move(x, y)

        # WebKit scrolls a list that has just opened only once it has drawn it: roll until it moves.
        def roll():
            self.r.x_wheel("wheel-down")
            return self.r.js("document.getElementById('presetList').scrollTop") > 0
        self.r.pump_until(roll, limit=20)
        for sel in ("#presetBtn", "#kdCap", ".dial[data-knob='mix']"):
            with self.subTest(sel=sel):
                refused = self.r.js("(function(){ const e = new WheelEvent('wheel', {deltaY: 40, bubbles: true, cancelable: true});"
                                    " document.querySelector(%s).dispatchEvent(e); return e.defaultPrevented; })()" % json.dumps(sel))
                self.assertTrue(refused)
        self.assertEqual(self.r.js("[scrollX, scrollY]"), [0, 0])

    def test_selection_only_in_the_bar_and_the_session_name(self):
        self.r.run("const w = document.createElement('div'); w.id = 'sessNameWrap';"
                   " w.innerHTML = '<span>name</span>'; document.body.appendChild(w)")
        cases = [(".bleg", True), ("#kdSetVer", True), ("#sessNameWrap span", True), ("#kdCapTxt", False),
                 (".strip .sh", False), ("#kdUpdTxt", False)]
        for sel, allowed in cases:
            with self.subTest(sel=sel):
                refused = self.r.js("(function(){ const e = new Event('selectstart', {bubbles: true, cancelable: true});"
                                    " document.querySelector(%s).dispatchEvent(e); return e.defaultPrevented; })()" % json.dumps(sel))
                self.assertEqual(refused, not allowed)


if __name__ == "__main__":
    main()
