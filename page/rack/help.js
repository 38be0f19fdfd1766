// HELP mode and the one-off notices. While HELP is on a tip follows the pointer and describes the
// control under it; the same kind of box gives the notices the editor asks for. Both boxes are made
// once in the overlay layer, measured invisibly, placed by a transform and only then shown.
const KD = window.KD;

const TCSRC = "TC SOURCE — where the synchroniser takes its reference from. DAW slaves the code to the host's timeline: a locate or a loop wrap of more than half a second re-lays the stripe and relocks in under a second, and only nudges under half a second are chased audibly. GEN is the free-running generator, which runs whether the host plays or not. TAPE takes the capstan out of the synchroniser's hands: the tape is its own reference and LOCK stays dark.";
const REGISTER = (r) => r + " — park register. Tap to recall the stored delay, hold to store the current one. A big recall breaks lock and the servo rides in at the selected chase speed.";
const VSPD = "VARI-SPEED — 1 % a press, with the same 1 % repeating while held. The speed stops at 100: real speed, with the synchroniser back in circuit. Slow running banks unplayed tape behind the head, which is ridden home on the return to 100. The SPEED % window takes a typed number: double-click it, Enter sets, Escape leaves it.";

// One text per key, in this order; "#tcSrcBtn" is composed from "tcsrc" at the end.
const HELP = (KD.HELP = {
  "sweep": "MANUAL — the performance control. Riding it varispeeds the tape and sweeps the comb. Hard gestures outrun the servo and drop lock.",
  "#pcmDigits": "DELAY — where the code is parked, in ms. Drag up or down to move it. It is the offset the tape has to chase. Double-click returns it to the preset.",
  "step": "± 1 ms — steps the parked delay one millisecond. Hold to repeat.",
  "knob:lfoRate": "RATE — how fast the sweep swings, from 0.1 to 10 Hz. The lamp beside it blinks at that rate, and sits solid green while the envelope steers the sweep.",
  "knob:lfoDepth": "DEPTH — the widest the sweep may swing either side of the parked delay. At zero the delay stays where it is parked.",
  "#kWaveform": "WAVEFORM — one knob for sweep shape and envelope amount. As a plain LFO it runs from a sine at hard left to a square at hard right. At the centre detent the envelope fully steers the sweep's width and the RATE lamp sits solid green; in between is a blend. The sweep is always centred on the set time, and DEPTH is the widest it may swing.",
  "zone:x2tog": "DELAY X2 — the long range: the unit parks the code up to twice as far. The code comes back a little weaker.",
  "zone:hicuttog": "HI CUT — darkens what feeds back, so repeats lose their top end. Only heard with FEEDBACK up.",
  "zone:rpttog": "INFINITE REPEAT — at the next clock pulse the unit freezes what it holds and replays it round and round; MANUAL varispeeds the loop. Press again to let go.",
  "zone:powtog": "POWER — switches the delay unit off and on. Off, the code passes undelayed and the synchroniser settles the tape at the offset alone.",
  "zone:level": "INPUT LEVEL — how hot the code goes into the unit. Past the top of its range it soft-limits. Drag up or down; double-click returns it to the preset.",
  "zone:regen": "FEEDBACK — recirculates delayed code into the input.",
  "zone:outmix": "OUTPUT MIX — how much of the delayed code the synchroniser reads, against the direct code. Full up is all delayed; near the middle the two codes fight and the synchroniser lets go.",
  "zone:fbinvtog": "FB INV — flips the polarity of what feeds back.",
  "zone:dlyinvtog": "DLY INV — flips the polarity of the delayed output. Inaudible here: timecode is polarity-insensitive.",
  "zone:clkmodetog": "SET MODE — swaps the display and the step buttons between delay time (DLY) and clock fraction (CLK).",
  "knob:mix": "MIX — the blend of the tape return (wet) against the dry source. The comb is deepest with the two equal, at 50 %.",
  "#invBtn": "INV WET — flips the polarity of the tape return, so the flange's centre lands as a null instead of a doubling. INV sets it.",
  "dry": "DRY SOURCE — what the tape is heard against. DAW is the clean reference, the one-machine rig. TAPE is a second locked machine, so both sides carry tape colour and the null is deeper.",
  "ips": "TAPE SPEED — the three speeds set the head-gap offset (187.5, 93.75 and 46.875 ms), the top end and the head bump. Changing speed jam-syncs, so the transport relocks at once.",
  "stock": "TAPE — the stock on the reels. Each formulation has its own sensitivity, headroom and way of saturating; the hotter stocks take more level before they compress.",
  "eq": "EQ — reproduce curve. NAB is the American standard, CCIR/IEC the European one.",
  "knob:bias": "BIAS — the record bias. Under-biased tape is brighter and dirtier; over-biased it is softer and cleaner, losing top end.",
  "knob:drive": "DRIVE — how hard the signal hits the tape, in dB. Up from 0 dB the tape compresses and saturates.",
  "knob:wow": "WOW — slow speed drift of the transport, a gentle pitch sway.",
  "knob:flutter": "FLUTTER — fast speed wobble of the transport, a grainy shimmer.",
  "knob:scrape": "SCRAPE — scrape flutter, the very fast roughness of tape dragging over the heads.",
  "knob:noise": "NOISE — tape hiss under the return.",
  "knob:servo": "SERVO — how quickly the capstan servo answers the synchroniser, in seconds. Short is tight and quick to relock; long rides in lazily and lets the tape drift.",
  "knob:range": "MAX BEND — how far the servo may pull the capstan, as a percentage of play speed. 100 % may swing the tape a full play speed either way. The rig ships at 55 %.",
  "head:ready": "READY — linked across the machine. Lit passes signal; dark hard-bypasses the whole rig.",
  "head:play": "PLAY — listens to that track off the sync head, ahead of the reproduce head by the head gap. ALL sets all three tracks.",
  "head:repro": "REPRO — listens to that track off the reproduce head, a head gap behind the sync head. ALL sets all three tracks; HEAD OFFSET below says what the choice leaves standing.",
  "#offUp": "↑ — raises the standing sync offset by one millisecond.",
  "#offDn": "↓ — lowers the standing sync offset by one millisecond.",
  "#offClr": "CLR — zeroes the standing sync offset.",
  "#lockWinBtn": "LOCK WIN — the tracking error tolerated before the LOCK lamp goes out and DROPOUT lights, in subframes (1–75). Drag up or down. Losing lock mutes nothing.",
  "#nullBtn": "KELDRA — jumps the delay to the exact null for the current rig and jam-syncs there. A second press within 3 seconds re-seats the rig at DELAY 100, with the offset carrying the difference. A standing vari-speed lag is snapped home too.",
  "#chaseBtn": "ZERO CHASE — the same target reached the hardware way: lock drops and the servo rides in. After a vari-speed run it rides the lag home, winding when it is more than a second, at the CHASE SPEED chosen. Bringing VARI-SPEED back to 100 presses it automatically.",
  "#envPhaseBtn": "INV — cycles the two inversions: ENV alone, WET alone, both, neither. The lamps above say which. ENV flips which way the envelope follower steers the sweep's width; WET flips the tape return's polarity.",
  "#vspdDn": VSPD,
  "#vspdUp": VSPD,
  "#w_vspd": VSPD,
  "tcsrc": TCSRC,
  "#thumbRock": "thumb — your thumb on the reel flange. Press and pull up for more pressure, release to let go. The servo fights a light touch; lean on it and the machine drops lock.",
  "#thumbHardRock": "THUMB — the whole hand on the flange, four times the drag. It slams the pitch and the machine lets go almost at once.",
  "#resyncBtn": "DROP SYNC — hold: the transport drops out of play and the tape falls away under the mix. Release: it spools back and the synchroniser chases back in at the selected CHASE SPEED.",
  "chase": "CHASE SPEED — how fast the servo rides back in after lock is lost: FAST, NORM or SLOW.",
  "#nullMeter": "ZERO — reads the machine, not the knob. Green inside half a millisecond of the null, a yellow blink that quickens towards it, a red blink on AHEAD or BEHIND once the tape is past the comb.",
  "#regABtn": REGISTER("A"),
  "#regBBtn": REGISTER("B"),
  "#learnBtn": "MIDI LEARN — arm it, then move a hardware control and that CC drives the sweep. Built in because not every host offers a learn of its own.",
  "#presetSave": "SAVE — stores the whole rig as a preset under the name typed beside it.",
  "#kdUndo": "UNDO — steps the whole rig back, a hundred moves deep. Knobs, buttons, presets and pastes count; the transport does not.",
  "#kdRedo": "REDO — steps the whole rig forward again, a hundred moves deep. Knobs, buttons, presets and pastes count; the transport does not.",
  "#kdWinPct": "WINDOW SIZE — how big the window opens, as a percentage of full size, remembered on this machine.",
  "#kdRigCopy": "COPY — puts the whole rig on the clipboard as text, to paste into another instance or keep in a note.",
  "#kdRigPaste": "PASTE — loads a rig from the clipboard. If what is there is not a rig the button says so and nothing on the panel moves.",
  "#kdReport": "SEND REPORT — opens a draft in your own mail program with the version, the host, the sample rate and the tail of the log already in it. Nothing is sent until you press send, and nothing leaves this machine on its own.",
  "#kdSettings": "SETTINGS — the plug-in's switches, the manual and the problem report.",
  "#kdLive": "LOW LATENCY — the plug-in reports 20 ms of latency instead of the 124 ms that the head gap and the servo margin need at 15 ips. The sweep can then lead the dry by at most 20 ms.",
  "#kdAutoChase": "AUTO ZERO CHASE — when VARI-SPEED returns to 100 %, ZERO CHASE is pressed for you, so the synchroniser rides the lag home.",
  "#kdAutoZero": "AUTO ZERO — when VARI-SPEED leaves 100 %, DEPTH and MIX are zeroed for you, so the slowed tape is not heard flanging.",
  "#kdManualBtn": "MANUAL — opens the KELDRA manual in your browser.",
  "#helpBtn": "HELP — this. Click it again, or press Escape, to turn the descriptions off.",
});
HELP["#tcSrcBtn"] = "GEN ON — the TC SOURCE switch: each press walks the clock on one, DAW to GEN to TAPE and round again, and the three lamps above say where you are. " + HELP.tcsrc;

