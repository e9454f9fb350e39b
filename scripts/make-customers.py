# Draws the diner's customers (python3 scripts/make-customers.py): every customer in five faces,
# "<name>-<face>.svg" in assets/sprites/Customers. The faces: idle (pleased, while the order is
# built), happy (delighted, the order is served), annoyed (cross, a wrong tap), impatient (the
# last seconds) and sad (the time ran out). Same flat outlined style as the rest of the art:
# one ink colour for every outline, 360 x 420, the head centred at (180, 176).
import os, sys
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), '..', 'assets', 'sprites', 'Customers')
os.makedirs(OUT, exist_ok=True)
INK = '#5b3421'
HX, HY, RX, RY = 180, 176, 110, 114  # the head


def el(tag, **a):
    s = ''.join(' %s="%s"' % (k.rstrip('_').replace('_', '-'), v) for k, v in a.items())
    return '  <%s%s/>' % (tag, s)


def shape(d, fill, w=7):
    return el('path', d=d, fill=fill, stroke=INK, stroke_width=w, stroke_linejoin='round')


def stroke(d, col, w, cap='round'):
    return el('path', d=d, fill='none', stroke=col, stroke_width=w, stroke_linecap=cap)


# ---------------------------------------------------------------- bodies and heads
def body(c):
    out = [shape('M 24 430 Q 26 336 112 318 H 248 Q 334 336 336 430 Z', c['shirt']),
           stroke('M 60 430 Q 66 372 96 350', c['shirtShade'], 7),
           stroke('M 300 430 Q 294 372 264 350', c['shirtShade'], 7),
           el('rect', x=150, y=270, width=60, height=66, rx=14, fill=c['skinShade'], stroke=INK,
              stroke_width=7)]
    collar = c.get('collar')
    if collar == 'shirt':
        out += [shape('M 132 318 L 180 350 L 152 378 L 118 326 Z', '#ffffff', 6),
                shape('M 228 318 L 180 350 L 208 378 L 242 326 Z', '#ffffff', 6),
                el('circle', cx=180, cy=390, r=7, fill='#ffffff', stroke=INK, stroke_width=4)]
    elif collar == 'vest':
        out += [shape('M 112 318 L 180 400 L 150 430 H 84 Q 92 352 112 318 Z', c['vest'], 6),
                shape('M 248 318 L 180 400 L 210 430 H 276 Q 268 352 248 318 Z', c['vest'], 6),
                el('circle', cx=200, cy=406, r=6, fill='#f3d27a', stroke=INK, stroke_width=3)]
    elif collar == 'cardigan':
        out += [shape('M 136 320 Q 180 356 224 320 L 230 330 Q 180 372 130 330 Z', '#ffffff', 5),
                stroke('M 180 360 V 430', INK, 6),
                el('circle', cx=194, cy=384, r=6, fill=c['shirtShade'], stroke=INK, stroke_width=3),
                el('circle', cx=194, cy=410, r=6, fill=c['shirtShade'], stroke=INK, stroke_width=3)]
    elif collar == 'overalls':
        out += [shape('M 120 430 V 372 H 240 V 430 Z', c['vest'], 6),
                stroke('M 132 372 L 122 326 M 228 372 L 238 326', c['vest'], 12),
                el('circle', cx=134, cy=384, r=7, fill='#f3d27a', stroke=INK, stroke_width=3),
                el('circle', cx=226, cy=384, r=7, fill='#f3d27a', stroke=INK, stroke_width=3)]
    elif collar == 'round':
        out += [stroke('M 140 322 Q 180 350 220 322', c['shirtShade'], 9)]
    return out


def ears(c):
    s = c['skin']
    return [el('circle', cx=70, cy=186, r=24, fill=s, stroke=INK, stroke_width=7),
            el('circle', cx=290, cy=186, r=24, fill=s, stroke=INK, stroke_width=7),
            stroke('M 66 178 Q 74 186 66 196 M 294 178 Q 286 186 294 196', c['skinShade'], 5)]


def head(c):
    return [el('ellipse', cx=HX, cy=HY, rx=RX, ry=RY, fill=c['skin'], stroke=INK, stroke_width=7)]


