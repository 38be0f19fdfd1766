"""The delay unit: knob angles, toggles and chips, the step pair, the delay window and the RATE lamp."""
from pagecase import PageCase, main


def angle(r, sel):
    t = r.js("document.querySelector(%r).style.transform" % sel)
    return float(t[len("rotate("):-len("deg)")])


class Knobs(PageCase):
    def test_angles(self):
        cases = [("#kManual .kimg", dict(sweep=-1), -148.5), ("#kManual .kimg", dict(sweep=0.5), 74.25),
                 ("#kDepth .kimg", dict(lfoDepth=5), 0), ("#kDepth .kimg", dict(lfoDepth=10), 148.5),
                 ("#kRate .kimg", dict(lfoRate=1), 0), ("#kRate .kimg", dict(lfoRate=0.1), -148.5),
                 ("#kWaveform .kimg", dict(waveform=1), 148.5), ("#kLevel .kimg", dict(level=0), -135),
                 ("#kFeedback .kimg", dict(regen=0.9), 135), ("#kOutmix .kimg", dict(outmix=0.5), 0)]
        for sel, values, deg in cases:
            with self.subTest(sel=sel, values=values):
                self.init(**values)
                self.assertAlmostEqual(angle(self.r, sel), deg, places=2)

    def test_chips(self):
        self.init(level=0.5, outmix=0.25, regen=0.45, x2=1, hicut=1, rpt=1, power=0, fbinv=1, dlyinv=1, clkmode=1)
        self.assertEqual(self.r.texts("v_level", "v_outmix", "v_regen", "v_x2", "v_hicut", "v_rpt", "v_power",
                                      "v_fbinv", "v_dlyinv", "v_setmode"),
                         ["50 %", "25 %", "50 %", "X2", "6 kHz", "\u221e RPT", "OFF", "FB \u2212", "DLY \u2212", "CLK"])
        self.init(x2=0, hicut=0, rpt=0, power=1, fbinv=0, dlyinv=0, clkmode=0)
        self.assertEqual(self.r.texts("v_x2", "v_hicut", "v_rpt", "v_power", "v_fbinv", "v_dlyinv", "v_setmode"),
                         ["X1", "FLAT", "OFF", "ON", "FB +", "DLY +", "DLY"])

    def test_a_chip_shows_only_while_its_zone_is_dragged_or_hovered(self):
        chip = "getComputedStyle(document.getElementById('v_level')).opacity"
        self.assertEqual(self.r.js(chip), "0")
        self.r.dom_drag(".pz[data-zone='level']", [2], end=None)
        self.assertTrue(self.r.js("document.querySelector(\".pz[data-zone='level']\").classList.contains('drag')"))


class Toggles(PageCase):
    def test_each_zone_flips_its_switch(self):
        for zone, pid, default in (("x2tog", "x2", 0), ("hicuttog", "hicut", 0), ("rpttog", "rpt", 0),
                                   ("powtog", "power", 1), ("fbinvtog", "fbinv", 0), ("dlyinvtog", "dlyinv", 0),
                                   ("clkmodetog", "clkmode", 0)):
            with self.subTest(zone=zone):
                self.r.clear_sent()
                self.r.dom_click(".pz[data-zone='%s']" % zone)
                self.r.dom_click(".pz[data-zone='%s']" % zone)
                self.assertEqual(self.sets(), [(pid, 1 - default), (pid, default)])


class StepPair(PageCase):
    def test_delay_mode_steps_park_and_repeats_while_held(self):
        self.r.dom_click(".pstep[data-step='1']")
        self.assertEqual(self.sets(), [("park", 94.75)])
        self.r.clear_sent()
        self.r.pointer(".pstep[data-step='-1']", "pointerdown")
        self.r.tick(89)
        self.assertEqual(len(self.sets()), 1, "the press is one step")
        self.r.tick(1)
        self.r.tick(180)
        self.assertEqual([v for _, v in self.sets()], [93.75, 92.75, 91.75, 90.75])
        self.r.pointer(".pstep[data-step='-1']", "pointerleave")
        self.r.tick(1000)
        self.assertEqual(len(self.sets()), 4, "leaving ends the hold")

    def test_a_lost_release_stops_the_repeat(self):
        self.r.pointer(".pstep[data-step='1']", "pointerdown")
        self.r.js("window.dispatchEvent(new FocusEvent('blur'))")
        self.r.tick(1000)
        self.assertEqual(len(self.sets()), 1)
        # A press while an older one is still registered stops the older repeat first.
        self.r.clear_sent()
        self.r.pointer(".pstep[data-step='1']", "pointerdown")
        self.r.pointer(".pstep[data-step='-1']", "pointerdown")
        self.r.tick(95)
        self.assertEqual([v for _, v in self.sets()], [95.75, 94.75, 93.75])

    def test_clock_mode_walks_the_fraction(self):
        self.init(clkmode=1)
        self.r.emit("kdMeters", {"delay": 94})
        self.assertEqual(self.r.texts("pcmDigits"), ["1  1"])
        nums, dens = [], []
        for _ in range(6):
            self.r.dom_click(".pstep[data-step='-1']")
            self.r.emit("kdMeters", {"delay": 94})
            nums.append(self.r.texts("pcmDigits")[0].split()[0])
        for _ in range(7):
            self.r.dom_click(".pstep[data-step='1']")
            self.r.emit("kdMeters", {"delay": 94})
            dens.append(self.r.texts("pcmDigits")[0].split()[1])
        self.assertEqual(nums, ["3", "5", "7", "9", "1", "3"])
        self.assertEqual(dens, ["2", "4", "16", "32", "64", "1", "2"])


