#!/usr/bin/python3
"""Draws the rack page's eleven images into page/assets/.

Shapes, legends and scales are SVG rendered by rsvg-convert; Pillow adds the brushed grain,
flattens the two opaque images to RGB and writes every PNG. The output is deterministic (fixed
seeds), so a rerun without changes gives the same pictures.

The delay unit's panel follows the overlay positions the page uses (per cent of 4096 x 377):
every knob, cap, zone, lamp and the delay window sits where the page puts its overlay.
"""
import math
import os
import random
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets")

W, H = 4096, 377
SANS = "Liberation Sans, DejaVu Sans, sans-serif"
COND = "DejaVu Sans Condensed, DejaVu Sans, sans-serif"

END = 148.5          # printed end marks of the four knob scales
CAP_END = 135.0      # the caps turn -135..+135


def pct_x(p):
    return p / 100.0 * W


def pct_y(p):
    return p / 100.0 * H


def render_svg(svg, w, h):
    """Renders SVG text to an RGBA Pillow image of exactly w x h."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.svg")
        dst = os.path.join(tmp, "out.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o", dst, src], check=True)
        img = Image.open(dst).convert("RGBA")
        img.load()
    return img


def svg_doc(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}"><defs>{defs}</defs>{body}</svg>')


def noise(w, h, seed):
    rnd = random.Random(seed)
    return Image.frombytes("L", (w, h), bytes(rnd.getrandbits(8) for _ in range(w * h)))


def brushed_noise(w, h, seed, streak):
    """Horizontal brushing: random rows stretched along x, wrapping at the left and right edges."""
    cols = max(4, w // streak)
    small = noise(cols, h, seed)
    wide = Image.new("L", (cols * 3, h))
    for i in range(3):
        wide.paste(small, (i * cols, 0))
    wide = wide.resize((w * 3, h), Image.BICUBIC)
    return wide.crop((w, 0, 2 * w, h))


def mix_gray(base, gray, amount):
    """Adds (gray - 128) * amount to every channel of an RGB image."""
    lut = [max(0, min(255, int(round(128 + (v - 128) * amount)))) for v in range(256)]
    g = gray.point(lut)
    rgb = Image.merge("RGB", (g, g, g))
    lo = ImageChops.subtract(rgb, Image.new("RGB", base.size, (128, 128, 128)))
    hi = ImageChops.subtract(Image.new("RGB", base.size, (128, 128, 128)), rgb)
    return ImageChops.subtract(ImageChops.add(base, lo), hi)


def save(img, name):
    path = os.path.join(OUT, name)
    img.save(path, optimize=True)
    print(f"{name}: {img.size[0]}x{img.size[1]} {img.mode} {os.path.getsize(path)} bytes")


# ---------------------------------------------------------------------------------------------
# Text helpers: legends are engraved and filled, with a dark lip above and a faint light edge
# below, the way an engraved legend catches light falling from the upper left.

def legend(x, y, text, size, anchor="middle", weight="bold", fill="#e9e6dc", family=SANS,
           spacing=0, lip=True):
    t = (f'font-family="{family}" font-size="{size}" font-weight="{weight}" '
         f'text-anchor="{anchor}" letter-spacing="{spacing}"')
    out = ""
    if lip:
        out += f'<text x="{x - 0.8:.1f}" y="{y - 1.2:.1f}" {t} fill="#000" fill-opacity="0.75">{text}</text>'
        out += f'<text x="{x + 0.6:.1f}" y="{y + 1.0:.1f}" {t} fill="#fff" fill-opacity="0.12">{text}</text>'
    out += f'<text x="{x:.1f}" y="{y:.1f}" {t} fill="{fill}">{text}</text>'
    return out


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def scale(cx, cy, r0, r1, end, ticks=11, labels=(), label_r=None, label_size=18):
    """Eleven ticks from -end to +end, heavier end marks, and optional labels [(deg, text)]."""
    out = ""
    for i in range(ticks):
        deg = -end + 2 * end * i / (ticks - 1)
        is_end = i in (0, ticks - 1)
        is_mid = i == (ticks - 1) // 2
        ra = r0 - (4 if is_end else 0)
        rb = r1 + (6 if is_end else (3 if is_mid else 0))
        x0, y0 = polar(cx, cy, ra, deg)
        x1, y1 = polar(cx, cy, rb, deg)
        wdt = 4.2 if is_end else (3.2 if is_mid else 2.4)
        out += (f'<line x1="{x0 + 0.8:.1f}" y1="{y0 + 1:.1f}" x2="{x1 + 0.8:.1f}" y2="{y1 + 1:.1f}" '
                f'stroke="#000" stroke-opacity="0.6" stroke-width="{wdt}" stroke-linecap="round"/>')
        out += (f'<line x1="{x0:.1f}" y1="{y0:.1f}" x2="{x1:.1f}" y2="{y1:.1f}" '
                f'stroke="#e6e2d6" stroke-width="{wdt}" stroke-linecap="round"/>')
    lr = label_r or (r1 + 16)
    for deg, text in labels:
        x, y = polar(cx, cy, lr, deg)
        out += legend(x, y + label_size * 0.36, text, label_size, weight="bold", family=COND)
    return out


# ---------------------------------------------------------------------------------------------
# The delay unit's front panel

# Overlay places (left, top, width in per cent) as the page uses them.
KNOBS = [("MANUAL", 67.725), ("DEPTH", 73.071), ("WAVEFORM", 78.394), ("RATE", 83.716)]
KNOB_TOP, KNOB_W = 36.340, 2.783
CAPS = [("LEVEL", 15.7471), ("FEEDBACK", 20.6543), ("OUTPUT MIX", 37.3291)]
CAP_TOP, CAP_W = 35.8090, 2.8809
TOGGLES = [  # zone left, width (per cent), legend lines
    (8.8, 5.0, ["DELAY", "× 2"]),
    (23.8, 4.6, ["HI CUT"]),
    (27.6, 4.6, ["FB INV"]),
    (31.4, 4.6, ["DLY INV"]),
    (40.8, 4.6, ["REPEAT"]),
]
STEP_DOWN, STEP_UP = (45.9, 3.3), (50.3, 3.2)
WINDOW = (54.50, 29.9, 10.0, 43.6)
SETMODE = (53.0, 12, 3.4, 22)
POWER = (91.1, 12, 5.0, 76)
RATE_LED = (86.80, 75.89, 0.60)

EAR = 150        # width of each rack ear


def centre_of_square(left, top, width):
    x = pct_x(left) + pct_x(width) / 2
    y = pct_y(top) + pct_x(width) / 2   # the images are square: height in px equals width in px
    return x, y, pct_x(width) / 2


CY = centre_of_square(CAPS[0][1], CAP_TOP, CAP_W)[1]   # centre line of the control row


def screw(cx, cy):
    out = (f'<rect x="{cx - 24}" y="{cy - 15}" width="48" height="30" rx="15" fill="#0b0b0c"/>'
           f'<rect x="{cx - 24}" y="{cy - 15}" width="48" height="30" rx="15" fill="none" '
           f'stroke="#fff" stroke-opacity="0.10" stroke-width="2" transform="translate(1,1.5)"/>')
    out += (f'<circle cx="{cx + 3}" cy="{cy + 4}" r="17" fill="#000" fill-opacity="0.55" filter="url(#soft)"/>'
            f'<circle cx="{cx}" cy="{cy}" r="16" fill="url(#screwHead)" stroke="#1c1c1c" stroke-width="1.2"/>')
    for deg in (35, 125):
        x0, y0 = polar(cx, cy, 10, deg)
        x1, y1 = polar(cx, cy, 10, deg + 180)
        out += (f'<line x1="{x0:.1f}" y1="{y0:.1f}" x2="{x1:.1f}" y2="{y1:.1f}" stroke="#2a2a2a" '
                f'stroke-width="3.6" stroke-linecap="round"/>')
    return out


def push_button(cx, cy, w=66, h=66):
    x, y = cx - w / 2, cy - h / 2
    return (f'<rect x="{x - 9}" y="{y - 9}" width="{w + 18}" height="{h + 18}" rx="9" fill="#0e0f10"/>'
            f'<rect x="{x - 9}" y="{y - 9}" width="{w + 18}" height="{h + 18}" rx="9" fill="none" '
            f'stroke="#fff" stroke-opacity="0.10" stroke-width="1.6" transform="translate(1,1.4)"/>'
            f'<rect x="{x + 4}" y="{y + 6}" width="{w}" height="{h}" rx="7" fill="#000" '
            f'fill-opacity="0.7" filter="url(#soft)"/>'
            f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="7" fill="url(#capGrad)" '
            f'stroke="#111" stroke-width="1.5"/>'
            f'<rect x="{x + 5}" y="{y + 5}" width="{w - 10}" height="{h - 10}" rx="5" '
            f'fill="url(#capTop)"/>')


def knob_seat(cx, cy, r, ring):
    """What lies under a turning image: shadow, the dark ring and a plain face with no pointer."""
    return (f'<circle cx="{cx + 6}" cy="{cy + 8}" r="{r + ring + 3}" fill="#000" fill-opacity="0.7" '
            f'filter="url(#shadow)"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r + ring}" fill="url(#ringGrad)"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r + ring - 0.8}" fill="none" stroke="#fff" '
            f'stroke-opacity="0.10" stroke-width="1.5"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r + 0.5}" fill="#1b1c1e"/>')


def panel_svg():
    defs = """
