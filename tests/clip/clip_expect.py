"""The pixels a CLIP document must render to, computed from its description.

Blending is done in 32-bit floats: every operation on two floats is carried
out in double precision and rounded to float at once, which gives exactly
the float result (a double holds more than twice a float's precision).
"""
import math
import struct

_F = struct.Struct("f")


def f32(x):
    return _F.unpack(_F.pack(x))[0]


W03, W059, W011 = f32(0.3), f32(0.59), f32(0.11)
MODES = ["Normal", "Darken", "Multiply", "ColorBurn", "LinearBurn", "Subtract", "DarkerColor", "Lighten", "Screen",
         "ColorDodge", "ColorDodgeAlt", "Add", "AddAlt", "LighterColor", "Overlay", "SoftLight", "HardLight",
         "VividLight", "LinearLight", "PinLight", "HardMix", "Difference", "Exclusion", "Hue", "Saturation", "Color",
         "Luminosity", "PassThrough", "Divide", "OtherCode"]


def mode_of(code):
    if 0 <= code <= 26:
        return MODES[code]
    return {30: "PassThrough", 36: "Divide"}.get(code, "OtherCode")


def add(a, b): return f32(a + b)
def sub(a, b): return f32(a - b)
def mul(a, b): return f32(a * b)
def div(a, b): return f32(a / b)


def lum(c):
    return add(add(mul(W03, c[0]), mul(W059, c[1])), mul(W011, c[2]))


def set_sat(c, s):
    mx, mn = max(c), min(c)
    if mx == mn:
        return (0.0, 0.0, 0.0)
    rng = sub(mx, mn)
    return tuple(div(mul(sub(v, mn), s), rng) for v in c)


def clip_color(c):
    l, n, x = lum(c), min(c), max(c)
    if n < 0:
        c = tuple(add(div(mul(sub(v, l), l), sub(l, n)), l) for v in c)
    if x > 1:
        c = tuple(add(div(mul(sub(v, l), sub(1.0, l)), sub(x, l)), l) for v in c)
    return c


def set_lum(c, l):
    d = sub(l, lum(c))
    return clip_color(tuple(add(v, d) for v in c))


def dodge(s, d):
    if d == 0:
        return 0.0
    if s >= 1:
        return 1.0
    return min(div(d, sub(1.0, s)), 1.0)


def burn(s, d):
    if d >= 1:
        return 1.0
    if s <= 0:
        return 0.0
    return sub(1.0, min(div(sub(1.0, d), s), 1.0))


def separable(mode, s, d):
    if mode == "Darken": return min(d, s)
    if mode == "Multiply": return mul(s, d)
    if mode == "ColorBurn": return burn(s, d)
    if mode == "LinearBurn": return max(sub(add(s, d), 1.0), 0.0)
    if mode == "Subtract": return max(sub(d, s), 0.0)
    if mode == "Lighten": return max(d, s)
    if mode == "Screen": return sub(add(s, d), mul(s, d))
    if mode in ("ColorDodge", "ColorDodgeAlt"): return dodge(s, d)
    if mode in ("Add", "AddAlt"): return min(add(s, d), 1.0)
    if mode == "Overlay":
        if d <= 0.5: return mul(add(s, s), d)
        t = sub(add(d, d), 1.0)
        return sub(add(s, t), mul(t, s))
    if mode == "SoftLight":
        if s <= 0.5: return sub(d, mul(sub(1.0, d), mul(sub(1.0, add(s, s)), d)))
        f = mul(add(mul(sub(mul(16.0, d), 12.0), d), 4.0), d) if d <= 0.25 else f32(math.sqrt(d))
        return add(mul(sub(f, d), sub(add(s, s), 1.0)), d)
    if mode == "HardLight":
        if s <= 0.5: return mul(add(d, d), s)
        t = sub(add(s, s), 1.0)
        return sub(add(t, d), mul(t, d))
    if mode == "VividLight":
        return burn(add(s, s), d) if s <= 0.5 else dodge(sub(add(s, s), 1.0), d)
    if mode == "LinearLight": return min(max(sub(add(add(s, s), d), 1.0), 0.0), 1.0)
    if mode == "PinLight": return min(d, add(s, s)) if s <= 0.5 else max(d, sub(add(s, s), 1.0))
    if mode == "HardMix": return 1.0 if add(s, d) >= 1 else 0.0
    if mode == "Difference": return abs(sub(d, s))
    if mode == "Exclusion": return sub(add(s, d), mul(add(d, d), s))
    if mode == "Divide": return min(div(d, s), 1.0) if s > 0 else 1.0
    return s


def blend_value(mode, s, d):
    if mode == "DarkerColor": return d if lum(d) <= lum(s) else s
    if mode == "LighterColor": return s if lum(s) > lum(d) else d
    if mode == "Hue": return set_lum(set_sat(s, sub(max(d), min(d))), lum(d))
    if mode == "Saturation": return set_lum(set_sat(d, sub(max(s), min(s))), lum(d))
    if mode == "Color": return set_lum(s, lum(d))
    if mode == "Luminosity": return set_lum(d, lum(s))
    return tuple(separable(mode, s[i], d[i]) for i in range(3))


def q(x):
    x = x if x > 0 else 0.0
    x = x if x < 1 else 1.0
    return int(add(mul(x, 255.0), 0.5))


def blend(dst, src, mode, opacity, clip):
    """Blends bytearray `src` onto bytearray `dst` (RGBA8) in place."""
    op = mul(float(opacity), 0.00390625)
    direct = mode in ("Normal", "PassThrough", "OtherCode") and op >= 1.0
    for i in range(0, min(len(dst), len(src)) // 4 * 4, 4):
        sa_byte = src[i + 3]
        if sa_byte == 0 or (clip and dst[i + 3] == 0):
            continue
        if direct and sa_byte == 255:
            dst[i:i + 3] = src[i:i + 3]
            if not clip:
                dst[i + 3] = 255
            continue
        s = tuple(div(float(v), 255.0) for v in src[i:i + 3])
        d = tuple(div(float(v), 255.0) for v in dst[i:i + 3])
        da = div(float(dst[i + 3]), 255.0)
        sa = mul(div(float(sa_byte), 255.0), op)
        b = s if da == 0 else blend_value(mode, s, d)
        if clip:
            for c in range(3):
                dst[i + c] = q(add(mul(sa, sub(b[c], d[c])), d[c]))
            continue
        ws, wb, wd = mul(sub(1.0, da), sa), mul(da, sa), mul(sub(1.0, sa), da)
        ao = add(sa, wd)
        if ao == 0:
            dst[i:i + 4] = b"\0\0\0\0"
            continue
        for c in range(3):
            dst[i + c] = q(div(add(add(mul(s[c], ws), mul(b[c], wb)), mul(d[c], wd)), ao))
        dst[i + 3] = q(ao)
