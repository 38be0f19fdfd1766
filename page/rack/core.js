// The rack's model and the laws every section shares: the bridge, the parameter mirror, value
// texts, the repaint, the drag engine, the value bubble, host presses and hover reports.
// Sections reach it through window.KD; nothing here is declared at the page's top level, since the
// web view's own bridge script owns some global names.
const KD = (window.KD = {});

// Bridge: absent in a plain browser, where the page is a working local model.
const J = window.__JUCE__ && window.__JUCE__.backend ? window.__JUCE__.backend : null;
KD.J = J;
KD.emit = (name, payload) => {
  if (!J) return;
  try { J.emitEvent(name, payload); } catch (e) { console.error("KELDRA page: emit " + name + ": " + e); }
};
// Listeners are queued by each section and registered in one block at the end of the load.
KD.listeners = [];
KD.on = (name, fn) => KD.listeners.push([name, fn]);

window.KDLAB = { bubble: true, tip: true, hover: true, lcd: true, meters: true, fit: true, recorder: true };

// Every outside text goes in as text, written only when it changed; a missing element is skipped.
KD.el = (x) => (typeof x === "string" ? document.getElementById(x) : x);
KD.text = (x, s) => {
  const e = KD.el(x);
  if (!e) return;
  s = String(s);
  if (e.textContent !== s) e.textContent = s;
};
KD.finite = (v) => typeof v === "number" && Number.isFinite(v);

// The parameter mirror, in real units, at the parameters' defaults.
const P = (KD.P = {
  drytape: 0, live: 0, autochase: 1, autozero: 1, servo: 1.2, range: 0.55, wow: 0, flutter: 0, scrape: 0,
  stock: 0, eqCurve: 0, bias: 0.55, drive: 1, noise: 0, mix: 0.5, ready: 1, headL: 1, headR: 1, headTC: 0,
  ips: 1, x2: 0, memory: 0, level: 1, regen: 0, hicut: 0, fbinv: 0, dlyinv: 0, outmix: 1, rpt: 0,
  clknum: 0, clkden: 0, clkmode: 0, park: 93.75, sweep: 0, lfoDepth: 0, waveform: 0, lfoRate: 0.5,
  power: 1, chase: 1, offset: 0, lockWin: 40, tstop: 0, thumb: 0, envinv: 1, invert: 0, tcsrc: 0,
  parka: 93.75, parkb: 93.75, vspd: 100, thumbhard: 0,
});
KD.PBase = {};
KD.isOn = (v) => Number(v) > 0.5;
KD.idx = (v) => Math.round(Number(v) || 0);

const RANGE = (KD.RANGE = {
  sweep: [-1, 1], park: [0.5, 1200], parka: [0.5, 1200], parkb: [0.5, 1200], range: [0.05, 1],
  regen: [0, 0.9], offset: [-500, 500], lockWin: [1, 75], servo: [0.05, 6], drive: [0.2, 3],
  bias: [0, 1], wow: [0, 1], flutter: [0, 1], scrape: [0, 1], noise: [0, 1], mix: [0, 1],
  level: [0, 1], outmix: [0, 1], lfoDepth: [0, 10], lfoRate: [0.1, 10], waveform: [0, 1], vspd: [0, 100],
});
const FINE = (KD.FINE = {
  park: 2.0, lockWin: 0.35, sweep: 0.008, servo: 0.02, range: 0.004, bias: 0.004, drive: 0.012,
  regen: 0.004, wow: 0.004, flutter: 0.004, scrape: 0.004, noise: 0.004, mix: 0.004, level: 0.006,
  outmix: 0.004, lfoDepth: 0.04, waveform: 0.006,
});
const DETENT = (KD.DETENT = 0.035);

KD.clamp = (v, r) => {
  v = Number(v);
  if (!Number.isFinite(v)) v = r[0];
  return Math.min(r[1], Math.max(r[0], v));
};
const clampId = (id, v) => (RANGE[id] ? KD.clamp(v, RANGE[id]) : v);