class DelayWindow(PageCase):
    def test_reads_the_delay_with_four_digits(self):
        for delay, text in ((94.4, "0094"), (1199.6, "1200"), (-3, "0000"), (7, "0007")):
            with self.subTest(delay=delay):
                self.r.emit("kdMeters", {"delay": delay})
                self.assertEqual(self.r.texts("pcmDigits"), [text])

    def test_a_missing_or_non_finite_delay_leaves_it(self):
        self.r.emit("kdMeters", {"delay": 250})
        for payload in ({}, {"delay": None}, {"delay": "12"}, {"delay": float("inf")}):
            with self.subTest(payload=payload):
                self.assertIsNone(self.r.emit("kdMeters", payload))
                self.assertEqual(self.r.texts("pcmDigits"), ["0250"])

    def test_lcd_switch_off_stops_the_writes(self):
        self.r.js("KDLAB.lcd = false")
        self.r.emit("kdMeters", {"delay": 250})
        self.assertEqual(self.r.texts("pcmDigits"), ["0094"])


class RealInput(PageCase):
    def test_a_knob_dragged_off_the_panel_follows_the_pointer(self):
        x, y = self.r.center("#kDepth")
        self.r.x_move(x, y)
        self.r.x_button("left", True)
        self.r.x_move(x - 150, y - 60)
        self.r.x_move(x - 150, y - 160)   # above the panel, over the strip
        self.r.x_button("left", False)
        self.assertAlmostEqual(self.r.P("lfoDepth"), 160 * 0.04, places=5)
        self.assertEqual([p["on"] for n, p in self.r.sent() if n == "kdGesture"], [True, False])
        self.assertEqual(self.r.P("wow"), 0, "the strip under the pointer never moved")

    def test_double_click_on_the_delay_window_returns_park_to_the_base(self):
        self.r.emit("kdBase", {"park": 250, "_preset": "* Slow"})
        x, y = self.r.center("#pcmDigits")
        self.r.x_click(x, y, count=2)
        self.assertEqual(self.sets(), [("park", 250)])


class RateLamp(PageCase):
    LAMP = "['on', 'env'].filter(c => document.getElementById('rateLed').classList.contains(c)).join()"

    def samples(self, every_ms, count):
        out = []
        for _ in range(count):
            self.r.tick(every_ms)
            out.append(self.r.js(self.LAMP))
        return out

    def test_blinks_at_rate_and_holds_green_in_the_detent(self):
        self.init(lfoRate=2)
        # Two cycles a second: on for the first half of each 500 ms cycle.
        seen = self.samples(50, 20)
        self.assertEqual(seen.count("on"), 10)
        self.assertEqual(seen[0:4], ["on"] * 4)
        self.init(waveform=0.5)
        self.assertEqual(set(self.samples(50, 10)), {"env"})
        # Dragged one detent's travel out, it blinks again.
        self.r.dom_drag("#kWaveform", [6])
        self.assertNear(self.r.P("waveform"), 0.536)
        self.assertIn("", self.samples(50, 10))

    def test_dark_without_power_or_in_bypass(self):
        self.init(power=0, lfoRate=2)
        self.assertEqual(set(self.samples(50, 12)), {""})
        self.init(power=1, ready=0, waveform=0.5)
        self.r.tick(20)
        self.assertTrue(self.r.js("document.getElementById('stack').classList.contains('byp')"))
        self.assertEqual(self.r.js(self.LAMP), "env")
        # Neither lit face (the red one before, the green one after) shows in bypass.
        shown = self.r.js("['::before', '::after'].map((p) => getComputedStyle(document.getElementById('rateLed'), p).visibility)")
        self.assertEqual(shown, ["hidden", "hidden"])


if __name__ == "__main__":
    main()
