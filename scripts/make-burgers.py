# Draws the nine shop burgers (python3 scripts/make-burgers.py); writes compact SVG that the game's
# small rasteriser understands (paths, ellipses, circles, rects, gradients).
import os, sys
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets', 'sprites', 'ShopItems')
os.makedirs(OUT, exist_ok=True)
INK = '#5b3421'

def el(tag, **a):
    s = ''.join(' %s="%s"' % (k.rstrip('_').replace('_', '-'), v) for k, v in a.items())
    return '<%s%s/>' % (tag, s)

def out(d, fill):            # outlined shape in the ink colour
    return el('path', d=d, fill=fill, stroke=INK)

def flat(d, fill):           # flat shading shape, no outline
    return el('path', d=d, fill=fill)

def line(d, col, w):         # highlight stroke
    return el('path', d=d, fill='none', stroke=col, stroke_width=w)

class Layer:
    def __init__(self, body, top, bottom, hide=8):
        self.body, self.top, self.bottom, self.hide = body, top, bottom, hide

# ---------------------------------------------------------------- buns
SESAME = [(130,56,-25),(200,38,5),(266,52,25),(92,92,-35),(166,82,-10),(236,84,15),
          (308,92,35),(330,60,40),(200,112,0),(128,116,-15),(272,116,15)]

def bun_top(fill='#f0a04b', shade='#d9822f', hl='#f8c77f', seeds='#fff3d6', seed_ink=INK, n=11):
    b = [out('M10 124C10 48 90 10 200 10C310 10 390 48 390 124Q390 150 364 150H36Q10 150 10 124Z', fill),
         flat('M17 118Q20 142 40 142H360Q380 142 383 118Q200 136 17 118Z', shade),
         line('M70 60Q110 28 170 24', hl, 12)]
    if seeds:
        s = ['<g fill="%s" stroke="%s" stroke-width="3">' % (seeds, seed_ink)]
        for x, y, r in SESAME[:n]:
            t = ' transform="rotate(%d %d %d)"' % (r, x, y) if r else ''
            s.append('<ellipse cx="%d" cy="%d" rx="10" ry="5"%s/>' % (x, y, t))
        s.append('</g>')
        b.append(''.join(s))
    return Layer(b, 10, 150, 0)

def bun_bottom(fill='#f0a04b', shade='#d9822f', face='#fbdca0', face_hl='#f3c27a'):
    return Layer([out('M34 18H366Q392 18 392 44V56Q392 102 340 102H60Q8 102 8 56V44Q8 18 34 18Z', fill),
                  flat('M16 66Q22 94 62 94H338Q378 94 384 66Q200 84 16 66Z', shade),
                  el('rect', x=24, y=26, width=352, height=30, rx=15, fill=face),
                  line('M40 48Q200 60 360 48', face_hl, 5)], 18, 102, 20)

def bun_middle(fill='#f0a04b', shade='#d9822f', face='#fbdca0'):
    return Layer([out('M30 8H370Q392 8 392 30V46Q392 70 366 70H34Q8 70 8 46V30Q8 8 30 8Z', fill),
                  flat('M16 50Q20 64 40 64H360Q380 64 384 50Q200 60 16 50Z', shade),
                  el('rect', x=26, y=15, width=348, height=14, rx=7, fill=face),
                  line('M60 40H220', '#f8c77f', 6)], 8, 70, 14)

# ---------------------------------------------------------------- fillings
def patty(fill='#8c4a2b', shade='#6e3620', hl='#a8623a', dots=None, hide=10):
    b = [out('M44 10Q70 6 100 9Q130 5 160 8Q200 4 240 8Q270 5 300 9Q330 6 356 10Q390 14 390 44'
             'Q391 80 352 82Q320 86 290 82Q250 86 200 83Q150 86 110 82Q80 86 48 82Q9 80 10 44Q10 14 44 10Z', fill),
         flat('M20 58Q26 76 54 76Q84 80 112 76Q152 80 200 77Q248 80 288 76Q318 80 348 76Q374 76 380 58Q200 70 20 58Z', shade),
         line('M40 26Q120 18 200 21Q280 18 360 26', hl, 7)]
    dots = [] if dots == 'none' else dots or [(shade, [(78,46,4),(136,54,3.5),(190,42,4),(248,52,3.5),(306,44,4),(344,56,3)]),
                    (hl, [(106,38,3),(222,34,3),(280,38,3)])]
    for col, pts in dots:
        b.append('<g fill="%s">%s</g>' % (col, ''.join('<circle cx="%g" cy="%g" r="%g"/>' % p for p in pts)))
    return Layer(b, 6, 84, hide)

