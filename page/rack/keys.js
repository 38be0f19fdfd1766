// The app's keyboard: the KEYBOARD panel, where a clicked row takes the next key combination, and
// the dispatcher. The page holds the keyboard focus, so every key the app answers to comes through
// here: the panel's key, the open panel and dialogs, the deck's transport keys, and the menu keys,
// which go to the editor as kdMenuKey (it runs the command as a key press, so a disabled command
// does nothing). Nothing here is used in the plug-in.
const KD = window.KD;
const K = KD.keys;
const el = (id) => document.getElementById(id);

const HINT = "Click a row, then press the keys you want.";
const MENUS = ["KELDRA", "File", "Edit", "Window", "Help"];
const panel = el("keyPanel"), rowsBox = el("keyRows");

let arm = null;    // the row waiting for a combination: {id, menu}
let clash = null;  // the row refused last, marked red until another row is armed
const hint = (text) => KD.text("keyHint", text);
const isRow = (r, row) => !!r && r.menu === row.menu && r.id === row.id;

const section = (name) => {
  const s = document.createElement("div");
  s.className = "keySec tx";
  s.textContent = name;
  rowsBox.appendChild(s);
};
const addRow = (name, c, which) => {
  const r = document.createElement("div");
  r.className = "keyRow";
  const n = document.createElement("span");
  n.className = "kName tx";
  n.textContent = name;
  const k = document.createElement("span");
  k.className = "kCombo tx";
  if (which && isRow(arm, which)) {
    r.classList.add("arm");
    k.textContent = "press keys\u2026";
  } else {
    k.textContent = K.comboText(c);
    k.classList.toggle("none", !c);
  }
  if (which && isRow(clash, which)) r.classList.add("clash");
  r.append(n, k);
  rowsBox.appendChild(r);
  return r;
};
const build = () => {
  rowsBox.replaceChildren();
  section("TRANSPORT");
  for (const a of K.ACTIONS) addRow(a.name, K.map[a.id] || null, { id: a.id, menu: false }).dataset.a = a.id;
  const menus = MENUS.filter((m) => K.menu.some((r) => r.menu === m));
  for (const r of K.menu) if (!menus.includes(r.menu)) menus.push(r.menu);
  for (const m of menus) {
    section(m);
    for (const r of K.menu) {
      if (r.menu === m) addRow(r.name, r.combo, { id: r.id, menu: true }).dataset.m = String(r.id);
    }
  }
  section("SYSTEM");
  for (const s of K.SYS) addRow(s.name, s.combo, null).classList.add("sys");
};

// Disarms every row and rebuilds them with the hint; a refusal marks the row that was armed.
const settle = (text, refused) => {
  clash = refused ? arm : null;
  arm = null;
  build();
  hint(text);
};

KD.keysShown = () => panel.classList.contains("on");
KD.keysOpen = () => {
  if (!KD.standalone) return;
  // The keys belong to the panel now, not to a field or a dialog's choice list.
  const focused = document.activeElement;
  if (focused && focused !== document.body && focused.blur) focused.blur();
  settle(HINT);
  panel.classList.add("on");
};
KD.keysClose = () => {
  arm = null;
  clash = null;
  panel.classList.remove("on");
};

rowsBox.addEventListener("click", (e) => {
  const r = e.target.closest && e.target.closest(".keyRow");
  if (!r) return;
  const name = r.firstChild.textContent;
  if (r.classList.contains("sys")) {
    hint(name + " is the system\u2019s own and cannot be reassigned.");
    return;
  }
  arm = r.dataset.a ? { id: r.dataset.a, menu: false } : { id: Number(r.dataset.m), menu: true };
  clash = null;
  build();
  hint("Press the keys for " + name + " \u2014 Esc to leave it as it is, Delete to clear it.");
});