<filter id="soft" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="3"/></filter>
<filter id="shadow" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="7"/></filter>
<radialGradient id="screwHead" cx="0.38" cy="0.32" r="0.8">
  <stop offset="0" stop-color="#f2f2ee"/><stop offset="0.55" stop-color="#a9aaa6"/>
  <stop offset="1" stop-color="#5b5c5a"/></radialGradient>
<radialGradient id="ringGrad" cx="0.42" cy="0.38" r="0.7">
  <stop offset="0.80" stop-color="#17181a"/><stop offset="0.93" stop-color="#2c2d30"/>
  <stop offset="1" stop-color="#0a0a0b"/></radialGradient>
<linearGradient id="capGrad" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#4a4c50"/><stop offset="1" stop-color="#1c1d1f"/></linearGradient>
<linearGradient id="capTop" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#3b3d41"/><stop offset="1" stop-color="#26282b"/></linearGradient>
<linearGradient id="glass" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#1a0a09"/><stop offset="0.5" stop-color="#0d0505"/>
  <stop offset="1" stop-color="#140706"/></linearGradient>
<linearGradient id="glare" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#fff" stop-opacity="0.10"/><stop offset="0.45" stop-color="#fff" stop-opacity="0.02"/>
  <stop offset="0.46" stop-color="#fff" stop-opacity="0"/></linearGradient>