CHEESE = ('M16 6H384Q393 6 392 15L390 28L356 60Q350 65 344 60L318 36H286Q280 36 280 43V48Q280 58 270 58'
          'Q260 58 260 48V42Q260 36 253 36H204Q198 36 198 44V54Q198 64 186 64Q174 64 174 54V43Q174 36 167 36'
          'H128L90 60Q83 65 77 60L10 28L8 15Q7 6 16 6Z')

def cheese(fill='#ffc93c', hl='#ffe28a', shade='#f0a818'):
    return Layer([out(CHEESE, fill), line('M24 14H376', hl, 5), line('M20 26L30 31H372L382 26', shade, 5)], 6, 36, 18)

def drip(fill, hl, shade, drops, hide=18):
    """A melted sauce or cheese sheet with gooey round-ended drips hanging from it."""
    d = 'M20 6H380Q396 6 396 22V38Q396 48 386 48Q376 48 376 38V30'
    for cx, ln, w in sorted(drops, reverse=True):
        b = 30 + ln
        d += ('H%d' % (cx + w + 8) + 'Q%d 30 %d 40' % (cx + w, cx + w) + 'V%d' % b
              + 'Q%d %d %d %d' % (cx + w, b + w + 2, cx, b + w + 2)
              + 'Q%d %d %d %d' % (cx - w, b + w + 2, cx - w, b) + 'V40Q%d 30 %d 30' % (cx - w, cx - w - 8))
    d += 'H24V38Q24 48 14 48Q4 48 4 38V22Q4 6 20 6Z'
    b = [out(d, fill), line('M26 14H374', hl, 5), line('M30 26H370', shade, 4)]
    b.append('<g fill="%s">%s</g>' % (hl, ''.join('<ellipse cx="%g" cy="%d" rx="%g" ry="%g"/>' %
                                                  (cx - w * 0.4, 30 + ln - 2, w * 0.28, min(ln / 3, 9))
                                                  for cx, ln, w in drops if ln > 14)))
    return Layer(b, 6, 32, hide)

def lettuce(fill='#6cc04a', shade='#4f9e36', hl='#a6e07a'):
    return Layer([out('M10 16Q30 6 54 12Q80 4 106 11Q132 4 158 11Q184 4 210 11Q236 4 262 11Q288 4 314 11Q340 4 366 12'
                      'Q388 8 392 22Q396 38 380 42Q372 56 352 48Q334 58 316 46Q296 56 278 46Q258 56 240 46Q220 56 202 46'
                      'Q182 56 164 46Q144 56 126 46Q106 56 88 46Q68 56 50 47Q30 56 20 42Q4 38 10 16Z', fill),
                  line('M22 38Q40 46 54 40Q72 48 90 40Q108 48 126 40Q146 48 164 40Q184 48 202 40Q222 48 240 40'
                       'Q260 48 278 40Q298 48 316 40Q336 48 352 40Q368 46 380 36', shade, 6),
                  line('M40 22Q60 18 76 24M120 21Q140 17 156 23M200 21Q220 17 236 23M280 21Q300 17 316 23M340 22Q356 19 368 24', hl, 5)],
                 6, 52, 12)

def tomato():
    seeds = ''.join('<ellipse cx="%d" cy="%d" rx="7" ry="3.5"/>' % (x, y) for x, y in
                    [(66,26),(92,28),(118,28),(144,26),(258,26),(284,28),(310,28),(336,26)])
    return Layer([el('rect', x=10, y=8, width=188, height=46, rx=23, fill='#d63c30', stroke=INK),
                  el('rect', x=202, y=8, width=188, height=46, rx=23, fill='#d63c30', stroke=INK),
                  el('ellipse', cx=104, cy=26, rx=84, ry=14, fill='#f0604e'),
                  el('ellipse', cx=296, cy=26, rx=84, ry=14, fill='#f0604e'),
                  el('ellipse', cx=104, cy=26, rx=62, ry=9, fill='#ff8a70'),
                  el('ellipse', cx=296, cy=26, rx=62, ry=9, fill='#ff8a70'),
                  '<g fill="#ffe0a8">%s</g>' % seeds,
                  line('M30 44Q104 54 178 44M222 44Q296 54 370 44', '#b02e25', 5)], 8, 54, 6)

