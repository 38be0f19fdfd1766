"""The page's model and shared laws: bridge, handshake, resources, drags, bubble, hover, host presses."""
import json
import math
import os
import re

from pagecase import PageCase, main, pagerunner


class Handshake(PageCase):
    def setUp(self):
        self.r = PageCase.runner
        self.r.resize(1520, 536)
        self.r.load(cold=True)

    def test_listeners_then_keymap_request_then_ready(self):
        sent = self.r.sent()
        self.assertEqual(self.names(sent)[:2], ["kdKeymapGet", "kdReady"])
        # The ready event's fixed text, by which the editor tells how the view's helper reads texts.
        self.assertEqual(sent[1][1], {"probe": "\u00e9"})
        self.assertIn(("kdFit", {"natW": 1900, "natH": 632, "chromeH": 31}), sent)
        # The start-up fits that follow report nothing new.
        self.r.clear_sent()
        self.r.tick(700)
        self.assertEqual(self.r.sent(), [])

    def test_every_request_is_in_the_resource_table(self):
        log = self.r.requests
        self.assertEqual(log[0], "/")
        assets = {"/assets/" + name for name in pagerunner.IMAGES}
        self.assertEqual(set(log[1:]), assets, "the page asks for the eleven images and nothing else")

    def test_the_eleven_images_are_shown(self):
        missing = [n for n in pagerunner.IMAGES if not os.path.isfile(os.path.join(pagerunner.ASSETS, n))]
        if missing:
            self.skipTest("page/assets lacks " + ", ".join(missing))
        shown = self.r.js("Array.from(document.images).filter(i => i.complete && i.naturalWidth > 0)"
                          ".map(i => i.getAttribute('src'))")
        for name in pagerunner.IMAGES[:9]:
            self.assertIn("assets/" + name, shown)
        for name in ("brushed-v2.png", "wear.png"):
            self.assertTrue(self.r.js("Array.from(document.querySelectorAll('.strip, .strip .wear'))"
                                      ".some(e => getComputedStyle(e).backgroundImage.includes('" + name + "'))"))

    def test_the_only_outside_references_are_assets(self):
        with open(pagerunner.PAGE, encoding="utf-8") as f:
            page = f.read()
        refs = set(re.findall(r'(?<![\w-])(?:src|href)="([^"]+)"', page))
        refs |= set(re.findall(r'url\("?([^")]+)"?\)', page))
        self.assertTrue(refs)
        for ref in refs:
            self.assertTrue(ref.startswith("assets/"), ref)


class Mirror(PageCase):
    def test_init_merges_and_repaints(self):
        self.init(servo=2.5, drive=3, _version="0.3.82", _standalone=False)
        self.assertEqual(self.r.texts("v_servo", "v_drive", "v_range"), ["2.50 s", "9.5 dB", "53 %"])
        self.assertEqual(self.r.P("_version"), "0.3.82")

    def test_value_from_the_editor_is_shown_as_it_comes_and_clamped_at_the_next_move(self):
        self.init(mix=1.5)
        self.assertEqual(self.r.texts("v_mix"), ["150 %"])
        self.r.dom_drag(".dial[data-knob='mix']", [1])
        self.assertEqual(self.sets(), [("mix", 1)])

    def test_value_texts(self):
        cases = [("servo", 1.2, "1.20 s"), ("range", 0.55, "53 %"), ("range", 0.05, "0 %"),
                 ("wow", 0.125, "13 %"), ("regen", 0.45, "50 %"), ("drive", 1, "0.0 dB"),
                 ("drive", 3, "9.5 dB"), ("drive", 0.2, "-14.0 dB"), ("lfoDepth", 2.25, "2.3"),
                 ("lfoRate", 0.5, "0.50 Hz"), ("waveform", 0.05, "SINE"), ("waveform", 0.95, "SQUARE"),
                 ("waveform", 0.5, "ENV"), ("waveform", 0.44, "ENV"), ("waveform", 0.3, "0.30"),
                 ("sweep", -0.5, "\u221250 %"), ("sweep", 0, "+0 %"), ("sweep", 0.255, "+26 %")]
        for pid, v, text in cases:
            with self.subTest(pid=pid, v=v):
                self.assertEqual(self.r.js("KD.VFMT[%s](%r)" % (json.dumps(pid), v)), text)