<radialGradient id="lens" cx="0.4" cy="0.35" r="0.7">
  <stop offset="0" stop-color="#7a2a22"/><stop offset="0.6" stop-color="#3a0e0b"/>
  <stop offset="1" stop-color="#1a0504"/></radialGradient>
<linearGradient id="rocker" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#3c3e42"/><stop offset="0.5" stop-color="#232427"/>
  <stop offset="1" stop-color="#121314"/></linearGradient>
"""
    b = ""
    # Panel edges: a chamfer that catches the light at the top and falls into shade at the bottom.
    b += f'<rect x="0" y="0" width="{W}" height="3" fill="#fff" fill-opacity="0.22"/>'
    b += f'<rect x="0" y="3" width="{W}" height="3" fill="#fff" fill-opacity="0.07"/>'
    b += f'<rect x="0" y="{H - 4}" width="{W}" height="4" fill="#000" fill-opacity="0.55"/>'
    b += f'<rect x="0" y="0" width="3" height="{H}" fill="#fff" fill-opacity="0.12"/>'
    b += f'<rect x="{W - 3}" y="0" width="3" height="{H}" fill="#000" fill-opacity="0.45"/>'
    # Where the ears meet the chassis, a shallow brake line.
    for x in (EAR, W - EAR):
        b += f'<rect x="{x - 1}" y="0" width="2" height="{H}" fill="#000" fill-opacity="0.35"/>'
        b += f'<rect x="{x + 1}" y="0" width="1.5" height="{H}" fill="#fff" fill-opacity="0.07"/>'
    for x in (EAR / 2 - 8, W - EAR / 2 + 8):
        b += screw(x, 56) + screw(x, H - 56)

    # Name block on the left.
    bx = EAR + (pct_x(TOGGLES[0][0]) - EAR) / 2
    b += legend(bx, 180, "KELDRA", 38, spacing=3)
    b += f'<rect x="{bx - 72}" y="196" width="144" height="3" fill="#c9482f"/>'
    b += legend(bx, 232, "DIGITAL DELAY", 17, spacing=3, weight="normal", fill="#bdb9ae")
    b += legend(bx, 256, "TIMECODE PATH", 17, spacing=3, weight="normal", fill="#bdb9ae")

    # Section rules with their headings, engraved along the top.
    def section(x0, x1, title):
        s = ""
        y = 34
        tw = len(title) * 15 + 30
        mid = (x0 + x1) / 2
        for a, c in ((x0, mid - tw / 2), (mid + tw / 2, x1)):
            s += f'<rect x="{a:.1f}" y="{y - 7:.1f}" width="{c - a:.1f}" height="2" fill="#000" fill-opacity="0.6"/>'
            s += f'<rect x="{a:.1f}" y="{y - 5:.1f}" width="{c - a:.1f}" height="2" fill="#d8d4c8" fill-opacity="0.55"/>'
        for a in (x0, x1):
            s += f'<rect x="{a - 1:.1f}" y="{y - 6:.1f}" width="2.5" height="14" fill="#d8d4c8" fill-opacity="0.55"/>'
        s += legend(mid, y, title, 19, spacing=4)
        return s

    b += section(pct_x(8.9), pct_x(19.0), "INPUT")
    b += section(pct_x(19.5), pct_x(35.9), "FEEDBACK")
    b += section(pct_x(36.4), pct_x(45.4), "OUTPUT")
    b += section(pct_x(45.9), pct_x(65.0), "DELAY")
    b += section(pct_x(66.4), pct_x(88.4), "MODULATION")
    b += section(pct_x(91.2), pct_x(96.0), "POWER")

    # Turning caps with their scales.
    cap_labels = {"LEVEL": [(-CAP_END, "0"), (0, "5"), (CAP_END, "10")],
                  "FEEDBACK": [(-CAP_END, "0"), (0, "5"), (CAP_END, "10")],
                  "OUTPUT MIX": [(-CAP_END, "DRY"), (CAP_END, "WET")]}
    for name, left in CAPS:
        cx, cy, r = centre_of_square(left, CAP_TOP, CAP_W)
        b += scale(cx, cy, r + 14, r + 25, CAP_END, labels=cap_labels[name], label_r=r + 44)
        b += knob_seat(cx, cy, r, 8)
        b += legend(cx, cy - r - 66, name, 21, spacing=1.5)

    # Push buttons with their legends.
    for left, width, lines in TOGGLES:
        cx = pct_x(left) + pct_x(width) / 2
        b += push_button(cx, CY)
        y = CY - 62 - (len(lines) - 1) * 22
        for line in lines:
            b += legend(cx, y, line, 19, spacing=1)
            y += 22

    # The step pair and the mode switch.
    for (left, width), mark, word in ((STEP_DOWN, "▼", "DOWN"), (STEP_UP, "▲", "UP")):
        cx = pct_x(left) + pct_x(width) / 2
        b += push_button(cx, CY, 62, 62)
        b += f'<text x="{cx:.1f}" y="{CY + 8:.1f}" font-family="{SANS}" font-size="20" text-anchor="middle" fill="#c9c5ba">{mark}</text>'
        b += legend(cx, CY + 74, word, 16, spacing=1.5, fill="#cfcbc0")
    sx = pct_x(STEP_DOWN[0] + STEP_DOWN[1] / 2)
    ux = pct_x(STEP_UP[0] + STEP_UP[1] / 2)
    b += legend((sx + ux) / 2, CY - 62, "ADJUST", 19, spacing=1)
    b += legend((sx + ux) / 2, CY - 40, "1 ms", 17, weight="normal", fill="#bdb9ae")

    mx = pct_x(SETMODE[0]) + pct_x(SETMODE[2]) / 2
    my = pct_y(SETMODE[1]) + pct_y(SETMODE[3]) / 2 - 6
    b += (f'<rect x="{mx - 30}" y="{my - 13}" width="60" height="26" rx="5" fill="#0c0d0e"/>'
          f'<rect x="{mx - 26}" y="{my - 10}" width="28" height="20" rx="3" fill="url(#rocker)" stroke="#090909"/>')
    b += legend(mx + 42, my + 7, "SET MODE", 16, anchor="start", spacing=1)
    b += legend(mx + 150, my + 7, "DLY · CLK", 17, anchor="start", weight="normal", fill="#bdb9ae")

    # The delay window: a recessed bezel with dark red glass.
    wl, wt, ww, wh = pct_x(WINDOW[0]), pct_y(WINDOW[1]), pct_x(WINDOW[2]), pct_y(WINDOW[3])
    b += (f'<rect x="{wl - 12}" y="{wt - 12}" width="{ww + 24}" height="{wh + 24}" rx="8" fill="#060606"/>'
          f'<rect x="{wl - 12}" y="{wt - 12}" width="{ww + 24}" height="{wh + 24}" rx="8" fill="none" '
          f'stroke="#fff" stroke-opacity="0.14" stroke-width="2" transform="translate(1.5,2)"/>'
          f'<rect x="{wl}" y="{wt}" width="{ww}" height="{wh}" fill="url(#glass)"/>'
          f'<rect x="{wl}" y="{wt}" width="{ww}" height="{wh}" fill="url(#glare)"/>')
    b += legend(wl + ww / 2, wt + wh + 44, "DELAY  ms", 18, spacing=2)

    # The four knobs with their scales.
    knob_labels = {
        "MANUAL": [(-END, "−"), (0, "0"), (END, "+")],
        "DEPTH": [(-END, "0"), (0, "5"), (END, "10")],
        "WAVEFORM": [(-END, "SINE"), (0, "ENV"), (END, "SQ")],
        "RATE": [(-END, ".1"), (0, "1"), (END, "10")],
    }
    for name, left in KNOBS:
        cx, cy, r = centre_of_square(left, KNOB_TOP, KNOB_W)
        b += scale(cx, cy, r + 15, r + 27, END, labels=knob_labels[name], label_r=r + 44)
        b += knob_seat(cx, cy, r, 8)
        b += legend(cx, cy - r - 66, name, 21, spacing=1.5)
    rx, ry, _ = centre_of_square(KNOBS[3][1], KNOB_TOP, KNOB_W)
    b += legend(rx + 92, ry - 88, "Hz", 17, weight="normal", fill="#bdb9ae")

    # The RATE lamp, unlit: the page lights it.
    lx = pct_x(RATE_LED[0]) + pct_x(RATE_LED[2]) / 2
    ly = pct_y(RATE_LED[1]) + pct_x(RATE_LED[2]) / 2
    b += (f'<circle cx="{lx}" cy="{ly}" r="17" fill="#0a0a0a"/>'
          f'<circle cx="{lx}" cy="{ly}" r="17" fill="none" stroke="#fff" stroke-opacity="0.15" '
          f'stroke-width="1.5" transform="translate(0.8,1.2)"/>'
          f'<circle cx="{lx}" cy="{ly}" r="{pct_x(RATE_LED[2]) / 2}" fill="url(#lens)"/>'
          f'<circle cx="{lx - 4}" cy="{ly - 4}" r="3" fill="#fff" fill-opacity="0.25"/>')
    b += legend(lx + 30, ly + 6, "RATE", 16, anchor="start", weight="normal", fill="#bdb9ae")

    # The power rocker.
    px = pct_x(POWER[0]) + pct_x(POWER[2]) / 2
    b += (f'<rect x="{px - 46}" y="{CY - 66}" width="92" height="132" rx="8" fill="#080808"/>'
          f'<rect x="{px - 46}" y="{CY - 66}" width="92" height="132" rx="8" fill="none" stroke="#fff" '
          f'stroke-opacity="0.12" stroke-width="2" transform="translate(1,1.5)"/>'
          f'<rect x="{px - 34}" y="{CY - 52}" width="74" height="118" rx="5" fill="#000" fill-opacity="0.6" filter="url(#soft)"/>'
          f'<rect x="{px - 36}" y="{CY - 56}" width="72" height="112" rx="5" fill="url(#rocker)" stroke="#0a0a0a" stroke-width="1.5"/>'
          f'<rect x="{px - 36}" y="{CY - 56}" width="72" height="50" rx="5" fill="#fff" fill-opacity="0.07"/>'
          f'<rect x="{px - 3}" y="{CY - 40}" width="6" height="24" rx="2" fill="#d9d5ca"/>'
          f'<circle cx="{px}" cy="{CY + 30}" r="11" fill="none" stroke="#d9d5ca" stroke-width="4"/>')
    b += legend(px, CY + 100, "ON / OFF", 17, weight="normal", fill="#bdb9ae", spacing=1)

    return svg_doc(W, H, b, defs)


def panel_metal():
    """Dark anodised aluminium, brushed along its length and lit from the left."""
    base = Image.new("RGB", (W, H))
    ramp = Image.linear_gradient("L").rotate(90, expand=True).resize((W, H))  # 255 left .. 0 right
    dark, light = (38, 39, 42), (66, 67, 71)
    r = ramp.point(lambda v: int(dark[0] + (light[0] - dark[0]) * (v / 255) ** 1.6))
    g = ramp.point(lambda v: int(dark[1] + (light[1] - dark[1]) * (v / 255) ** 1.6))
    bl = ramp.point(lambda v: int(dark[2] + (light[2] - dark[2]) * (v / 255) ** 1.6))
    base = Image.merge("RGB", (r, g, bl))
    # A soft vertical falloff: the top edge faces the light a little more than the bottom.
    vert = Image.linear_gradient("L").resize((W, H)).point(lambda v: 128 + int((128 - v) * 0.06))
    base = mix_gray(base, vert, 1.0)
    base = mix_gray(base, brushed_noise(W, H, 42, 48), 0.10)
    base = mix_gray(base, brushed_noise(W, H, 43, 9), 0.05)
    return base


def make_panel():
    metal = panel_metal().convert("RGBA")
    art = render_svg(panel_svg(), W, H)
    out = Image.alpha_composite(metal, art).convert("RGB")
    save(out, "pcm42_hi_v3.png")


# ---------------------------------------------------------------------------------------------
# Turning parts: each image is the face inside the dark ring, transparent outside, pointer at noon.

def knob_face(size):
    """A large knob: satin black fluted rim around a machined dark top, white pointer at noon."""
    c = size / 2
    R = c - 0.5
    defs = f"""
