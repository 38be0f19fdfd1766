const backend = window.__JUCE__.backend;
backend.addEventListener("kdInit", (init) => {
  document.getElementById("status").textContent =
    "KELDRA " + init.version + (init.standalone ? " (app)" : " (plug-in)");
  backend.emitEvent("kdFit", { width: document.body.scrollWidth, height: document.body.scrollHeight, chrome: 0 });
});
backend.emitEvent("kdReady", {});
