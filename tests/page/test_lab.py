"""The page's diagnostics: the jump lab's panel, key and switches, and the layout-shift recorder."""
import json

from pagecase import PageCase, main

LABELS = ["value bubble", "HELP tip", ":hover rules", "LCD / counter text", "meter DOM writes",
          "fit() after first paint", "KD-UISHIFT recorder"]
KEYS = ["bubble", "tip", "hover", "lcd", "meters", "fit", "recorder"]
HOVER_SELECTORS = ("(function(){ const out = []; const walk = (rules) => { for (const r of rules) {"
                   " if (r.cssRules && !r.selectorText) walk(r.cssRules); else if (r.selectorText) out.push(r.selectorText); } };"
                   " for (const s of document.styleSheets) walk(s.cssRules); return out; })()")


def lab_open(r):
    return r.js("kdLabOpen()")


class Panel(PageCase):
    def test_built_hidden_with_every_switch_on(self):
        self.assertFalse(lab_open(self.r))
        self.assertEqual(self.r.js("Array.from(document.querySelectorAll('#kdLab label')).map(l => l.textContent)"), LABELS)
        self.assertEqual(self.r.js("Array.from(document.querySelectorAll('#kdLab [data-lab]')).map(b => [b.dataset.lab, b.checked])"),
                         [[k, True] for k in KEYS])
        self.assertEqual(self.r.texts("kdLabNote"), ["All on = shipped behaviour. Turn one off, hover again."])
        self.assertEqual(self.r.js("document.querySelector('#kdLab .labt').textContent"), "JUMP LAB \u00a0Ctrl+Shift+D")
        self.assertEqual(self.r.js("getComputedStyle(document.getElementById('kdLab')).zIndex"), "3000")

    def press(self, keys):
        """Modifiers held, then D."""
        for k in keys:
            self.r.x_modifier(k, True)
        self.r.x_key("d", True)
        self.r.x_key("d", False)
        for k in reversed(keys):
            self.r.x_modifier(k, False)

    def test_control_shift_d(self):
        self.r.x_click(*self.r.center("#kdCapTxt"))
        for keys, toggles in ((["Control_L", "Shift_L"], True), (["Control_L"], False), (["Shift_L"], False),
                              (["Control_L", "Shift_L", "Alt_L"], False), (["Control_L", "Shift_L"], True)):
            with self.subTest(keys=keys):
                before = lab_open(self.r)
                self.press(keys)
                self.assertEqual(lab_open(self.r), before != toggles)
        self.assertFalse(lab_open(self.r))
        self.r.x_click(*self.r.center("#presetName"))
        self.press(["Control_L", "Shift_L"])
        self.assertFalse(lab_open(self.r), "not while a text field has the focus")
        self.init(_standalone=True)
        self.r.run("document.activeElement.blur()")
        self.press(["Control_L", "Shift_L"])
        self.assertTrue(lab_open(self.r), "in the app too")

    def test_note_names_what_is_off(self):
        self.r.run("kdLabShow(true)")
        for key, note in (("tip", "OFF: HELP tip"), ("fit", "OFF: HELP tip, fit() after first paint"),
                          ("tip", "OFF: fit() after first paint"), ("fit", "All on = shipped behaviour.")):
            with self.subTest(key=key):
                self.r.run("document.querySelector('#kdLab [data-lab=%s]').click()" % key)
                self.assertEqual(self.r.texts("kdLabNote"), [note])
        self.assertTrue(self.r.js("Object.values(KDLAB).every(v => v === true)"))


class Switches(PageCase):
    def flip(self, key):
        self.r.run("document.querySelector('#kdLab [data-lab=%s]').click()" % key)
        self.assertFalse(self.r.js("KDLAB[%s]" % json.dumps(key)))

    def test_hover_rules_go_and_come_back_verbatim(self):
        before = self.r.js(HOVER_SELECTORS)
        hovers = [s for s in before if ":hover" in s]
        self.assertIn(".pitem:hover", hovers)
        self.flip("hover")
        after = self.r.js(HOVER_SELECTORS)
        self.assertFalse([s for s in after if ":hover" in s])
        self.assertEqual(after.count(".kd-lab-never-matches"), len(hovers))
        self.r.run("document.querySelector('#kdLab [data-lab=hover]').click()")
        self.assertEqual(self.r.js(HOVER_SELECTORS), before)

    def test_each_switch_suppresses_its_own(self):
        meters = {"ips": 15, "delay": 321, "err": 2.5, "lock": True, "liveMs": 4, "dl": 0.5}
        # bubble
        self.flip("bubble")
        self.r.dom_drag("#kRate", [10], end=None)
        self.assertFalse(self.r.js("document.getElementById('knobBubble').classList.contains('on')"))
        self.r.pointer("#kRate", "pointerup")
        # tip
        self.r.emit("kdPrefs", {"helpOn": True})
        self.flip("tip")
        self.r.pointer("#offClr", "pointermove")
        self.assertFalse(self.r.js("document.getElementById('kdHelpTip').classList.contains('on')"))
        # lcd: the windows keep their text, the lamps still follow
        self.r.emit("kdUpdate", {"version": "0.4.0", "notes": ""})
        self.flip("lcd")
        self.r.emit("kdMeters", meters)
        self.assertEqual(self.r.texts("w_err", "pcmDigits"), ["0.0", "0094"])
        self.assertTrue(self.r.js("document.getElementById('ledLock').classList.contains('on')"))
        # meters: nothing of the push at all
        self.flip("meters")
        self.r.emit("kdMeters", dict(meters, lock=False, dl=2))
        self.assertTrue(self.r.js("document.getElementById('ledLock').classList.contains('on')"))
        self.assertEqual(self.r.texts("kdUpdGet"), ["DOWNLOADING 50%"])
        # fit: after the first paint, nothing
        self.flip("fit")
        transform = self.r.js("document.getElementById('stack').style.transform")
        self.r.clear_sent()
        self.r.resize(1200, 500)
        self.r.run("KD.fit(true)")
        self.assertEqual(self.r.js("document.getElementById('stack').style.transform"), transform)
        self.assertNotIn("kdFit", self.names())
        # recorder
        self.flip("recorder")
        self.r.clear_sent()
        self.r.run("KD.uiShift('doc-scroll', 'x'); document.getElementById('stack').style.marginTop = '7px'")
        self.r.tick(1000)
        self.assertEqual(self.r.sent(shifts=True), [])