<radialGradient id="top" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#3a3c40"/><stop offset="0.7" stop-color="#2b2d30"/>
  <stop offset="1" stop-color="#1d1e20"/></radialGradient>
<radialGradient id="rim" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0.80" stop-color="#141516"/><stop offset="0.9" stop-color="#25272a"/>
  <stop offset="1" stop-color="#0f1011"/></radialGradient>
<clipPath id="face"><circle cx="{c}" cy="{c}" r="{R}"/></clipPath>
"""
    b = f'<g clip-path="url(#face)"><circle cx="{c}" cy="{c}" r="{R}" fill="url(#rim)"/>'
    flutes = 40
    for i in range(flutes):
        deg = i * 360 / flutes
        x0, y0 = polar(c, c, R * 0.80, deg)
        x1, y1 = polar(c, c, R + 2, deg)
        b += (f'<line x1="{x0:.2f}" y1="{y0:.2f}" x2="{x1:.2f}" y2="{y1:.2f}" stroke="#000" '
              f'stroke-opacity="0.55" stroke-width="{R * 0.035:.2f}"/>')
        x0, y0 = polar(c, c, R * 0.80, deg + 3)
        x1, y1 = polar(c, c, R + 2, deg + 3)
        b += (f'<line x1="{x0:.2f}" y1="{y0:.2f}" x2="{x1:.2f}" y2="{y1:.2f}" stroke="#fff" '
              f'stroke-opacity="0.07" stroke-width="{R * 0.02:.2f}"/>')
    b += f'<circle cx="{c}" cy="{c}" r="{R * 0.78}" fill="url(#top)" stroke="#0b0b0c" stroke-width="{R * 0.02:.2f}"/>'
    for k in range(1, 26):
        rr = R * 0.78 * k / 26
        op = 0.035 if k % 2 else 0.05
        col = "#fff" if k % 2 else "#000"
        b += f'<circle cx="{c}" cy="{c}" r="{rr:.2f}" fill="none" stroke="{col}" stroke-opacity="{op}" stroke-width="{R * 0.012:.2f}"/>'
    b += f'<circle cx="{c}" cy="{c}" r="{R * 0.77}" fill="none" stroke="#fff" stroke-opacity="0.10" stroke-width="{R * 0.012:.2f}"/>'
    # Pointer: a filled white line from near the centre out across the rim.
    pw = R * 0.075
    b += (f'<rect x="{c - pw / 2:.2f}" y="{c - R + 2:.2f}" width="{pw:.2f}" height="{R * 0.62:.2f}" '
          f'rx="{pw / 2:.2f}" fill="#000" fill-opacity="0.5" transform="translate(0,2)"/>'
          f'<rect x="{c - pw / 2:.2f}" y="{c - R + 2:.2f}" width="{pw:.2f}" height="{R * 0.62:.2f}" '
          f'rx="{pw / 2:.2f}" fill="#f1eee4"/>')
    b += "</g>"
    return svg_doc(size, size, b, defs)


def cap_face(size, insert):
    """A knurled aluminium cap with a coloured insert and a white pointer at noon."""
    c = size / 2
    R = c - 0.5
    defs = f"""
