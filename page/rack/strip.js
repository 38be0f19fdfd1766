// The tape machine's strip: nine dials, the tape and speed buttons and the remote head panel.
const KD = window.KD;
const P = KD.P;

const IPS = (KD.IPS = [7.5, 15, 30]);
const GAP_IN = 1.40625;
const strip = (KD.strip = { ips: 15, heads: { L: "repro", R: "repro", TC: "repro" }, readyOn: true });
const READOUTS = ["servo", "range", "wow", "flutter", "scrape", "bias", "drive", "noise", "mix"];
const HEAD_OF = { L: "headL", R: "headR", TC: "headTC" };
const stack = document.getElementById("stack");
const dials = Array.from(document.querySelectorAll(".strip .dial[data-knob]"));

for (const d of dials) KD.drag(d, d.dataset.knob, true);

const litBy = (selector, attr, value) => {
  for (const b of document.querySelectorAll(selector)) b.classList.toggle("is-on", b.dataset[attr] === value);
};

// Head matrix and the gap readout.
KD.refresh = () => {
  const gap = (GAP_IN / strip.ips) * 1000;
  KD.text("gapms", Math.round(gap) + " ms");
  KD.text("gapin", GAP_IN.toFixed(2));
  const term = (ch) => (strip.heads[ch] === "repro" ? gap : 0);
  const off = (term("L") + term("R")) / 2 - term("TC");
  const hoff = document.getElementById("hoff");
  const s = off.toFixed(1);
  KD.text(hoff, (off > 0 ? "+" : "") + (Number(s) === 0 ? "0.0" : s) + " ms");
  hoff.style.color = Math.abs(off) < 0.05 ? "var(--hoff-neutral)" : "var(--hoff-off)";
  const lamp = (b, on) => {
    const l = b.previousElementSibling;
    if (l && l.classList.contains("lampled")) l.classList.toggle("lit", !!on);
  };
  const all = (v) => ["L", "R", "TC"].every((ch) => strip.heads[ch] === v);
  for (const col of document.querySelectorAll(".rcol")) {
    const ch = col.dataset.ch;
    for (const b of col.querySelectorAll(".rb")) {
      const role = b.dataset.role;
      if (role === "ready") lamp(b, strip.readyOn);
      else if (ch) lamp(b, strip.heads[ch] === role);
      else lamp(b, all(role));
    }
  }
  stack.classList.toggle("byp", !strip.readyOn);
};

KD.paints.push(() => {
  for (const id of READOUTS) KD.text("v_" + id, KD.vtext(id));
  for (const d of dials) {
    const id = d.dataset.knob;
    KD.rotate(d.querySelector(".kc"), KD.angle(id, -135, 270));
  }
  strip.ips = IPS[KD.idx(P.ips)] || 15;
  litBy(".strip [data-ips]", "ips", String(strip.ips));
  litBy(".strip [data-stock]", "stock", String(KD.idx(P.stock)));
  litBy(".strip [data-eq]", "eq", String(KD.idx(P.eqCurve)));
  litBy(".strip [data-dry]", "dry", KD.isOn(P.drytape) ? "1" : "0");
  for (const ch of ["L", "R", "TC"]) strip.heads[ch] = KD.isOn(P[HEAD_OF[ch]]) ? "repro" : "play";
  strip.readyOn = KD.isOn(P.ready);
  KD.refresh();
});

// Button clicks: set the mirror, send, repaint.
const click = (selector, fn) => {
  for (const b of document.querySelectorAll(selector)) {
    b.addEventListener("click", (e) => {
      e.stopPropagation();
      fn(b);
      KD.fmt();
    });
  }
};
click(".strip [data-dry]", (b) => KD.set("drytape", Number(b.dataset.dry)));
click(".strip [data-stock]", (b) => KD.set("stock", Number(b.dataset.stock)));
click(".strip [data-eq]", (b) => KD.set("eqCurve", Number(b.dataset.eq)));
click(".strip [data-ips]", (b) => KD.set("ips", IPS.indexOf(Number(b.dataset.ips))));
click(".rb[data-role='ready']", () => KD.set("ready", KD.isOn(P.ready) ? 0 : 1));
click(".rcol[data-ch] .rb[data-role='play'], .rcol[data-ch] .rb[data-role='repro']", (b) => {
  const ch = b.closest(".rcol").dataset.ch;
  KD.set(HEAD_OF[ch], b.dataset.role === "repro" ? 1 : 0);
});
click(".rcol.rall .rb[data-role='play'], .rcol.rall .rb[data-role='repro']", (b) => {
  const v = b.dataset.role === "repro" ? 1 : 0;
  for (const id of ["headL", "headR", "headTC"]) KD.set(id, v);
});