// Value texts: one formatter per rotary control; readouts and the bubble share them.
const MINUS = "\u2212";
const pct = (v) => Math.round(v * 100) + " %";
const fixed = (v, n) => {
  const s = Number(v).toFixed(n);
  return Number(s) === 0 ? Math.abs(0).toFixed(n) : s;
};
KD.VFMT = {
  servo: (v) => fixed(v, 2) + " s",
  range: (v) => Math.round(((v - 0.05) / 0.95) * 100) + " %",
  wow: pct, flutter: pct, scrape: pct, noise: pct, bias: pct, mix: pct, level: pct, outmix: pct,
  regen: (v) => Math.round((v / 0.9) * 100) + " %",
  drive: (v) => fixed(20 * Math.log10(v), 1) + " dB",
  lfoDepth: (v) => fixed(v, 1),
  lfoRate: (v) => fixed(v, 2) + " Hz",
  waveform: (v) => (v < 0.06 ? "SINE" : v > 0.94 ? "SQUARE" : Math.abs(v - 0.5) <= 0.06 ? "ENV" : fixed(v, 2)),
  sweep: (v) => (v < 0 ? MINUS : "+") + Math.round(Math.abs(v) * 100) + " %",
};
KD.vtext = (id) => (KD.VFMT[id] ? KD.VFMT[id](Number(P[id])) : String(P[id]));

// Repaint: each section adds its share; fmt() runs them all in order.
KD.paints = [];
KD.fmt = () => {
  for (const paint of KD.paints) {
    try { paint(); } catch (e) { console.error("KELDRA page: repaint: " + e); }
  }
};
KD.angle = (id, from, span) => {
  const r = RANGE[id];
  return from + (span * (Number(P[id]) - r[0])) / (r[1] - r[0]);
};
KD.rotate = (img, deg) => {
  if (!img || !Number.isFinite(deg)) return;
  const t = "rotate(" + deg.toFixed(3) + "deg)";
  if (img.style.transform !== t) img.style.transform = t;
};

// Bridge sends.
KD.send = (id, value) => KD.emit("kdSet", { id, value });
KD.set = (id, value) => {
  P[id] = clampId(id, value);
  KD.send(id, P[id]);
};
KD.paramMouse = (id, down, x, y) =>
  KD.emit("kdParamMouse", {
    id, down,
    x: Number.isFinite(x) ? Math.round(x) : -1,
    y: Number.isFinite(y) ? Math.round(y) : -1,
  });
KD.gesture = (id, on, x, y) => {
  KD.emit("kdGesture", { id, on });
  KD.paramMouse(id, on, on ? x : -1, on ? y : -1);
};
KD.hoverId = null;
KD.hostHeld = null;
KD.hover = (id) => {
  if (KD.hostHeld !== null) return;
  if (id === KD.hoverId) return;
  KD.hoverId = id;
  KD.emit("kdHover", { id });
};

// Holds: a drag, a gesture, a held button. A lost release (the window losing focus, or the pointer
// capture lost without an up) ends every hold once, as a cancel does.
const holds = new Set();
KD.hold = (end) => {
  const h = {
    live: true,
    end() {
      if (!h.live) return;
      h.live = false;
      holds.delete(h);
      try { end(); } catch (e) { console.error("KELDRA page: release: " + e); }
    },
  };
  holds.add(h);
  return h;
};
KD.endAllHolds = () => Array.from(holds).forEach((h) => h.end());
window.addEventListener("blur", () => KD.endAllHolds());

