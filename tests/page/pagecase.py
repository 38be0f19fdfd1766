"""The shared fixture of the page tests: one window per test module, a fresh page per case."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagerunner  # noqa: E402


class PageCase(unittest.TestCase):
    runner = None
    bridge = True

    @classmethod
    def setUpClass(cls):
        if PageCase.runner is None:
            PageCase.runner = pagerunner.PageRunner()

    def setUp(self):
        self.r = PageCase.runner
        self.r.resize(1520, 536)
        self.r.load(bridge=self.bridge)
        self.r.clear_sent()

    def tearDown(self):
        errors = self.r.errors()
        self.assertEqual(errors, [], "the page reported errors")

    # Helpers ------------------------------------------------------------------------------------
    def names(self, sent=None):
        return [n for n, _ in (self.r.sent() if sent is None else sent)]

    def sets(self, sent=None):
        """The kdSet events as (id, value) pairs."""
        return [(p["id"], p["value"]) for n, p in (self.r.sent() if sent is None else sent) if n == "kdSet"]

    def init(self, **values):
        """A kdInit carrying the given values (the rest of the mirror keeps its defaults)."""
        self.r.emit("kdInit", values)

    def assertNear(self, a, b, places=6, msg=None):
        self.assertAlmostEqual(a, b, places=places, msg=msg)


def main():
    unittest.main(verbosity=2)
