// The app's menu bar is outside the page, and X tells the page nothing of an open menu while the
// page holds the keyboard and takes the clicks: the editor says when one is open. Then a press in
// the page, or Escape, only closes the menu; the press reaches no control.
const KD = window.KD;

let open = false;
let swallowing = false; // the press that closed a menu, up to its click
const take = (e) => {
  e.preventDefault();
  e.stopPropagation();
};
window.addEventListener("pointerdown", (e) => {
  swallowing = open;
  if (!open) return;
  take(e);
  KD.emit("kdMenuClose", {});
}, true);
for (const t of ["mousedown", "pointerup", "mouseup", "click", "dblclick", "auxclick", "contextmenu"]) {
  window.addEventListener(t, (e) => {
    if (!swallowing) return;
    take(e);
    if (t === "click") swallowing = false;
  }, true);
}
window.addEventListener("keydown", (e) => {
  if (!open || e.code !== "Escape") return;
  take(e);
  KD.emit("kdMenuClose", {});
}, true);

KD.on("kdMenuOpen", (p) => { open = p.open === true; });