// Binds the release of one press: up and cancel end it; so does a capture lost without an up.
KD.track = (el, e, h, { capture = true, onMove = null, onUp = null, onLeave = null } = {}) => {
  const pid = e.pointerId;
  if (capture) { try { el.setPointerCapture(pid); } catch (err) { /* not capturable */ } }
  const move = (ev) => { if (ev.pointerId === pid && h.live && onMove) onMove(ev); };
  const up = (ev) => {
    if (ev.pointerId !== pid) return;
    if (onUp && h.live) onUp(ev);
    h.end();
  };
  const cancel = (ev) => { if (ev.pointerId === pid) h.end(); };
  const leave = (ev) => {
    if (ev.pointerId !== pid || !onLeave) return;
    onLeave(ev);
  };
  el.addEventListener("pointermove", move);
  el.addEventListener("pointerup", up);
  el.addEventListener("pointercancel", cancel);
  el.addEventListener("lostpointercapture", cancel);
  el.addEventListener("pointerleave", leave);
  const endHook = h.end;
  h.end = () => {
    if (!h.live) return;
    el.removeEventListener("pointermove", move);
    el.removeEventListener("pointerup", up);
    el.removeEventListener("pointercancel", cancel);
    el.removeEventListener("lostpointercapture", cancel);
    el.removeEventListener("pointerleave", leave);
    endHook();
  };
  return h;
};

// A press belongs to the host (its parameter menus) with Control held or any but the primary button.
KD.isHostPress = (e) => !!(e.ctrlKey || (typeof e.button === "number" && e.button !== 0));

// Which parameter an element stands for.
const ZONE_PARAM = {
  x2tog: "x2", hicuttog: "hicut", rpttog: "rpt", powtog: "power", fbinvtog: "fbinv",
  dlyinvtog: "dlyinv", clkmodetog: "clkmode",
};
const ID_PARAM = {
  kManual: "sweep", kWaveform: "waveform", pcmDigits: "park", offUp: "offset", offDn: "offset",
  offClr: "offset", lockWinBtn: "lockWin", w_lockwin: "lockWin", tcSrcBtn: "tcsrc", resyncBtn: "tstop",
  envPhaseBtn: "envinv", thumbRock: "thumb", thumbHardRock: "thumbhard", regABtn: "parka",
  regBBtn: "parkb", vspdUp: "vspd", vspdDn: "vspd", w_vspd: "vspd",
};
const HEAD_PARAM = { L: "headL", R: "headR", TC: "headTC" };
KD.paramIdFor = (el) => {
  if (!el || !el.closest) return null;
  let e;
  if ((e = el.closest("[data-knob]"))) return e.dataset.knob;
  if ((e = el.closest("[data-lfoknob]"))) return e.dataset.lfoknob;
  if (el.closest("[data-sweep]")) return "sweep";
  if (el.closest("[data-chase]")) return "chase";
  if (el.closest("[data-tcsrc]")) return "tcsrc";
  if (el.closest("[data-ips]")) return "ips";
  if (el.closest("[data-stock]")) return "stock";
  if (el.closest("[data-eq]")) return "eqCurve";
  if (el.closest("[data-dry]")) return "drytape";
  if ((e = el.closest("[data-step]"))) {
    if (KD.isOn(P.clkmode)) return Number(e.dataset.step) < 0 ? "clknum" : "clkden";
    return "park";
  }
  if ((e = el.closest("[data-role], [data-all]"))) {
    if (e.dataset.role === "ready") return "ready";
    const col = e.closest("[data-ch]");
    return col ? HEAD_PARAM[col.dataset.ch] || null : null;
  }
  if ((e = el.closest("[data-zone]"))) {
    const z = e.dataset.zone;
    if (ZONE_PARAM[z]) return ZONE_PARAM[z];
    return Object.prototype.hasOwnProperty.call(P, z) ? z : null;
  }
  for (let a = el; a && a !== document; a = a.parentElement) {
    if (a.id && ID_PARAM[a.id]) return ID_PARAM[a.id];
  }
  return null;
};

