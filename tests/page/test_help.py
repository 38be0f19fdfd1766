"""HELP mode (the texts, how a control finds its text, the tip) and the one-off notices."""
import json
import re

from pagecase import PageCase, main

KEYS = ["sweep", "#pcmDigits", "step", "knob:lfoRate", "knob:lfoDepth", "#kWaveform", "zone:x2tog",
        "zone:hicuttog", "zone:rpttog", "zone:powtog", "zone:level", "zone:regen", "zone:outmix",
        "zone:fbinvtog", "zone:dlyinvtog", "zone:clkmodetog", "knob:mix", "#invBtn", "dry", "ips", "stock",
        "eq", "knob:bias", "knob:drive", "knob:wow", "knob:flutter", "knob:scrape", "knob:noise",
        "knob:servo", "knob:range", "head:ready", "head:play", "head:repro", "#offUp", "#offDn", "#offClr",
        "#lockWinBtn", "#nullBtn", "#chaseBtn", "#envPhaseBtn", "#vspdDn", "#vspdUp", "#w_vspd", "tcsrc",
        "#thumbRock", "#thumbHardRock", "#resyncBtn", "chase", "#nullMeter", "#regABtn", "#regBBtn",
        "#learnBtn", "#presetSave", "#kdUndo", "#kdRedo", "#kdWinPct", "#kdRigCopy", "#kdRigPaste",
        "#kdReport", "#kdSettings", "#kdLive", "#kdAutoChase", "#kdAutoZero", "#kdManualBtn", "#helpBtn",
        "#tcSrcBtn"]

QUOTED = {
    "step": "± 1 ms — steps the parked delay one millisecond. Hold to repeat.",
    "zone:regen": "FEEDBACK — recirculates delayed code into the input.",
    "zone:fbinvtog": "FB INV — flips the polarity of what feeds back.",
    "zone:dlyinvtog": "DLY INV — flips the polarity of the delayed output. Inaudible here: timecode is polarity-insensitive.",
    "zone:clkmodetog": "SET MODE — swaps the display and the step buttons between delay time (DLY) and clock fraction (CLK).",
    "eq": "EQ — reproduce curve. NAB is the American standard, CCIR/IEC the European one.",
    "head:ready": "READY — linked across the machine. Lit passes signal; dark hard-bypasses the whole rig.",
    "#offClr": "CLR — zeroes the standing sync offset.",
    # The two below name no other maker's equipment: the synchroniser, and hosts in general.
    "#resyncBtn": "DROP SYNC — hold: the transport drops out of play and the tape falls away under the mix. Release: it spools back and the synchroniser chases back in at the selected CHASE SPEED.",
    "#learnBtn": "MIDI LEARN — arm it, then move a hardware control and that CC drives the sweep. Built in because not every host offers a learn of its own.",
    "#regABtn": "A — park register. Tap to recall the stored delay, hold to store the current one. A big recall breaks lock and the servo rides in at the selected chase speed.",
    "#regBBtn": "B — park register. Tap to recall the stored delay, hold to store the current one. A big recall breaks lock and the servo rides in at the selected chase speed.",
    "#kdRigPaste": "PASTE — loads a rig from the clipboard. If what is there is not a rig the button says so and nothing on the panel moves.",
    "#kdManualBtn": "MANUAL — opens the KELDRA manual in your browser.",
    "#helpBtn": "HELP — this. Click it again, or press Escape, to turn the descriptions off.",
    "#kdReport": "SEND REPORT — opens a draft in your own mail program with the version, the host, the sample rate and the tail of the log already in it. Nothing is sent until you press send, and nothing leaves this machine on its own.",
}
GEN_ON = ("GEN ON — the TC SOURCE switch: each press walks the clock on one, DAW to GEN to TAPE and round again, "
          "and the three lamps above say where you are. ")
MAKERS = re.compile(r"\b(lynx|lexicon|pcm ?42|studer|a827|pro tools|avid|ampex|quantegy|basf|emtec)\b",
                    re.I)
# The form of a text: the panel name ("thumb" as printed), an em dash with blanks, then sentences.
FORM = re.compile(r"^(thumb|± 1 ms|[^a-z—]+) — \S.*[.)]$", re.S)