// The text for the element under the pointer; the first rule that matches wins.
const has = (k) => Object.prototype.hasOwnProperty.call(HELP, k);
KD.helpFor = (t) => {
  if (!t || !t.closest) return null;
  let e;
  if ((e = t.closest("[data-zone]")) && has("zone:" + e.dataset.zone)) return HELP["zone:" + e.dataset.zone];
  if (t.closest("[data-step]")) return HELP.step;
  if (t.closest("[data-sweep]")) return HELP.sweep;
  if ((e = t.closest("[data-lfoknob]")) && has("knob:" + e.dataset.lfoknob)) return HELP["knob:" + e.dataset.lfoknob];
  if ((e = t.closest("[data-knob]")) && has("knob:" + e.dataset.knob)) return HELP["knob:" + e.dataset.knob];
  for (const [attr, key] of [["data-chase", "chase"], ["data-tcsrc", "tcsrc"], ["data-ips", "ips"],
    ["data-stock", "stock"], ["data-eq", "eq"], ["data-dry", "dry"]]) {
    if (t.closest("[" + attr + "]")) return HELP[key];
  }
  if ((e = t.closest("[data-role], [data-all]")) && e.dataset.role && has("head:" + e.dataset.role)) return HELP["head:" + e.dataset.role];
  if ((e = t.closest("label[for]")) && has("#" + e.htmlFor)) return HELP["#" + e.htmlFor];
  for (let a = t; a && a.nodeType === 1; a = a.parentElement) {
    if (a.id && has("#" + a.id)) return HELP["#" + a.id];
  }
  return null;
};