class DragLaws(PageCase):
    # control, parameter, its default
    CONTROLS = [(".dial[data-knob='servo']", "servo", 1.2), (".dial[data-knob='range']", "range", 0.55),
                (".dial[data-knob='drive']", "drive", 1.0), ("#kManual", "sweep", 0.0),
                ("#kDepth", "lfoDepth", 0.0), (".pz[data-zone='level']", "level", 1.0),
                (".pz[data-zone='regen']", "regen", 0.0), ("#pcmDigits", "park", 93.75),
                ("#w_lockwin", "lockWin", 40.0)]
    FINE = {"servo": 0.02, "range": 0.004, "drive": 0.012, "sweep": 0.008, "lfoDepth": 0.04,
            "level": 0.006, "regen": 0.004, "park": 2.0, "lockWin": 0.35}
    RANGE = {"servo": (0.05, 6), "range": (0.05, 1), "drive": (0.2, 3), "sweep": (-1, 1), "lfoDepth": (0, 10),
             "level": (0, 1), "regen": (0, 0.9), "park": (0.5, 1200), "lockWin": (1, 75)}

    def test_travel_and_range_ends(self):
        for sel, pid, default in self.CONTROLS:
            with self.subTest(pid=pid):
                self.r.load()
                lo, hi = self.RANGE[pid]
                fine = self.FINE[pid]
                self.r.dom_drag(sel, [-3])
                self.assertNear(self.r.P(pid), max(lo, default - 3 * fine), 5)
                self.r.dom_drag(sel, [100000, -1])
                self.assertNear(self.r.P(pid), hi - fine, 5, "no travel is banked past the end")
                self.r.dom_drag(sel, [-100000])
                self.assertEqual(self.r.P(pid), lo)
                self.assertEqual(self.sets()[-1], (pid, lo))

    def test_waveform_detent(self):
        # From exactly 0.5: 5 px stay in the indent, 6 px leave it.
        self.init(waveform=0.5)
        self.r.dom_drag("#kWaveform", [5])
        self.assertEqual(self.r.P("waveform"), 0.5)
        self.r.dom_drag("#kWaveform", [6])
        self.assertNear(self.r.P("waveform"), 0.536)
        self.init(waveform=0.5)
        self.r.dom_drag("#kWaveform", [-6])
        self.assertNear(self.r.P("waveform"), 0.464)
        # One pixel up from 0.46 snaps to exactly 0.5.
        self.init(waveform=0.46)
        self.r.dom_drag("#kWaveform", [1])
        self.assertEqual(self.r.P("waveform"), 0.5)

    def test_rate_drags_by_ratio(self):
        self.r.dom_drag("#kRate", [100])
        self.assertNear(self.r.P("lfoRate"), 0.5 * math.exp(0.6), 5)
        self.assertEqual(self.r.texts("v_servo"), ["1.20 s"])
        self.r.load()
        self.r.dom_drag("#kRate", [-100])
        self.assertNear(self.r.P("lfoRate"), 0.5 * math.exp(-0.6), 5)

    def test_bubble_equals_readout(self):
        self.r.pointer(".dial[data-knob='drive']", "pointerdown")
        for _ in range(7):
            self.r.js("0")
            x, y, w, h = self.r.rect(".dial[data-knob='drive']")
            self.r.pointer(".dial[data-knob='drive']", "pointermove", y=y + h / 2 - 13)
        bubble, readout = self.r.texts("knobBubble", "v_drive")
        self.assertEqual(bubble, readout)
        self.assertTrue(self.r.js("document.getElementById('knobBubble').classList.contains('on')"))
        self.r.pointer(".dial[data-knob='drive']", "pointerup")
        self.r.tick(399)
        self.assertTrue(self.r.js("document.getElementById('knobBubble').classList.contains('on')"))
        self.r.tick(2)
        self.assertFalse(self.r.js("document.getElementById('knobBubble').classList.contains('on')"))

    def test_bubble_switch_off_hides_it(self):
        self.r.js("KDLAB.bubble = false")
        self.r.dom_drag(".dial[data-knob='drive']", [3], end=None)
        self.assertFalse(self.r.js("document.getElementById('knobBubble').classList.contains('on')"))


