"""The rack at the editor's three window sizes: the fit law's scale and WebKit's own snapshots,
kept under the build tree for a look by eye."""
from pagecase import PageCase, main

SIZES = [(900, 330), (1520, 536), (2280, 789)]


class Look(PageCase):
    def test_screenshots_at_the_three_sizes(self):
        for w, h in SIZES:
            with self.subTest(size=(w, h)):
                self.r.resize(w, h)
                self.r.load()
                self.r.emit("kdMeters", {"ips": 15, "delay": 94, "err": 0.3, "lock": True, "liveMs": 4,
                                         "thumb": 0, "thumbHard": 0, "armed": False})
                self.r.tick(700)
                k = min(w / 1900, (h - 31) / 632)
                x, y, rw, rh = self.r.rect("#stack")
                self.assertAlmostEqual(rw, 1900 * k, delta=0.5)
                self.assertAlmostEqual(rh, 632 * k, delta=0.5)
                self.assertAlmostEqual(x + rw / 2, w / 2, delta=0.5)
                self.assertLessEqual(y + rh, h + 0.5)
                path = self.r.snapshot("rack-%dx%d.png" % (w, h))
                print("screenshot:", path)
                # The module faces are painted at every scale (a ribbing finer than a device pixel
                # once made WebKit drop the whole background).
                for unit in ("#lxLeader .lxface", "#lxFollower .lxface"):
                    face = [v * 1.86 for v in self.r.rect(unit)]
                    self.assertGreater(self.r.median_grey(path, face), 150, unit)


class States(PageCase):
    def test_bubble_over_a_dragged_knob_and_the_rig_in_bypass(self):
        self.r.dom_drag("#kRate", [40], end=None)
        x, y, w, h = self.r.rect("#knobBubble")
        kx, ky, kw, kh = self.r.rect("#kRate")
        self.assertLess(y + h, ky, "the bubble stands over the knob")
        self.assertAlmostEqual(x + w / 2, kx + kw / 2, delta=1)
        self.assertEqual(self.r.texts("knobBubble"), ["0.64 Hz"])
        print("screenshot:", self.r.snapshot("rack-bubble.png"))
        self.r.pointer("#kRate", "pointerup")
        self.init(ready=0, waveform=0.5)
        self.r.emit("kdMeters", {"ips": 15, "delay": 94, "err": 0.3, "lock": True, "liveMs": 0.2})
        self.r.tick(500)
        self.assertFalse(self.r.js("document.getElementById('knobBubble').classList.contains('on')"))
        print("screenshot:", self.r.snapshot("rack-bypass.png"))


# What WebKit repaints wholesale inside the scaled rack when it changes on one control.
WIDE = "['boxShadow', 'outlineStyle', 'outlineWidth', 'filter', 'transform'].map((k) => getComputedStyle(%s)[k]).join(' | ')"


class StateLooks(PageCase):
    def looks(self, selector):
        return self.r.js(WIDE % ("document.querySelector(%r)" % selector))

    def test_lit_armed_and_blinking_controls_change_their_colours_only(self):
        self.init(power=1, lfoRate=0.1)
        # (control, state, in bypass): bypass dims the lit faces, and the RATE lamp blinks on in it.
        cases = [(".strip [data-ips='30']", "is-on", False), (".strip .lampled", "lit", False),
                 ("#learnBtn", "armed", False), ("#rateLed", "on", False), ("#rateLed", "env", False),
                 (".strip [data-ips='30']", "is-on", True), (".strip .lampled", "lit", True), ("#rateLed", "on", True)]
        for selector, state, bypass in cases:
            with self.subTest(control=selector, state=state, bypass=bypass):
                self.r.run("document.getElementById('stack').classList.toggle('byp', %s)" % str(bypass).lower())
                toggle = "document.querySelector(%r).classList.toggle(%r, %%s)" % (selector, state)
                self.r.run(toggle % "false")
                off = self.looks(selector)
                self.r.run(toggle % "true")
                self.assertEqual(self.looks(selector), off)
                self.r.run(toggle % "false")

    def test_a_pressed_button_changes_its_colours_only(self):
        # (control, the zoom WebKit divides its rectangle by, the transform it sinks by on a layer
        # of its own)
        cases = [(".strip [data-ips='30']", 1, None), ("#learnBtn", 1.86, None),
                 (".strip .rb[data-role='ready']", 1, "matrix(1, 0, 0, 1, 0, 1)")]
        for selector, zoom, sink in cases:
            with self.subTest(control=selector):
                x, y = self.r.center(selector)
                self.r.x_move(x * zoom, y * zoom)
                up = self.looks(selector)
                self.r.x_button("left", True)
                down = self.looks(selector)
                self.r.x_button("left", False)
                self.assertEqual(down.replace(sink, "none") if sink else down, up)


if __name__ == "__main__":
    main()
