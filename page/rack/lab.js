// Diagnostics: the jump lab (a hidden panel that switches the page's suspected movers off one by
// one) and the layout-shift recorder, whose reports the editor writes into its log.
const KD = window.KD;
const LAB = window.KDLAB;

const SWITCHES = [["bubble", "value bubble"], ["tip", "HELP tip"], ["hover", ":hover rules"],
  ["lcd", "LCD / counter text"], ["meters", "meter DOM writes"], ["fit", "fit() after first paint"],
  ["recorder", "KD-UISHIFT recorder"]];
const ALL_ON = "All on = shipped behaviour.";

// The hover switch: every :hover rule of the page's own sheets is made to match nothing, and put
// back exactly as it was.
let parked = [];
const hoverRules = (on) => {
  if (on) {
    for (const [rule, selector] of parked) rule.selectorText = selector;
    parked = [];
    return;
  }
  if (parked.length) return;
  const walk = (rules) => {
    for (const rule of rules) {
      if (rule.cssRules && !rule.selectorText) walk(rule.cssRules);
      else if (rule.selectorText && rule.selectorText.includes(":hover")) {
        parked.push([rule, rule.selectorText]);
        rule.selectorText = ".kd-lab-never-matches";
      }
    }
  };
  for (const sheet of Array.from(document.styleSheets)) {
    let rules;
    try { rules = sheet.cssRules; } catch (e) { continue; }
    if (rules) walk(rules);
  }
};

const lab = document.createElement("div");
lab.id = "kdLab";
const title = document.createElement("div");
title.className = "labt";
title.append("JUMP LAB \u00a0");
const keys = document.createElement("span");
keys.className = "labk";
keys.textContent = "Ctrl+Shift+D";
title.appendChild(keys);
lab.appendChild(title);
const labNote = document.createElement("div");
labNote.id = "kdLabNote";
labNote.textContent = ALL_ON + " Turn one off, hover again.";
for (const [key, label] of SWITCHES) {
  const row = document.createElement("label");
  const box = document.createElement("input");
  box.type = "checkbox";
  box.checked = true;
  box.dataset.lab = key;
  row.append(box, label);
  lab.appendChild(row);
  box.addEventListener("change", () => {
    LAB[key] = box.checked;
    if (key === "hover") hoverRules(box.checked);
    const off = SWITCHES.filter(([k]) => !LAB[k]).map(([, l]) => l);
    labNote.textContent = off.length ? "OFF: " + off.join(", ") : ALL_ON;
  });
}
lab.appendChild(labNote);
for (const t of ["keydown", "keyup", "keypress"]) lab.addEventListener(t, (e) => e.stopPropagation());
document.body.appendChild(lab);

window.kdLabShow = (on) => lab.classList.toggle("open", !!on);
window.kdLabOpen = () => lab.classList.contains("open");
document.addEventListener("keydown", (e) => {
  if (e.code !== "KeyD" || !e.shiftKey || !e.ctrlKey || e.altKey || e.metaKey) return;
  if (KD.editing()) return;
  e.preventDefault();
  window.kdLabShow(!window.kdLabOpen());
});

// The recorder's one way out: at most one report per 250 ms, the rest counted into the next.
const THROTTLE_MS = 250, DETAIL_MAX = 220;
let lastSent = -Infinity, suppressed = 0;
const shift = (KD.uiShift = (what, detail) => {
  if (!LAB.recorder) return;
  const now = performance.now();
  if (now - lastSent < THROTTLE_MS) { suppressed++; return; }
  lastSent = now;
  const tail = suppressed ? " (+" + suppressed + " suppressed)" : "";
  suppressed = 0;
  KD.emit("kdUiShift", { what, detail: String(detail).slice(0, DETAIL_MAX - tail.length) + tail });
});

// Engines that offer layout-shift entries report them; WebKit offers none.
const nodeName = (n) => {
  if (!n || n.nodeType !== 1) return "?";
  return n.tagName + (n.id ? "#" + n.id : "") + Array.from(n.classList).map((c) => "." + c).join("");
};
const xy = (r) => Math.round(r.x) + "," + Math.round(r.y);
if (window.PerformanceObserver && (PerformanceObserver.supportedEntryTypes || []).includes("layout-shift")) {
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.hadRecentInput) continue;
      const src = (entry.sources || [])[0];
      let detail = "value=" + Number(entry.value).toFixed(5) + " " + nodeName(src && src.node);
      if (src && src.previousRect && src.currentRect) detail += " " + xy(src.previousRect) + " -> " + xy(src.currentRect);
      shift("layout-shift", detail);
    }
  }).observe({ type: "layout-shift", buffered: true });
}

// The rack's place, sampled in the frame after anything on the page changed (the page, its styles
// or the window): a page at rest is not woken. A move the window law made is not a shift.
const stack = document.getElementById("stack");
const r2 = (v) => Math.round(v * 100) / 100;
let last = null, sampling = false;
const sample = () => {
  sampling = false;
  if (!LAB.recorder) { last = null; return; }
  const b = stack.getBoundingClientRect();
  const now = { box: [r2(b.x), r2(b.y), r2(b.width), r2(b.height)], stamp: window.__kdFitStamp };
  if (last && last.stamp === now.stamp && now.box.some((v, i) => v !== last.box[i]))
    shift("rack-moved", last.box.join(",") + " -> " + now.box.join(","));
  last = now;
};
const sampleSoon = () => {
  if (sampling) return;
  sampling = true;
  requestAnimationFrame(sample);
};
new MutationObserver(sampleSoon).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
window.addEventListener("resize", sampleSoon);
// A fit that wrote nothing new still counts: the frame after it takes the rack's place afresh.
const fit = KD.fit;
KD.fit = (remeasure) => {
  fit(remeasure);
  sampleSoon();
};
sampleSoon();
document.addEventListener("scroll", () => {
  const body = document.body;
  shift("doc-scroll", "x=" + scrollX + " y=" + scrollY + " body=" + body.scrollLeft + "," + body.scrollTop);
}, true);
if (window.visualViewport) {
  const vv = window.visualViewport;
  const report = () => shift("visual-viewport", "off=" + Math.round(vv.offsetLeft) + "," + Math.round(vv.offsetTop) +
    " pg=" + Math.round(vv.pageLeft) + "," + Math.round(vv.pageTop) + " scale=" + vv.scale);
  vv.addEventListener("scroll", report);
  vv.addEventListener("resize", report);
}
