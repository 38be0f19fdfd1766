"""The tape machine's strip: dials, buttons, the head matrix and gap, and real X input on it."""
from pagecase import PageCase, main


class Buttons(PageCase):
    def test_each_button_sends_its_value_and_lights(self):
        cases = [(".strip [data-dry='1']", "drytape", 1), (".strip [data-dry='0']", "drytape", 0),
                 (".strip [data-stock='3']", "stock", 3), (".strip [data-stock='1']", "stock", 1),
                 (".strip [data-eq='1']", "eqCurve", 1), (".strip [data-ips='7.5']", "ips", 0),
                 (".strip [data-ips='30']", "ips", 2), (".rcol[data-ch='L'] .rb[data-role='play']", "headL", 0),
                 (".rcol[data-ch='TC'] .rb[data-role='repro']", "headTC", 1)]
        for sel, pid, value in cases:
            with self.subTest(sel=sel):
                self.r.clear_sent()
                self.r.dom_click(sel)
                self.assertEqual(self.sets(), [(pid, value)])
                if not sel.startswith(".rcol"):
                    self.assertTrue(self.r.js("document.querySelector(\"%s\").classList.contains('is-on')" % sel))

    def test_all_column_moves_three_heads_and_ready_toggles(self):
        self.r.dom_click(".rcol.rall .rb[data-role='play']")
        self.assertEqual(self.sets(), [("headL", 0), ("headR", 0), ("headTC", 0)])
        self.r.clear_sent()
        self.r.dom_click(".rcol[data-ch='R'] .rb[data-role='ready']")
        self.assertEqual(self.sets(), [("ready", 0)])
        self.assertTrue(self.r.js("document.getElementById('stack').classList.contains('byp')"))
        self.r.clear_sent()
        self.r.dom_click(".rcol.rall .rb[data-role='ready']")
        self.assertEqual(self.sets(), [("ready", 1)])
        self.assertFalse(self.r.js("document.getElementById('stack').classList.contains('byp')"))


class HeadMatrix(PageCase):
    LIT = "Array.from(document.querySelectorAll('.rcol')).map(c => (c.dataset.ch || 'ALL') + ':' +" \
          " Array.from(c.querySelectorAll('.lampled')).map(l => l.classList.contains('lit') ? 1 : 0).join(''))"

    def test_offset_gap_and_lamps(self):
        # heads L, R, TC (1 repro), ips index -> HEAD OFFSET, its colour, GAP
        cases = [((0, 0, 1), 1, "-93.8 ms", "rgb(138, 90, 18)", "94 ms"),
                 ((1, 1, 1), 1, "0.0 ms", "rgb(31, 34, 36)", "94 ms"),
                 ((1, 1, 0), 1, "+93.8 ms", "rgb(138, 90, 18)", "94 ms"),
                 ((1, 0, 0), 0, "+93.8 ms", "rgb(138, 90, 18)", "188 ms"),
                 ((0, 0, 0), 2, "0.0 ms", "rgb(31, 34, 36)", "47 ms")]
        for heads, ips, hoff, colour, gap in cases:
            with self.subTest(heads=heads, ips=ips):
                self.init(headL=heads[0], headR=heads[1], headTC=heads[2], ips=ips)
                self.assertEqual(self.r.texts("hoff", "gapms", "gapin"), [hoff, gap, "1.41"])
                self.assertEqual(self.r.js("getComputedStyle(document.getElementById('hoff')).color"), colour)
        self.init(headL=0, headR=1, headTC=0, ready=1)
        self.assertEqual(self.r.js(self.LIT), ["ALL:100", "L:110", "R:101", "TC:110"])
        self.init(headL=1, headR=1, headTC=1, ready=0)
        self.assertEqual(self.r.js(self.LIT), ["ALL:001", "L:001", "R:001", "TC:001"])


class Dials(PageCase):
    def test_cap_turns_270_degrees_about_noon(self):
        for pid, value, angle in (("servo", 0.05, -135), ("servo", 6, 135), ("mix", 0.5, 0), ("drive", 1.6, 0)):
            with self.subTest(pid=pid, value=value):
                self.init(**{pid: value})
                t = self.r.js("document.querySelector(\".dial[data-knob='%s'] .kc\").style.transform" % pid)
                self.assertAlmostEqual(float(t[len("rotate("):-len("deg)")]), angle, places=2)


class RealInput(PageCase):
    """Real X pointer input: what only the window system does (capture, double-click, host presses)."""

    def dial(self, pid):
        return ".dial[data-knob='%s']" % pid

    def test_a_drag_that_leaves_its_control_keeps_moving_it(self):
        x, y = self.r.center(self.dial("wow"))
        self.r.x_move(x, y)
        self.r.x_button("left", True)
        for step in range(1, 6):
            self.r.x_move(x + 60 * step, y - 10 * step)   # far off the dial, upwards
        self.r.x_move(x + 400, y - 80)
        self.r.x_button("left", False)
        sent = self.r.sent()
        self.assertEqual([p["on"] for n, p in sent if n == "kdGesture"], [True, False])
        self.assertAlmostEqual(self.r.P("wow"), 0.32, places=5)
        self.assertEqual(self.r.texts("v_wow"), ["32 %"])

    def test_double_click_returns_a_dial_to_the_base(self):
        self.r.emit("kdBase", {"scrape": 0.25, "_preset": "* Default"})
        self.init(scrape=0.9)
        x, y = self.r.center(self.dial("scrape"))
        self.r.x_click(x, y, count=2)
        self.assertEqual(self.sets(), [("scrape", 0.25)])
        self.assertEqual(self.r.texts("v_scrape"), ["25 %"])

    def test_control_and_right_clicks_go_to_the_host(self):
        for how in ("control", "right"):
            with self.subTest(how=how):
                x, y = self.r.center(self.dial("noise"))
                self.r.x_move(x, y)
                self.r.clear_sent()
                if how == "control":
                    self.r.x_modifier("Control_L", True)
                self.r.x_button("left" if how == "control" else "right", True)
                self.r.x_move(x, y - 30)
                self.r.x_button("left" if how == "control" else "right", False)
                if how == "control":
                    self.r.x_modifier("Control_L", False)
                sent = [e for e in self.r.sent() if e[0] != "kdHover"]
                self.assertEqual(sent, [("kdParamMouse", {"id": "noise", "down": True, "x": round(x), "y": round(y)}),
                                        ("kdParamMouse", {"id": "noise", "down": False, "x": round(x), "y": round(y)})])
                self.assertEqual(self.r.P("noise"), 0)

    def test_the_wheel_moves_nothing_and_scrolls_nothing(self):
        x, y = self.r.center(self.dial("bias"))
        self.r.x_move(x, y)
        self.r.clear_sent()
        for _ in range(3):
            self.r.x_wheel("wheel-down")
        self.assertEqual(self.sets(), [])
        self.assertEqual(self.r.js("[scrollX, scrollY, document.scrollingElement.scrollTop]"), [0, 0, 0])


if __name__ == "__main__":
    main()