// Host presses, clicks and the context menu, all at document level in the capture phase.
document.addEventListener("pointerdown", (e) => {
  if (!KD.isHostPress(e)) return;
  e.stopPropagation();
  const at = document.elementFromPoint(e.clientX, e.clientY);
  const id = KD.paramIdFor(at) || KD.paramIdFor(e.target);
  if (!id || KD.hostHeld !== null) return;
  const x = e.clientX, y = e.clientY;
  KD.hostHeld = id;
  KD.paramMouse(id, true, x, y);
  const release = (ev) => {
    window.removeEventListener("pointerup", release, true);
    window.removeEventListener("pointercancel", release, true);
    window.removeEventListener("blur", release, true);
    KD.paramMouse(id, false, x, y);
    KD.hostHeld = null;
    if (ev && Number.isFinite(ev.clientX) && ev.type !== "blur")
      KD.hover(KD.paramIdFor(document.elementFromPoint(ev.clientX, ev.clientY)));
  };
  window.addEventListener("pointerup", release, true);
  window.addEventListener("pointercancel", release, true);
  window.addEventListener("blur", release, true);
}, true);
const swallowHostClick = (e) => {
  if (!KD.isHostPress(e)) return;
  e.preventDefault();
  e.stopPropagation();
};
document.addEventListener("click", swallowHostClick, true);
document.addEventListener("auxclick", swallowHostClick, true);
document.addEventListener("dblclick", swallowHostClick, true);
document.addEventListener("contextmenu", (e) => { e.preventDefault(); e.stopPropagation(); }, true);
document.addEventListener("dragstart", (e) => e.preventDefault(), true);
document.addEventListener("selectstart", (e) => {
  if (!(e.target.closest && e.target.closest("#presetbar, #sessNameWrap, input"))) e.preventDefault();
}, true);
window.addEventListener("wheel", (e) => {
  if (!(e.target.closest && e.target.closest("#sessList, #presetList, #keyRows"))) e.preventDefault();
}, { passive: false, capture: true });

// The value bubble: one permanent element in the overlay layer, moved only by transform.
const bubble = document.getElementById("knobBubble");
let bubbleTimer = null;
KD.bubbleShow = (el, id) => {
  if (!window.KDLAB.bubble) {
    bubble.classList.remove("on", "measuring");
    return;
  }
  if (bubbleTimer !== null) { clearTimeout(bubbleTimer); bubbleTimer = null; }
  KD.text(bubble, KD.vtext(id));
  bubble.classList.add("measuring");
  const w = bubble.offsetWidth, h = bubble.offsetHeight, r = el.getBoundingClientRect();
  let x = r.left + r.width / 2 - w / 2, y = r.top - h - 10;
  if (y < 4) y = r.bottom + 10;
  x = Math.min(Math.max(x, 4), innerWidth - w - 4);
  y = Math.min(Math.max(y, 4), innerHeight - h - 4);
  bubble.style.transform = "translate3d(" + Math.round(x) + "px," + Math.round(y) + "px,0)";
  bubble.classList.remove("measuring");
  bubble.classList.add("on");
};
KD.bubbleHide = () => {
  if (bubbleTimer !== null) clearTimeout(bubbleTimer);
  bubbleTimer = setTimeout(() => {
    bubbleTimer = null;
    bubble.classList.remove("on", "measuring");
  }, 400);
};