class Recorder(PageCase):
    def shifts(self):
        return [p for n, p in self.r.sent(shifts=True) if n == "kdUiShift"]

    def settle(self):
        """Lets the page's own first reports pass and the throttle run out: a whole second with
        nothing sent, so a late report of the page's own (a slow machine's first layout) cannot
        hold the next one back."""
        for _ in range(10):
            self.r.clear_sent()
            self.r.tick(1000)
            if not self.shifts():
                break
        self.r.clear_sent()

    def test_rack_moves_are_reported_throttled(self):
        self.settle()
        stack = "document.getElementById('stack').style.marginTop = '%dpx'"
        self.r.run(stack % 5)
        self.r.tick(17)
        first = self.shifts()
        self.assertEqual(len(first), 1)
        self.assertEqual(first[0]["what"], "rack-moved")
        x, y, w, h = [float(v) for v in first[0]["detail"].split(" -> ")[1].split(",")]
        self.assertEqual(first[0]["detail"].split(" -> ")[0].split(",")[1], "31")
        self.assertEqual(y, 36)
        for px in (6, 7, 8):
            self.r.run(stack % px)
            self.r.tick(17)
        self.assertEqual(len(self.shifts()), 1, "three more inside 250 ms are counted")
        self.r.tick(250)
        self.r.run(stack % 9)
        self.r.tick(17)
        last = self.shifts()[-1]
        self.assertTrue(last["detail"].endswith(" (+3 suppressed)"), last["detail"])
        self.r.tick(300)
        self.r.run(stack % 10)
        self.r.tick(17)
        self.assertFalse(self.shifts()[-1]["detail"].endswith("suppressed)"))

    def test_a_move_the_window_law_made_is_not_reported(self):
        self.settle()
        stamp = self.r.js("window.__kdFitStamp")
        self.r.resize(1300, 480)
        # The engine's resize event comes with its next drawing, before the frame callbacks; the
        # virtual clock's frames wait here until the window law has run for the new size.
        k = min(1300 / 1900, (480 - 31) / 632)
        self.r.pump_until(lambda: abs(self.r.rect("#stack")[2] - 1900 * k) < 0.5)
        self.r.tick(1000)
        self.assertNotIn("rack-moved", [p["what"] for p in self.shifts()])
        self.assertGreater(self.r.js("window.__kdFitStamp"), stamp)

    def test_detail_is_cut_at_220(self):
        self.settle()
        self.r.run("KD.uiShift('doc-scroll', 'x'.repeat(400))")
        self.r.run("KD.uiShift('doc-scroll', 'y')")
        self.r.tick(300)
        self.r.run("KD.uiShift('doc-scroll', 'z'.repeat(400))")
        one, two = self.shifts()
        self.assertEqual(one["detail"], "x" * 220)
        self.assertEqual(len(two["detail"]), 220)
        self.assertTrue(two["detail"].endswith("z (+1 suppressed)"))

    def test_scrolls_are_reported(self):
        self.settle()
        self.r.run("document.dispatchEvent(new Event('scroll'))")
        self.assertEqual(self.shifts(), [{"what": "doc-scroll", "detail": "x=0 y=0 body=0,0"}])
        self.r.tick(300)
        self.r.run("visualViewport.dispatchEvent(new Event('resize'))")
        self.assertEqual(self.shifts()[-1], {"what": "visual-viewport", "detail": "off=0,0 pg=0,0 scale=1"})

    def test_webkit_offers_no_layout_shift_entries(self):
        self.assertFalse(self.r.js("!!(window.PerformanceObserver && (PerformanceObserver.supportedEntryTypes || []).includes('layout-shift'))"))


if __name__ == "__main__":
    main()
