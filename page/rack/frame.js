// The window law: the rack is scaled as one piece into the window under the bar, and the page
// reports its natural size and the chrome round it so the editor can keep the window's shape.
const KD = window.KD;
const stack = document.getElementById("stack");
const bar = document.getElementById("presetbar");
const pcm = document.getElementById("pcm");
const digits = document.getElementById("pcmDigits");
let natBox = null, fitPainted = false, fitLast = "", fitK = 1;
window.__kdFitStamp = 0;

const menu = document.getElementById("kdWinPct");
KD.stripRedraw = null;

// The chrome under the bar: the waveform strip (app) and the update banner, when shown.
const shownHeight = (id) => {
  const e = document.getElementById(id);
  return e && getComputedStyle(e).display !== "none" ? e.offsetHeight : 0;
};

KD.fit = (remeasure) => {
  if (fitPainted && !window.KDLAB.fit) return;
  if (remeasure || !natBox) {
    stack.style.transform = "none";
    natBox = { w: stack.offsetWidth, h: stack.offsetHeight };
  }
  const c = shownHeight("wavebar") + shownHeight("kdUpdBar");
  bar.style.width = "100%";
  let b = bar.offsetHeight;
  const solve = () => Math.min(innerWidth / natBox.w, (innerHeight - b - c) / natBox.h);
  // No room yet (a window being created): no scale, no report, and not the first fit either.
  const noRoom = (k) => {
    if (k > 0 && Number.isFinite(k)) return false;
    if (!(natBox.w > 0 && natBox.h > 0)) natBox = null;
    if (fitPainted) stack.style.transform = "scale(" + fitK + ")";
    return true;
  };
  let k = natBox.w > 0 && natBox.h > 0 ? solve() : 0;
  if (noRoom(k)) return;
  bar.style.width = natBox.w * k + "px";
  if (bar.offsetHeight !== b) {
    b = bar.offsetHeight;
    k = solve();
    if (noRoom(k)) return;
    bar.style.width = natBox.w * k + "px";
  }
  fitK = k;
  stack.style.transform = "scale(" + k + ")";
  const wave = document.getElementById("wavebar");
  if (wave && getComputedStyle(wave).display !== "none") {
    const w = natBox.w * k;
    wave.style.width = w + "px";
    wave.style.left = Math.round((innerWidth - w) / 2) + "px";
  }
  digits.style.fontSize = (pcm.offsetWidth * 0.031).toFixed(2) + "px";
  menu.style.fontSize = Math.min(40, Math.max(11.2, 11.2 / k)).toFixed(1) + "px";
  if (typeof KD.stripRedraw === "function") KD.stripRedraw();
  fitPainted = true;
  window.__kdFitStamp++;
  const fit = { natW: natBox.w, natH: natBox.h, chromeH: Math.round(b + c) };
  const text = fit.natW + "/" + fit.natH + "/" + fit.chromeH;
  if (text !== fitLast) {
    fitLast = text;
    KD.emit("kdFit", fit);
  }
};


