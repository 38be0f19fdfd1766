"""The synchroniser pair: buttons, holds, registers, VARI-SPEED, the type-in, ZERO meter and the meter push."""
import math

from pagecase import PageCase, main

BLUR = "window.dispatchEvent(new FocusEvent('blur'))"


class Buttons(PageCase):
    def test_windows_follow_the_mirror(self):
        for offset, sign, ms in ((-12, "-", "12"), (0, "+", "0"), (7.6, "+", "8")):
            with self.subTest(offset=offset):
                self.init(offset=offset, lockWin=12.4, vspd=42.5)
                self.assertEqual(self.r.texts("w_sign", "w_ms", "w_lockwin", "w_vspd"), [sign, ms, "12", "43"])

    def test_clicks(self):
        cases = [("#offUp", [("offset", 1)]), ("#offDn", [("offset", 0)]), ("#offDn", [("offset", -1)]),
                 ("#offClr", [("offset", 0)]), ("[data-chase='0']", [("chase", 0)]),
                 ("#tcSrcBtn", [("tcsrc", 1)]), ("#tcSrcBtn", [("tcsrc", 2)]), ("#tcSrcBtn", [("tcsrc", 0)]),
                 ("#envPhaseBtn", [("envinv", 0), ("invert", 1)]), ("#envPhaseBtn", [("envinv", 1), ("invert", 1)]),
                 ("#envPhaseBtn", [("envinv", 0), ("invert", 0)]), ("#envPhaseBtn", [("envinv", 1), ("invert", 0)])]
        for sel, sets in cases:
            with self.subTest(sel=sel):
                self.r.clear_sent()
                self.r.dom_click(sel)
                self.assertEqual(self.sets(), sets)
        self.init(offset=500)
        self.r.clear_sent()
        self.r.dom_click("#offUp")
        self.assertEqual(self.sets(), [("offset", 500)])

    def test_command_buttons_send_their_events_and_move_nothing(self):
        for sel, name in (("#nullBtn", "kdNullpoint"), ("#chaseBtn", "kdNullchase"), ("#learnBtn", "kdLearn")):
            with self.subTest(sel=sel):
                self.r.clear_sent()
                self.r.dom_click(sel)
                self.assertEqual(self.r.sent(), [(name, {})])

    def test_lamps(self):
        lit = "Array.from(document.querySelectorAll('#chaseSel i, #tcSrcSel i, #ledInv, #envInvLed'))" \
              ".map(i => i.classList.contains('on') ? 'r' : i.classList.contains('g') ? 'g' : '-').join('')"
        self.assertEqual(self.r.js(lit), "-r-" + "g-" + "r--")
        self.init(chase=2, tcsrc=1, invert=1, envinv=0)
        self.assertEqual(self.r.js(lit), "--r" + "-r" + "-r-")

    def test_lock_win_drags_from_button_and_window(self):
        self.r.dom_drag("#lockWinBtn", [10])
        self.assertAlmostEqual(self.r.P("lockWin"), 43.5)
        self.assertEqual(self.r.texts("w_lockwin"), ["44"])
        self.assertEqual([p["on"] for n, p in self.r.sent() if n == "kdGesture"], [True, False])