// The two boxes, made once and never removed.
const overlay = document.getElementById("kdOverlay");
const box = (id) => {
  const b = document.createElement("div");
  b.id = id;
  overlay.appendChild(b);
  return b;
};
const tip = box("kdHelpTip"), note = box("kdTipBubble");
const hide = (b) => b.classList.remove("on", "measuring", "warn");
// Layout inside a CSS zoom gives rectangles divided by the zoom; these are as drawn.
KD.drawnRect = (e) => {
  let z = 1;
  for (let a = e; a && a.nodeType === 1; a = a.parentElement) z *= parseFloat(getComputedStyle(a).zoom) || 1;
  const r = e.getBoundingClientRect();
  return { left: r.left * z, top: r.top * z, width: r.width * z, height: r.height * z,
           right: r.right * z, bottom: r.bottom * z };
};
const place = (b, left, top) => {
  b.style.transform = "translate3d(" + Math.round(Math.max(6, left)) + "px," + Math.round(Math.max(6, top)) + "px,0)";
  b.classList.remove("measuring");
  b.classList.add("on");
};

// WebKit's own tooltip for a title would sit over the page's tip and can run off the window, and
// one would show over the rack with a box of the app in front of it: while HELP is on, and while
// the page has lost the focus, titles wait in an attribute of their own. One set meanwhile waits
// too, as the pointer comes over it, before WebKit reads it.
const HELD = "data-kd-title";
let away = false; // the window has lost the focus
const quiet = () => help.on || away;
const holdTitle = (e) => {
  e.setAttribute(HELD, e.getAttribute("title"));
  e.removeAttribute("title");
};
const holdTitles = () => {
  if (quiet()) {
    for (const e of document.querySelectorAll("[title]")) holdTitle(e);
    return;
  }
  for (const e of document.querySelectorAll("[" + HELD + "]")) {
    if (!e.hasAttribute("title")) e.setAttribute("title", e.getAttribute(HELD));
    e.removeAttribute(HELD);
  }
};
document.addEventListener("pointerover", (e) => {
  if (!quiet()) return;
  for (let a = e.target; a && a.nodeType === 1; a = a.parentElement) if (a.hasAttribute("title")) holdTitle(a);
}, true);
window.addEventListener("blur", () => { away = true; holdTitles(); });
window.addEventListener("focus", () => { away = false; holdTitles(); });

