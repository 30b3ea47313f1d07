"""The Dosiris icon drawing, printed as ImageMagick draw primitives on a 512 x 512 canvas:
a rounded square, a concentration curve (fast rise, slow decay) and a tilted syringe."""
import math

def cubic(p0, p1, p2, p3, steps=48):
    pts = []
    for i in range(steps + 1):
        t = i / steps
        a, b, c, d = (1 - t) ** 3, 3 * (1 - t) ** 2 * t, 3 * (1 - t) * t * t, t ** 3
        pts.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return pts

def rotated(points, angle, centre=(330, 190)):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    cx, cy = centre
    return [(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca) for x, y in points]

def poly(points):
    return "polygon " + " ".join(f"{x:.1f},{y:.1f}" for x, y in rotated(points, 45))

def box(x0, y0, x1, y1):
    return poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])

curve = cubic((84, 400), (130, 400), (140, 150), (200, 150)) + cubic((200, 150), (262, 150), (300, 330), (430, 370))[1:]
out = [
    "fill '#1b3556' stroke none roundrectangle 16,16 496,496 104,104",
    "fill none stroke '#f59e0b' stroke-width 30 stroke-linecap round stroke-linejoin round",
    "polyline " + " ".join(f"{x:.1f},{y:.1f}" for x, y in curve),
    "stroke none fill '#e2e8f0'",
    box(306, 80, 354, 250),          # barrel
    box(290, 70, 370, 86),           # finger flange
    box(323, 30, 337, 74),           # plunger rod
    box(304, 22, 356, 34),           # plunger head
    poly([(323, 250), (337, 250), (332, 316), (328, 316)]),  # needle
    "fill '#38bdf8'",
    box(312, 160, 348, 244),         # dose
    "stroke '#0f172a' stroke-width 5",
] + [poly([(312, y), (330, y), (330, y + 1), (312, y + 1)]) for y in (110, 135, 185, 210)]
print("\n".join(out))