# Hair drawn behind the head (long hair, buns, pigtails) and over it (fringes, caps).
def hair_back(c):
    h, style = c['hair'], c['hairStyle']
    if style == 'bob':
        return [shape('M 62 176 Q 50 60 180 52 Q 310 60 298 176 L 306 262 Q 270 282 250 256 '
                      'L 110 256 Q 90 282 54 262 Z', h)]
    if style == 'bun':
        return [el('circle', cx=180, cy=50, r=40, fill=h, stroke=INK, stroke_width=7),
                stroke('M 150 38 Q 180 26 206 36', c['hairShine'], 7)]
    if style == 'pigtails':
        return [shape('M 62 150 Q 20 170 26 236 Q 40 268 62 262 Q 48 220 78 182 Z', h),
                shape('M 298 150 Q 340 170 334 236 Q 320 268 298 262 Q 312 220 282 182 Z', h),
                el('circle', cx=66, cy=150, r=14, fill=c['accent'], stroke=INK, stroke_width=5),
                el('circle', cx=294, cy=150, r=14, fill=c['accent'], stroke=INK, stroke_width=5)]
    return []


def hair_front(c):
    h, shine, style = c['hair'], c['hairShine'], c['hairStyle']
    if style == 'short':
        return [shape('M 72 168 Q 58 52 180 44 Q 302 52 288 168 Q 282 128 256 112 Q 236 132 200 120 '
                      'Q 176 138 146 120 Q 110 126 92 116 Q 78 136 72 168 Z', h),
                stroke('M 118 70 Q 150 56 186 58', shine, 9)]
    if style == 'bob':
        return [shape('M 70 170 Q 62 60 180 56 Q 298 60 290 170 Q 272 112 226 100 '
                      'Q 176 130 118 104 Q 84 120 70 170 Z', h),
                stroke('M 120 78 Q 150 64 184 66', shine, 9)]
    if style == 'bun':
        return [shape('M 74 160 Q 70 72 180 66 Q 290 72 286 160 Q 268 102 180 100 '
                      'Q 92 102 74 160 Z', h),
                stroke('M 120 86 Q 150 76 180 78', shine, 7)]
    if style == 'pigtails':
        return [shape('M 72 166 Q 60 56 180 50 Q 300 56 288 166 Q 270 118 236 112 L 214 94 '
                      'L 196 114 Q 150 120 120 110 Q 88 122 72 166 Z', h),
                stroke('M 116 74 Q 146 60 178 62', shine, 9)]
    if style == 'bald':
        return [shape('M 70 196 Q 62 150 82 126 Q 98 150 98 196 Z', h, 6),
                shape('M 290 196 Q 298 150 278 126 Q 262 150 262 196 Z', h, 6),
                stroke('M 120 86 Q 150 70 186 72', '#ffffff', 9)]
    if style == 'cap':
        return [shape('M 74 126 Q 70 44 180 40 Q 290 44 286 126 Z', c['accent']),
                shape('M 64 126 Q 180 100 322 130 Q 330 150 306 146 Q 180 128 66 146 Q 52 140 64 126 Z',
                      c['accentShade']),
                el('circle', cx=180, cy=44, r=9, fill=c['accentShade'], stroke=INK, stroke_width=5),
                stroke('M 118 68 Q 146 56 178 56', '#ffffff', 8),
                shape('M 74 140 Q 76 180 86 200 Q 70 196 68 160 Z', h, 5),
                shape('M 286 140 Q 284 180 274 200 Q 290 196 292 160 Z', h, 5)]
    return []


# Things worn on the face, drawn over the eyes.
def extras(c):
    out = []
    x = c.get('extras', ())
    if 'freckles' in x:
        for cx, cy in ((112, 206), (124, 214), (100, 214), (248, 206), (236, 214), (260, 214)):
            out.append(el('circle', cx=cx, cy=cy, r=3.5, fill=c['skinShade']))
    if 'wrinkles' in x:
        out += [stroke('M 96 176 Q 90 186 98 196 M 264 176 Q 270 186 262 196', c['skinShade'], 4),
                stroke('M 138 112 Q 180 102 222 112', c['skinShade'], 4)]
    if 'glasses' in x:
        out += [el('circle', cx=136, cy=186, r=30, fill='#dff3ff', fill_opacity=0.35, stroke=INK,
                   stroke_width=6),
                el('circle', cx=224, cy=186, r=30, fill='#dff3ff', fill_opacity=0.35, stroke=INK,
                   stroke_width=6),
                stroke('M 166 184 Q 180 176 194 184', INK, 6),
                stroke('M 106 180 L 78 172 M 254 180 L 282 172', INK, 6)]
    if 'earrings' in x:
        out += [el('circle', cx=70, cy=220, r=8, fill=c['accent'], stroke=INK, stroke_width=4),
                el('circle', cx=290, cy=220, r=8, fill=c['accent'], stroke=INK, stroke_width=4)]
    return out