class Holds(PageCase):
    def test_drop_sync_holds_and_a_lost_release_lets_go_once(self):
        for end in ("pointerup", "pointercancel", "lostpointercapture", "blur"):
            with self.subTest(end=end):
                self.r.load()
                self.r.pointer("#resyncBtn", "pointerdown")
                self.assertTrue(self.r.js("document.getElementById('resyncBtn').classList.contains('armed')"))
                if end == "blur":
                    self.r.js(BLUR)
                    self.r.js(BLUR)
                else:
                    self.r.pointer("#resyncBtn", end)
                self.r.pointer("#resyncBtn", "pointerup")
                self.assertEqual(self.sets(), [("tstop", 1), ("tstop", 0)])
                self.assertFalse(self.r.js("document.getElementById('resyncBtn').classList.contains('armed')"))
                self.assertNotIn("kdGesture", self.names())

    def test_thumb_rocker(self):
        x, y = self.r.pointer("#thumbRock", "pointerdown")
        self.r.pointer("#thumbRock", "pointermove", x=x, y=y - 50)
        self.r.pointer("#thumbRock", "pointermove", x=x, y=y + 500)
        self.r.pointer("#thumbRock", "pointerup")
        sent = self.r.sent()
        self.assertEqual(self.names(sent), ["kdGesture", "kdParamMouse", "kdSet", "kdSet", "kdSet", "kdSet",
                                            "kdGesture", "kdParamMouse"])
        values = [v for _, v in self.sets(sent)]
        self.assertEqual([round(v, 6) for v in values], [0.35, 0.65, 0, 0])
        self.assertEqual(sent[1][1], {"id": "thumb", "down": True, "x": x, "y": y})

    def test_a_lost_release_lets_a_rocker_go_once(self):
        self.r.pointer("#thumbHardRock", "pointerdown")
        self.r.js(BLUR)
        self.r.pointer("#thumbHardRock", "lostpointercapture")
        self.r.pointer("#thumbHardRock", "pointerup")
        self.assertEqual(self.sets(), [("thumbhard", 0.35), ("thumbhard", 0)])
        self.assertEqual([p["on"] for n, p in self.r.sent() if n == "kdGesture"], [True, False])
        self.assertFalse(self.r.js("document.getElementById('thumbHardRock').classList.contains('armed')"))


class RealHolds(PageCase):
    """Real X input on held controls inside the 1.86 zoom (WebKit gives their rectangles divided by it)."""

    def at(self, sel):
        x, y = self.r.center(sel)
        return x * 1.86, y * 1.86

    def test_drop_sync_held_while_the_pointer_wanders_off(self):
        x, y = self.at("#resyncBtn")
        self.r.x_move(x, y)
        self.r.x_button("left", True)
        self.r.x_move(x + 200, y - 100)
        self.assertEqual(self.sets(), [("tstop", 1)], "a captured press holds off its button")
        self.r.x_button("left", False)
        self.assertEqual(self.sets(), [("tstop", 1), ("tstop", 0)])

    def test_a_rocker_pulled_up_past_its_face(self):
        x, y = self.at("#thumbRock")
        self.r.x_move(x, y)
        self.r.x_button("left", True)
        self.r.x_move(x, y - 60)
        self.r.x_move(x + 30, y - 200)
        self.r.x_button("left", False)
        values = [round(v, 6) for _, v in self.sets()]
        self.assertEqual(values[0], 0.35)
        self.assertEqual(values[-2:], [1, 0])
        self.assertEqual([p["on"] for n, p in self.r.sent() if n == "kdGesture"], [True, False])


class Registers(PageCase):
    def test_tap_recalls_and_hold_stores(self):
        self.init(parka=250, park=40)
        self.r.pointer("#regABtn", "pointerdown")
        self.r.tick(499)
        self.r.pointer("#regABtn", "pointerup")
        self.assertEqual(self.sets(), [("park", 250)])
        self.r.clear_sent()
        self.init(park=40)
        self.r.pointer("#regABtn", "pointerdown")
        self.r.tick(500)
        self.assertEqual(self.sets(), [("parka", 40)])
        self.assertTrue(self.r.js("document.getElementById('regABtn').classList.contains('armed')"))
        self.r.tick(300)
        self.assertFalse(self.r.js("document.getElementById('regABtn').classList.contains('armed')"))
        self.r.pointer("#regABtn", "pointerup")
        self.assertEqual(self.sets(), [("parka", 40)], "a release after the hold recalls nothing")

    def test_cancel_and_lost_release_only_stop_the_timer(self):
        for end in ("pointercancel", "blur"):
            with self.subTest(end=end):
                self.r.load()
                self.r.pointer("#regBBtn", "pointerdown")
                self.r.js(BLUR) if end == "blur" else self.r.pointer("#regBBtn", end)
                self.r.tick(1000)
                self.r.pointer("#regBBtn", "pointerup")
                self.assertEqual(self.sets(), [])


