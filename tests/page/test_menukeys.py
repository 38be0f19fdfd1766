"""Menu keys in the app: the page holds the keyboard focus, so it matches presses against the
menu rows of kdKeymap and sends kdMenuKey; the Edit menu's keys stay with a text field."""
from pagecase import PageCase, main

ROWS = [{"id": 0x4B440006, "name": "Save", "menu": "File",
         "combo": {"code": "KeyS", "meta": False, "ctrl": True, "alt": False, "shift": False}},
        {"id": 0x4B44000B, "name": "Undo", "menu": "Edit",
         "combo": {"code": "KeyZ", "meta": False, "ctrl": True, "alt": False, "shift": False}},
        {"id": 0x4B440015, "name": "Quick Keys", "menu": "Window",
         "combo": {"code": "KeyK", "meta": False, "ctrl": True, "alt": False, "shift": True}},
        {"id": 0x4B440001, "name": "About KELDRA", "menu": "KELDRA", "combo": None}]


class MenuKeys(PageCase):
    def press(self, key, *mods):
        for m in mods:
            self.r.x_modifier(m, True)
        self.r.x_key(key, True)
        self.r.x_key(key, False)
        for m in reversed(mods):
            self.r.x_modifier(m, False)
        return [p["id"] for n, p in self.r.sent(clear=True) if n == "kdMenuKey"]

    def setUp(self):
        super().setUp()
        self.r.emit("kdKeymap", {"json": "", "menu": ROWS})
        self.r.x_click(*self.r.center("#kdCap"))

    def test_the_app_sends_the_row_that_matches(self):
        self.init(_standalone=True)
        self.r.clear_sent()
        self.assertEqual(self.press("s", "Control_L"), [0x4B440006])
        self.assertEqual(self.press("k", "Control_L", "Shift_L"), [0x4B440015])
        self.assertEqual(self.press("s"), [], "no Ctrl")
        self.assertEqual(self.press("s", "Control_L", "Shift_L"), [], "Shift too")
        self.assertEqual(self.press("z", "Control_L"), [0x4B44000B])

    def test_a_field_keeps_the_edit_keys_only(self):
        self.init(_standalone=True)
        self.r.emit("kdSession", {"name": "Take"})  # a named session: the front door is closed
        self.r.x_click(*self.r.center("#presetName"))
        self.r.clear_sent()
        self.assertEqual(self.press("z", "Control_L"), [])
        self.assertEqual(self.press("s", "Control_L"), [0x4B440006])

    def test_the_plug_in_sends_none(self):
        self.r.clear_sent()
        self.assertEqual(self.press("s", "Control_L"), [])


if __name__ == "__main__":
    main()