CHASE = "ZERO CHASE was pressed for you because VARI-SPEED came back to 100 %. You can turn that off in SETTINGS."
ZERO = "Going into VARI-SPEED zeroes DEPTH and MIX for you. You can turn that off in SETTINGS."


def on(sel):
    return "document.querySelector(%s).classList.contains('on')" % json.dumps(sel)


class Texts(PageCase):
    def test_keys_in_order_and_quoted_texts(self):
        table = self.r.js("KD.HELP")
        self.assertEqual(list(table), KEYS)
        for key, text in QUOTED.items():
            with self.subTest(key=key):
                self.assertEqual(table[key], text)
        self.assertEqual(table["#tcSrcBtn"], GEN_ON + table["tcsrc"])
        for key, text in table.items():
            with self.subTest(key=key):
                self.assertRegex(text, FORM)
                self.assertNotRegex(text, MAKERS)
                self.assertNotIn("TimeLine", text)
                if key.startswith("#"):
                    self.assertTrue(self.r.js("!!document.getElementById(%s)" % json.dumps(key[1:])), key)

    def test_every_control_of_the_page_finds_a_text(self):
        controls = self.r.js(
            "Array.from(document.querySelectorAll('[data-knob], [data-lfoknob], [data-sweep], [data-zone], [data-step],"
            " [data-chase], [data-tcsrc], [data-ips], [data-stock], [data-eq], [data-dry], .rb[data-role],"
            " .lxbtn[id], .rock, .lcdwin[id], #pcmDigits, #presetbar .kbtn, #presetName, #kdWinPct, .kdrow span, .kdck'))"
            ".map(e => { const t = KD.helpFor(e); return [e.id || e.className + ':' + e.textContent.slice(0, 12), t]; })")
        self.assertGreater(len(controls), 80)
        plates = {"LEADER", "FOLLOWER"}
        missing = [name for name, text in controls if not text and not any(p in name for p in plates)]
        # The windows that only show a reading, and the preset drop-down and name field, have no text.
        self.assertEqual(sorted(missing), sorted(["w_sign", "w_ms", "w_err", "w_lockwin", "presetBtn", "presetName",
                                                  "w_pitch", "w_errms"]))
        for name, text in controls:
            if text:
                with self.subTest(control=name):
                    self.assertRegex(text, FORM)

    def test_resolution(self):
        table = self.r.js("KD.HELP")
        cases = [("[data-tcsrc='1']", table["tcsrc"]), ("[data-tcsrc='1'] span", table["tcsrc"]),
                 ("#tcSrcBtn", GEN_ON + table["tcsrc"]),
                 (".rcol[data-ch='L'] .rb[data-role='play']", table["head:play"]),
                 (".rcol[data-ch='TC'] .rb[data-role='play']", table["head:play"]),
                 (".rcol.rall .rb[data-role='play']", table["head:play"]),
                 (".rcol.rall .rb[data-role='ready']", table["head:ready"]),
                 ("label[for='kdLive'] span", table["#kdLive"]), ("#kdLive", table["#kdLive"]),
                 ("label[for='kdAutoZero'] span", table["#kdAutoZero"]),
                 (".pz[data-zone='level'] .pchip", table["zone:level"]), (".pstep[data-step='1'] .pchip", table["step"]),
                 ("#kManual img", table["sweep"]), ("#kRate", table["knob:lfoRate"]), ("#kWaveform", table["#kWaveform"]),
                 (".dial[data-knob='mix'] .kc", table["knob:mix"]), ("[data-chase='2']", table["chase"]),
                 (".strip [data-stock='2']", table["stock"]), (".strip [data-dry='0']", table["dry"]),
                 ("#nlA2", table["#nullMeter"]), ("#ledInv", table["#invBtn"]), ("#thumbPct", table["#thumbRock"]),
                 ("#kdWinPctTxt", table["#kdWinPct"]), ("#kdCapTxt", None), (".strip .sh", None), ("#kLevel", None)]
        for sel, text in cases:
            with self.subTest(sel=sel):
                self.assertEqual(self.r.js("KD.helpFor(document.querySelector(%s))" % json.dumps(sel)), text)