def facial_hair(c, mouth_open):
    x, h = c.get('extras', ()), c['hair']
    if 'beard' in x:
        # Around the mouth, never over it: every face still reads.
        return [shape('M 78 208 Q 84 310 180 316 Q 276 310 282 208 Q 264 270 226 284 '
                      'Q 180 296 134 284 Q 96 270 78 208 Z', c.get('beard', h), 6)]
    if 'moustache' in x:
        return [shape('M 180 226 Q 160 212 132 222 Q 120 236 138 238 Q 160 232 180 236 '
                      'Q 200 232 222 238 Q 240 236 228 222 Q 200 212 180 226 Z', c.get('beard', h), 5)]
    return []


# ---------------------------------------------------------------- the five faces
def eyes(c, dy=0, dx=0, small=False):
    ry = 11 if small else 15
    return [el('ellipse', cx=136 + dx, cy=184 + dy, rx=12, ry=ry, fill='#3a2216'),
            el('ellipse', cx=224 + dx, cy=184 + dy, rx=12, ry=ry, fill='#3a2216'),
            el('circle', cx=140 + dx, cy=178 + dy, r=4.5, fill='#ffffff'),
            el('circle', cx=228 + dx, cy=178 + dy, r=4.5, fill='#ffffff')]


def cheeks(opacity, bigger=False):
    rx, ry = (22, 13) if bigger else (18, 10)
    return [el('ellipse', cx=112, cy=222, rx=rx, ry=ry, fill='#ff8f8f', fill_opacity=opacity),
            el('ellipse', cx=248, cy=222, rx=rx, ry=ry, fill='#ff8f8f', fill_opacity=opacity)]


def nose(c):
    return [stroke('M 172 214 Q 180 224 190 214', c['skinShade'], 6)]


def brows(c, d):
    return [stroke(d, c['brow'], 8)]


def face(c, kind):
    out = nose(c)
    if kind == 'idle':  # pleased
        out += cheeks(0.35) + eyes(c)
        out += brows(c, 'M 118 152 Q 136 144 154 150 M 206 150 Q 224 144 242 152')
        out += facial_hair(c, False)
        out += [stroke('M 150 246 Q 180 266 210 246', INK, 7)]
    elif kind == 'happy':  # delighted
        out += cheeks(0.6, True)
        # Eyes shut with joy.
        out += [stroke('M 120 188 Q 136 170 152 188 M 208 188 Q 224 170 240 188', '#3a2216', 8)]
        out += brows(c, 'M 116 144 Q 136 128 156 138 M 204 138 Q 224 128 244 144')
        out += facial_hair(c, True)
        out += [shape('M 134 232 Q 180 240 226 232 Q 222 280 180 282 Q 138 280 134 232 Z', '#8a2d2a'),
                el('path', d='M 142 237 Q 180 244 218 237 L 216 248 Q 180 254 144 248 Z', fill='#ffffff'),
                el('path', d='M 154 271 Q 180 256 206 271 Q 194 278 180 278 Q 166 278 154 271 Z',
                   fill='#f0707a')]
    elif kind == 'annoyed':  # cross
        out += cheeks(0.7, True) + eyes(c, dy=4, small=True)
        out += brows(c, 'M 112 148 Q 138 152 158 168 M 202 168 Q 222 152 248 148')
        out += facial_hair(c, False)
        out += [stroke('M 150 262 Q 180 242 210 262', INK, 7),
                # The cross mark on the forehead.
                stroke('M 254 104 Q 262 118 276 120 M 270 96 Q 268 110 282 114 '
                       'M 258 128 Q 272 124 276 134', '#d8453b', 6)]
    elif kind == 'impatient':
        out += cheeks(0.25) + eyes(c, dx=10)
        # One brow up, the other down; the mouth pressed flat; a drop of sweat.
        out += brows(c, 'M 118 142 Q 136 134 154 142 M 206 158 Q 224 154 242 158')
        out += facial_hair(c, False)
        out += [stroke('M 152 254 H 208', INK, 7),
                shape('M 262 110 Q 274 130 274 140 Q 274 152 262 152 Q 250 152 250 140 Q 250 130 262 110 Z',
                      '#7fd3f5', 4)]
    elif kind == 'sad':
        out += cheeks(0.2) + eyes(c, dy=4)
        out += brows(c, 'M 118 160 Q 138 156 154 144 M 206 144 Q 222 156 242 160')
        out += facial_hair(c, False)
        out += [stroke('M 152 260 Q 180 238 208 260', INK, 7),
                shape('M 232 206 Q 242 222 242 230 Q 242 240 232 240 Q 222 240 222 230 Q 222 222 232 206 Z',
                      '#7fd3f5', 4)]
    return out


