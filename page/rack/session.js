// The app's session layer: the page's view of the session (names, file, trim window, playhead),
// the front door with its session list, the naming dialog shared by New Session and Save As, the
// session's name and IMPORT. The page owns no session state: it shows what the shell reports and
// asks for changes through events. Every name, file name and date from the shell goes in as text.
const KD = window.KD;
const el = (id) => document.getElementById(id);
const str = (v) => (typeof v === "string" ? v : "");

const S = (KD.S = {
  name: "", hasFile: false, file: "", dur: 0, pos: 0, playing: false, loop: false, peaks: null,
  exporting: false, trimA: 0, trimB: 0, expIdle: 0, introOpen: false, nameMode: "new", app: false,
});
KD.MIN_TRIM = 0.5;

// Ends 0..dur with the window at least MIN_TRIM long, or the whole of a shorter file.
KD.trimClamp = () => {
  const d = S.dur;
  if (!(d > 0)) {
    S.trimA = 0;
    S.trimB = 0;
  } else {
    if (!KD.finite(S.trimB) || S.trimB <= 0 || S.trimB > d) S.trimB = d;
    S.trimA = KD.finite(S.trimA) ? Math.min(d, Math.max(0, S.trimA)) : 0;
    S.trimB = Math.min(d, Math.max(0, S.trimB));
    if (S.trimB - S.trimA < KD.MIN_TRIM) {
      if (S.trimA + KD.MIN_TRIM <= d) S.trimB = S.trimA + KD.MIN_TRIM;
      else { S.trimB = d; S.trimA = Math.max(0, d - KD.MIN_TRIM); }
    }
  }
  const bar = el("wavebar");
  bar.dataset.trimA = S.trimA.toFixed(3);
  bar.dataset.trimB = S.trimB.toFixed(3);
};

// The front door: shown while the session has no name or when the menu opened it.
const intro = el("intro"), list = el("sessList");
const introSync = (KD.introSync = () => {
  if (!S.app) return;
  intro.classList.toggle("on", !S.name || S.introOpen);
  el("introClose").classList.toggle("on", !!S.name);
});

const row = (entry) => {
  const r = document.createElement("div");
  r.className = "sessRow";
  const name = str(entry.name), key = str(entry.key);
  r.dataset.n = key || name;
  const part = (cls, text) => {
    const s = document.createElement("span");
    s.className = cls + " tx";
    s.textContent = text;
    r.appendChild(s);
  };
  part("sName", name);
  part("sFile", str(entry.file) || "no audio");
  part("sDate", str(entry.date));
  return r;
};
KD.on("kdSessions", (p) => {
  let rows = [];
  try {
    const parsed = JSON.parse(str(p.json));
    if (Array.isArray(parsed)) rows = parsed.filter((e) => e && typeof e === "object");
  } catch (e) { rows = []; }
  list.replaceChildren();
  if (!rows.length) {
    const none = document.createElement("div");
    none.className = "sessNone";
    none.textContent = "(none yet)";
    list.appendChild(none);
    return;
  }
  for (const e of rows) list.appendChild(row(e));
});
list.addEventListener("click", (e) => {
  const r = e.target.closest && e.target.closest(".sessRow");
  if (!r || S.exporting) return;
  KD.emit("kdSessLoad", { name: r.dataset.n });
});
el("introNew").addEventListener("click", () => { if (!S.exporting) KD.emit("kdNewSessionAsk", {}); });
el("introClose").addEventListener("click", () => {
  S.introOpen = false;
  introSync();
});
KD.on("kdSessionsOpen", () => {
  S.introOpen = true;
  introSync();
});
el("btnImport").addEventListener("click", (e) => {
  e.stopPropagation();
  if (!S.exporting) KD.emit("kdImport", {});
});

// The naming dialog: one card for New Session and Save As. Its key presses stay in the field,
// since the space bar is a transport key.
const nameBack = el("nameBack"), nameIn = el("sessNameIn");
KD.nameShown = () => nameBack.classList.contains("on");
KD.nameOpen = (mode, name) => {
  if (!S.app) return;
  S.nameMode = mode === "saveas" ? "saveas" : "new";
  KD.text("sessNameTitle", S.nameMode === "saveas" ? "SAVE THIS SESSION AS" : "NAME THIS SESSION");
  KD.text("sessNameGo", S.nameMode === "saveas" ? "SAVE" : "CREATE");
  nameIn.value = str(name);
  nameBack.classList.add("on");
  nameIn.focus();
  nameIn.select();
};
const nameClose = () => {
  nameBack.classList.remove("on");
  if (document.activeElement === nameIn) nameIn.blur();
};
const nameAccept = () => {
  const name = nameIn.value.trim();
  if (!name) { nameIn.focus(); return; }
  nameClose();
  KD.emit(S.nameMode === "saveas" ? "kdSessSaveAsName" : "kdSessNewName", { name });
};
KD.nameDismiss = () => {
  if (!KD.nameShown()) return;
  KD.emit("kdSessNameCancel", {});
  nameClose();
};
el("sessNameGo").addEventListener("click", nameAccept);
el("sessNameNo").addEventListener("click", KD.nameDismiss);
for (const t of ["keyup", "keypress"]) nameIn.addEventListener(t, (e) => e.stopPropagation());
nameIn.addEventListener("keydown", (e) => {
  e.stopPropagation();
  if (e.key === "Enter") { e.preventDefault(); nameAccept(); }
  else if (e.key === "Escape") { e.preventDefault(); KD.nameDismiss(); }
});
KD.on("kdNewSession", (p) => KD.nameOpen("new", p.name));
KD.on("kdSaveAsOpen", (p) => KD.nameOpen("saveas", p.name));

// The session as the shell reports it.
KD.on("kdSession", (p) => {
  S.name = str(p.name);
  S.hasFile = p.hasFile === true;
  S.file = str(p.file);
  S.dur = KD.finite(p.dur) && p.dur > 0 ? p.dur : 0;
  S.trimA = KD.finite(p.trimA) ? p.trimA : 0;
  S.trimB = KD.finite(p.trimB) && p.trimB > 0 ? p.trimB : S.dur;
  KD.trimClamp();
  if (S.name) S.introOpen = false;
  const name = el("sessName");
  KD.text(name, S.name + (S.hasFile && S.file ? " \u2014 " + S.file : ""));
  name.title = S.name;
  el("sessGroup").classList.toggle("nofile", !S.hasFile);
  if (typeof KD.deckPaint === "function") KD.deckPaint();
  KD.fit(false);
  introSync();
  if (typeof KD.stripRedraw === "function") KD.stripRedraw();
});

// The build switch: the group and the strip take their room (the bar's body class) before any
// session is known, so a file arriving later fills boxes that already have their size.
KD.on("kdInit", (p) => {
  if (typeof p._version === "string") KD.text("introVer", "v" + p._version);
  if (p._standalone !== true || S.app) return;
  S.app = true;
  el("sessGroup").classList.toggle("nofile", !S.hasFile);
  introSync();
});
