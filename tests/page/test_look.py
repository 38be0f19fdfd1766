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
                k = min(w / 1900, (h - 30) / 632)
                x, y, rw, rh = self.r.rect("#stack")
                self.assertAlmostEqual(rw, 1900 * k, delta=0.5)
                self.assertAlmostEqual(rh, 632 * k, delta=0.5)
                self.assertAlmostEqual(x + rw / 2, w / 2, delta=0.5)
                self.assertLessEqual(y + rh, h + 0.5)
                path = self.r.snapshot("rack-%dx%d.png" % (w, h))
                print("screenshot:", path)


if __name__ == "__main__":
    main()