<radialGradient id="alu" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0.6" stop-color="#b9bbbd"/><stop offset="0.92" stop-color="#8d9093"/>
  <stop offset="1" stop-color="#55585b"/></radialGradient>
<radialGradient id="ins" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="{insert[0]}"/><stop offset="1" stop-color="{insert[1]}"/></radialGradient>
<clipPath id="face"><circle cx="{c}" cy="{c}" r="{R}"/></clipPath>
"""
    b = f'<g clip-path="url(#face)"><circle cx="{c}" cy="{c}" r="{R}" fill="url(#alu)"/>'
    teeth = 72
    for i in range(teeth):
        deg = i * 360 / teeth
        x0, y0 = polar(c, c, R * 0.74, deg)
        x1, y1 = polar(c, c, R + 2, deg)
        b += (f'<line x1="{x0:.2f}" y1="{y0:.2f}" x2="{x1:.2f}" y2="{y1:.2f}" stroke="#1f2123" '
              f'stroke-opacity="0.75" stroke-width="{R * 0.028:.2f}"/>')
        x0, y0 = polar(c, c, R * 0.74, deg + 2.2)
        x1, y1 = polar(c, c, R + 2, deg + 2.2)
        b += (f'<line x1="{x0:.2f}" y1="{y0:.2f}" x2="{x1:.2f}" y2="{y1:.2f}" stroke="#fff" '
              f'stroke-opacity="0.35" stroke-width="{R * 0.014:.2f}"/>')
    # Chamfer between knurl and top.
    b += (f'<circle cx="{c}" cy="{c}" r="{R * 0.74}" fill="#c8cacc" stroke="#5e6164" stroke-width="{R * 0.02:.2f}"/>'
          f'<circle cx="{c}" cy="{c}" r="{R * 0.66}" fill="#9ea1a4"/>')
    for k in range(1, 18):
        rr = R * 0.66 * k / 18
        b += f'<circle cx="{c}" cy="{c}" r="{rr:.2f}" fill="none" stroke="{"#fff" if k % 2 else "#000"}" stroke-opacity="0.08" stroke-width="{R * 0.018:.2f}"/>'
    b += f'<circle cx="{c}" cy="{c}" r="{R * 0.42}" fill="url(#ins)" stroke="#2a2b2d" stroke-width="{R * 0.025:.2f}"/>'
    pw = R * 0.085
    b += (f'<rect x="{c - pw / 2:.2f}" y="{c - R + 1:.2f}" width="{pw:.2f}" height="{R * 0.55:.2f}" '
          f'fill="#151617"/>'
          f'<rect x="{c - pw * 0.3:.2f}" y="{c - R * 0.40:.2f}" width="{pw * 0.6:.2f}" height="{R * 0.25:.2f}" '
          f'rx="{pw * 0.3:.2f}" fill="#f1eee4"/>')
    b += "</g>"
    return svg_doc(size, size, b, defs)


def strip_cap(size):
    """The strip's small knurled cap: bright aluminium, black engraved pointer at noon."""
    c = size / 2
    R = c - 0.5
    defs = f"""
<radialGradient id="alu" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#dcdedf"/><stop offset="0.7" stop-color="#c3c5c7"/>
  <stop offset="1" stop-color="#7d8083"/></radialGradient>
<clipPath id="face"><circle cx="{c}" cy="{c}" r="{R}"/></clipPath>
"""
    b = f'<g clip-path="url(#face)"><circle cx="{c}" cy="{c}" r="{R}" fill="#8e9194"/>'
    for i in range(48):
        deg = i * 7.5
        x0, y0 = polar(c, c, R * 0.72, deg)
        x1, y1 = polar(c, c, R + 2, deg)
        b += (f'<line x1="{x0:.2f}" y1="{y0:.2f}" x2="{x1:.2f}" y2="{y1:.2f}" stroke="#2a2c2e" '
              f'stroke-opacity="0.7" stroke-width="{R * 0.045:.2f}"/>')
    b += (f'<circle cx="{c}" cy="{c}" r="{R * 0.72}" fill="url(#alu)" stroke="#55585b" stroke-width="{R * 0.03:.2f}"/>')
    for k in range(1, 12):
        b += f'<circle cx="{c}" cy="{c}" r="{R * 0.72 * k / 12:.2f}" fill="none" stroke="{"#fff" if k % 2 else "#000"}" stroke-opacity="0.07" stroke-width="{R * 0.025:.2f}"/>'
    pw = R * 0.10
    b += (f'<rect x="{c - pw / 2:.2f}" y="{c - R + 1:.2f}" width="{pw:.2f}" height="{R * 0.75:.2f}" '
          f'rx="{pw / 3:.2f}" fill="#141516"/>')
    b += "</g>"
    return svg_doc(size, size, b, defs)


