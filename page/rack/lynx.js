// The synchroniser pair: buttons, windows, lamps, the ZERO meter, the thumb rockers, VARI-SPEED
// and the meter push.
const KD = window.KD;
const P = KD.P;
const el = (id) => document.getElementById(id);

const VSPD_STEP = 1, VSPD_HOLD_MS = 400, VSPD_REPEAT_MS = 90;
const REG_HOLD_MS = 500, REG_FLASH_MS = 300;
const INVSTATES = [[1, 0], [0, 1], [1, 1], [0, 0]];
const meter = (KD.meter = { liveMs: null, vspdEdit: false });

// A press that belongs to the page: the default and propagation stopped, host presses declined.
const press = (b, fn) => b.addEventListener("pointerdown", (e) => {
  e.preventDefault();
  e.stopPropagation();
  if (KD.isHostPress(e)) return;
  fn(e);
});
const click = (b, fn) => b.addEventListener("click", (e) => {
  e.stopPropagation();
  fn(e);
  KD.fmt();
});

// Plain buttons.
click(el("chaseBtn"), () => KD.emit("kdNullchase", {}));
click(el("nullBtn"), () => KD.emit("kdNullpoint", {}));
click(el("learnBtn"), () => KD.emit("kdLearn", {}));
click(el("offUp"), () => KD.set("offset", Number(P.offset) + 1));
click(el("offDn"), () => KD.set("offset", Number(P.offset) - 1));
click(el("offClr"), () => KD.set("offset", 0));
for (const row of document.querySelectorAll("[data-chase]")) click(row, () => KD.set("chase", Number(row.dataset.chase)));
click(el("tcSrcBtn"), () => KD.set("tcsrc", (KD.idx(P.tcsrc) + 1) % 3));
click(el("envPhaseBtn"), () => {
  const now = [KD.isOn(P.envinv) ? 1 : 0, KD.isOn(P.invert) ? 1 : 0];
  const at = INVSTATES.findIndex((s) => s[0] === now[0] && s[1] === now[1]);
  const next = INVSTATES[(at + 1) % INVSTATES.length];
  KD.set("envinv", next[0]);
  KD.set("invert", next[1]);
});
KD.drag(el("lockWinBtn"), "lockWin", false);
KD.drag(el("w_lockwin"), "lockWin", false);

// DROP SYNC: held while pressed.
const resync = el("resyncBtn");
press(resync, (e) => {
  KD.set("tstop", 1);
  resync.classList.add("armed");
  const h = KD.hold(() => {
    KD.set("tstop", 0);
    resync.classList.remove("armed");
  });
  KD.track(resync, e, h, { onLeave: (ev) => { if (!resync.hasPointerCapture(ev.pointerId)) h.end(); } });
});

// The thumb rockers: pressure from the press and upward travel, one host gesture per press.
for (const [id, rid] of [["thumb", "thumbRock"], ["thumbhard", "thumbHardRock"]]) {
  const rock = el(rid);
  press(rock, (e) => {
    let lastY = e.clientY;
    rock.classList.add("armed");
    KD.gesture(id, true, e.clientX, e.clientY);
    KD.set(id, 0.35);
    const h = KD.hold(() => {
      rock.classList.remove("armed");
      KD.set(id, 0);
      KD.gesture(id, false);
    });
    KD.track(rock, e, h, {
      onMove: (ev) => {
        const dy = lastY - ev.clientY;
        lastY = ev.clientY;
        if (dy !== 0) KD.set(id, Math.min(1, Math.max(0, Number(P[id]) + dy * 0.006)));
      },
    });
  });
}

// The A and B park registers: a tap recalls, a hold of half a second stores.
for (const [id, bid] of [["parka", "regABtn"], ["parkb", "regBBtn"]]) {
  const b = el(bid);
  press(b, (e) => {
    let stored = false;
    const timer = setTimeout(() => {
      stored = true;
      KD.set(id, KD.clamp(P.park, KD.RANGE.park));
      b.classList.add("armed");
      setTimeout(() => b.classList.remove("armed"), REG_FLASH_MS);
    }, REG_HOLD_MS);
    const h = KD.hold(() => clearTimeout(timer));
    KD.track(b, e, h, {
      onUp: () => {
        if (stored) return;
        KD.set("park", KD.clamp(P[id], KD.RANGE.park));
        KD.fmt();
      },
    });
  });
}

// VARI-SPEED: one step at the press, none for 400 ms, then one every 90 ms.
let vspdHold = null;
for (const [bid, dir] of [["vspdDn", -1], ["vspdUp", 1]]) {
  const b = el(bid);
  press(b, (e) => {
    if (vspdHold) vspdHold.end();
    let wait = null, repeat = null;
    const h = (vspdHold = KD.hold(() => {
      clearTimeout(wait);
      clearInterval(repeat);
      if (vspdHold === h) vspdHold = null;
    }));
    const stepOnce = () => {
      KD.set("vspd", KD.clamp(Number(P.vspd) + dir * VSPD_STEP, KD.RANGE.vspd));
      KD.fmt();
    };
    KD.track(b, e, h, { capture: false, onLeave: () => h.end() });
    stepOnce();
    wait = setTimeout(() => { repeat = setInterval(stepOnce, VSPD_REPEAT_MS); }, VSPD_HOLD_MS);
  });
}

