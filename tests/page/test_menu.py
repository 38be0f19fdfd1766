"""The app's menu bar from the page's side: while the editor says a menu is open, a real press in
the page or Escape only asks the editor to close it, and reaches no control; once it is closed the
page answers as before."""
from pagecase import PageCase, main

IPS30 = '.ips[data-ips="30"]'


class OpenMenu(PageCase):
    def app(self):
        self.init(_standalone=True, ips=1)
        self.r.emit("kdSession", {"name": "Take 1", "hasFile": True, "file": "a.wav", "dur": 100.0, "trimA": 0.0, "trimB": 100.0})
        self.r.x_click(*self.r.center("#kdCap"))

    def menu(self, open_):
        self.r.emit("kdMenuOpen", {"open": open_})
        self.r.clear_sent()

    def asks(self):
        return [(n, p) for n, p in self.r.sent(clear=True) if n not in ("kdFocus", "kdFit", "kdHover", "kdParamMouse")]

    def test_a_press_closes_the_menu_and_reaches_no_control(self):
        self.app()
        self.menu(True)
        for button in ("left", "right"):
            with self.subTest(button=button):
                self.r.x_click(*self.r.center(IPS30), button=button)
                self.assertEqual(self.asks(), [("kdMenuClose", {})])
        self.r.x_click(*self.r.center(IPS30), count=2)
        self.assertEqual(self.asks(), [("kdMenuClose", {})] * 2, "each press of a double-click only closes")
        self.menu(False)
        self.r.x_click(*self.r.center(IPS30))
        self.assertEqual(self.sets(self.asks()), [("ips", 2)], "closed, the next press sets the speed")

    def test_escape_closes_the_menu_and_nothing_else(self):
        self.app()
        self.r.emit("kdPrintOpen", {})
        self.menu(True)
        self.r.x_key("Escape", True)
        self.r.x_key("Escape", False)
        self.assertEqual(self.asks(), [("kdMenuClose", {})])
        self.assertTrue(self.r.js("KD.expShown()"), "the dialog under the menu stays open")
        self.menu(False)
        self.r.x_key("Escape", True)
        self.r.x_key("Escape", False)
        self.assertFalse(self.r.js("KD.expShown()"))
        self.assertEqual(self.asks(), [])


if __name__ == "__main__":
    main()