# ---------------------------------------------------------------- the customers
CUSTOMERS = {
    # A boy in a teal shirt.
    'kid': dict(skin='#ffcc9e', skinShade='#f0b283', hair='#7a4a2a', hairShine='#95603a',
                brow='#7a4a2a', hairStyle='short', shirt='#3fb6a8', shirtShade='#2f958a',
                collar='shirt'),
    # A grandmother: grey bun, glasses, a lilac cardigan.
    'granny': dict(skin='#f7d2b4', skinShade='#e4ad8c', hair='#c9c4cf', hairShine='#eeeaf2',
                   brow='#9a94a0', hairStyle='bun', shirt='#b48ad6', shirtShade='#9066b8',
                   collar='cardigan', extras=('glasses', 'wrinkles')),
    # A builder on his lunch break: cap, beard, overalls.
    'builder': dict(skin='#a8673f', skinShade='#8a4f2c', hair='#2e1c12', hairShine='#4a3020',
                    brow='#2e1c12', beard='#2e1c12', hairStyle='cap', shirt='#e9e3d6',
                    shirtShade='#c9c0ae', collar='overalls', vest='#4f7fc4',
                    accent='#f08a2c', accentShade='#cf6d15', extras=('beard',)),
    # A schoolgirl with red pigtails and freckles.
    'girl': dict(skin='#ffd9b8', skinShade='#f0b48c', hair='#d8582c', hairShine='#f08050',
                 brow='#b8461f', hairStyle='pigtails', shirt='#f5c542', shirtShade='#d9a520',
                 collar='round', accent='#3fb6a8', extras=('freckles',)),
    # A grandfather: bald, white moustache, a brown waistcoat.
    'grandpa': dict(skin='#f2c29a', skinShade='#dca37a', hair='#f2f2f2', hairShine='#ffffff',
                    brow='#d8d8d8', beard='#f2f2f2', hairStyle='bald', shirt='#f4efe6',
                    shirtShade='#d7d0c2', collar='vest', vest='#8a5a3a',
                    extras=('moustache', 'wrinkles')),
    # An office worker: black bob, earrings, a pink blouse.
    'lady': dict(skin='#c98a5e', skinShade='#ad6f45', hair='#241812', hairShine='#4a3428',
                 brow='#241812', hairStyle='bob', shirt='#ef7fa6', shirtShade='#d05c86',
                 collar='round', accent='#f3d27a', extras=('earrings',)),
}
FACES = ('idle', 'happy', 'annoyed', 'impatient', 'sad')

for name, c in CUSTOMERS.items():
    for kind in FACES:
        parts = body(c) + hair_back(c) + ears(c) + head(c) + hair_front(c) + face(c, kind) + extras(c)
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="360" height="420" viewBox="0 0 360 420">\n'
               + '\n'.join(parts) + '\n</svg>\n')
        with open(os.path.join(OUT, '%s-%s.svg' % (name, kind)), 'w') as f:
            f.write(svg)
print('wrote %d customers in %d faces to %s' % (len(CUSTOMERS), len(FACES), OUT))