def onion():
    b = ['<g fill="none">']
    for cx, rx in [(92, 78), (308, 78), (200, 80)]:
        b.append('<ellipse cx="%d" cy="25" rx="%d" ry="13" stroke="%s" stroke-width="22"/>' % (cx, rx, INK))
        b.append('<ellipse cx="%d" cy="25" rx="%d" ry="13" stroke="#f6ecf8" stroke-width="10"/>' % (cx, rx))
        b.append('<ellipse cx="%d" cy="25" rx="%d" ry="13" stroke="#b173c8" stroke-width="3"/>' % (cx, rx))
    b.append('</g>')
    return Layer(b, 2, 46, 8)

def wave(x0, x1, y, amp, period=56):
    """Points of a wavy edge as quadratic segments from x0 to x1."""
    seg, d, x, k = period / 2, '', x0, 0
    while x < x1 - 0.1:
        nx = min(x + seg, x1)
        d += 'Q%g %g %g %g' % ((x + nx) / 2, y + (amp if k % 2 else -amp), nx, y)
        x, k = nx, k + 1
    return d

def wave_back(x0, x1, y, amp, period=56):
    pts, x, k = [], x0, 0
    while x < x1 - 0.1:
        nx = min(x + period / 2, x1)
        pts.append((x, nx, k)); x, k = nx, k + 1
    d = ''
    for a, b, k in reversed(pts):
        d += 'Q%g %g %g %g' % ((a + b) / 2, y + (amp if k % 2 else -amp), a, y)
    return d

def bacon_strip(x0, x1, y, th=26):
    d = 'M%g %g' % (x0, y) + wave(x0, x1, y, 9) + 'Q%g %g %g %g' % (x1 + 8, y + th / 2, x1, y + th) \
        + wave_back(x0, x1, y + th, 9) + 'Q%g %g %g %gZ' % (x0 - 8, y + th / 2, x0, y)
    fat = 'M%g %g' % (x0 + 8, y + 10) + wave(x0 + 8, x1 - 8, y + 10, 7)
    dark = 'M%g %g' % (x0 + 10, y + 19) + wave(x0 + 10, x1 - 10, y + 19, 7)
    return [out(d, '#c24a34'), line(fat, '#f6c9a6', 5), line(dark, '#8f2e22', 4)]

def bacon(hang=14):
    return Layer(bacon_strip(-hang, 214, 10) + bacon_strip(186, 400 + hang, 6), 0, 40, 8)

def egg():
    return Layer([out('M40 20Q70 6 120 12Q160 4 200 10Q250 3 290 11Q340 6 366 18Q394 30 386 50Q378 70 340 68'
                      'Q300 76 250 70Q200 77 150 70Q100 76 62 68Q14 66 12 46Q10 28 40 20Z', '#fffaf0'),
                  flat('M24 50Q30 62 64 62Q104 68 150 63Q200 70 250 63Q300 68 338 61Q370 62 378 48Q200 66 24 50Z', '#ece2d0'),
                  el('ellipse', cx=200, cy=36, rx=66, ry=24, fill='#ffb92e', stroke=INK, stroke_width=6),
                  el('ellipse', cx=200, cy=44, rx=56, ry=13, fill='#f59e1b'),
                  el('ellipse', cx=180, cy=28, rx=20, ry=6, fill='#ffe08a')], 8, 70, 10)

def slices(fill, rim, inner, seed, xs, ry=13, rx=30, seeds=True):
    """Round slices (peppers, cucumbers) peeking out in a row."""
    b = []
    for i, x in enumerate(xs):
        y = 22 + (4 if i % 2 else 0)
        b.append(el('ellipse', cx=x, cy=y, rx=rx, ry=ry, fill=fill, stroke=INK, stroke_width=6))
        b.append(el('ellipse', cx=x, cy=y, rx=rx - 9, ry=ry - 5, fill=inner))
        if seeds:
            b.append('<g fill="%s"><circle cx="%d" cy="%d" r="3"/><circle cx="%d" cy="%d" r="3"/><circle cx="%d" cy="%d" r="3"/></g>'
                     % (seed, x - 9, y, x + 9, y, x, y - 3))
        if rim:
            b.append(el('path', d='M%d %dQ%d %d %d %d' % (x - rx + 8, y - 4, x, y - ry - 4, x + rx - 8, y - 4),
                        fill='none', stroke=rim, stroke_width=4))
    return Layer(b, 6, 38, 6)