// The armed row's combination, ahead of every other key handler.
const menuRow = (id) => K.menu.find((r) => r.id === id) || null;
window.addEventListener("keydown", (e) => {
  if (!arm || K.BARE.has(e.code) || !K.CODE_FORM.test(e.code)) return;
  e.preventDefault();
  e.stopPropagation();
  if (e.code === "Escape") { settle("Left as it was."); return; }
  if (e.code === "Backspace" || e.code === "Delete") {
    if (arm.menu) {
      KD.emit("kdMenuKeySet", { id: arm.id });
      const row = menuRow(arm.id);
      if (row) row.combo = null;
      K.readPanel();
    } else {
      delete K.map[arm.id];
      K.send();
    }
    settle("Cleared.");
    return;
  }
  const c = K.pressCombo(e), text = K.comboText(c);
  const quick = K.quickRow();
  let refusal = null;
  if (arm.menu && !K.menuKeyOk(c))
    refusal = K.label(c.code) + " cannot be a menu key. Letters, digits, punctuation, Space, Return, Tab, the arrows and F1\u2013F12 can.";
  else if (arm.menu && !K.menuModOk(c))
    refusal = "A menu key needs Ctrl or Alt \u2014 a bare key would answer everywhere in the app.";
  else if (K.same(c, K.panel) && !(arm.menu && quick && quick.id === arm.id))
    refusal = text + " opens this window. Move Quick Keys first.";
  else if (K.same(c, K.LAB))
    refusal = K.comboText(K.LAB) + " is reserved.";
  else {
    const holder = K.holder(c, arm);
    if (holder) refusal = text + " is already " + holder + ". Clear that one first.";
  }
  if (refusal) { settle(refusal, true); return; }
  if (arm.menu) {
    KD.emit("kdMenuKeySet", { id: arm.id, combo: c });
    const row = menuRow(arm.id);
    if (row) row.combo = c;
    K.readPanel();
  } else {
    K.map[arm.id] = c;
    K.send();
  }
  settle(text + " assigned.");
}, true);

// Quit, from anywhere in the app: a field being edited, the panel or a dialog open (an armed row
// takes it first, and refuses it). The editor runs the same close guard as the menu item and the
// window's close button.
window.addEventListener("keydown", (e) => {
  if (!KD.standalone || K.quitId === null || arm || e.defaultPrevented || e.repeat) return;
  if (!K.same(K.pressCombo(e), K.QUIT)) return;
  e.preventDefault();
  e.stopPropagation();
  KD.emit("kdMenuKey", { id: K.quitId });
}, true);

const button = (id, fn) => el(id).addEventListener("click", (e) => {
  e.stopPropagation();
  fn();
});
button("keyClose", KD.keysClose);
button("keyReset", () => {
  K.reset();
  K.send();
  KD.emit("kdMenuKeyReset", {});
  settle("Back to the defaults.");
});
button("keyExport", () => {
  KD.emit("kdKeymapExport", { json: K.json() });
  settle("Choose where to write the key map.");
});
button("keyImport", () => {
  KD.emit("kdKeymapImport", {});
  settle("Choose a key map file to load.");
});
// The scrim is modal: clicks on it do nothing and reach nothing behind it.
for (const t of ["pointerdown", "mousedown", "pointerup", "mouseup", "click", "dblclick", "auxclick"]) {
  panel.addEventListener(t, (e) => {
    e.stopPropagation();
    if (e.target === panel) e.preventDefault();
  });
}

KD.on("kdKeymap", (p) => {
  K.receive(p);
  if (KD.keysShown()) build();
});
KD.on("kdKeysOpen", () => KD.keysOpen());

// The dispatcher (app only). A text field keeps every key but the menu keys, and of those the Edit
// menu's stay with it too.
const typing = () => {
  const t = document.activeElement;
  return KD.editing() || !!(t && t.tagName === "SELECT");
};
const forward = (e, c) => {
  if (e.repeat) return;
  const row = K.menu.find((r) => K.same(r.combo, c));
  if (!row || (row.menu === "Edit" && KD.editing())) return;
  e.preventDefault();
  KD.emit("kdMenuKey", { id: row.id });
};
const RUN = { play: () => KD.playToggle(), stop: () => KD.deckStop(), loop: () => KD.loopToggle() };
window.addEventListener("keydown", (e) => {
  if (!KD.standalone || arm || K.BARE.has(e.code)) return;
  const c = K.pressCombo(e);
  if (typing()) { forward(e, c); return; }
  if (K.same(c, K.panel)) {
    e.preventDefault();
    if (!e.repeat) { if (KD.keysShown()) KD.keysClose(); else KD.keysOpen(); }
    return;
  }
  const esc = e.code === "Escape";
  const modal = [[KD.keysShown, KD.keysClose], [KD.expShown, KD.expCancel], [KD.nameShown, KD.nameDismiss]];
  for (const [shown, leave] of modal) {
    if (!shown()) continue;
    if (esc) { e.preventDefault(); leave(); }
    return;
  }
  const a = K.ACTIONS.find((x) => K.same(K.map[x.id], c));
  if (a) {
    e.preventDefault();
    if (e.repeat) return;
    if (a.hold) KD.windBegin(a.hold);
    else RUN[a.id]();
    return;
  }
  forward(e, c);
});
// The release of a wind key ends the wind whatever modifiers are still held; a lost release (the
// window losing focus) is ended by the deck.
window.addEventListener("keyup", (e) => {
  if (!KD.standalone || K.BARE.has(e.code)) return;
  if (K.ACTIONS.some((a) => a.hold && K.map[a.id] && K.map[a.id].code === e.code)) KD.windEnd();
});