// SPEED % type-in.
const vwin = el("w_vspd");
vwin.addEventListener("dblclick", (e) => {
  e.preventDefault();
  e.stopPropagation();
  if (meter.vspdEdit) return;
  meter.vspdEdit = true;
  const field = document.createElement("input");
  field.type = "text";
  field.inputMode = "numeric";
  field.value = String(Math.round(Number(P.vspd)));
  vwin.textContent = "";
  vwin.appendChild(field);
  let closed = false;
  const close = (commit) => {
    if (closed) return;
    closed = true;
    const typed = field.value.trim();
    const n = Number(typed);
    if (commit && typed !== "" && Number.isFinite(n)) KD.set("vspd", KD.clamp(Math.round(n), KD.RANGE.vspd));
    meter.vspdEdit = false;
    field.remove();
    vwin.textContent = String(Math.round(Number(P.vspd)));
    KD.fmt();
  };
  field.addEventListener("keydown", (ev) => {
    ev.stopPropagation();
    if (ev.key === "Enter") { ev.preventDefault(); close(true); }
    else if (ev.key === "Escape") { ev.preventDefault(); close(false); }
  });
  field.addEventListener("keyup", (ev) => ev.stopPropagation());
  field.addEventListener("keypress", (ev) => ev.stopPropagation());
  field.addEventListener("blur", () => close(false));
  field.focus();
  field.select();
});

// The panels' share of the repaint.
const lampsOf = (attr, value) => {
  for (const row of document.querySelectorAll(`[${attr}]`))
    row.querySelector("i").classList.toggle("on", Number(row.getAttribute(attr)) === value);
};
KD.paints.push(() => {
  KD.text("w_lockwin", Math.round(Number(P.lockWin)));
  const off = Number(P.offset);
  KD.text("w_ms", Math.round(Math.abs(off)));
  KD.text("w_sign", off < 0 ? "-" : "+");
  if (!meter.vspdEdit) KD.text("w_vspd", Math.round(Number(P.vspd)));
  el("ledInv").classList.toggle("on", KD.isOn(P.invert));
  el("envInvLed").classList.toggle("g", KD.isOn(P.envinv));
  lampsOf("data-chase", KD.idx(P.chase));
  lampsOf("data-tcsrc", KD.idx(P.tcsrc));
  el("ledOffset").classList.add("on");
});

// ZERO meter: the two inner lamps say near, the outer ones far, blinking slower the farther.
const nl = { A2: el("nlA2"), A1: el("nlA1"), B1: el("nlB1"), B2: el("nlB2") };
const NL_CLASSES = ["on", "g", "y"];
const nlSet = (lit) => {
  for (const [k, lamp] of Object.entries(nl)) {
    for (const c of NL_CLASSES) lamp.classList.toggle(c, lit[k] === c);
  }
};
const geometric = (x, x0, x1, f0, f1) => {
  x = Math.min(x1, Math.max(x0, x));
  return f0 * Math.pow(f1 / f0, Math.log(x / x0) / Math.log(x1 / x0));
};
let zeroLit = false;
const zeroShow = () => {
  const d = meter.liveMs;
  if (!KD.isOn(P.power) || d === null || Math.abs(d) <= 0.5) return;
  const near = Math.abs(d) <= 15;
  const lamp = near ? (d > 0 ? "A1" : "B1") : d > 0 ? "A2" : "B2";
  nlSet(zeroLit ? { [lamp]: near ? "y" : "on" } : {});
};
const zeroBlink = KD.blinker((on) => { zeroLit = on; zeroShow(); });
// Follows each push and each repaint: the lamps change only when the distance or the power does.
const zeroMeter = () => {
  const d = meter.liveMs;
  if (!KD.isOn(P.power) || d === null) { zeroBlink.reset(); nlSet({}); return; }
  const x = Math.abs(d);
  if (x <= 0.5) { zeroBlink.reset(); nlSet({ A1: "g", B1: "g" }); return; }
  zeroBlink.run(x <= 15 ? geometric(x, 0.5, 15, 8, 2) : geometric(x, 15, 1200, 2, 0.3));
  zeroShow();
};
KD.paints.push(zeroMeter);

// The meter push. A readout that is missing or not a finite number leaves its window as it was.
const lcd = (id, s) => { if (window.KDLAB.lcd) KD.text(id, s); };
KD.meters = (m) => {
  if (!window.KDLAB.meters) return;
  if (window.KDLAB.lcd) KD.pcmDigits(m.delay);
  if (KD.finite(m.err)) {
    lcd("w_err", m.err.toFixed(1));
    lcd("w_errms", (m.err / 3).toFixed(2));
  }
  if (KD.finite(m.ips)) {
    const cents = 1200 * Math.log2(Math.max(0.05, m.ips) / (KD.IPS[KD.idx(P.ips)] || 15));
    lcd("w_pitch", (cents >= 0 ? "+" : "") + Math.round(cents));
  }
  if (KD.finite(m.liveMs) && m.liveMs !== meter.liveMs) {
    meter.liveMs = m.liveMs;
    zeroMeter();
  }
  const pressure = (id, v) => {
    if (KD.finite(v)) KD.text(id, Math.round(Math.min(1, Math.max(0, v)) * 100) + "%");
  };
  pressure("thumbPct", m.thumb);
  pressure("thumbHardPct", m.thumbHard);
  el("ledLock").classList.toggle("on", m.lock === true);
  el("ledDrop").classList.toggle("on", m.lock !== true);
  el("learnBtn").classList.toggle("armed", m.armed === true);
};
