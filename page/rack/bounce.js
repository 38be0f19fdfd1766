// The print status chip in the bar and the BOUNCE dialog. Whether a print runs is read from the
// meter push, never latched: its end is seen from done, failed or cancelled, the dialog's CANCEL,
// or sixteen pushes in a row without a progress value.
const KD = window.KD;
const S = KD.S;
const el = (id) => document.getElementById(id);

const PRINT_END_PUSHES = 15;
const CHIP_MS = 2500;

const chip = el("expStat");
let chipTimer = null;
// The chip shows a text, or hides for an empty one; the layout law runs only when it comes or goes.
KD.expStat = (text) => {
  clearTimeout(chipTimer);
  chipTimer = null;
  const was = chip.classList.contains("on"), on = text !== "";
  KD.text(chip, text);
  chip.classList.toggle("on", on);
  if (on !== was) KD.fit(false);
};
const chipFor = (text) => {
  KD.expStat(text);
  chipTimer = setTimeout(() => KD.expStat(""), CHIP_MS);
};
const printEnded = () => {
  S.exporting = false;
  S.expIdle = 0;
};
KD.printPush = (exp) => {
  if (KD.finite(exp)) {
    S.exporting = true;
    S.expIdle = 0;
    KD.expStat("PRINT " + Math.round(exp * 100) + "%");
  } else if (S.exporting && ++S.expIdle > PRINT_END_PUSHES) {
    printEnded();
    KD.expStat("");
  }
};
KD.on("kdExportDone", () => { printEnded(); chipFor("SAVED \u2713"); });
// A failure the editor can name ("disk full", "folder not writable") is said under the chip.
KD.on("kdExportFail", (p) => {
  printEnded();
  chipFor("PRINT FAILED");
  if (typeof p.why === "string" && p.why !== "" && window.kdBubbleAt)
    window.kdBubbleAt("#expStat", "The bounce couldn't be saved: " + p.why + ".", true);
});
KD.on("kdExportCancel", () => { printEnded(); KD.expStat(""); });

// The dialog: modal, left only by PRINT, CANCEL and Escape.
const back = el("expBack"), fmt = el("expFmt"), bits = el("expBits");
const float = bits.querySelector('option[value="32"]');
KD.expShown = () => back.classList.contains("on");
KD.expOpen = () => {
  if (!S.app || !S.hasFile || S.exporting) return;
  back.classList.add("on");
};
const close = () => {
  if (back.contains(document.activeElement)) document.activeElement.blur();
  back.classList.remove("on");
};
KD.expCancel = () => {
  close();
  printEnded();
  KD.expStat("");
};
KD.on("kdPrintOpen", KD.expOpen);
fmt.addEventListener("change", () => {
  const aiff = fmt.value === "aiff";
  float.disabled = aiff;
  if (aiff && bits.value === "32") bits.value = "24";
});
el("expGo").addEventListener("click", () => {
  close();
  KD.emit("kdExport", { aiff: fmt.value === "aiff", bits: Number(bits.value) });
});
el("expNo").addEventListener("click", KD.expCancel);
// Nothing inside the dialog reaches the page behind it; presses on the backdrop do nothing.
for (const t of ["pointerdown", "mousedown", "pointerup", "mouseup", "click", "dblclick", "auxclick"]) {
  back.addEventListener(t, (e) => {
    e.stopPropagation();
    if (e.target === back) e.preventDefault();
  });
}
// Escape with the focus inside (a choice list, say) is the dialog's own CANCEL; with the focus
// elsewhere it belongs to the key dispatcher.
back.addEventListener("keydown", (e) => {
  e.stopPropagation();
  if (e.key !== "Escape" || !KD.expShown()) return;
  e.preventDefault();
  KD.expCancel();
});
for (const t of ["keyup", "keypress"]) back.addEventListener(t, (e) => e.stopPropagation());
