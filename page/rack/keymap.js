// The app's keys as data: key combinations and their texts, the transport key map (the page's own,
// kept by the editor), the menu rows the editor reports, the reserved rows and who holds a key.
// Key maps come from disk and from the editor: every code is taken by form only, every name as text.
const KD = window.KD;
const str = (v) => (typeof v === "string" ? v : "");

// A browser key code is letters and digits ("KeyL", "NumpadEnter", "F5"); anything else is no key.
const CODE_FORM = /^[A-Za-z0-9]+$/;
const combo = (code, meta, ctrl, alt, shift) => ({ code, meta, ctrl, alt, shift });
// A combination read from outside, or null when it has no usable code.
const readCombo = (o) => {
  if (!o || typeof o !== "object" || Array.isArray(o)) return null;
  if (typeof o.code !== "string" || !CODE_FORM.test(o.code)) return null;
  return combo(o.code, o.meta === true, o.ctrl === true, o.alt === true, o.shift === true);
};
const pressCombo = (e) => combo(String(e.code), !!e.metaKey, !!e.ctrlKey, !!e.altKey, !!e.shiftKey);
// This app has no Command key of its own: the editor takes Command as Control, and so does the page.
const same = (a, b) => !!a && !!b && a.code === b.code && (a.ctrl || a.meta) === (b.ctrl || b.meta) &&
  a.alt === b.alt && a.shift === b.shift;

const BARE = new Set(["MetaLeft", "MetaRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight",
  "ShiftLeft", "ShiftRight", "CapsLock"]);

const LABELS = {
  Space: "Space", Enter: "Return", Escape: "Esc", Backspace: "Backspace", Delete: "Delete", ArrowLeft: "Left",
  ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down", Comma: ",", Period: ".", Slash: "/", Semicolon: ";",
  Quote: "'", BracketLeft: "[", BracketRight: "]", Backslash: "\\", Minus: "-", Equal: "=", Backquote: "`",
  Tab: "Tab", Home: "Home", End: "End", PageUp: "Page Up", PageDown: "Page Down",
};
const label = (code) => {
  let m;
  if ((m = /^Key([A-Z])$/.exec(code))) return m[1];
  if ((m = /^Digit([0-9])$/.exec(code))) return m[1];
  if ((m = /^Numpad(.+)$/.exec(code))) return "num " + m[1];
  return Object.prototype.hasOwnProperty.call(LABELS, code) ? LABELS[code] : code;
};
// As the desktop writes keys: "Ctrl+Alt+Shift+K". Command is read as Ctrl here.
const comboText = (c) => (c
  ? (c.ctrl || c.meta ? "Ctrl+" : "") + (c.alt ? "Alt+" : "") + (c.shift ? "Shift+" : "") + label(c.code)
  : "\u2014");

// What a menu can print as a key, and the modifier it needs.
const MENU_CODES = new Set(["Space", "Enter", "Tab", "Comma", "Period", "Slash", "Semicolon", "Quote",
  "BracketLeft", "BracketRight", "Backslash", "Minus", "Equal", "Backquote", "ArrowLeft", "ArrowRight",
  "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"]);
const menuKeyOk = (c) => /^(Key[A-Z]|Digit[0-9]|F([1-9]|1[0-2]))$/.test(c.code) || MENU_CODES.has(c.code);
const menuModOk = (c) => c.meta || c.ctrl || c.alt;

const ACTIONS = [
  { id: "rewind", name: "Rewind", hold: -1 },
  { id: "ffwd", name: "Fast-Forward", hold: 1 },
  { id: "play", name: "Play / Pause" },
  { id: "stop", name: "Stop" },
  { id: "loop", name: "Loop" },
];
const DEFAULT = {
  rewind: combo("Comma", false, false, true, false),
  ffwd: combo("Period", false, false, true, false),
  play: combo("Space", false, false, false, false),
  stop: combo("Enter", false, false, false, false),
  loop: combo("KeyL", false, false, true, false),
};
const copyDefault = () => {
  const m = {};
  for (const a of ACTIONS) m[a.id] = Object.assign({}, DEFAULT[a.id]);
  return m;
};

// The key the app keeps for itself: shown, never assignable. It quits from anywhere in the app,
// through the editor's own Quit item, whose id comes with the menu rows.
const QUIT = combo("KeyQ", false, true, false, false);
const SYS = [{ name: "Quit KELDRA", combo: QUIT }];
const PANEL_DEFAULT = combo("KeyK", false, true, false, true);
const LAB = combo("KeyD", false, true, false, true);
const QUICK_KEYS = "Quick Keys";

const K = (KD.keys = {
  ACTIONS, SYS, QUIT, LAB, BARE, QUICK_KEYS, same, pressCombo, comboText, label, menuKeyOk, menuModOk, CODE_FORM,
  map: copyDefault(),  // transport action id -> combination, in the order the members were made
  menu: [],            // {id, name, menu, combo}
  quitId: null,        // the editor's Quit item (app only)
  panel: PANEL_DEFAULT,
  reset() { K.map = copyDefault(); },
  json: () => JSON.stringify(K.map),
  send: () => KD.emit("kdKeymapSet", { json: K.json() }),
  quickRow: () => K.menu.find((r) => r.name === QUICK_KEYS) || null,
  // The panel's key follows the Quick Keys row once the editor has sent it.
  readPanel() {
    const q = K.quickRow();
    K.panel = q ? q.combo : PANEL_DEFAULT;
  },
  // The first row other than the armed one that holds c: transport, then menu, then system rows.
  holder(c, arm) {
    for (const a of ACTIONS) {
      if (arm && !arm.menu && arm.id === a.id) continue;
      if (same(K.map[a.id], c)) return a.name;
    }
    for (const r of K.menu) {
      if (arm && arm.menu && arm.id === r.id) continue;
      if (same(r.combo, c)) return r.name + " on the " + r.menu + " menu";
    }
    const s = SYS.find((x) => same(x.combo, c));
    return s ? s.name : null;
  },
});

// The stored map: a plain object, read member by member (unknown or malformed members have no key,
// and the order they came in is kept). Anything else leaves the map as it is.
const readMap = (text) => {
  let parsed;
  try { parsed = JSON.parse(text); } catch (e) { return null; }
  if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return null;
  const m = {};
  for (const name of Object.keys(parsed)) {
    if (!ACTIONS.some((a) => a.id === name)) continue;
    const c = readCombo(parsed[name]);
    if (c) m[name] = c;
  }
  return m;
};
const readRow = (r) => {
  if (!r || typeof r !== "object" || !KD.finite(r.id)) return null;
  return { id: r.id, name: str(r.name), menu: str(r.menu), combo: readCombo(r.combo) };
};
K.receive = (p) => {
  const m = readMap(str(p.json));
  if (m) K.map = m;
  if (Array.isArray(p.menu)) {
    K.menu = p.menu.map(readRow).filter((r) => r !== null);
    K.readPanel();
  }
  if (KD.finite(p.quit)) K.quitId = p.quit;
};
