// Last at load: the window law follows resizes and the load event, three start-up fits measure
// again while the images arrive, and one full repaint shows the mirror.
const KD = window.KD;
window.addEventListener("resize", () => KD.fit(true));
window.addEventListener("load", () => KD.fit(true));
KD.fit(true);
setTimeout(() => KD.fit(true), 120);
setTimeout(() => KD.fit(true), 600);
KD.fmt();