# ---------------------------------------------------------------- toppers (above the top bun)
def flames():
    return Layer([out('M96 120Q70 60 104 20Q110 52 130 56Q120 0 170 -44Q164 4 190 20Q196 -30 232 -70'
                      'Q226 -14 252 10Q266 -20 296 -30Q280 10 300 40Q316 24 332 20Q346 70 310 120Z', '#ff7a2e'),
                  flat('M132 120Q118 80 142 58Q150 76 168 76Q164 40 196 10Q196 48 220 56Q234 30 262 20Q252 56 268 76'
                       'Q280 70 292 64Q296 96 282 120Z', '#ffc93c'),
                  flat('M176 120Q170 96 192 84Q200 96 214 94Q222 80 240 76Q238 100 248 120Z', '#fff1a8')], -70, 150, 0)

def flag_pick():
    return Layer([out('M194 -80H206V70H194Z', '#f3d39a'),
                  out('M206 -78L286 -56L206 -32Z', '#e84a3c'),
                  line('M218 -68L262 -56', '#ff9a8a', 5),
                  el('circle', cx=200, cy=-8, r=18, fill='#7a9e2e', stroke=INK, stroke_width=6),
                  el('circle', cx=200, cy=-8, r=7, fill='#e84a3c'),
                  el('circle', cx=193, cy=-15, r=4, fill='#b8d870')], -82, 150, 0)

def crown():
    return Layer([
                  out('M118 30L100 -70L150 -20L200 -96L250 -20L300 -70L282 30Q200 44 118 30Z', 'url(#g)'),
                  flat('M122 14Q200 30 278 14L282 30Q200 44 118 30Z', '#e09a14'),
                  line('M150 -6L200 -70', '#fff8cc', 6),
                  el('circle', cx=100, cy=-72, r=11, fill='#ffe066', stroke=INK, stroke_width=5),
                  el('circle', cx=200, cy=-98, r=12, fill='#ffe066', stroke=INK, stroke_width=5),
                  el('circle', cx=300, cy=-72, r=11, fill='#ffe066', stroke=INK, stroke_width=5),
                  el('ellipse', cx=200, cy=8, rx=14, ry=12, fill='#e83a5a', stroke=INK, stroke_width=5),
                  el('circle', cx=150, cy=6, r=9, fill='#3aa0e8', stroke=INK, stroke_width=5),
                  el('circle', cx=250, cy=6, r=9, fill='#3aa0e8', stroke=INK, stroke_width=5),
                  el('circle', cx=196, cy=4, r=4, fill='#ffb0c0')], -110, 150, 0)

def chili():
    """A red chili poking out of the filling, tip curling up on the left."""
    return Layer(['<g transform="translate(4 36) scale(1.2)">', out('M134 166Q138 192 108 198Q60 208 14 196Q-10 188 -14 166Q4 182 40 180Q90 178 120 164Z', '#e23a2a'),
                  line('M6 184Q40 192 96 186', '#ff7a5e', 6),
                  out('M118 166Q132 152 148 164Q146 180 130 182Z', '#5aa83c'),
                  line('M144 164Q156 154 154 138', INK, 7), '</g>'], 130, 290, 0)

def sparkles(pts):
    b = ['<g fill="#ffe45c" stroke="%s" stroke-width="4">' % INK]
    for x, y, r in pts:
        q = r * 0.22
        b.append('<path d="M%g %gQ%g %g %g %gQ%g %g %g %gQ%g %g %g %gQ%g %g %g %gZ"/>' %
                 (x, y - r, x + q, y - q, x + r, y, x + q, y + q, x, y + r, x - q, y + q, x - r, y, x - q, y - q, x, y - r))
    b.append('</g>')
    return b

# ---------------------------------------------------------------- assembly
def burger(stack, topper=None, front=None, back=None, extra=None, defs=''):
    """stack: layers top to bottom. topper drawn behind (back) or in front of the top bun."""
    ys, y = [], 0.0
    for i, L in enumerate(stack):
        if i:
            prev = stack[i - 1]
            y = ys[-1] + prev.bottom - L.hide - L.top
        ys.append(y)
    top = min(ys[i] + L.top for i, L in enumerate(stack))
    tops = [t for t in (back, front) if t]
    for t in tops:
        top = min(top, t.top)
    bottom = ys[-1] + stack[-1].bottom
    h = bottom - top
    s = min(1.1, 476.0 / h, 1.1)
    w = 400 * s
    tx, ty = (520 - w) / 2, (520 - h * s) / 2 - top * s - 6
    body = []
    if back:
        body.append('<g>%s</g>' % ''.join(back.body))
    for i in reversed(range(len(stack))):
        inner = ''.join(stack[i].body)
        body.append('<g transform="translate(0 %g)">%s</g>' % (round(ys[i], 1), inner) if ys[i] else '<g>%s</g>' % inner)
    if front:
        body.append('<g>%s</g>' % ''.join(front.body))
    if extra:
        body.append(''.join(extra))
    shadow_y = ty + bottom * s + 2
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="520" height="520" viewBox="0 0 520 520">\n'
           + (defs and defs + '\n')
           + '<ellipse cx="260" cy="%g" rx="%g" ry="12" fill="%s" fill-opacity="0.18"/>\n' % (round(shadow_y, 1), round(w * 0.56, 1), INK)
           + '<g transform="translate(%g %g) scale(%g)" stroke-width="7" stroke-linejoin="round" stroke-linecap="round">\n'
           % (round(tx, 1), round(ty, 1), round(s, 4))
           + '\n'.join(body) + '\n</g>\n</svg>\n')
    return svg