class Mode(PageCase):
    def test_prefs_set_help_without_an_echo_and_the_button_tells(self):
        armed = "document.getElementById('helpBtn').classList.contains('armed')"
        self.assertFalse(self.r.js(armed), "off at load")
        self.r.emit("kdPrefs", {"helpOn": True, "seenChaseTip": True, "seenZeroTip": False})
        self.assertTrue(self.r.js(armed))
        self.r.emit("kdPrefs", {"helpOn": "yes"})
        self.assertTrue(self.r.js(armed), "a helpOn that is no bool changes nothing")
        self.assertEqual(self.r.sent(), [])
        self.r.dom_click("#helpBtn")
        self.assertFalse(self.r.js(armed))
        self.r.dom_click("#helpBtn")
        self.assertEqual(self.r.sent(), [("kdPrefSet", {"key": "helpOn", "value": False}),
                                         ("kdPrefSet", {"key": "helpOn", "value": True})])
        self.r.run("kdHelpMode(false, false)")
        self.assertFalse(self.r.js(armed))
        self.assertEqual(len(self.r.sent()), 2)

    def test_no_native_tooltip_while_help_is_on_or_the_focus_is_away(self):
        # WebKit shows an element's title as a tooltip of its own over the page's tip: while HELP
        # is on no element keeps one, also one given after HELP came on, as the pointer comes to it.
        titles = "Array.from(document.querySelectorAll('[title]')).map(e => e.id + '=' + e.title).sort()"
        before = self.r.js(titles)
        self.assertIn("kdRigCopy=Copy the whole rig to the clipboard", before)
        self.r.emit("kdPrefs", {"helpOn": True})
        self.assertEqual(self.r.js(titles), [])
        self.r.run("document.getElementById('kdRigPaste').title = 'Paste it'")
        self.r.x_move(*self.r.center("#kdRigPaste"))
        self.assertEqual(self.r.js(titles), [])
        self.r.emit("kdPrefs", {"helpOn": False})
        self.assertEqual(self.r.js(titles),
                         sorted("kdRigPaste=Paste it" if t.startswith("kdRigPaste=") else t for t in before),
                         "every title is back, the one given meanwhile as it was given")
        # With the focus gone to a box of the app, none shows over the rack either, until it is back.
        self.r.run("window.dispatchEvent(new Event('blur'))")
        self.assertEqual(self.r.js(titles), [])
        self.r.run("window.dispatchEvent(new Event('focus'))")
        self.assertIn("kdRigCopy=Copy the whole rig to the clipboard", self.r.js(titles))
        self.r.emit("kdPrefs", {"helpOn": True})
        self.r.run("window.dispatchEvent(new Event('blur'))")
        self.r.run("window.dispatchEvent(new Event('focus'))")
        self.assertEqual(self.r.js(titles), [], "HELP still holds them")

    def test_escape_switches_off_but_not_from_the_speed_field(self):
        self.r.emit("kdPrefs", {"helpOn": True})
        self.r.x_click(*self.r.center("#kdCapTxt"))
        self.r.pointer("#w_vspd", "dblclick")
        self.assertEqual(self.r.js("document.activeElement.tagName"), "INPUT")
        self.r.clear_sent()
        self.r.x_key("Escape", True)
        self.r.x_key("Escape", False)
        self.assertEqual(self.r.js("document.querySelectorAll('#w_vspd input').length"), 0, "the field closed")
        self.assertTrue(self.r.js("KD.help.on"))
        self.assertNotIn("kdPrefSet", self.names())
        self.r.x_key("Escape", True)
        self.r.x_key("Escape", False)
        self.assertFalse(self.r.js("KD.help.on"))
        self.assertEqual([p for n, p in self.r.sent() if n == "kdPrefSet"], [{"key": "helpOn", "value": False}])

    def tip(self):
        return self.r.js("(function(){ const t = document.getElementById('kdHelpTip'); const r = t.getBoundingClientRect();"
                         " return [t.classList.contains('on'), t.textContent, r.left, r.top, r.width, r.height]; })()")

    def test_tip_follows_the_pointer_inside_the_viewport(self):
        self.r.emit("kdPrefs", {"helpOn": True})
        table = self.r.js("KD.HELP")
        shown, text, x, y, w, h = self.tip()
        self.assertFalse(shown)
        px, py = self.r.pointer(".dial[data-knob='wow']", "pointerover")
        shown, text, x, y, w, h = self.tip()
        self.assertEqual((shown, text), (True, table["knob:wow"]))
        self.assertEqual((x, y), (px + 14, py + 14))
        self.assertLessEqual(w, 260)
        # Near the right and bottom edges the tip goes to the other side of the pointer.
        for sel, opts in (("#kdSettings", {}), (".witem[data-pct='60']", {}), ("#thumbHardRock", {}),
                          ("#presetbar", {"x": 1515, "y": 4})):
            with self.subTest(sel=sel):
                self.r.pointer(sel, "pointermove", **opts)
                shown, text, x, y, w, h = self.tip()
                if not shown:
                    continue
                self.assertGreaterEqual(x, 6)
                self.assertGreaterEqual(y, 6)
                self.assertLessEqual(x + w, 1520 - 6 + 0.5)
                self.assertLessEqual(y + h, 536 - 6 + 0.5)
        self.r.pointer("#thumbHardRock", "pointermove")
        shown, text, x, y, w, h = self.tip()
        self.assertTrue(shown)
        self.assertLessEqual(y + h, 536 - 6)
        # No text: hidden, not an old one left standing.
        self.r.pointer("#kdCapTxt", "pointermove")
        self.assertFalse(self.tip()[0])
        self.r.pointer("#offClr", "pointermove")
        self.assertTrue(self.tip()[0])
        self.r.pointer("#stack", "pointerout")
        self.assertFalse(self.tip()[0], "the pointer left the window")
        self.r.pointer("#offClr", "pointermove")
        self.r.dom_click("#helpBtn")
        self.assertFalse(self.tip()[0], "switching off hides it")
        self.r.pointer("#offClr", "pointermove")
        self.assertFalse(self.tip()[0])
        self.r.dom_click("#helpBtn")
        self.r.run("KDLAB.tip = false")
        self.r.pointer("#offUp", "pointermove")
        self.assertFalse(self.tip()[0])