class Events(PageCase):
    def test_gesture_envelope(self):
        x, y = self.r.dom_drag(".dial[data-knob='servo']", [2, 1])
        sent = self.r.sent()
        x0, y0 = x, y + 3
        self.assertEqual(sent, [
            ("kdGesture", {"id": "servo", "on": True}),
            ("kdParamMouse", {"id": "servo", "down": True, "x": x0, "y": y0}),
            ("kdSet", {"id": "servo", "value": sent[2][1]["value"]}),
            ("kdSet", {"id": "servo", "value": sent[3][1]["value"]}),
            ("kdGesture", {"id": "servo", "on": False}),
            ("kdParamMouse", {"id": "servo", "down": False, "x": -1, "y": -1}),
        ])
        self.assertNear(sent[3][1]["value"], 1.26, 5)

    def test_click_sends_a_lone_set(self):
        self.r.dom_click(".strip [data-stock='2']")
        self.assertEqual(self.r.sent(), [("kdSet", {"id": "stock", "value": 2})])

    def test_cancel_mid_drag_ends_the_gesture_and_the_next_press_is_one_drag(self):
        self.r.dom_drag(".dial[data-knob='wow']", [4], end="pointercancel")
        self.assertEqual(self.r.sent()[-2:], [("kdGesture", {"id": "wow", "on": False}),
                                              ("kdParamMouse", {"id": "wow", "down": False, "x": -1, "y": -1})])
        self.r.clear_sent()
        self.r.dom_drag(".dial[data-knob='wow']", [4])
        self.assertEqual([p["on"] for n, p in self.r.sent() if n == "kdGesture"], [True, False])

    def test_a_lost_release_ends_each_hold_once(self):
        for end in ("blur", "lostpointercapture"):
            with self.subTest(end=end):
                self.r.load()
                self.r.dom_drag(".dial[data-knob='wow']", [4], end=None)
                self.r.clear_sent()
                if end == "blur":
                    self.r.js("window.dispatchEvent(new FocusEvent('blur'))")
                    self.r.js("window.dispatchEvent(new FocusEvent('blur'))")
                else:
                    self.r.pointer(".dial[data-knob='wow']", "lostpointercapture")
                self.r.pointer(".dial[data-knob='wow']", "pointerup")
                self.assertEqual(self.r.sent(), [("kdGesture", {"id": "wow", "on": False}),
                                                 ("kdParamMouse", {"id": "wow", "down": False, "x": -1, "y": -1})])
                self.assertFalse(self.r.js("document.querySelector(\".dial[data-knob='wow']\").classList.contains('drag')"))

    def test_double_click_returns_to_the_preset_base(self):
        self.r.dom_drag(".dial[data-knob='bias']", [10])
        self.r.clear_sent()
        self.r.pointer(".dial[data-knob='bias']", "dblclick")
        self.assertEqual(self.sets(), [], "nothing before the first kdBase")
        self.r.emit("kdBase", {"bias": 0.3, "park": 20, "_preset": "* Default"})
        self.assertNotIn("_preset", self.r.js("KD.PBase"))
        for sel, pid, value in ((".dial[data-knob='bias']", "bias", 0.3), ("#pcmDigits", "park", 20)):
            self.r.clear_sent()
            self.r.pointer(sel, "dblclick")
            self.assertEqual(self.sets(), [(pid, value)])
            self.assertEqual(self.r.P(pid), value)
        self.r.clear_sent()
        self.r.pointer(".dial[data-knob='wow']", "dblclick")
        self.assertEqual(self.sets(), [], "no base entry, no move")

    def test_hover_reports_only_changes(self):
        dial = ".dial[data-knob='flutter']"
        self.r.pointer(dial, "pointerover")
        self.r.pointer(dial + " .kc", "pointerover")
        self.r.pointer(".rcol[data-ch='TC'] .rb[data-role='play']", "pointerover")
        self.r.pointer(".rcol.rall .rb[data-role='play']", "pointerover")
        self.r.pointer(".rcol.rall .rb[data-role='ready']", "pointerover")
        self.r.pointer("#stack", "pointerout")
        self.assertEqual([p["id"] for n, p in self.r.sent() if n == "kdHover"],
                         ["flutter", "headTC", None, "ready", None])

    def test_resolver(self):
        cases = [(".dial[data-knob='noise']", "noise"), ("#kDepth", "lfoDepth"), ("#kManual", "sweep"),
                 ("#kWaveform", "waveform"), ("[data-chase='2']", "chase"), ("[data-tcsrc='1']", "tcsrc"),
                 (".strip [data-ips='30']", "ips"), (".strip [data-eq='1']", "eqCurve"),
                 (".strip [data-dry='1']", "drytape"), (".pstep[data-step='-1']", "park"),
                 (".pz[data-zone='powtog']", "power"), (".pz[data-zone='outmix']", "outmix"),
                 ("#offClr", "offset"), ("#lockWinBtn", "lockWin"), ("#resyncBtn", "tstop"),
                 ("#envPhaseBtn", "envinv"), ("#thumbHardRock .rn", "thumbhard"), ("#regBBtn", "parkb"),
                 ("#w_vspd", "vspd"), ("#helpBtn", None), ("#kdCap", None)]
        for sel, pid in cases:
            with self.subTest(sel=sel):
                self.assertEqual(self.r.js("KD.paramIdFor(document.querySelector(%s))" % json.dumps(sel)), pid)
        self.init(clkmode=1)
        self.assertEqual(self.r.js("KD.paramIdFor(document.querySelector(\".pstep[data-step='-1']\"))"), "clknum")
        self.assertEqual(self.r.js("KD.paramIdFor(document.querySelector(\".pstep[data-step='1']\"))"), "clkden")


