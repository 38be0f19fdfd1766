// The delay unit: turning knobs and caps over the photograph, drag and toggle zones with their
// chips, the step pair, the delay window and the RATE lamp.
const KD = window.KD;
const P = KD.P;

const PCM_END = 148.5, PCM_SPAN = 297;
const NUMS = (KD.NUMS = [1, 3, 5, 7, 9]);
const DENS = (KD.DENS = [1, 2, 4, 16, 32, 64]);
const STEP_REPEAT_MS = 90;
const el = (id) => document.getElementById(id);

KD.drag(el("kManual"), "sweep", true);
KD.drag(el("kDepth"), "lfoDepth", true);
KD.drag(el("kWaveform"), "waveform", true);
KD.drag(el("kRate"), "lfoRate", true);
for (const id of ["level", "regen", "outmix"]) KD.drag(document.querySelector(`.pz[data-zone="${id}"]`), id, true);
KD.drag(el("pcmDigits"), "park", false);

const TOGGLES = { x2tog: "x2", hicuttog: "hicut", rpttog: "rpt", powtog: "power", fbinvtog: "fbinv", dlyinvtog: "dlyinv", clkmodetog: "clkmode" };
for (const [zone, id] of Object.entries(TOGGLES)) {
  document.querySelector(`.pz[data-zone="${zone}"]`).addEventListener("click", (e) => {
    e.stopPropagation();
    KD.set(id, KD.isOn(P[id]) ? 0 : 1);
    KD.fmt();
  });
}

// The step pair: the press is one step, then one more every 90 ms while held.
const step = (dir) => {
  if (KD.isOn(P.clkmode)) {
    if (dir < 0) KD.set("clknum", (KD.idx(P.clknum) + 1) % NUMS.length);
    else KD.set("clkden", (KD.idx(P.clkden) + 1) % DENS.length);
  } else {
    KD.set("park", KD.clamp(Number(P.park) + dir, KD.RANGE.park));
  }
  KD.fmt();
};
let stepHold = null;
for (const b of document.querySelectorAll(".pstep")) {
  const dir = Number(b.dataset.step);
  b.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    e.stopPropagation();
    if (KD.isHostPress(e)) return;
    if (stepHold) stepHold.end();
    let timer = null;
    const h = (stepHold = KD.hold(() => {
      clearInterval(timer);
      if (stepHold === h) stepHold = null;
    }));
    KD.track(b, e, h, { capture: false, onLeave: () => h.end() });
    step(dir);
    timer = setInterval(() => step(dir), STEP_REPEAT_MS);
  });
}

KD.paints.push(() => {
  KD.text("v_level", Math.round(P.level * 100) + " %");
  KD.text("v_outmix", Math.round(P.outmix * 100) + " %");
  KD.text("v_regen", Math.round((P.regen / 0.9) * 100) + " %");
  const two = (id, on, off) => KD.text(id, KD.isOn(P[id.slice(2)]) ? on : off);
  two("v_x2", "X2", "X1");
  two("v_hicut", "6 kHz", "FLAT");
  two("v_rpt", "\u221e RPT", "OFF");
  two("v_power", "ON", "OFF");
  two("v_fbinv", "FB \u2212", "FB +");
  two("v_dlyinv", "DLY \u2212", "DLY +");
  KD.text("v_setmode", KD.isOn(P.clkmode) ? "CLK" : "DLY");
  KD.rotate(el("kManual").firstElementChild, Number(P.sweep) * PCM_END);
  KD.rotate(el("kDepth").firstElementChild, -PCM_END + (Number(P.lfoDepth) / 10) * PCM_SPAN);
  KD.rotate(el("kRate").firstElementChild, -PCM_END + (Math.log(Number(P.lfoRate) / 0.1) / Math.log(100)) * PCM_SPAN);
  KD.rotate(el("kWaveform").firstElementChild, -PCM_END + Number(P.waveform) * PCM_SPAN);
  KD.rotate(el("kLevel").firstElementChild, KD.angle("level", -135, 270));
  KD.rotate(el("kFeedback").firstElementChild, KD.angle("regen", -135, 270));
  KD.rotate(el("kOutmix").firstElementChild, KD.angle("outmix", -135, 270));
});

// The delay window: on CLK the clock fraction, else the current delay from the meter push.
KD.pcmDigits = (delay) => {
  if (KD.isOn(P.clkmode)) {
    KD.text("pcmDigits", NUMS[KD.idx(P.clknum)] + "  " + DENS[KD.idx(P.clkden)]);
  } else if (KD.finite(delay)) {
    KD.text("pcmDigits", String(Math.max(0, Math.round(delay))).padStart(4, "0"));
  }
};

// RATE lamp: solid green while the envelope owns the sweep, else blinking at RATE.
const rateLed = el("rateLed");
let rateLit = false;
const rateShow = () => {
  const power = KD.isOn(P.power);
  const env = power && Number(P.waveform) === 0.5;
  rateLed.classList.toggle("env", env);
  rateLed.classList.toggle("on", !env && power && rateLit);
};
const rateBlink = KD.blinker((on) => { rateLit = on; rateShow(); });
KD.paints.push(() => {
  rateBlink.run(Number(P.lfoRate));
  rateShow();
});
