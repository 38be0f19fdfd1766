// The window law: the rack is scaled as one piece into the window under the bar, and the page
// reports its natural size and the chrome round it so the editor can keep the window's shape.
const KD = window.KD;
const stack = document.getElementById("stack");
const bar = document.getElementById("presetbar");
const pcm = document.getElementById("pcm");
const digits = document.getElementById("pcmDigits");
let natBox = null, fitPainted = false, fitLast = "";
window.__kdFitStamp = 0;

KD.fit = (remeasure) => {
  if (fitPainted && !window.KDLAB.fit) return;
  if (remeasure || !natBox) {
    stack.style.transform = "none";
    natBox = { w: stack.offsetWidth, h: stack.offsetHeight };
  }
  const c = 0; // chrome under the bar: none until the update banner and the waveform strip exist
  bar.style.width = "100%";
  let b = bar.offsetHeight;
  let k = Math.min(innerWidth / natBox.w, (innerHeight - b - c) / natBox.h);
  bar.style.width = natBox.w * k + "px";
  if (bar.offsetHeight !== b) {
    b = bar.offsetHeight;
    k = Math.min(innerWidth / natBox.w, (innerHeight - b - c) / natBox.h);
    bar.style.width = natBox.w * k + "px";
  }
  stack.style.transform = "scale(" + k + ")";
  digits.style.fontSize = (pcm.offsetWidth * 0.031).toFixed(2) + "px";
  fitPainted = true;
  window.__kdFitStamp++;
  const fit = { natW: natBox.w, natH: natBox.h, chromeH: Math.round(b + c) };
  const text = fit.natW + "/" + fit.natH + "/" + fit.chromeH;
  if (text !== fitLast) {
    fitLast = text;
    KD.emit("kdFit", fit);
  }
};

KD.on("kdInit", (p) => {
  if (typeof p._version === "string") KD.text("kdCapTxt", "KELDRA v" + p._version);
});