class HostPresses(PageCase):
    # A control of each kind and its parameter.
    CONTROLS = [(".dial[data-knob='servo']", "servo"), ("#kRate", "lfoRate"), (".pz[data-zone='level']", "level"),
                (".pz[data-zone='x2tog']", "x2"), (".pstep[data-step='1']", "park"), ("#pcmDigits", "park"),
                (".strip [data-ips='30']", "ips"), (".rcol[data-ch='L'] .rb[data-role='play']", "headL"),
                ("#resyncBtn", "tstop"), ("#thumbRock", "thumb"), ("#regABtn", "parka"), ("#vspdUp", "vspd"),
                ("[data-chase='0']", "chase"), ("#lockWinBtn", "lockWin"), ("#envPhaseBtn", "envinv")]

    def test_control_and_secondary_presses_belong_to_the_host(self):
        for sel, pid in self.CONTROLS:
            for opts in ({"ctrlKey": True}, {"button": 2, "buttons": 2}):
                with self.subTest(sel=sel, opts=opts):
                    self.r.pointer(sel, "pointerover")
                    self.r.clear_sent()
                    before = self.r.js("JSON.stringify(KD.P)")
                    x, y = self.r.pointer(sel, "pointerdown", **opts)
                    self.r.pointer(sel, "pointermove", y=y - 20, **opts)
                    self.r.pointer(sel, "pointerup", **opts)
                    self.r.pointer(sel, "click", **opts)
                    self.r.tick(1000)
                    self.assertEqual(self.r.sent(), [
                        ("kdParamMouse", {"id": pid, "down": True, "x": x, "y": y}),
                        ("kdParamMouse", {"id": pid, "down": False, "x": x, "y": y})])
                    self.assertEqual(self.r.js("JSON.stringify(KD.P)"), before)

    def test_a_blur_releases_a_host_press_once(self):
        self.r.pointer("#kDepth", "pointerover")
        self.r.clear_sent()
        x, y = self.r.pointer("#kDepth", "pointerdown", ctrlKey=True)
        self.r.pointer(".dial[data-knob='mix']", "pointerover")
        self.r.js("window.dispatchEvent(new FocusEvent('blur'))")
        self.r.pointer("#kDepth", "pointerup", ctrlKey=True)
        self.assertEqual(self.r.sent(), [
            ("kdParamMouse", {"id": "lfoDepth", "down": True, "x": x, "y": y}),
            ("kdParamMouse", {"id": "lfoDepth", "down": False, "x": x, "y": y})])


class Layout(PageCase):
    BOXES = "Array.from(document.querySelectorAll('#stack .tx, #stack .lxbtn, #stack .lcdwin'))" \
            ".map(e => { const r = e.getBoundingClientRect(); return [e.id || e.className, r.left, r.top, r.width, r.height]; })"

    def test_natural_box_and_text_boxes_ignore_the_face(self):
        natural = self.r.js("[document.getElementById('stack').offsetWidth, document.getElementById('stack').offsetHeight]")
        self.assertEqual(natural, [1900, 632])
        before = self.r.js(self.BOXES)
        self.r.js("(function(){ const s = document.documentElement.style;"
                  " for (const v of ['--font-sans', '--font-lcd', '--font-chip'])"
                  "  s.setProperty(v, '\"DejaVu Sans\", serif');"
                  " document.body.style.letterSpacing = '0.3em'; return 0; })()")
        self.r.tick(10)
        self.assertEqual(self.r.js(self.BOXES), before)
        self.assertEqual(self.r.js("[document.getElementById('stack').offsetWidth, document.getElementById('stack').offsetHeight]"),
                         [1900, 632])

    def test_no_label_overflows_its_box_in_the_faces_found(self):
        over = self.r.js("Array.from(document.querySelectorAll('#stack .tx'))"
                         ".filter(e => e.offsetWidth && (e.scrollWidth > e.offsetWidth + 1 || e.scrollHeight > e.offsetHeight + 1))"
                         ".map(e => (e.id || e.className) + ':' + e.textContent)")
        self.assertEqual(over, [])


class NoBridge(PageCase):
    bridge = False

    def test_the_page_draws_and_moves_without_the_bridge(self):
        self.assertIsNone(self.r.js("window.__JUCE__ === undefined ? null : 1"))
        self.r.dom_drag(".dial[data-knob='servo']", [10])
        self.assertEqual(self.r.texts("v_servo"), ["1.40 s"])
        self.r.dom_click(".strip [data-ips='30']")
        self.assertEqual(self.r.texts("gapms"), ["47 ms"])
        self.assertEqual(self.r.requests[0], "/")


if __name__ == "__main__":
    main()