def make_turning_parts():
    for name in ("p42_manual.png", "p42_depth.png", "p42_waveform.png", "p42_rate.png"):
        save(render_svg(knob_face(342), 342, 342), name)
    inserts = {"p42_level_cap.png": ("#4a4f57", "#24272c"),
               "p42_feedback_cap.png": ("#6b2a22", "#3a1410"),
               "p42_outmix_cap.png": ("#4a4f57", "#24272c")}
    for name, insert in inserts.items():
        save(render_svg(cap_face(236, insert), 236, 236), name)
    save(render_svg(strip_cap(123), 123, 123), "p42stripknob_cap.png")


# ---------------------------------------------------------------------------------------------
# Strip tiles

def make_brushed_tile():
    w, h = 340, 256
    base = Image.new("RGB", (w, h), (176, 178, 180))
    base = mix_gray(base, brushed_noise(w, h, 7, 40), 0.16)
    base = mix_gray(base, brushed_noise(w, h, 8, 6), 0.08)
    save(base, "brushed-v2.png")


def make_wear():
    """Faint scratches, smudges and specks; drawn on a 3 x 3 field and folded so it tiles."""
    n = 512
    rnd = random.Random(1742)
    layer = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)

    def wrapped(fn):
        for dx in (-n, 0, n):
            for dy in (-n, 0, n):
                fn(dx, dy)

    for _ in range(90):    # hairline scratches, mostly along the brushing
        x, y = rnd.uniform(0, n), rnd.uniform(0, n)
        ln = rnd.uniform(12, 90)
        ang = math.radians(rnd.gauss(0, 8) if rnd.random() < 0.9 else rnd.uniform(0, 180))
        x2, y2 = x + ln * math.cos(ang), y + ln * math.sin(ang)
        light = rnd.random() < 0.6
        col = (255, 255, 255, rnd.randint(22, 50)) if light else (0, 0, 0, rnd.randint(22, 48))
        wrapped(lambda dx, dy: draw.line([(x + dx, y + dy), (x2 + dx, y2 + dy)], fill=col, width=1))
    for _ in range(260):   # specks
        x, y = rnd.uniform(0, n), rnd.uniform(0, n)
        r = rnd.uniform(0.4, 1.3)
        col = (20, 18, 16, rnd.randint(20, 55))
        wrapped(lambda dx, dy: draw.ellipse([x + dx - r, y + dy - r, x + dx + r, y + dy + r], fill=col))
    smudge = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    sd = ImageDraw.Draw(smudge)
    for _ in range(14):    # handling marks, blurred
        x, y = rnd.uniform(0, n), rnd.uniform(0, n)
        rx, ry = rnd.uniform(20, 60), rnd.uniform(10, 35)
        col = (40, 34, 28, rnd.randint(10, 20))
        for dx in (-n, 0, n):
            for dy in (-n, 0, n):
                sd.ellipse([x + dx - rx, y + dy - ry, x + dx + rx, y + dy + ry], fill=col)
    # Blur on a tiled copy so the blur itself wraps.
    big = Image.new("RGBA", (3 * n, 3 * n))
    for i in range(3):
        for j in range(3):
            big.paste(smudge, (i * n, j * n))
    smudge = big.filter(ImageFilter.GaussianBlur(14)).crop((n, n, 2 * n, 2 * n))
    out = Image.alpha_composite(smudge, layer)
    save(out, "wear.png")


def main():
    os.makedirs(OUT, exist_ok=True)
    make_panel()
    make_turning_parts()
    make_brushed_tile()
    make_wear()


if __name__ == "__main__":
    sys.exit(main())
