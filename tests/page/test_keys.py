"""The app's keyboard: the KEYBOARD panel (rows, arming, the refusals, clearing, the buttons), the
dispatcher (its order, the transport keys and winds, the menu keys sent as kdMenuKey), and stored
key maps that are hostile or not maps at all. Keys are real X presses unless a key has no X form."""
import json

from pagecase import PageCase, main

SAVE, SAVE_AS, UNDO, MINIMIZE, QUICK, ABOUT, SETTINGS, MANUAL, EXTRA = (
    0x4B440006, 0x4B440007, 0x4B44000B, 0x4B440011, 0x4B440015, 0x4B440001, 0x4B440003, 0x4B440016, 0x4B44001E)
QUIT = 0x4B4400F0  # the editor's own Quit item, as the editor names it in kdKeymap


def combo(code, ctrl=False, alt=False, shift=False, meta=False):
    return {"code": code, "meta": meta, "ctrl": ctrl, "alt": alt, "shift": shift}


# As the editor sends them: a Window row first and a menu the page does not know, to show the order.
MENU = [{"id": MINIMIZE, "name": "Minimize", "menu": "Window", "combo": combo("KeyM", ctrl=True)},
        {"id": ABOUT, "name": "About KELDRA", "menu": "KELDRA", "combo": None},
        {"id": SETTINGS, "name": "Settings\u2026", "menu": "KELDRA", "combo": combo("Comma", ctrl=True)},
        {"id": SAVE, "name": "Save", "menu": "File", "combo": combo("KeyS", ctrl=True)},
        {"id": SAVE_AS, "name": "Save As\u2026", "menu": "File", "combo": combo("KeyS", ctrl=True, shift=True)},
        {"id": EXTRA, "name": "Extra", "menu": "Tools", "combo": combo("ArrowUp", ctrl=True, shift=True)},
        {"id": UNDO, "name": "Undo", "menu": "Edit", "combo": combo("KeyZ", ctrl=True)},
        {"id": QUICK, "name": "Quick Keys", "menu": "Window", "combo": combo("KeyK", ctrl=True, shift=True)},
        {"id": MANUAL, "name": "KELDRA Manual", "menu": "Help", "combo": {"code": "", "ctrl": True}}]

DEFAULT_JSON = ('{"rewind":{"code":"Comma","meta":false,"ctrl":false,"alt":true,"shift":false},'
                '"ffwd":{"code":"Period","meta":false,"ctrl":false,"alt":true,"shift":false},'
                '"play":{"code":"Space","meta":false,"ctrl":false,"alt":false,"shift":false},'
                '"stop":{"code":"Enter","meta":false,"ctrl":false,"alt":false,"shift":false},'
                '"loop":{"code":"KeyL","meta":false,"ctrl":false,"alt":true,"shift":false}}')
HOSTILE = '<img src=x onerror="window.__kdPwned=1">'
CTRL, SHIFT, ALT = "Control_L", "Shift_L", "Alt_L"


class KeysCase(PageCase):
    def app(self, menu=MENU, text="", session=True):
        self.init(_standalone=True)
        self.r.emit("kdKeymap", {"json": text, "menu": menu, "quit": QUIT})
        if session:
            self.r.emit("kdSession", {"name": "Take 1", "hasFile": True, "file": "drums.wav", "dur": 100.0,
                                      "trimA": 0.0, "trimB": 100.0})
        self.r.x_click(*self.r.center("#kdCap"))
        self.r.clear_sent()

    def js(self, expr):
        return self.r.js(expr)

    def press(self, key, *mods):
        """One real key press with modifiers held; gives what the page sent meanwhile."""
        for m in mods:
            self.r.x_modifier(m, True)
        self.r.x_key(key, True)
        self.r.x_key(key, False)
        for m in reversed(mods):
            self.r.x_modifier(m, False)
        return self.asks(clear=True)

    def synth(self, code, **mods):
        """A key press that X cannot type here, at the page's body as a real one arrives."""
        init = {"code": code, "key": code, "bubbles": True, "cancelable": True}
        init.update(mods)
        return self.js("(function(){ var e = new KeyboardEvent('keydown', %s); document.body.dispatchEvent(e);"
                       " return e.defaultPrevented; })()" % json.dumps(init))

    def asks(self, clear=False):
        return [(n, p) for n, p in self.r.sent(clear=clear) if n not in ("kdFocus", "kdFit")]

    def menu_keys(self, key, *mods):
        return [p["id"] for n, p in self.press(key, *mods) if n == "kdMenuKey"]

    def open_panel(self):
        self.r.emit("kdKeysOpen", {})
        self.r.clear_sent()

    def row(self, which):
        return '#keyRows .keyRow[data-%s="%s"]' % (("m", which) if isinstance(which, int) else ("a", which))

    def arm(self, which):
        self.r.dom_click(self.row(which))

    def shown(self, which):
        return self.js("document.querySelector(%s).lastChild.textContent" % json.dumps(self.row(which)))

    def classes(self, which):
        return self.js("Array.from(document.querySelector(%s).classList)" % json.dumps(self.row(which)))

    def hint(self):
        return self.js("document.getElementById('keyHint').textContent")

    def panel_open(self):
        return self.js("document.getElementById('keyPanel').classList.contains('on')")

    def colour(self, name):
        """A colour custom property as computed styles give it."""
        return self.js("(function(){ var e = document.createElement('i'); e.style.color = 'var(%s)';"
                       " document.body.appendChild(e); var c = getComputedStyle(e).color; e.remove(); return c; })()" % name)

    def exported(self):
        self.r.dom_click("#keyExport")
        sent = [p for n, p in self.asks(clear=True) if n == "kdKeymapExport"]
        self.assertEqual(len(sent), 1)
        return sent[0]["json"]


