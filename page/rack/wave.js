// The waveform strip at the window's foot: the file's overview, the playhead, the trim window with
// its two handles, seeks by click and the handles' drags. Drawn in device pixels; the canvas's
// backing store follows its client size times the device pixel ratio.
const KD = window.KD;
const S = KD.S;

const TRIM_GRAB = (KD.TRIM_GRAB = 11);
const C = {
  outside: "#22262a", played: "#d8a24a", ahead: "#3c4045", head: "#f0f4f7",
  lid: "rgba(216,162,74,.75)", handle: "#d8a24a", grip: "rgba(20,16,10,.75)",
};
const HANDLE_W = 5;

const bar = document.getElementById("wavebar");
const cv = document.getElementById("wave");
const ctx = cv.getContext("2d");

KD.on("kdWave", (p) => {
  let peaks = null;
  try {
    const parsed = JSON.parse(typeof p.json === "string" ? p.json : "");
    if (Array.isArray(parsed)) peaks = parsed.map((v) => (KD.finite(v) ? Math.min(1, Math.max(-1, v)) : 0));
  } catch (e) { peaks = null; }
  S.peaks = peaks;
  KD.stripRedraw();
});

// What the last drawing showed: a redraw that would draw the same is skipped, so a stopped deck's
// meter pushes leave the canvas alone; one where only the playhead moved redraws the few columns
// between its old and new place, so a playing deck does not repaint the whole strip each push.
// Such a redraw draws nothing outside those columns, even under the clip: WebKit repaints what
// each drawing call covers, not the clip, and strokes across the strip made a playing rack
// repaint far more than the strip.
let drawn = null;
KD.stripRedraw = () => {
  if (getComputedStyle(bar).display === "none") return;
  const dpr = window.devicePixelRatio || 1;
  const W = Math.max(1, Math.round(cv.clientWidth * dpr)), H = Math.max(1, Math.round(cv.clientHeight * dpr));
  const dur = S.dur, peaks = S.peaks;
  const now = [W, H, S.hasFile, dur, peaks, S.trimA, S.trimB, S.pos];
  const same = drawn ? now.findIndex((v, i) => v !== drawn[i]) : 0;
  if (same < 0) return;
  const oldPos = drawn ? drawn[7] : 0;
  drawn = now;
  if (cv.width !== W || cv.height !== H) {
    cv.width = W;
    cv.height = H;
  }
  const n = peaks ? Math.floor(peaks.length / 2) : 0;
  if (!S.hasFile || !n || !(dur > 0)) { ctx.clearRect(0, 0, W, H); return; }
  const bw = Math.max(1, (W / n) * 0.72);
  const px = (S.pos / dur) * W;
  let from = 0, to = W;
  if (same === 7) {
    const was = (oldPos / dur) * W;
    from = Math.max(0, Math.floor(Math.min(was, px) - bw) - 2);
    to = Math.min(W, Math.ceil(Math.max(was, px) + bw) + 2);
  }
  ctx.save();
  ctx.beginPath();
  ctx.rect(from, 0, to - from, H);
  ctx.clip();
  ctx.clearRect(from, 0, to - from, H);
  draw(W, H, n, bw, px, from, to);
  ctx.restore();
};
const draw = (W, H, n, bw, px, from, to) => {
  const mid = H / 2, dur = S.dur, peaks = S.peaks;
  const ax = Math.round((S.trimA / dur) * W), bx = Math.round((S.trimB / dur) * W);
  for (let i = 0; i < n; i++) {
    const x = ((i + 0.5) / n) * W;
    if (x + bw / 2 < from || x - bw / 2 > to) continue;
    ctx.fillStyle = x < ax || x > bx ? C.outside : x <= px ? C.played : C.ahead;
    const top = mid - peaks[2 * i + 1] * mid, bottom = mid - peaks[2 * i] * mid;
    ctx.fillRect(x - bw / 2, top, bw, Math.max(1, bottom - top));
  }
  if (px >= ax - 1 && px <= bx + 1) {
    ctx.fillStyle = C.head;
    ctx.fillRect(Math.min(W - 1, Math.floor(px)), 0, 1, H);
  }
  const lidA = Math.max(ax, from), lidB = Math.min(bx, to);
  if (lidB > lidA) {
    ctx.fillStyle = C.lid;
    ctx.fillRect(lidA, 0, lidB - lidA, 1);
    ctx.fillRect(lidA, H - 1, lidB - lidA, 1);
  }
  for (const [left, grip] of [[ax, ax + 1], [bx - HANDLE_W, bx - HANDLE_W + 2]]) {
    if (left + HANDLE_W < from || left > to) continue;
    ctx.fillStyle = C.handle;
    ctx.fillRect(left, 0, HANDLE_W, H);
    ctx.fillStyle = C.grip;
    for (const dy of [-4, 0, 4]) ctx.fillRect(grip, Math.round(mid + dy - 1), 2, 2);
  }
};

// Pointer: near a handle it drags that handle (A on a tie), elsewhere it seeks inside the window.
const at = (e) => {
  const r = cv.getBoundingClientRect();
  return { x: e.clientX - r.left, w: r.width };
};
const seconds = (e) => {
  const { x, w } = at(e);
  return (w > 0 ? Math.min(1, Math.max(0, x / w)) : 0) * S.dur;
};
const near = (e) => {
  const { x, w } = at(e);
  const da = Math.abs(x - (S.trimA / S.dur) * w), db = Math.abs(x - (S.trimB / S.dur) * w);
  if (da > TRIM_GRAB && db > TRIM_GRAB) return null;
  return da <= db ? "a" : "b";
};
const seek = (sec) => {
  S.pos = sec;
  KD.counter();
  KD.stripRedraw();
  KD.emit("kdSeek", { sec });
};
let grab = null;
const apply = (e) => {
  const sec = seconds(e);
  if (grab === "seek") { seek(Math.min(S.trimB, Math.max(S.trimA, sec))); return; }
  if (grab === "a") S.trimA = Math.min(sec, S.trimB - KD.MIN_TRIM);
  else S.trimB = Math.max(sec, S.trimA + KD.MIN_TRIM);
  KD.trimClamp();
  if (S.pos < S.trimA) seek(S.trimA);
  else if (S.pos > S.trimB) seek(S.trimB);
  else KD.stripRedraw();
};
// Ends a grab however the press ended (up, cancel, or a lost release): a handle's drag sends the
// trim once for the whole gesture.
const release = () => {
  const was = grab;
  grab = null;
  if (was !== "a" && was !== "b") return;
  KD.trimClamp();
  KD.emit("kdTrim", { a: S.trimA, b: S.trimB });
  KD.stripRedraw();
};
cv.addEventListener("pointerdown", (e) => {
  if (KD.isHostPress(e) || grab || !S.hasFile || !(S.dur > 0)) return;
  e.preventDefault();
  grab = near(e) || "seek";
  KD.track(cv, e, KD.hold(release), { onMove: apply });
  apply(e);
});
cv.addEventListener("pointermove", (e) => {
  if (grab) return;
  cv.style.cursor = S.hasFile && S.dur > 0 && near(e) ? "ew-resize" : "pointer";
});