class VariSpeed(PageCase):
    def test_holding_plus_for_a_second_from_90_reaches_97(self):
        self.init(vspd=90)
        self.r.pointer("#vspdUp", "pointerdown")
        self.r.tick(1000)
        self.r.pointer("#vspdUp", "pointerup")
        self.r.tick(1000)
        self.assertEqual([v for _, v in self.sets()], [91, 92, 93, 94, 95, 96, 97])
        self.assertEqual(self.r.texts("w_vspd"), ["97"])

    def test_a_click_is_one_step_and_the_ends_hold(self):
        self.r.dom_click("#vspdUp")
        self.r.tick(1000)
        self.assertEqual(self.sets(), [("vspd", 100)])
        self.init(vspd=0)
        self.r.clear_sent()
        self.r.dom_click("#vspdDn")
        self.assertEqual(self.sets(), [("vspd", 0)])

    def test_leave_cancel_and_lost_release_stop_the_repeat(self):
        for end in ("pointerleave", "pointercancel", "blur"):
            with self.subTest(end=end):
                self.r.load()
                self.init(vspd=50)
                self.r.pointer("#vspdDn", "pointerdown")
                self.r.tick(500)
                self.r.js(BLUR) if end == "blur" else self.r.pointer("#vspdDn", end)
                self.r.tick(2000)
                self.assertEqual([v for _, v in self.sets()], [49, 48])


class TypeIn(PageCase):
    def type_in(self, text, key="Enter"):
        self.r.pointer("#w_vspd", "dblclick")
        self.assertTrue(self.r.js("document.activeElement && document.activeElement.parentElement.id === 'w_vspd'"))
        self.r.js("(function(){ const f = document.activeElement; f.value = %r; return 0; })()" % text)
        if key == "blur":
            self.r.js("document.activeElement.blur()")
        else:
            self.r.js("document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {key: %r, bubbles: true}))" % key)

    def test_table(self):
        for text, key, sent in (("250", "Enter", [("vspd", 100)]), ("42.6", "Enter", [("vspd", 43)]),
                                ("", "Enter", []), ("abc", "Enter", []), ("55", "Escape", []), ("55", "blur", [])):
            with self.subTest(text=text, key=key):
                self.r.load()
                self.type_in(text, key)
                self.assertEqual(self.sets(), sent)
                self.assertEqual(self.r.js("document.querySelectorAll('#w_vspd input').length"), 0)
                self.assertEqual(self.r.texts("w_vspd"), [str(sent[0][1]) if sent else "100"])

    def test_no_repaint_overwrites_the_field_and_a_second_double_click_is_ignored(self):
        self.r.pointer("#w_vspd", "dblclick")
        self.init(vspd=20)
        self.r.pointer("#w_vspd", "dblclick")
        self.assertEqual(self.r.js("document.querySelectorAll('#w_vspd input').length"), 1)
        self.assertEqual(self.r.js("document.querySelector('#w_vspd input').value"), "100")

    def test_typed_with_real_keys(self):
        x, y = self.r.center("#w_vspd")
        z = 1.86
        self.r.x_click(x * z, y * z, count=2)
        self.r.pump_until(lambda: self.r.js("document.querySelectorAll('#w_vspd input').length") == 1)
        for key in ("6", "4", "period", "4", "Return"):
            self.r.x_key(key, True)
            self.r.x_key(key, False)
        self.assertEqual(self.sets(), [("vspd", 64)])


class ZeroMeter(PageCase):
    LAMPS = "['nlA2', 'nlA1', 'nlB1', 'nlB2'].map(id => { const c = document.getElementById(id).classList;" \
            " return c.contains('on') ? 'r' : c.contains('g') ? 'g' : c.contains('y') ? 'y' : '-'; }).join('')"

    def blink(self, live):
        """The lamps seen every frame over ten seconds, and the blink rate of the lit one."""
        self.r.emit("kdMeters", {"liveMs": live})
        frames = self.r.js("(function(){ const out = []; for (let i = 0; i < 600; i++) {"
                           " window.__kdTick(1000 / 60); out.push(" + self.LAMPS + "); } return out; })()")
        lit = {s for s in frames if s != "----"}
        onsets = sum(1 for a, b in zip(frames, frames[1:]) if a == "----" and b != "----")
        return lit, onsets / 10

    def test_rates(self):
        f = lambda x, x0, x1, f0, f1: f0 * (f1 / f0) ** (math.log(x / x0) / math.log(x1 / x0))  # noqa: E731
        for live, lamps, rate in ((5, {"-y--"}, f(5, 0.5, 15, 8, 2)), (-40, {"---r"}, f(40, 15, 1200, 2, 0.3)),
                                  (5000, {"r---"}, 0.3), (-3, {"--y-"}, f(3, 0.5, 15, 8, 2))):
            with self.subTest(live=live):
                self.r.load()
                seen, hz = self.blink(live)
                self.assertEqual(seen, lamps)
                self.assertAlmostEqual(hz, rate, delta=0.15)
        self.assertAlmostEqual(f(5, 0.5, 15, 8, 2), 3.1, delta=0.05)

    def test_near_the_null_dark_before_the_first_push_and_without_power(self):
        self.r.tick(500)
        self.assertEqual(self.r.js(self.LAMPS), "----")
        self.r.emit("kdMeters", {"liveMs": 0.4})
        self.r.tick(20)
        self.assertEqual(self.r.js(self.LAMPS), "-gg-")
        self.r.emit("kdMeters", {"liveMs": None})
        self.r.tick(20)
        self.assertEqual(self.r.js(self.LAMPS), "-gg-", "a push without a finite liveMs keeps the last")
        self.init(power=0)
        self.r.tick(20)
        self.assertEqual(self.r.js(self.LAMPS), "----")