// The drag engine: vertical travel moves the value; a whole drag is one host gesture.
KD.dragStep = (id, v, dy, state) => {
  if (id === "lfoRate") return KD.clamp(v * Math.exp(0.006 * dy), RANGE.lfoRate);
  if (id === "waveform") {
    if (v === 0.5) {
      state.det += dy * 0.006;
      if (Math.abs(state.det) > DETENT) {
        const out = KD.clamp(0.5 + state.det, RANGE.waveform);
        state.det = 0;
        return out;
      }
      return 0.5;
    }
    const next = KD.clamp(v + dy * 0.006, RANGE.waveform);
    if (Math.abs(next - 0.5) <= DETENT) { state.det = 0; return 0.5; }
    return next;
  }
  return KD.clamp(v + dy * FINE[id], RANGE[id]);
};
KD.drag = (el, id, withBubble) => {
  el.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    e.stopPropagation();
    if (KD.isHostPress(e)) return;
    let lastY = e.clientY;
    const state = { det: 0 };
    el.classList.add("drag");
    KD.gesture(id, true, e.clientX, e.clientY);
    if (withBubble) KD.bubbleShow(el, id);
    const h = KD.hold(() => {
      el.classList.remove("drag");
      if (withBubble) KD.bubbleHide();
      KD.gesture(id, false);
    });
    KD.track(el, e, h, {
      onMove: (ev) => {
        const dy = lastY - ev.clientY;
        lastY = ev.clientY;
        if (dy === 0) return;
        P[id] = KD.dragStep(id, Number(P[id]), dy, state);
        KD.send(id, P[id]);
        KD.fmt();
        if (withBubble) KD.bubbleShow(el, id);
      },
    });
  });
  el.addEventListener("dblclick", (e) => {
    e.preventDefault();
    if (!Object.prototype.hasOwnProperty.call(KD.PBase, id)) return;
    P[id] = KD.PBase[id];
    KD.send(id, P[id]);
    KD.fmt();
    if (withBubble) { KD.bubbleShow(el, id); KD.bubbleHide(); }
  });
};

// A lamp that blinks on the page's own clock: lit for the first half of each cycle. Its phase runs
// on from where it stood when the rate changes, and the page is woken only at the lamp's edges, so
// nothing runs between them and nothing at all while no lamp blinks, nor while the page is hidden:
// it takes up its phase when shown again.
KD.blinker = (show) => {
  let hz = 0, phase = 0, at = performance.now(), lit = null, timer = null;
  const phaseNow = (now) => (phase + (hz * (now - at)) / 1000) % 1;
  const paint = (on) => {
    if (on !== lit) { lit = on; show(on); }
  };
  const wake = () => {
    timer = null;
    if (document.hidden) return;
    const now = performance.now();
    phase = phaseNow(now);
    at = now;
    // An edge reached within a hair's breadth of the timer counts as reached.
    if (0.5 - phase < 1e-6 && phase < 0.5) phase = 0.5;
    if (1 - phase < 1e-6) phase = 0;
    paint(phase < 0.5);
    const toEdge = (phase < 0.5 ? 0.5 - phase : 1 - phase) / hz;
    timer = setTimeout(wake, toEdge * 1000);
  };
  const stop = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  document.addEventListener("visibilitychange", () => {
    if (!document.hidden && hz > 0 && timer === null) wake();
  });
  return {
    // Blinks at this rate (Hz), or stays dark when it is not above 0.
    run(rate) {
      rate = Number.isFinite(rate) && rate > 0 ? rate : 0;
      if (rate === hz && (timer !== null || hz === 0) && lit !== null) return;
      const now = performance.now();
      phase = phaseNow(now);
      at = now;
      hz = rate;
      stop();
      if (hz > 0) wake();
      else paint(false);
    },
    // Stops blinking with the phase back at the cycle's start; the caller shows the lamp.
    reset() {
      stop();
      hz = 0;
      phase = 0;
      at = performance.now();
      lit = null;
    },
  };
};

// The mirror's own events.
KD.on("kdInit", (p) => {
  Object.assign(P, p);
  KD.fmt();
});
KD.on("kdBase", (p) => {
  const base = Object.assign({}, p);
  delete base._preset;
  KD.PBase = base;
});

// Hover reports: only when the control under the pointer changes.
document.addEventListener("pointerover", (e) => KD.hover(KD.paramIdFor(e.target)));
document.addEventListener("pointerout", (e) => { if (!e.relatedTarget) KD.hover(null); });