class Notices(PageCase):
    def bubble(self):
        return self.r.js("(function(){ const t = document.getElementById('kdTipBubble'); const r = t.getBoundingClientRect();"
                         " return [t.classList.contains('on'), t.classList.contains('warn'), t.textContent, r.left, r.top, r.width, r.height]; })()")

    def test_notices(self):
        cases = [({"which": "chase"}, "kdTip", CHASE, False, "#chaseBtn"),
                 ({"which": "zero"}, "kdTip", ZERO, False, "#kDepth"),
                 ({"name": "x"}, "kdPresetSaveFailed", "The preset couldn't be saved.", True, "#presetSave"),
                 ({"name": "x"}, "kdPresetLoadFailed", "The preset couldn't be loaded.", True, "#presetBtn")]
        for payload, name, text, warn, anchor in cases:
            with self.subTest(name=name, payload=payload):
                self.r.load()
                self.r.emit(name, payload)
                shown, is_warn, got, x, y, w, h = self.bubble()
                self.assertEqual((shown, is_warn, got), (True, warn, text))
                self.under_or_over(anchor)
        for payload in ({"which": "other"}, {"which": 3}, {}):
            with self.subTest(payload=payload):
                self.r.load()
                self.r.emit("kdTip", payload)
                self.assertFalse(self.bubble()[0])
        self.r.run("kdBubbleAt('#noSuchControl', 'x', false)")
        self.assertFalse(self.bubble()[0], "a missing anchor shows nothing")

    def under_or_over(self, anchor):
        """The bubble sits under its control as drawn, or over it where the window ends: the element
        just past the bubble's edge that faces the control, over the control's centre (and over the
        bubble's own centre unless the window's side pushed it aside), is the control."""
        _on, _warn, _text, x, y, w, h = self.bubble()
        r = self.r.js("(function(){ const r = KD.drawnRect(document.querySelector(%s)); return [r.left, r.top, r.width, r.height]; })()"
                      % json.dumps(anchor))
        cx = r[0] + r[2] / 2
        self.assertTrue(x <= cx <= x + w)
        under = y >= r[1] + r[3]
        if under:
            self.assertAlmostEqual(y, r[1] + r[3] + 10, delta=1)
        else:
            self.assertAlmostEqual(y + h, r[1] - 10, delta=1)
        edge = y - 11 if under else y + h + 11
        for px in [cx] + ([x + w / 2] if x > 6 else []):
            hit = self.r.js("(function(){ const e = document.elementFromPoint(%r, %r); return !!(e && e.closest(%s)); })()"
                            % (px, edge, json.dumps(anchor)))
            self.assertTrue(hit, "the element next to the bubble at x %r is %s" % (px, anchor))
        return under

    def test_chase_notice_sits_at_zero_chase_as_drawn(self):
        # The synchroniser row is inside a CSS zoom: its layout rectangles come back divided by it.
        for size, under in (((1520, 800), True), ((1520, 536), False), ((2280, 789), False)):
            with self.subTest(size=size):
                self.r.resize(*size)
                self.r.load()
                self.r.emit("kdTip", {"which": "chase"})
                self.assertEqual(self.under_or_over("#chaseBtn"), under)

    def test_time_and_a_second_notice(self):
        self.r.emit("kdTip", {"which": "chase"})
        first = self.bubble()
        self.r.tick(5000)
        self.r.emit("kdTip", {"which": "zero"})
        second = self.bubble()
        self.assertEqual(second[2], ZERO)
        self.assertNotEqual(first[3:5], second[3:5], "moved to the new control")
        self.r.tick(7999)
        self.assertTrue(self.bubble()[0], "its 8 s started again")
        self.r.tick(1)
        self.assertEqual(self.bubble()[:2], [False, False])
        self.r.emit("kdPresetSaveFailed", {})
        self.r.tick(8000)
        self.assertEqual(self.bubble()[:2], [False, False], "hiding clears the warn look")

    def test_a_press_hides_it_and_still_acts(self):
        self.r.emit("kdTip", {"which": "zero"})
        _on, _warn, _text, x, y, w, h = self.bubble()
        self.assertFalse(self.r.js("!!document.elementFromPoint(%r, %r).closest('#kdOverlay')" % (x + w / 2, y + h / 2)))
        self.r.clear_sent()
        bx, by = self.r.center(".strip [data-stock='3']")
        self.r.x_click(bx, by)
        self.assertFalse(self.bubble()[0])
        self.assertEqual(self.sets(), [("stock", 3)])