// HELP mode.
const help = (KD.help = { on: false });
const helpBtn = document.getElementById("helpBtn");
const setMode = (v, tell) => {
  help.on = !!v;
  helpBtn.classList.toggle("armed", help.on);
  holdTitles();
  if (!help.on) hide(tip);
  if (tell) KD.emit("kdPrefSet", { key: "helpOn", value: help.on });
};
window.kdHelpMode = setMode;
helpBtn.addEventListener("click", (e) => {
  e.stopPropagation();
  setMode(!help.on, true);
});
document.addEventListener("keydown", (e) => {
  if (help.on && e.key === "Escape") setMode(false, true);
});

const showTip = (e) => {
  if (!help.on || !window.KDLAB.tip) return;
  const text = KD.helpFor(e.target);
  if (!text) { hide(tip); return; }
  if (tip.textContent !== text) tip.textContent = text;
  tip.classList.add("measuring");
  const w = tip.offsetWidth, h = tip.offsetHeight, x = e.clientX, y = e.clientY;
  let left = x + 14, top = y + 14;
  if (left + w > innerWidth - 6) left = x - 14 - w;
  if (top + h > innerHeight - 6) top = y - 14 - h;
  place(tip, left, top);
};
document.addEventListener("pointerover", showTip);
document.addEventListener("pointermove", showTip);
document.addEventListener("pointerout", (e) => { if (help.on && !e.relatedTarget) hide(tip); });

// One-off notices: under their control, gone after 8 s or at the next press anywhere.
let noteTimer = null;
const bubbleAt = (selector, text, warn) => {
  const anchor = document.querySelector(selector);
  if (!anchor) return;
  clearTimeout(noteTimer);
  note.textContent = String(text);
  note.classList.toggle("warn", !!warn);
  note.classList.remove("on");
  note.classList.add("measuring");
  const w = note.offsetWidth, h = note.offsetHeight, r = KD.drawnRect(anchor);
  let left = r.left + r.width / 2 - w / 2, top = r.bottom + 10;
  if (left + w > innerWidth - 6) left = innerWidth - 6 - w;
  if (top + h > innerHeight - 6) top = r.top - 10 - h;
  place(note, left, top);
  noteTimer = setTimeout(() => { noteTimer = null; hide(note); }, 8000);
};
window.kdBubbleAt = bubbleAt;
document.addEventListener("pointerdown", () => {
  if (!note.classList.contains("on")) return;
  clearTimeout(noteTimer);
  noteTimer = null;
  hide(note);
}, true);

const NOTICES = {
  chase: ["#chaseBtn", "ZERO CHASE was pressed for you because VARI-SPEED came back to 100 %. You can turn that off in SETTINGS."],
  zero: ["#kDepth", "Going into VARI-SPEED zeroes DEPTH and MIX for you. You can turn that off in SETTINGS."],
};

// Their own listener block, ahead of the main one.
if (KD.J) {
  const guard = (name, fn) => (p) => {
    try { fn(p && typeof p === "object" ? p : {}); } catch (e) { console.error("KELDRA page: " + name + ": " + e); }
  };
  KD.J.addEventListener("kdPrefs", guard("kdPrefs", (p) => { if (typeof p.helpOn === "boolean") setMode(p.helpOn, false); }));
  KD.J.addEventListener("kdTip", guard("kdTip", (p) => {
    const n = typeof p.which === "string" && Object.prototype.hasOwnProperty.call(NOTICES, p.which) ? NOTICES[p.which] : null;
    if (n) bubbleAt(n[0], n[1], false);
  }));
  KD.J.addEventListener("kdPresetSaveFailed", guard("kdPresetSaveFailed", () => bubbleAt("#presetSave", "The preset couldn't be saved.", true)));
  KD.J.addEventListener("kdPresetLoadFailed", guard("kdPresetLoadFailed", () => bubbleAt("#presetBtn", "The preset couldn't be loaded.", true)));
}