class Panel(KeysCase):
    def test_the_rows_show_every_key_in_its_section(self):
        self.app()
        self.assertFalse(self.panel_open())
        self.open_panel()
        self.assertTrue(self.panel_open())
        self.assertEqual(self.js("getComputedStyle(document.getElementById('keyPanel')).zIndex"), "1500")
        rows = self.js("Array.from(document.getElementById('keyRows').children).map(e =>"
                       " e.classList.contains('keySec') ? '# ' + e.textContent"
                       " : e.firstChild.textContent + ' = ' + e.lastChild.textContent)")
        self.assertEqual(rows, [
            "# TRANSPORT", "Rewind = Alt+,", "Fast-Forward = Alt+.", "Play / Pause = Space", "Stop = Return",
            "Loop = Alt+L",
            "# KELDRA", "About KELDRA = \u2014", "Settings\u2026 = Ctrl+,",
            "# File", "Save = Ctrl+S", "Save As\u2026 = Ctrl+Shift+S",
            "# Edit", "Undo = Ctrl+Z",
            "# Window", "Minimize = Ctrl+M", "Quick Keys = Ctrl+Shift+K",
            "# Help", "KELDRA Manual = \u2014",
            "# Tools", "Extra = Ctrl+Shift+Up",
            "# SYSTEM", "Quit KELDRA = Ctrl+Q"])
        self.assertEqual(self.js("document.getElementById('keyLegend').textContent"), "CTRL+SHIFT+K")
        self.assertNotRegex(self.js("document.getElementById('keyPanel').textContent"), "[\u2318\u2303\u2325\u21e7]")
        self.assertIn("none", self.js("Array.from(document.querySelector(%s + ' .kCombo').classList)"
                                      % json.dumps(self.row(ABOUT))))
        self.assertEqual(self.hint(), "Click a row, then press the keys you want.")

    def test_a_system_row_is_never_armed(self):
        self.app()
        self.open_panel()
        self.r.dom_click("#keyRows .keyRow.sys:last-child")
        self.assertEqual(self.hint(), "Quit KELDRA is the system\u2019s own and cannot be reassigned.")
        self.assertEqual(self.js("document.querySelectorAll('#keyRows .arm').length"), 0)
        self.assertEqual(self.press("q", CTRL), [("kdMenuKey", {"id": QUIT})], "with no row armed it quits")
        self.assertEqual(self.hint(), "Quit KELDRA is the system\u2019s own and cannot be reassigned.")

    def test_the_plug_in_has_no_panel(self):
        self.init(_standalone=False)
        self.r.emit("kdKeymap", {"json": "", "menu": []})
        self.r.emit("kdKeysOpen", {})
        self.assertFalse(self.panel_open())

    def test_refusals_leave_the_key_and_say_why(self):
        # (armed row, press, hint); a press is (X key, modifiers) or a code that X cannot type.
        cases = [
            ("stop", ("space",), "Space is already Play / Pause. Clear that one first."),
            (SAVE, ("l",), "A menu key needs Ctrl or Alt \u2014 a bare key would answer everywhere in the app."),
            (SAVE, {"code": "F13", "ctrlKey": True},
             "F13 cannot be a menu key. Letters, digits, punctuation, Space, Return, Tab, the arrows and F1\u2013F12 can."),
            (SAVE, ("k", SHIFT, CTRL), "Ctrl+Shift+K opens this window. Move Quick Keys first."),
            ("loop", ("k", SHIFT, CTRL), "Ctrl+Shift+K opens this window. Move Quick Keys first."),
            (SAVE, ("d", SHIFT, CTRL), "Ctrl+Shift+D is reserved."),
            ("play", ("d", SHIFT, CTRL), "Ctrl+Shift+D is reserved."),
            (SAVE, ("q", CTRL), "Ctrl+Q is already Quit KELDRA. Clear that one first."),
            ("play", ("q", CTRL), "Ctrl+Q is already Quit KELDRA. Clear that one first."),
            ("stop", ("z", CTRL), "Ctrl+Z is already Undo on the Edit menu. Clear that one first."),
            (UNDO, ("s", CTRL), "Ctrl+S is already Save on the File menu. Clear that one first."),
            (SAVE, ("comma", ALT), "Alt+, is already Rewind. Clear that one first."),
            ("rewind", ("period", ALT), "Alt+. is already Fast-Forward. Clear that one first."),
            (SAVE, ("Up", CTRL, SHIFT), "Ctrl+Shift+Up is already Extra on the Tools menu. Clear that one first."),
        ]
        self.app()
        for which, keys, text in cases:
            with self.subTest(row=which, keys=keys):
                self.open_panel()
                before = self.shown(which)
                self.arm(which)
                self.assertEqual(self.shown(which), "press keys\u2026")
                if isinstance(keys, dict):
                    mods = dict(keys)
                    self.assertTrue(self.synth(mods.pop("code"), **mods))
                    sent = self.asks(clear=True)
                else:
                    sent = self.press(*keys)
                self.assertEqual(self.hint(), text)
                self.assertEqual(sent, [], "a refusal sends nothing")
                self.assertEqual(self.classes(which), ["keyRow", "clash"])
                self.assertEqual(self.shown(which), before)
                self.r.dom_click("#keyClose")
        self.assertEqual(self.exported(), DEFAULT_JSON)

    def test_escape_leaves_the_row_as_it_was(self):
        self.app()
        self.open_panel()
        for which, mods in ((SAVE, ()), (SAVE, (SHIFT,)), ("play", (CTRL,))):  # Alt+Escape is the window manager's
            with self.subTest(row=which, mods=mods):
                before = self.shown(which)
                self.arm(which)
                self.assertEqual(self.press("Escape", *mods), [])
                self.assertEqual(self.hint(), "Left as it was.")
                self.assertEqual(self.shown(which), before)
                self.assertEqual(self.classes(which), ["keyRow"])
                self.assertTrue(self.panel_open(), "the armed row took the Escape, not the panel")

    def test_assigning_and_clearing(self):
        self.app()
        self.open_panel()
        # A menu row: Control+Backspace clears it (Backspace is the clear key, not a candidate).
        self.arm(MINIMIZE)
        self.assertEqual(self.press("BackSpace", CTRL), [("kdMenuKeySet", {"id": MINIMIZE})])
        self.assertEqual((self.hint(), self.shown(MINIMIZE)), ("Cleared.", "\u2014"))
        self.arm(MINIMIZE)
        self.assertEqual(self.press("m", SHIFT, CTRL),
                         [("kdMenuKeySet", {"id": MINIMIZE, "combo": combo("KeyM", ctrl=True, shift=True)})])
        self.assertEqual((self.hint(), self.shown(MINIMIZE)), ("Ctrl+Shift+M assigned.", "Ctrl+Shift+M"))
        # The keys macOS keeps for Hide are free here.
        for keys, text in ((("h", CTRL), "Ctrl+H"), (("h", ALT, CTRL), "Ctrl+Alt+H")):
            self.arm(SAVE_AS)
            self.assertEqual([n for n, _ in self.press(*keys)], ["kdMenuKeySet"])
            self.assertEqual((self.hint(), self.shown(SAVE_AS)), (text + " assigned.", text))
        # Transport rows: a re-assigned action keeps its place, a cleared one comes back at the end.
        self.arm("rewind")
        self.assertEqual(self.press("j"),
                         [("kdKeymapSet", {"json": DEFAULT_JSON.replace('"Comma","meta":false,"ctrl":false,"alt":true',
                                                                        '"KeyJ","meta":false,"ctrl":false,"alt":false')})])
        self.arm("play")
        sent = self.press("Delete")
        self.assertEqual([n for n, _ in sent], ["kdKeymapSet"])
        self.assertEqual(list(json.loads(sent[0][1]["json"])), ["rewind", "ffwd", "stop", "loop"])
        self.assertEqual((self.hint(), self.shown("play")), ("Cleared.", "\u2014"))
        self.arm("play")
        sent = self.press("p", ALT)
        self.assertEqual(list(json.loads(sent[0][1]["json"])), ["rewind", "ffwd", "stop", "loop", "play"])
        self.assertEqual(json.loads(sent[0][1]["json"])["play"], combo("KeyP", alt=True))
        self.assertEqual(self.shown("play"), "Alt+P")
        # The editor's answer rebuilds the open panel.
        menu = [dict(r) for r in MENU]
        menu[0]["combo"] = combo("KeyM", ctrl=True, shift=True, alt=True)
        self.r.emit("kdKeymap", {"json": "", "menu": menu})
        self.assertEqual(self.shown(MINIMIZE), "Ctrl+Alt+Shift+M")
        self.assertEqual(self.shown("play"), "Alt+P", "an empty stored map leaves the page's map")

    def test_moving_quick_keys_moves_the_panel_key(self):
        self.app()
        self.open_panel()
        self.arm(QUICK)
        self.assertEqual(self.press("k", SHIFT, CTRL),
                         [("kdMenuKeySet", {"id": QUICK, "combo": combo("KeyK", ctrl=True, shift=True)})])
        self.assertEqual(self.hint(), "Ctrl+Shift+K assigned.")
        self.arm(QUICK)
        self.press("j", CTRL)
        self.arm(SAVE)
        self.assertEqual(self.press("k", SHIFT, CTRL),
                         [("kdMenuKeySet", {"id": SAVE, "combo": combo("KeyK", ctrl=True, shift=True)})],
                         "the old panel key is free")
        self.arm(MINIMIZE)
        self.press("j", CTRL)
        self.assertEqual(self.hint(), "Ctrl+J opens this window. Move Quick Keys first.")
        self.r.dom_click("#keyClose")
        self.assertFalse(self.panel_open())
        self.assertEqual(self.press("j", CTRL), [])
        self.assertTrue(self.panel_open())
        self.assertEqual(self.press("j", CTRL), [])
        self.assertFalse(self.panel_open())
        # The panel key also follows the editor's rows, and no key at all when Quick Keys has none.
        menu = [dict(r) for r in MENU]
        menu[7]["combo"] = None
        self.r.emit("kdKeymap", {"json": "", "menu": menu})
        self.assertEqual(self.press("k", SHIFT, CTRL), [])
        self.assertFalse(self.panel_open())

    def test_the_buttons(self):
        self.app(text='{"play":{"code":"KeyP","meta":false,"ctrl":false,"alt":false,"shift":false}}')
        self.open_panel()
        self.assertEqual(self.exported(), '{"play":{"code":"KeyP","meta":false,"ctrl":false,"alt":false,"shift":false}}')
        self.assertEqual(self.hint(), "Choose where to write the key map.")
        self.r.dom_click("#keyReset")
        self.assertEqual(self.asks(clear=True), [("kdKeymapSet", {"json": DEFAULT_JSON}), ("kdMenuKeyReset", {})])
        self.assertEqual(self.hint(), "Back to the defaults.")
        self.assertEqual(self.shown("play"), "Space")
        self.assertEqual(self.exported(), DEFAULT_JSON)
        self.r.dom_click("#keyImport")
        self.assertEqual(self.asks(clear=True), [("kdKeymapImport", {})])
        self.assertEqual(self.hint(), "Choose a key map file to load.")
        self.r.pointer("#keyPanel", "click", x=5, y=5)
        self.assertTrue(self.panel_open(), "the scrim does not close it")
        self.r.dom_click("#keyClose")
        self.assertFalse(self.panel_open())

    def test_the_card_and_its_marked_row_fit_the_window(self):
        # (window, row, press or none, the row's border, its key text: None for the one it had); a
        # refused press marks the row red and leaves its key, an armed row is amber.
        cases = [((1520, 611), "stop", "space", "--key-clash", None),
                 ((900, 405), "loop", None, "--key-arm-line", "press keys\u2026")]
        for (w, h), which, key, border, shown in cases:
            with self.subTest(size=(w, h)):
                self.r.resize(w, h)
                self.r.load()
                self.app()
                self.open_panel()
                before = self.shown(which)
                self.arm(which)
                if key:
                    self.press(key)
                x, y, cw, ch = self.r.rect("#keyCard")
                self.assertGreaterEqual(x, 0)
                self.assertGreaterEqual(y, 0)
                self.assertLessEqual(x + cw, w + 0.5)
                self.assertLessEqual(y + ch, h + 0.5)
                self.assertAlmostEqual(x + cw / 2, w / 2, delta=1)
                _, by, _, bh = self.r.rect("#keyClose")
                self.assertLessEqual(by + bh, y + ch + 0.5, "the buttons are inside the card")
                _, ry, _, rh = self.r.rect("#keyRows")
                _, row_y, _, row_h = self.r.rect(self.row(which))
                self.assertGreaterEqual(row_y, ry - 0.5)
                self.assertLessEqual(row_y + row_h, ry + rh + 0.5, "the marked row is in view")
                self.assertEqual(self.js("getComputedStyle(document.querySelector(%s)).borderTopColor"
                                         % json.dumps(self.row(which))), self.colour(border))
                self.assertEqual(self.shown(which), shown or before)
                print("screenshot:", self.r.snapshot("keys-panel-%dx%d.png" % (w, h)))
                self.press("Escape")


