"""Every box that clips and holds text shows its text whole, in both deliverables' layouts at the
window sizes the window-size menu offers, with the widest readouts the rig gives."""
from pagecase import PageCase, main



def size(pct, chrome):
    w = min(2280, max(900, round(pct * 1520 / 100)))
    return w, -(-w * 632 // 1900) + chrome


# Each box that clips (overflow hidden or clip) and has text of its own, shown: the text's drawn
# extent and its scroll size against the box, in the box's own pixels.
OVERRUNS = r"""
(function () {
  const out = [];
  const ctx = document.createElement('canvas').getContext('2d');
  for (const el of document.querySelectorAll('body *')) {
    const cs = getComputedStyle(el);
    const clipX = /hidden|clip/.test(cs.overflowX), clipY = /hidden|clip/.test(cs.overflowY);
    const clips = clipX || clipY;
    const texts = Array.from(el.childNodes).filter(n => n.nodeType === 3 && n.textContent.trim());
    if (cs.textOverflow === 'ellipsis') continue;  // cut on purpose, with its ellipsis
    if (!clips || !texts.length || !el.getClientRects().length || !el.offsetWidth) continue;
    let hidden = false;
    for (let a = el; a; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.display === 'none' || s.visibility === 'hidden' || Number(s.opacity) === 0) hidden = true;
    }
    if (hidden) continue;
    // The clip edge (the padding box) and each text's line, in the box's own CSS pixels: the
    // rectangles come back scaled (and divided by a zoom) alike, so their ratio gives the scale.
    const box = el.getBoundingClientRect(), k = box.width / el.offsetWidth;
    ctx.font = cs.fontStyle + ' ' + cs.fontWeight + ' ' + cs.fontSize + ' ' + cs.fontFamily;
    let over = -Infinity;
    for (const text of texts) {
      const range = document.createRange();
      range.selectNodeContents(text);
      const line = range.getClientRects()[0];
      if (!line) continue;
      const top = (line.top - box.top) / k - el.clientTop, left = (line.left - box.left) / k - el.clientLeft;
      // Where the letters are drawn: the face's own ink above and below the baseline, beyond
      // the line's font box.
      const m = ctx.measureText(text.textContent);
      const inkTop = top + m.fontBoundingBoxAscent - m.actualBoundingBoxAscent;
      const inkBottom = top + m.fontBoundingBoxAscent + m.actualBoundingBoxDescent;
      // The last letter starts where the line's advance (letter spacing and all) puts it.
      const t = text.textContent.replace(/\s+$/, ''), last = ctx.measureText(t.slice(-1));
      const spacing = parseFloat(cs.letterSpacing) || 0;
      const inkLeft = left - m.actualBoundingBoxLeft;
      const inkRight = left + line.width / k - last.width - spacing + last.actualBoundingBoxRight;
      if (clipY) over = Math.max(over, -inkTop, inkBottom - el.clientHeight);
      if (clipX) over = Math.max(over, -inkLeft, inkRight - el.clientWidth);
    }
    const scroll = Math.max(clipX ? el.scrollWidth - el.clientWidth : 0, clipY ? el.scrollHeight - el.clientHeight : 0);
    if (over > 0.25 || scroll > 0)
      out.push((el.id ? '#' + el.id : el.tagName + '.' + Array.from(el.classList).join('.')) +
               ' "' + el.textContent.trim() + '" over ' + over.toFixed(2) + ' scroll ' + scroll);
  }
  return out;
})()
"""

# The widest texts the rig shows in its windows and readouts.
WIDE = {"ips": 3.6, "delay": 1200, "err": -233.1, "lock": False, "liveMs": -40, "thumb": 1, "thumbHard": 1,
        "armed": True}
RIG = {"offset": -500, "lockWin": 75, "vspd": 100, "drive": 0.2, "servo": 0.05, "sweep": -1, "lfoRate": 10}


class ClippedText(PageCase):
    maxDiff = None

    def test_every_clipping_box_shows_its_text_whole(self):
        for app, chrome in ((False, 30), (True, 105)):
            for pct in (60, 75, 90, 100):
                with self.subTest(app=app, pct=pct):
                    w, h = size(pct, chrome)
                    self.r.resize(w, h)
                    self.r.load()
                    self.r.emit("kdInit", dict(RIG, _standalone=app, _version="0.3.82"))
                    if app:
                        self.r.emit("kdSession", {"name": "Take 1", "hasFile": True, "file": "take.wav", "dur": 75.9,
                                                  "trimA": 0, "trimB": 75.9})
                    self.r.emit("kdMeters", dict(WIDE, pos=75.9) if app else WIDE)
                    self.r.tick(700)
                    self.assertEqual(self.r.js(OVERRUNS), [])


if __name__ == "__main__":
    main()
