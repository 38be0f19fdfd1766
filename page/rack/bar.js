// The bar over the rack (presets, save-as, undo and redo, the rig clipboard, SETTINGS), the
// caption's version and window-size menu, the update banner and the text-field focus reports.
// Everything the editor sends is written as text; preset names also go into the list's markup
// only escaped.
const KD = window.KD;
const P = KD.P;
const el = (id) => document.getElementById(id);

KD.escape = (s) => String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/"/g, "&quot;");
KD.standalone = false;
const str = (v) => (typeof v === "string" ? v : "");

// A click on a bar control: not propagated, so the outside-press closers and the rack ignore it.
const click = (b, fn) => b.addEventListener("click", (e) => {
  e.stopPropagation();
  fn(e);
});

// A label that reads something else for a while; a new flash on the same button cancels the old.
const flashes = new Map();
const flash = (b, text, rest, ms) => {
  clearTimeout(flashes.get(b));
  KD.text(b, text);
  b.classList.add("flash");
  flashes.set(b, setTimeout(() => {
    flashes.delete(b);
    KD.text(b, rest);
    b.classList.remove("flash");
  }, ms));
};

// Outside presses close the drop-downs.
const presetDD = el("presetDD"), presetList = el("presetList");
const setBtn = el("kdSettings"), setPanel = el("kdSetPanel");
const winPct = el("kdWinPct");
document.addEventListener("pointerdown", (e) => {
  const t = e.target;
  const inside = (x) => x && x.contains(t);
  if (!inside(presetDD)) presetList.classList.remove("open");
  if (!inside(setBtn) && !inside(setPanel)) setPanel.classList.remove("open");
  if (!inside(winPct)) winPct.classList.remove("open");
}, true);

// Presets.
const presetRows = (json) => {
  let names = [];
  try {
    const parsed = JSON.parse(json);
    if (Array.isArray(parsed)) names = parsed.filter((n) => typeof n === "string");
  } catch (e) { names = []; }
  if (!names.length) return '<div class="pnone">(no presets)</div>';
  return names.map((n) => '<div class="pitem" data-n="' + KD.escape(n) + '">' + KD.escape(n) + "</div>").join("");
};
KD.on("kdPresets", (p) => { presetList.innerHTML = presetRows(str(p.json)); });
click(el("presetBtn"), () => presetList.classList.toggle("open"));
presetList.addEventListener("click", (e) => {
  e.stopPropagation();
  const row = e.target.closest && e.target.closest(".pitem");
  if (!row) return;
  presetList.classList.remove("open");
  KD.emit("kdLoadPreset", { name: row.dataset.n });
});
KD.on("kdBase", (p) => KD.text("presetBtnTxt", str(p._preset) || "\u2014"));

const nameField = el("presetName");
let badTimer = null;
click(el("presetSave"), () => {
  const name = nameField.value.trim();
  if (!name) {
    clearTimeout(badTimer);
    nameField.classList.add("bad");
    badTimer = setTimeout(() => nameField.classList.remove("bad"), 600);
    return;
  }
  KD.emit("kdSavePreset", { name });
  nameField.value = "";
});

// Undo and redo.
const undo = el("kdUndo"), redo = el("kdRedo");
const able = (b, on, title) => {
  b.classList.toggle("is-off", !on);
  b.setAttribute("aria-disabled", on ? "false" : "true");
  b.title = title;
};
able(undo, false, "Nothing to undo");
able(redo, false, "Nothing to redo");
click(undo, () => { if (undo.getAttribute("aria-disabled") !== "true") KD.emit("kdRigUndo", {}); });
click(redo, () => { if (redo.getAttribute("aria-disabled") !== "true") KD.emit("kdRigRedo", {}); });
KD.on("kdHistory", (p) => {
  const u = p.undo === true, r = p.redo === true;
  able(undo, u, u ? "Undo " + (str(p.undoLabel) || "the last move") : "Nothing to undo");
  able(redo, r, r ? "Redo " + (str(p.redoLabel) || "the last move") : "Nothing to redo");
});

// A text field: an input, a text area or an editable element.
KD.isField = (t) => !!(t && t.nodeType === 1 &&
  (t.tagName === "TEXTAREA" || t.isContentEditable ||
   (t.tagName === "INPUT" && !/^(checkbox|radio|button|submit|reset|range|color|file|image)$/i.test(t.type))));
KD.editing = () => KD.isField(document.activeElement);
document.addEventListener("focusin", (e) => { if (KD.isField(e.target)) KD.emit("kdFocus", { editing: true }); });
document.addEventListener("focusout", (e) => { if (KD.isField(e.target)) KD.emit("kdFocus", { editing: false }); });

