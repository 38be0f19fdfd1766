// Menu keys in the app. The page holds the keyboard focus, so the menu bar's key equivalents never
// see a press: the page matches each press against the menu rows of kdKeymap and asks the editor
// to run the command (kdMenuKey), which it does as a key press, so a disabled command does nothing.
// While a text field is edited the Edit menu's keys stay with the field.
const KD = window.KD;

let menuRows = [];
KD.on("kdKeymap", (p) => { menuRows = Array.isArray(p.menu) ? p.menu : []; });

const matches = (combo, e) =>
  combo && typeof combo === "object" && combo.code === e.code &&
  !!(combo.ctrl || combo.meta) === (e.ctrlKey || e.metaKey) &&
  !!combo.alt === e.altKey && !!combo.shift === e.shiftKey;

document.addEventListener("keydown", (e) => {
  if (!KD.standalone || e.repeat) return;
  const row = menuRows.find((r) => r && matches(r.combo, e));
  if (!row || typeof row.id !== "number") return;
  if (row.menu === "Edit" && KD.editing()) return;
  e.preventDefault();
  KD.emit("kdMenuKey", { id: row.id });
});