class Dispatch(KeysCase):
    def test_transport_keys(self):
        self.app(session=False)
        self.assertEqual(self.press("space"), [], "without a file the deck does nothing")
        self.r.emit("kdSession", {"name": "Take 1", "hasFile": True, "file": "a.wav", "dur": 100.0})
        self.r.clear_sent()
        self.assertEqual(self.press("space"), [("kdPlay", {"on": True})])
        self.assertEqual(self.press("Return"), [("kdStop", {})])
        self.assertEqual(self.press("l", ALT), [("kdLoop", {"on": True})])
        self.assertEqual(self.press("l"), [], "L alone is not Loop")
        # An auto-repeated press is taken (default prevented) and does nothing.
        self.assertTrue(self.synth("Space", key=" ", repeat=True))
        self.assertEqual(self.asks(clear=True), [])

    def hold_wind_on(self, ms):
        """Option+Period held for ms, from 10 s into the file."""
        self.app()
        self.r.emit("kdMeters", {"pos": 10.0, "playing": False})
        self.r.x_modifier(ALT, True)
        self.r.x_key("period", True)
        self.r.tick(ms)

    def test_a_held_wind_key_winds_until_its_key_is_released(self):
        self.hold_wind_on(1000)
        self.assertTrue(self.js("document.getElementById('btnFf').classList.contains('is-on')"))
        self.r.x_modifier(ALT, False)
        self.r.tick(250)
        self.r.x_key("period", False)
        pos = self.js("KD.S.pos")
        # From 0.25 s on the speed climbs from 2x: after 1.25 s of hold well beyond a 1 s nudge.
        self.assertGreater(pos, 12.0)
        self.assertLess(pos, 20.0)
        self.assertEqual(self.js("KD.wind.dir"), 0, "the release of the period ended the wind")
        seeks = [p["sec"] for n, p in self.asks(clear=True) if n == "kdSeek"]
        self.assertGreater(len(seeks), 10)
        self.assertEqual(seeks[-1], pos)
        self.r.tick(500)
        self.assertEqual(self.js("KD.S.pos"), pos)
        self.assertFalse(self.js("document.getElementById('btnFf').classList.contains('is-on')"))
        # A tap nudges one second back.
        self.r.x_modifier(ALT, True)
        self.r.x_key("comma", True)
        self.r.tick(100)
        self.r.x_key("comma", False)
        self.r.x_modifier(ALT, False)
        self.assertAlmostEqual(self.js("KD.S.pos"), pos - 1.0, places=6)

    def test_the_window_losing_focus_ends_a_wind(self):
        self.hold_wind_on(600)
        self.r.run("window.dispatchEvent(new Event('blur'))")
        self.assertEqual(self.js("KD.wind.dir"), 0)
        pos = self.js("KD.S.pos")
        self.r.tick(500)
        self.assertEqual(self.js("KD.S.pos"), pos)
        self.r.x_key("period", False)
        self.r.x_modifier(ALT, False)

    def test_the_panel_and_the_dialogs_come_first(self):
        self.app()
        # The naming dialog: its field keeps its keys; with the focus elsewhere the dispatcher
        # still gives the space bar to nobody, and Escape dismisses it.
        self.r.emit("kdNewSession", {"name": "Take 2"})
        self.assertEqual(self.press("space"), [])
        self.r.run("document.activeElement.blur()")
        self.assertEqual(self.press("space"), [])
        self.assertEqual(self.press("l", ALT), [])
        self.assertEqual(self.press("s", CTRL), [], "the dialog is modal")
        self.assertEqual(self.press("Escape"), [("kdSessNameCancel", {})])
        self.assertFalse(self.js("KD.nameShown()"))
        # The BOUNCE dialog with the focus outside it.
        self.r.emit("kdPrintOpen", {})
        self.assertTrue(self.js("KD.expShown()"))
        self.assertEqual(self.press("space"), [])
        # The panel's key comes before the dialogs, and the open panel before both.
        self.assertEqual(self.press("k", SHIFT, CTRL), [])
        self.assertTrue(self.panel_open())
        self.assertEqual(self.press("space"), [])
        self.assertEqual(self.press("Escape"), [])
        self.assertFalse(self.panel_open())
        self.assertTrue(self.js("KD.expShown()"), "one Escape, one layer")
        self.assertEqual(self.press("Escape"), [])
        self.assertFalse(self.js("KD.expShown()"))
        self.assertEqual(self.press("space"), [("kdPlay", {"on": True})])

    def test_a_text_field_keeps_every_key_but_the_menu_keys(self):
        self.app()
        self.r.x_click(*self.r.center("#presetName"))
        self.r.clear_sent()
        for keys in (("space",), ("Return",), ("l", ALT), ("period", ALT)):
            self.assertEqual(self.press(*keys), [], keys)
        self.assertEqual(self.js("document.getElementById('presetName').value"), " ")
        self.assertEqual(self.menu_keys("z", CTRL), [], "the field's own Undo")
        self.assertEqual(self.menu_keys("s", CTRL), [SAVE])
        # Quick Keys is a menu key like Save there; the editor's answer opens the panel, which
        # takes the keys from the field.
        self.assertEqual(self.menu_keys("k", SHIFT, CTRL), [QUICK])
        self.assertFalse(self.panel_open())
        self.r.emit("kdKeysOpen", {})
        self.assertTrue(self.panel_open())
        self.assertFalse(self.js("KD.editing()"))
        self.assertEqual(self.press("Escape"), [])
        self.assertFalse(self.panel_open())

    def test_menu_keys_go_to_the_editor(self):
        self.app()
        self.assertEqual(self.menu_keys("s", CTRL), [SAVE])
        self.assertEqual(self.menu_keys("s", CTRL, SHIFT), [SAVE_AS])
        self.assertEqual(self.menu_keys("s"), [], "no Ctrl")
        self.assertEqual(self.menu_keys("z", CTRL), [UNDO])
        self.assertEqual(self.menu_keys("comma", CTRL), [SETTINGS])
        self.assertEqual(self.press("k", CTRL, SHIFT), [], "the panel's key stays on the page")
        self.assertTrue(self.panel_open())
        self.assertEqual(self.menu_keys("s", CTRL), [], "not while the panel is open")
        # A key given in the panel answers at once; the old one is gone.
        self.arm(MINIMIZE)
        self.press("m", SHIFT, CTRL)
        self.r.dom_click("#keyClose")
        self.assertEqual(self.menu_keys("m", CTRL), [])
        self.assertEqual(self.menu_keys("m", SHIFT, CTRL), [MINIMIZE])

    def test_ctrl_q_quits_from_anywhere(self):
        # (how the page stands, what sets it up); every one sends the editor's Quit.
        cases = [
            ("the page focused", lambda: None),
            ("a field being edited", lambda: self.r.x_click(*self.r.center("#presetName"))),
            ("the naming dialog open", lambda: self.r.emit("kdNewSession", {"name": "Take 2"})),
            ("the BOUNCE dialog open", lambda: self.r.emit("kdPrintOpen", {})),
            ("the panel open", self.open_panel),
        ]
        for where, set_up in cases:
            with self.subTest(where=where):
                self.r.load()
                self.app()
                set_up()
                self.r.clear_sent()
                self.assertEqual(self.menu_keys("q", CTRL), [QUIT])
        self.assertTrue(self.synth("KeyQ", key="q", ctrlKey=True), "the press is taken")
        self.assertEqual(self.asks(clear=True), [("kdMenuKey", {"id": QUIT})])
        self.assertEqual(self.menu_keys("q"), [], "Q alone is a letter")
        # Rows that come later without the id keep it; before the editor has named its Quit item,
        # Ctrl+Q sends nothing.
        self.r.emit("kdKeymap", {"json": "", "menu": MENU})
        self.assertEqual(self.menu_keys("q", CTRL), [QUIT])
        self.r.load()
        self.init(_standalone=True)
        self.r.emit("kdKeymap", {"json": "", "menu": MENU, "quit": str(QUIT)})
        self.r.x_click(*self.r.center("#kdCap"))
        self.r.clear_sent()
        self.assertEqual(self.menu_keys("q", CTRL), [])

    def test_the_plug_in_sends_none(self):
        self.r.emit("kdKeymap", {"json": "", "menu": MENU})
        self.r.x_click(*self.r.center("#kdCap"))
        self.r.clear_sent()
        self.assertEqual(self.menu_keys("s", CTRL), [])
        self.assertEqual(self.press("k", SHIFT, CTRL), [])
        self.assertFalse(self.panel_open())
        self.assertEqual(self.menu_keys("q", CTRL), [], "the plug-in leaves Ctrl+Q to the host")
        self.assertFalse(self.synth("KeyQ", key="q", ctrlKey=True))


