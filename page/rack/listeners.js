// The listener block: every section's listeners in load order, then the meter push, then the key
// map request and the ready event last. The bridge's listener loop has no guard, so each listener
// catches its own errors and one bad push cannot stop the others.
const KD = window.KD;

if (KD.J) {
  const guarded = (name, fn) => (payload) => {
    try {
      fn(payload && typeof payload === "object" ? payload : {});
    } catch (e) {
      console.error("KELDRA page: " + name + ": " + e);
    }
  };
  for (const [name, fn] of KD.listeners) KD.J.addEventListener(name, guarded(name, fn));
  KD.J.addEventListener("kdMeters", guarded("kdMeters", KD.meters));
  KD.emit("kdKeymapGet", {});
  // The fixed "é" tells the editor whether the view's helper hands texts over whole or one
  // character per UTF-8 byte.
  KD.emit("kdReady", { probe: "\u00e9" });
}