GOLD_DEFS = ('<defs><linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffe37a"/>'
             '<stop offset="1" stop-color="#eea21e"/></linearGradient>'
             '<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fff2a0"/>'
             '<stop offset="1" stop-color="#f2b01e"/></linearGradient></defs>')

burgers = [
    # 0 the plain starter
    burger([bun_top(), tomato(), lettuce(), patty(), bun_bottom()]),
    # 1 double cheeseburger
    burger([bun_top(), lettuce(), cheese(), patty(hide=-4), cheese(), patty(hide=-4), bun_bottom()]),
    # 2 bacon
    burger([bun_top(), tomato(), lettuce(), bacon(), cheese(), patty(hide=-4), bun_bottom()]),
    # 3 cheese drip
    burger([bun_top(), drip('#ffa928', '#ffd270', '#e88a10', [(64, 30, 15), (148, 56, 17), (232, 38, 15), (318, 62, 17)], 4),
            patty(hide=-4),
            drip('#ffa928', '#ffd270', '#e88a10', [(58, 18, 13), (136, 30, 15), (220, 14, 12), (300, 28, 15), (360, 12, 11)], 2),
            bun_bottom()]),
    # 4 veggie
    burger([bun_top('#c98a4a', '#a86a32', '#e0ac70', '#f5e6c0', n=11), tomato(),
            slices('#5aa83c', '#9ad070', '#d8f0b0', '#a8c880', [60, 130, 200, 270, 340], seeds=False),
            lettuce(),
            patty('#7f9e3a', '#5e7c28', '#a5c45c', [('#5e7c28', [(78,46,4),(190,42,4),(306,44,4),(248,56,3.5)]),
                                                    ('#f0883a', [(120,40,5),(270,34,5),(330,58,4),(170,60,4)]),
                                                    ('#ffd84a', [(226,40,4),(90,62,3.5),(356,40,3.5)])]),
            bun_bottom('#c98a4a', '#a86a32', '#f0d6a8', '#e0bc84')]),
    # 5 breakfast
    burger([bun_top('#e8963e', '#c97a2a', '#fad08a', None), egg(), bacon(6), cheese(),
            patty('#a4603a', '#84482a', '#c27e52', hide=-4), bun_bottom('#e8963e', '#c97a2a')]),
    # 6 spicy
    burger([bun_top('#e8843a', '#c4632a', '#f6b070', '#3a2418', '#3a2418'),
            slices('#4caf3a', None, '#c8e88a', '#fff2c0', [52, 124, 200, 276, 348]),
            drip('#d63c30', '#f0604e', '#b02e25', [(90, 30, 12), (180, 50, 14), (262, 24, 11), (330, 44, 13)], 12),
            patty(hide=-6), bun_bottom('#e8843a', '#c4632a')], back=flames(), front=chili()),
    # 7 tall deluxe
    burger([bun_top(n=7), tomato(), lettuce(), cheese(), patty(dots='none', hide=-4), bun_middle(), onion(), bacon(),
            cheese(), patty(dots='none', hide=-4), bun_bottom()], back=flag_pick()),
    # 8 golden crowned
    burger([bun_top('url(#b)', '#e6a01a', '#fff4b8', '#fffbe8'), tomato(), lettuce(), cheese(), patty(hide=-4),
            bun_bottom('url(#b)', '#e6a01a', '#fff0b0', '#f8d870')],
           front=crown(), defs=GOLD_DEFS,
           extra=['<g>%s</g>' % ''.join(sparkles([(40, 40, 26), (372, 10, 20), (-10, 300, 18), (400, 230, 24)]))]),
]

for i, s in enumerate(burgers):
    with open(os.path.join(OUT, 'burger-%d.svg' % i), 'w') as f:
        f.write(s)
    print('burger-%d.svg %d bytes' % (i, len(s.encode())))