class StoredMaps(KeysCase):
    def test_names_and_codes_never_become_markup(self):
        menu = [{"id": SAVE, "name": HOSTILE, "menu": HOSTILE, "combo": combo(HOSTILE, ctrl=True)},
                {"id": UNDO, "name": "Undo", "menu": "Edit", "combo": combo("KeyZ\"><img src=x>", ctrl=True)}]
        text = json.dumps({"play": combo(HOSTILE), HOSTILE: combo("Space"), "stop": combo("NumpadEnter"),
                           "__proto__": combo("KeyL")}, separators=(",", ":"))
        self.app(menu=menu, text=text)
        self.open_panel()
        self.assertEqual(self.js("document.querySelectorAll('#keyPanel :not(div):not(span)').length"), 0)
        self.assertIsNone(self.js("window.__kdPwned || null"))
        self.assertEqual(self.js("document.querySelector(%s).firstChild.textContent" % json.dumps(self.row(SAVE))), HOSTILE)
        self.assertIn(HOSTILE, self.js("Array.from(document.querySelectorAll('#keyRows .keySec')).map(e => e.textContent)"))
        self.assertEqual((self.shown(SAVE), self.shown(UNDO), self.shown("play")), ("\u2014", "\u2014", "\u2014"))
        self.assertEqual(self.shown("stop"), "num Enter")
        self.r.dom_click("#keyClose")
        self.assertEqual(self.press("space"), [], "play has no key")
        self.assertEqual(self.press("s", CTRL) + self.press("z", CTRL), [])
        self.assertEqual(self.press("KP_Enter"), [("kdStop", {})], "a code of letters and digits is a key")
        self.assertEqual(json.loads(self.exported()), {"stop": combo("NumpadEnter")})
        self.assertIsNone(self.js("({}).code || null"), "nothing reached the object prototype")

    def test_a_stored_map_that_is_no_map_leaves_the_defaults(self):
        for text in ("null", "[]", "[1,2]", '"x"', "{bad", "", "3"):
            with self.subTest(text=text):
                self.r.load()
                self.app(text=text)
                self.assertEqual(self.press("space"), [("kdPlay", {"on": True})])
                self.assertEqual(self.press("Return"), [("kdStop", {})])
                self.assertEqual(self.exported(), DEFAULT_JSON)
                self.assertEqual(self.r.errors(), [])
        # A map that came before stays as it is.
        self.r.emit("kdKeymap", {"json": '{"play":{"code":"KeyP"}}', "menu": MENU})
        self.r.emit("kdKeymap", {"json": "null", "menu": MENU})
        self.assertEqual(json.loads(self.exported()), {"play": combo("KeyP")})
        self.assertEqual(self.press("p"), [("kdPlay", {"on": True})])


if __name__ == "__main__":
    main()
