// The tape-deck transport in the bar: PLAY and pause, STOP, LOOP, the two winds and the counter,
// and the meter push's deck keys. Without a file the caps do nothing. A wind runs on display
// frames and reports at most every 33 ms, plus one exact final position; the meter push's position
// is ignored while it runs, so the two cannot fight.
const KD = window.KD;
const S = KD.S;
const el = (id) => document.getElementById(id);

const NUDGE = (KD.KD_NUDGE = 1.0);
const HOLD = (KD.KD_HOLD = 0.25);
const FROM = (KD.KD_FROM = 2.0);
const TO = (KD.KD_TO = 24.0);
const RAMP = (KD.KD_RAMP = 3.0);
const REPORT_MS = 33;

// "1:15" for 75.9 s: whole minutes and two-digit whole seconds.
KD.mmss = (s) => {
  s = Math.floor(Math.max(0, Number(s) || 0));
  return Math.floor(s / 60) + ":" + String(s % 60).padStart(2, "0");
};
KD.counter = () => KD.text("timeLbl", KD.mmss(S.pos) + " / " + KD.mmss(S.dur));

const lamp = (id, on) => el(id).classList.toggle("is-on", !!on);
KD.deckPaint = () => {
  el("btnPlay").classList.toggle("rolling", S.playing);
  lamp("btnPlay", S.playing);
  lamp("btnStop", S.hasFile && !S.playing && Math.abs(S.pos - S.trimA) < 0.02);
  lamp("btnLoop", S.loop);
  KD.counter();
};
const redraw = () => {
  KD.counter();
  if (typeof KD.stripRedraw === "function") KD.stripRedraw();
};

KD.playToggle = () => { if (S.hasFile) KD.emit("kdPlay", { on: !S.playing }); };
KD.deckStop = () => { if (S.hasFile) KD.emit("kdStop", {}); };
KD.loopToggle = () => {
  if (!S.hasFile) return;
  S.loop = !S.loop;
  lamp("btnLoop", S.loop);
  KD.emit("kdLoop", { on: S.loop });
};
const cap = (id, fn) => el(id).addEventListener("click", (e) => {
  e.stopPropagation();
  fn();
});
cap("btnPlay", KD.playToggle);
cap("btnStop", KD.deckStop);
cap("btnLoop", KD.loopToggle);

// Winds: the caps and the wind keys share one begin and one end.
const wind = (KD.wind = { dir: 0, start: 0, last: 0, report: 0, moved: false, frame: null });
const clampDur = (p) => Math.min(S.dur, Math.max(0, p));
const windStop = () => {
  if (wind.frame !== null) cancelAnimationFrame(wind.frame);
  wind.frame = null;
  if (wind.moved) KD.emit("kdSeek", { sec: S.pos });
  wind.dir = 0;
};
const windStep = () => {
  wind.frame = null;
  if (!wind.dir) return;
  const now = performance.now();
  const held = (now - wind.start) / 1000;
  const dt = Math.min(0.1, (now - wind.last) / 1000);
  wind.last = now;
  if (held >= HOLD) {
    const k = Math.min(1, (held - HOLD) / RAMP);
    const speed = FROM + (TO - FROM) * k;
    const p = clampDur(S.pos + wind.dir * speed * dt);
    if (p !== S.pos) {
      S.pos = p;
      wind.moved = true;
      redraw();
    }
    if (now - wind.report > REPORT_MS) {
      wind.report = now;
      KD.emit("kdSeek", { sec: S.pos });
    }
    if (p <= 0 || p >= S.dur) { windStop(); return; }
  }
  wind.frame = requestAnimationFrame(windStep);
};
const windLamps = (dir) => {
  lamp("btnRew", dir < 0);
  lamp("btnFf", dir > 0);
};
KD.windBegin = (dir) => {
  if (!S.hasFile || wind.dir) return;
  const now = performance.now();
  wind.dir = dir < 0 ? -1 : 1;
  wind.start = now;
  wind.last = now;
  wind.report = -Infinity;
  wind.moved = false;
  windLamps(wind.dir);
  wind.frame = requestAnimationFrame(windStep);
};
KD.windEnd = () => {
  if (!wind.dir) { windLamps(0); return; }
  const dir = wind.dir, held = (performance.now() - wind.start) / 1000;
  windStop();
  windLamps(0);
  if (held < HOLD) {
    S.pos = clampDur(S.pos + dir * NUDGE);
    redraw();
    KD.emit("kdSeek", { sec: S.pos });
  }
};
for (const [id, dir] of [["btnRew", -1], ["btnFf", 1]]) {
  const b = el(id);
  b.addEventListener("pointerdown", (e) => {
    if (KD.isHostPress(e) || !S.hasFile) return;
    e.preventDefault();
    e.stopPropagation();
    KD.windBegin(dir);
    KD.track(b, e, KD.hold(KD.windEnd));
  });
}
window.addEventListener("blur", () => KD.windEnd());

// The meter push's deck keys (app only).
KD.on("kdMeters", (m) => {
  if (!window.KDLAB.meters || !S.app) return;
  if (!wind.dir) S.pos = KD.finite(m.pos) ? m.pos : 0;
  S.playing = m.playing === true;
  if (typeof m.loop === "boolean") S.loop = m.loop;
  if (typeof KD.printPush === "function") KD.printPush(m.exp);
  KD.deckPaint();
  if (typeof KD.stripRedraw === "function") KD.stripRedraw();
});