class MeterPush(PageCase):
    def test_windows_lamps_and_pressures(self):
        self.r.emit("kdMeters", {"ips": 7.5, "delay": 94, "err": 1.5, "lock": True, "nullMs": 0, "liveMs": 3,
                                 "thumb": 0.426, "thumbHard": 1.7, "armed": True})
        self.assertEqual(self.r.texts("w_pitch", "w_err", "w_errms", "thumbPct", "thumbHardPct"),
                         ["-1200", "1.5", "0.50", "43%", "100%"])
        lamps = "['ledLock', 'ledOffset', 'ledDrop'].map(id => document.getElementById(id).classList.contains('on') ? 1 : 0)"
        self.assertEqual(self.r.js(lamps), [1, 1, 0])
        self.assertTrue(self.r.js("document.getElementById('learnBtn').classList.contains('armed')"))
        self.r.emit("kdMeters", {"ips": 15, "lock": False, "armed": False})
        self.assertEqual(self.r.texts("w_pitch"), ["+0"])
        self.assertEqual(self.r.js(lamps), [0, 1, 1])
        self.assertFalse(self.r.js("document.getElementById('learnBtn').classList.contains('armed')"))

    def test_non_finite_readouts_leave_their_windows_and_the_rest_of_the_push_goes_on(self):
        self.r.emit("kdMeters", {"ips": 15, "delay": 94, "err": 1.5, "thumb": 0.2})
        before = self.r.texts("w_pitch", "w_err", "w_errms", "pcmDigits")
        for bad in (None, "x", float("nan"), float("inf")):
            with self.subTest(bad=bad):
                self.assertIsNone(self.r.emit("kdMeters", {"ips": bad, "delay": bad, "err": bad, "thumb": 0.9,
                                                           "thumbHard": bad, "lock": True}))
                self.assertEqual(self.r.texts("w_pitch", "w_err", "w_errms", "pcmDigits"), before)
                self.assertEqual(self.r.texts("thumbPct", "thumbHardPct"), ["90%", "0%"])
                self.assertTrue(self.r.js("document.getElementById('ledLock').classList.contains('on')"))
        # A later listener of the same event still runs.
        self.r.js("(function(){ window.__JUCE__.backend.addEventListener('kdMeters', p => { window.__after = p.thumb; }); return 0; })()")
        self.r.emit("kdMeters", {"err": None, "thumb": 0.5})
        self.assertEqual(self.r.js("window.__after"), 0.5)

    def test_a_bad_payload_is_caught_by_its_own_listener(self):
        self.assertIsNone(self.r.emit("kdMeters", "null"))
        self.assertIsNone(self.r.emit("kdInit", "null"))
        self.assertEqual(self.r.texts("w_pitch"), ["+0"])

    def test_meters_switch_off_ignores_the_push(self):
        self.r.js("KDLAB.meters = false")
        self.r.emit("kdMeters", {"err": 4, "thumb": 1})
        self.assertEqual(self.r.texts("w_err", "thumbPct"), ["0.0", "0%"])


if __name__ == "__main__":
    main()