class Look(PageCase):
    def test_help_over_the_synchroniser_with_settings_open(self):
        self.init(_version="0.3.82", live=0, autochase=1, autozero=1)
        self.r.emit("kdBase", {"_preset": "* Default"})
        self.r.emit("kdHistory", {"undo": True, "redo": False, "undoLabel": "MIX", "redoLabel": ""})
        self.r.emit("kdPrefs", {"helpOn": True})
        self.r.emit("kdMeters", {"ips": 15, "delay": 94, "err": 0.3, "lock": True, "liveMs": 4})
        self.r.tick(700)
        self.r.dom_click("#kdSettings")
        self.r.pointer("#lockWinBtn", "pointermove")
        self.assertTrue(self.r.js(on("#kdHelpTip")))
        print("screenshot:", self.r.snapshot("frame-help-settings-1520x536.png"))

    def test_update_banner_at_the_smallest_window(self):
        self.r.resize(900, 330)
        self.r.load()
        self.init(_version="0.3.82")
        self.r.emit("kdBase", {"_preset": "* Slow Jet"})
        self.r.emit("kdUpdate", {"version": "0.4.0", "notes": "Smoother chase at 7.5 ips; the key panel remembers its place."})
        self.r.emit("kdMeters", {"ips": 15, "delay": 94, "err": 0.3, "lock": True, "liveMs": 4, "dl": 0.37})
        self.r.tick(700)
        x, y, w, h = self.r.rect("#stack")
        self.assertLessEqual(y + h, 330 + 0.5)
        print("screenshot:", self.r.snapshot("frame-update-900x330.png"))


if __name__ == "__main__":
    main()