// Ctrl+Z and Ctrl+Shift+Z belong to the page in the plug-in only; the app's Edit menu owns them.
document.addEventListener("keydown", (e) => {
  if (KD.standalone || KD.editing()) return;
  if (!(e.ctrlKey || e.metaKey) || e.altKey || String(e.key).toLowerCase() !== "z") return;
  e.preventDefault();
  KD.emit(e.shiftKey ? "kdRigRedo" : "kdRigUndo", {});
});

// The rig clipboard.
const copyBtn = el("kdRigCopy"), pasteBtn = el("kdRigPaste"), report = el("kdReport");
click(copyBtn, () => {
  KD.emit("kdRigCopy", {});
  flash(copyBtn, "COPIED", "COPY", 1200);
});
click(pasteBtn, () => KD.emit("kdRigPaste", {}));
KD.on("kdRigPasteFail", () => flash(pasteBtn, "NOT A RIG", "PASTE", 1500));

// SETTINGS (plug-in): the three switches follow their parameters, however they were moved.
click(setBtn, () => setPanel.classList.toggle("open"));
setPanel.addEventListener("click", (e) => e.stopPropagation());
const boxes = Array.from(setPanel.querySelectorAll("input.kdck[data-p]"));
for (const box of boxes) {
  box.addEventListener("change", () => {
    KD.set(box.dataset.p, box.checked ? 1 : 0);
    KD.fmt();
  });
}
KD.paints.push(() => {
  for (const box of boxes) {
    const id = box.dataset.p;
    if (Object.prototype.hasOwnProperty.call(P, id)) box.checked = KD.isOn(P[id]);
  }
});
click(el("kdManualBtn"), () => KD.emit("kdOpenManual", {}));
click(report, () => {
  KD.emit("kdSendReport", {});
  flash(report, "Opening mail\u2026", "Send Report\u2026", 2500);
});

// Version and build.
KD.on("kdInit", (p) => {
  if (typeof p._version === "string") {
    KD.text("kdCapTxt", "KELDRA v" + p._version);
    KD.text("kdSetVer", "KELDRA v" + p._version);
  }
  if (p._standalone === true && !KD.standalone) {
    KD.standalone = true;
    document.body.classList.add("kd-app");
    setBtn.style.display = "none";
    setPanel.classList.remove("open");
    KD.fit(false);
  }
});

// Window-size menu: the page names a percentage and never computes a size.
const WIN_PCTS = (KD.WIN_PCTS = [100, 90, 75, 60]);
const winList = el("kdWinPctList");
for (const p of WIN_PCTS) {
  const row = document.createElement("div");
  row.className = "witem";
  row.dataset.pct = String(p);
  row.textContent = p + " %";
  winList.appendChild(row);
}
const paintPct = (pct) => {
  winPct.dataset.pct = String(pct);
  KD.text("kdWinPctTxt", pct + " %");
  for (const row of winList.children) row.classList.toggle("is-on", Number(row.dataset.pct) === pct);
};
paintPct(100);
click(el("kdWinPctBtn"), () => winPct.classList.toggle("open"));
click(winList, (e) => {
  const row = e.target.closest && e.target.closest(".witem");
  if (!row) return;
  const pct = Number(row.dataset.pct);
  winPct.classList.remove("open");
  paintPct(pct);
  KD.emit("kdSetWindowPct", { pct });
});
KD.on("kdWindowPct", (p) => {
  if (KD.finite(p.pct)) paintPct(Math.round(p.pct));
  winPct.classList.remove("open");
});

// The update banner: version and notes come from the network and go in as text only.
const upd = el("kdUpdBar"), updGet = el("kdUpdGet");
let updBusy = false;
KD.on("kdUpdate", (p) => {
  const notes = str(p.notes);
  KD.text("kdUpdTxt", "KELDRA " + str(p.version) + " is available" + (notes ? " \u2014 " + notes : ""));
  upd.classList.add("on");
  document.body.classList.add("kd-upd");
  KD.fit(false);
});
click(updGet, () => {
  if (updBusy) return;
  updBusy = true;
  updGet.classList.add("busy");
  KD.text(updGet, "DOWNLOADING\u2026");
  KD.emit("kdGetUpdate", {});
});
click(el("kdUpdNo"), () => {
  upd.classList.remove("on");
  document.body.classList.remove("kd-upd");
  KD.fit(false);
});
KD.on("kdMeters", (m) => {
  if (!window.KDLAB.meters || !KD.finite(m.dl)) return;
  const busy = (on) => { updBusy = on; updGet.classList.toggle("busy", on); };
  if (m.dl >= 0 && m.dl <= 1) {
    busy(true);
    KD.text(updGet, "DOWNLOADING " + Math.round(m.dl * 100) + "%");
  } else if (m.dl > 1.5) {
    busy(false);
    KD.text(updGet, "CHECK DOWNLOADS");
  } else if (m.dl < -1.5) {
    busy(false);
    KD.text(updGet, "DOWNLOAD FAILED \u2014 RETRY");
  }
});
