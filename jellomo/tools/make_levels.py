#!/usr/bin/env python3
"""Writes the blob game's hand-made level content from the layouts below.

    python3 jellomo/tools/make_levels.py [content-folder]

Writes Levels/Level1..5.json, FinishLine.json, Parts/AirLine.json, Parts/FinishLinePlus*.json and
Scenery/*.json under <content-folder>/resources (default: the repository's content/).

Every element is an instance of its template Elements/<Kind>.json with overrides: its distance and
settings and, for elements beside the centre line, every child and root collider shifted sideways
(the road piece puts the element's own object on the centre line). Scenery holders, finish gates,
bonus balloons and air-line pickups are instances too.
"""

import json
import math
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "content"
RESOURCES = CONTENT / "resources"
ELEMENTS = ROOT / "content" / "resources" / "Elements"

THEMES = ["BlueCity", "PurpleCity", "Abstract", "ConeAbstract", "Water"]
ELEMENT_LAYER = 10

# Kinds whose layout spans the lanes of the road: they always stand on the centre line.
CENTRED_KINDS = {"BlockObstacle", "PatrolObstacle", "BoxObstacle", "CubeObstacle", "MaterialObstacle", "MegaKicker"}


# ---------------------------------------------------------------------------------------------
# Output


def compact(value, indent=0):
    """JSON indented by one space a level, with small lists and objects on one line."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= 100 or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 1)
    if isinstance(value, list):
        items = [pad + compact(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + compact(v, indent + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write(resource, tree):
    path = RESOURCES / (resource + ".json")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(compact(tree) + "\n")
    print("wrote", path.relative_to(CONTENT.parent) if CONTENT.parent in path.parents else path)


def num(x):
    """Rounds authoring arithmetic so the files stay readable."""
    r = round(x, 3)
    return int(r) if r == int(r) else r


def vec(*xs):
    return [num(x) for x in xs]


# ---------------------------------------------------------------------------------------------
# Primitives


def shape(name, mesh, position, scale, color, rotation=None, layer=0, unlit=False):
    material = {"color": list(color)}
    if unlit:
        material["unlit"] = True
    node = {"name": name, "position": vec(*position)}
    if rotation:
        node["rotation"] = vec(*rotation)
    node["scale"] = vec(*scale)
    node["components"] = [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "materials": [material]}]
    if layer:
        node["layer"] = layer
    return node


def cone(name, x, z, radius, height, color, tip):
    """A cone of three stacked cylinders narrowing to a tip."""
    parts = []
    tiers = 3
    for i in range(tiers):
        r = radius * (tiers - i) / tiers
        h = height / tiers
        y = -2 + h * (i + 0.5)
        parts.append(shape(f"{name}Tier{i}", "Cylinder", (x, y, z), (2 * r, h / 2, 2 * r), tip if i == tiers - 1 else color))
    return parts


# ---------------------------------------------------------------------------------------------
# Scenery holders: one EnvironmentPart, one child per theme, each a handful of primitives along
# about 30 units of road on both sides.

BLUES = [(0.22, 0.45, 0.92, 1), (0.4, 0.7, 1.0, 1), (0.86, 0.93, 1.0, 1), (0.15, 0.3, 0.7, 1)]
PURPLES = [(0.55, 0.3, 0.85, 1), (0.78, 0.5, 0.95, 1), (0.95, 0.75, 1.0, 1), (0.4, 0.2, 0.6, 1)]
BRIGHTS = [(1.0, 0.45, 0.6, 1), (1.0, 0.85, 0.25, 1), (0.3, 0.9, 0.8, 1), (0.6, 0.5, 1.0, 1)]
CONES = [(1.0, 0.6, 0.25, 1), (1.0, 0.4, 0.45, 1), (0.95, 0.8, 0.35, 1)]
WATER = (0.2, 0.55, 0.95, 1)
FOAM = (0.75, 0.92, 1.0, 1)


def towers(prefix, colors, layout):
    out = []
    for i, (x, z, w, h) in enumerate(layout):
        out.append(shape(f"{prefix}{i}", "Cube", (x, -2 + h / 2, z), (w, h, w), colors[i % len(colors)]))
    return out


def theme_objects(variant):
    near = variant == "Roadside"
    if near:
        city = [(-10, 4, 4, 9), (11, 8, 5, 14), (-12, 15, 5, 18), (10, 20, 4, 8), (-10, 26, 4, 12), (12, 27, 4, 20)]
        floating = [("Sphere", (-9, 5, 6), (3, 3, 3), None), ("Cube", (10, 7, 12), (2.5, 2.5, 2.5), (45, 0, 45)),
                    ("Capsule", (-11, 8, 20), (2, 3, 2), (0, 0, 30)), ("Sphere", (12, 4, 25), (2, 2, 2), None),
                    ("Cube", (-10, 11, 28), (2, 2, 2), (30, 45, 0))]
        cones = [(-10, 6, 3, 9), (11, 14, 3.5, 12), (-11, 22, 2.5, 7), (10, 27, 2.5, 8)]
        waves = [4, 14, 24]
    else:
        city = [(-22, 6, 8, 30), (24, 12, 9, 40), (-26, 22, 10, 24), (22, 28, 7, 34)]
        floating = [("Sphere", (-20, 14, 8), (7, 7, 7), None), ("Cube", (22, 18, 16), (6, 6, 6), (30, 20, 45)),
                    ("Capsule", (-24, 20, 26), (4, 7, 4), (0, 0, -25))]
        cones = [(-22, 10, 7, 24), (24, 22, 8, 30)]
        waves = [8, 22]

    blue = towers("Tower", BLUES, city)
    purple = towers("Tower", PURPLES, city)
    abstract = [shape(f"Shape{i}", mesh, pos, scale, BRIGHTS[i % len(BRIGHTS)], rot)
                for i, (mesh, pos, scale, rot) in enumerate(floating)]
    cone_shapes = []
    for i, (x, z, r, h) in enumerate(cones):
        cone_shapes += cone(f"Cone{i}", x, z, r, h, CONES[i % len(CONES)], (1, 0.95, 0.85, 1))
    water = [shape("Sea", "Plane", (0, -2.2, 15), (6, 1, 4), WATER)]
    for i, z in enumerate(waves):
        for side in (-1, 1):
            x = side * (8 if near else 20)
            water.append(shape(f"Wave{i}{'L' if side < 0 else 'R'}", "Cube", (x, -2.05, z), (6 if near else 12, 0.25, 0.8),
                               FOAM, rotation=(0, side * 12, 0)))
    return {"BlueCity": blue, "PurpleCity": purple, "Abstract": abstract, "ConeAbstract": cone_shapes, "Water": water}


def scenery(variant):
    objects = theme_objects(variant)
    return {
        "name": variant,
        "components": [{"type": "EnvironmentPart", "themes": THEMES}],
        "children": [{"name": t, "active": False, "children": objects[t]} for t in THEMES],
    }


# ---------------------------------------------------------------------------------------------
# Element copies


def load_element(kind):
    return json.loads((ELEMENTS / f"{kind}.json").read_text())


def join(prefix, path):
    return prefix if not path else f"{prefix}/{path}"


class Element:
    """One element below a road piece or a group: a kind at a distance, maybe beside the centre line."""

    def __init__(self, kind, at, x=0.0, y=0.0, **settings):
        if kind in CENTRED_KINDS and x:
            raise SystemExit(f"{kind} spans the lanes and stands on the centre line")
        self.kind, self.at, self.x, self.y, self.settings = kind, at, x, y, settings

    def build(self, name, parent_path):
        """An instance of the element template with its distance and settings set and, beside the
        centre line, its children and root colliders shifted sideways (the road piece puts the
        element's own object on the centre line)."""
        tree = load_element(self.kind)
        behaviour = tree["components"][0]
        assert behaviour["type"] == f"Jellomo.{self.kind}", behaviour["type"]
        settings = {"type": behaviour["type"], "position": num(self.at)}
        settings.update(self.settings)
        node = {"name": name, "prefab": f"Elements/{self.kind}", "components": [settings]}
        if self.x or self.y:
            node["components"] += shifted_colliders(tree, self.x, self.y)
            node["objects"] = shifted_children(tree, self.x, self.y)
        return node


def shifted_colliders(tree, dx, dy):
    out, seen = [], {}
    for comp in tree["components"]:
        index = seen.get(comp["type"], 0)
        seen[comp["type"]] = index + 1
        if comp["type"].endswith("Collider") and "center" in comp:
            c = comp["center"]
            entry = {"type": comp["type"], "center": vec(c[0] + dx, c[1] + dy, c[2])}
            if index:
                entry["index"] = index
            out.append(entry)
    return out


def shifted_children(tree, dx, dy):
    out, seen = {}, {}
    for child in tree.get("children", []):
        name = child.get("name", "Object")
        k = seen.get(name, 0)
        seen[name] = k + 1
        key = f"{name}[{k}]" if k or re.search(r"\[\d+\]$", name) else name
        p = child.get("position", [0, 0, 0])
        out[key] = {"position": vec(p[0] + dx, p[1] + dy, p[2])}
    return out


class Group:
    """A pattern of elements moved along the road as one."""

    def __init__(self, at, *members):
        self.kind, self.at, self.members = "GroupElement", at, members

    def build(self, name, parent_path):
        path = join(parent_path, name)
        return {
            "name": name,
            "layer": ELEMENT_LAYER,
            "components": [{"type": "Jellomo.GroupElement", "position": num(self.at)}],
            "children": build_elements(self.members, path),
        }


def build_elements(elements, parent_path):
    counts, out = {}, []
    for e in sorted(elements, key=lambda e: e.at):
        short = e.kind.replace("Element", "") or "Element"
        counts[short] = counts.get(short, 0) + 1
        out.append(e.build(f"{short}{counts[short]}", parent_path))
    return out


# Shorthands for the layouts.
def coins(start, count, gap=2.5, x=0.0, dx=0.0):
    return [Element("CoinElement", start + i * gap, x + i * dx) for i in range(count)]


def coin_line(at, count, gap=2.5, x=0.0, dx=0.0):
    """Coins in a group: one distance moves the whole line."""
    return Group(at, *[Element("CoinElement", i * gap, x + i * dx) for i in range(count)])


def pickups(at, x, count=1, gap=3):
    return [Element("BlobElement", at + i * gap, x) for i in range(count)]


# ---------------------------------------------------------------------------------------------
# Road geometry: enough of the centre line's construction to keep elements on their piece and
# to stand scenery beside it.

SPACING = 0.5


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def add(a, b):
    return [a[i] + b[i] for i in range(3)]


def mul(a, s):
    return [a[i] * s for i in range(3)]


def length(a):
    return math.sqrt(sum(c * c for c in a))


def normalise(a):
    n = length(a)
    return [c / n for c in a] if n > 1e-5 else [0, 0, 0]


def centre_line_length(points, c):
    """Road piece length: straight runs joined by quadratic corners, counted in 0.5 steps."""
    line = [points[0]]
    direction = [0, 0, 0]
    n = len(points)
    for i in range(n - 1):
        p, q = points[i], points[i + 1]
        right = add(p, mul(sub(q, p), c))
        if i > 0:
            left = add(line[-1], mul(direction, SPACING))
            line += bezier_points(left, p, right)
            if len(line) > 1:
                direction = normalise(sub(line[-1], line[-2]))
        a = p if i == 0 else add(line[-1], mul(direction, SPACING))
        b = q if i == n - 2 else add(q, mul(sub(p, q), c))
        steps = math.ceil(length(sub(b, a)) / SPACING)
        if i == 0:
            line += [add(a, mul(sub(b, a), k / steps)) for k in range(1, steps + 1)]
        else:
            line += [add(a, mul(sub(b, a), k / steps)) for k in range(0, steps + 1)]
        if len(line) > 1:
            direction = normalise(sub(line[-1], line[-2]))
    return len(line) * SPACING


def bezier_points(p0, p1, p2):
    def at(t):
        return [(1 - t) ** 2 * p0[i] + 2 * (1 - t) * t * p1[i] + t * t * p2[i] for i in range(3)]

    s = add(add(p0, p1), p2)
    divisions = math.ceil((length(sub(p0, s)) + length(sub(p2, s))) * 10 * 10)
    out = [p0]
    previous, walked = p0, 0.0
    for k in range(1, divisions + 1):
        p = at(k / divisions)
        walked += length(sub(previous, p))
        while walked >= SPACING:
            overshoot = walked - SPACING
            q = add(p, mul(normalise(sub(previous, p)), overshoot))
            out.append(q)
            walked, previous = overshoot, q
        previous = p
    return out


def yaw(direction):
    return math.degrees(math.atan2(direction[0], direction[2]))


def scenery_along(points, every=30, first="Roadside"):
    """Holders along each control segment, turned with it, never reaching past its end."""
    holders, k = [], 0
    for i in range(len(points) - 1):
        a, b = points[i], points[i + 1]
        d = sub(b, a)
        span = length([d[0], 0, d[2]])
        direction = normalise(d)
        for j in range(int(span // every)):
            p = add(a, mul(direction, j * every))
            variant = first if k % 2 == 0 else ("Backdrop" if first == "Roadside" else "Roadside")
            holders.append({"name": f"Scenery{k}", "prefab": f"Scenery/{variant}",
                            "position": vec(*p), "rotation": vec(0, yaw(direction), 0)})
            k += 1
    return holders


# ---------------------------------------------------------------------------------------------
# Level parts

ROAD_COLOURS = {
    "BlueCity": [(0.9, 0.94, 1.0, 1), (0.35, 0.55, 0.95, 1), (0.25, 0.4, 0.8, 1)],
    "PurpleCity": [(0.97, 0.92, 1.0, 1), (0.7, 0.45, 0.95, 1), (0.5, 0.3, 0.75, 1)],
    "Abstract": [(1.0, 0.97, 0.9, 1), (0.3, 0.85, 0.8, 1), (0.2, 0.6, 0.6, 1)],
    "ConeAbstract": [(1.0, 0.95, 0.85, 1), (1.0, 0.6, 0.3, 1), (0.85, 0.45, 0.3, 1)],
    "Water": [(0.98, 0.96, 0.9, 1), (0.95, 0.8, 0.55, 1), (0.8, 0.65, 0.45, 1)],
}


class Road:
    def __init__(self, points, elements, curve=0.4, speed=10, scenery=True):
        self.points, self.elements, self.curve, self.speed, self.scenery = points, elements, curve, speed, scenery

    def length(self):
        return centre_line_length(self.points, min(max(self.curve, 0), 1))

    def build(self, name, level_name, theme):
        limit = self.length()
        for e in self.elements:
            end = e.at + (max(m.at for m in e.members) if isinstance(e, Group) else 0)
            if not 0 <= e.at or end > limit - 1:
                raise SystemExit(f"{level_name}/{name}: {e.kind} at {end} lies beyond the piece ({limit:.1f})")
        print(f"  {level_name}/{name}: length {limit:.1f}")
        return {
            "name": name,
            "components": [
                {"type": "RoadCreator.GroupPath", "speed": self.speed, "points": [vec(*p) for p in self.points],
                 "turnCurvePercent": self.curve, "thickness": 3},
                {"type": "MeshRenderer", "materials": [{"color": list(c)} for c in ROAD_COLOURS[theme]]},
            ],
            "children": (scenery_along(self.points) if self.scenery else []) + build_elements(self.elements, name),
        }


class AirLine:
    """A flight over a gap; its pickups hang along the arc, keeping their sideways offsets."""

    def __init__(self, pickups=(), length=16):
        self.pickups, self.length_ = pickups, length

    def build(self, name, level_name, theme):
        children = [{"name": "Scenery0", "prefab": "Scenery/Backdrop"}]
        for i, (kind, x) in enumerate(self.pickups):
            children.append({"name": f"{kind.replace('Element', '')}{i + 1}", "prefab": f"Elements/{kind}",
                             "position": vec(x, 0, 0)})
        node = {"name": name, "prefab": "Parts/AirLine"}
        if self.length_ != 16:
            raise SystemExit("air lines share one template length")
        node["children"] = children
        return node


class BonusStretch:
    def build(self, name, level_name, theme):
        return {"name": name, "prefab": "Parts/FinishLinePlus"}


def level(number, theme, parts):
    name = f"Level{number}"
    children, roads = [], 0
    for part in parts:
        if isinstance(part, Road):
            child = part.build(f"Road{roads}", name, theme)
            roads += 1
        elif isinstance(part, AirLine):
            child = part.build(f"AirLine{sum(1 for c in children if c['name'].startswith('AirLine'))}", name, theme)
        else:
            child = part.build("BonusStretch", name, theme)
        children.append(child)
    return {"name": name, "components": [{"type": "Level", "theme": theme}], "children": children}


# ---------------------------------------------------------------------------------------------
# Shared parts

PARABOLA = {"keys": [[num(t / 10), num(4 * (t / 10) * (1 - t / 10))] for t in range(11)]}


def air_line_template():
    return {
        "name": "AirLine",
        "components": [{"type": "Jellomo.AirLine", "speed": 10, "length": 16, "flyHeight": 3, "flyCurve": PARABOLA}],
    }


def floor(length, colour, stripe):
    out = [
        shape("Floor", "Cube", (0, -0.25, length / 2), (6, 0.5, length), colour),
        shape("RailLeft", "Cube", (-3.1, 0.15, length / 2), (0.2, 0.3, length), (1, 1, 1, 1)),
        shape("RailRight", "Cube", (3.1, 0.15, length / 2), (0.2, 0.3, length), (1, 1, 1, 1)),
    ]
    for i, z in enumerate(range(5, int(length), 10)):
        out.append(shape(f"Stripe{i}", "Cube", (0, 0.01, z), (6, 0.02, 1.2), stripe))
    return out


FINISH_LENGTH = 55
GATES = 10
GATE_GAP = 5


def finish_line():
    gates = [{"name": f"Gate{i}", "prefab": "Elements/GateElement", "position": [0, 0, GATE_GAP * (i + 1)]}
             for i in range(GATES)]
    trigger = {
        "name": "WinTrigger",
        "layer": ELEMENT_LAYER,
        "position": [0, 0, 30],
        "components": [
            {"type": "Jellomo.WinTrigger", "playerLayer": 9},
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [12, 4, 0.5]},
        ],
    }
    return {
        "name": "FinishLine",
        "components": [{"type": "Jellomo.FinishLine", "speed": 10, "length": FINISH_LENGTH, "flyHeight": 0,
                        "winTrigger": "WinTrigger"}],
        "children": [{"name": "Scenery0", "prefab": "Scenery/Backdrop"},
                     {"name": "Scenery1", "prefab": "Scenery/Roadside", "position": [0, 0, 25]}]
        + floor(FINISH_LENGTH, (0.98, 0.62, 0.2, 1), (1, 0.85, 0.3, 1)) + gates + [trigger],
    }


BONUS_LENGTH = 60
BONUS_START = 25
BONUS_SPACING = 5
BALLOON_LANES = [0, 0.8, -0.8, 1.4, -1.4, 2.0, -2.0]


def bonus_stretch():
    balloons = [{"name": f"Balloon{i}", "prefab": "Elements/BonusCoinElement", "active": False,
                 "position": vec(x, 0, BONUS_START + BONUS_SPACING * i)} for i, x in enumerate(BALLOON_LANES)]
    colours = [[1.0, 0.3, 0.45, 1], [1.0, 0.6, 0.2, 1], [1.0, 0.85, 0.2, 1], [0.4, 0.85, 0.4, 1],
               [0.3, 0.7, 1.0, 1], [0.55, 0.45, 1.0, 1], [0.9, 0.4, 0.9, 1]]
    return {
        "name": "FinishLinePlus",
        "components": [{
            "type": "Jellomo.FinishLinePlus", "speed": 10, "length": BONUS_LENGTH, "flyHeight": 0,
            "colors": colours, "textColors": [[1, 1, 1, 1]] * len(colours),
            "start": BONUS_START, "spacing": BONUS_SPACING, "minFogDistance": 20, "maxFogDistance": 25,
            "bonusElements": [b["name"] for b in balloons],
        }],
        "children": [{"name": "Scenery0", "prefab": "Scenery/Roadside"},
                     {"name": "Scenery1", "prefab": "Scenery/Backdrop", "position": [0, 0, 30]}]
        + floor(BONUS_LENGTH, (0.55, 0.85, 1.0, 1), (1, 1, 1, 1)) + balloons,
    }


# ---------------------------------------------------------------------------------------------
# The levels, from gentle to hard. Distances are along each road piece; x is the sideways offset
# (the road reaches 3 either side, the runner 2.8).

E = Element


def level1():
    return level(1, "PurpleCity", [
        Road([[0, 0, 0], [0, 0, 70]], [
            *coins(14, 4),
            *pickups(26, -1.5),
            E("SimpleObstacle", 36, 1.4),
            *coins(36, 3, x=-1.6),
            E("GateElement", 50, -1.3),
            *coins(58, 3, x=1.5),
        ]),
        Road([[0, 0, 0], [0, 0, 25], [-18, 0, 55], [-18, 0, 75]], [
            *coins(8, 3),
            E("KeyElement", 20, 1.2),
            *pickups(30, 0),
            E("SimpleObstacle", 44, -1.4),
            *coins(44, 3, x=1.5),
            *coins(62, 4),
        ], curve=0.45),
    ])


def level2():
    return level(2, "BlueCity", [
        Road([[0, 0, 0], [0, 0, 60], [14, 0, 95]], [
            *coins(14, 3),
            E("BreakObstacle", 26, -1.4),
            *coins(26, 3, x=1.5),
            *pickups(36, 1.5),
            E("BlockObstacle", 46, actives=[True, False, True]),
            *coins(52, 3),
            E("GateElement", 66, 1.3),
            E("SpeedUp", 76, -1.3),
            E("SimpleObstacle", 88, 1.4),
        ], curve=0.45),
        Road([[0, 0, 0], [0, 0, 45]], [
            *coins(8, 3, x=-1.5),
            E("Kicker", 20, 0),
            *coins(30, 3),
            E("MegaKicker", 42),
        ]),
        AirLine([("CoinElement", 0), ("CoinElement", 0.8), ("CoinElement", -0.8)]),
        Road([[0, 0, 0], [0, 0, 30], [-16, 0, 60], [-16, 0, 80]], [
            *pickups(10, 0),
            E("BlockObstacle", 24, actives=[False, True, True]),
            *coins(30, 3, x=-2),
            E("Springs", 44, 1.5),
            *coins(44, 3, x=-1.5),
            E("BreakObstacle", 58, 1.5),
            E("KeyElement", 66, -1.5),
        ], curve=0.45),
    ])


def level3():
    return level(3, "Abstract", [
        Road([[0, 0, 0], [0, 0, 50], [-15, 0, 85], [-15, 0, 110]], [
            coin_line(14, 5, x=-1.5, dx=0.75),
            E("PatrolObstacle", 32, start=[-2.2, 0.7, 0], end=[-0.4, 0.7, 0], random=False),
            *pickups(32, 1.8),
            E("CubeObstacle", 46, values=[1, 0, 1]),
            Group(54, E("BlobElement", 0, -1.5), E("BlobElement", 0, 1.5), E("CoinElement", 4, 0)),
            E("MaterialObstacle", 68, values=[2, 0, 1]),
            *coins(74, 3, x=-1.5),
            E("GateElement", 86, -1.3),
            E("SimpleObstacle", 98, 0),
            *coins(98, 3, x=-2),
        ], curve=0.45),
        Road([[0, 0, 0], [0, 0, 40], [16, 0, 70], [16, 0, 90]], [
            E("SpeedUp", 8, 0),
            coin_line(18, 5),
            E("CubeObstacle", 38, values=[0, 1, 2]),
            E("BlockObstacle", 52, actives=[True, True, False]),
            *coins(58, 3, x=2),
            *pickups(66, 0, 2),
            E("KeyElement", 80, 1.4),
        ], curve=0.45),
        BonusStretch(),
    ])


def level4():
    return level(4, "ConeAbstract", [
        Road([[0, 0, 0], [0, 0, 40], [0, -4, 70], [0, -4, 100]], [
            *coins(14, 4),
            E("SpinObstacle", 30, 2.4, time=2.5),
            *coins(30, 3, x=-1.8),
            *pickups(42, -1.2),
            E("BoxObstacle", 54, heights=[1, 2, 0]),
            E("GateElement", 66, 1.3),
            E("GateElement", 78, -1.3),
            E("BoxObstacle", 90, heights=[0, 2, 1]),
        ], curve=0.45, speed=11),
        Road([[0, 0, 0], [0, 0, 30], [-18, 0, 60], [-18, 0, 84]], [
            *pickups(8, 0, 2),
            E("PatrolObstacle", 22, start=[0.4, 0.7, 0], end=[2.2, 0.7, 0], random=False, time=0.8),
            *coins(22, 3, x=-1.5),
            E("MaterialObstacle", 38, values=[0, 1, -1]),
            Group(46, *[E("CoinElement", i * 2.5, -1.8 + 0.9 * i) for i in range(5)]),
            E("Springs", 62, -1.4),
            E("Kicker", 70, 1.4),
            E("MegaKicker", 80),
        ], curve=0.45, speed=11),
        AirLine([("CoinElement", 0), ("BlobElement", 0), ("CoinElement", 0)]),
        Road([[0, 0, 0], [0, 0, 70]], [
            *coins(8, 3),
            E("SpinObstacle", 24, -2.4, time=2),
            *coins(24, 3, x=1.8),
            E("CubeObstacle", 38, values=[2, 0, 0]),
            *pickups(46, 0),
            E("BreakObstacle", 56, -1.4),
            E("KeyElement", 56, 1.6),
        ], speed=11),
    ])


def level5():
    return level(5, "Water", [
        Road([[0, 0, 0], [0, 0, 45], [16, 0, 80], [16, 0, 105]], [
            *coins(14, 4, x=-1),
            E("SimpleObstacle", 28, -2),
            E("SimpleObstacle", 28, 2),
            *coins(28, 2),
            *pickups(38, 0),
            E("BlockObstacle", 48, actives=[False, True, True]),
            E("SpinObstacle", 62, 2.4, time=2),
            *coins(62, 3, x=-1.8),
            *pickups(70, 0),
            E("MaterialObstacle", 76, values=[1, 2, 0]),
            E("GateElement", 86, -1.3),
            E("SpeedUp", 96, 1.3),
        ], curve=0.45, speed=12),
        Road([[0, 0, 0], [0, 0, 30], [-20, 0, 60], [-20, 0, 90], [0, 0, 120], [0, 0, 140]], [
            *pickups(8, -1.5, 2),
            E("BoxObstacle", 24, heights=[2, 0, 1]),
            coin_line(32, 4, x=-1.5, dx=1),
            E("PatrolObstacle", 50, random=True, time=1.2),
            *pickups(58, 1.8),
            E("CubeObstacle", 70, values=[1, 1, 0]),
            E("BreakObstacle", 84, 1.4),
            *coins(84, 3, x=-1.6),
            Group(96, E("BlobElement", 0, 0), E("CoinElement", 3, -1.5), E("CoinElement", 3, 1.5)),
            E("GateElement", 108, 1.3),
            E("KeyElement", 120, -1.5),
            E("MegaKicker", 132),
        ], curve=0.45, speed=12),
        AirLine([("CoinElement", -1), ("CoinElement", 0), ("CoinElement", 1)]),
        Road([[0, 0, 0], [0, 0, 35], [14, 0, 65], [14, 0, 95]], [
            E("Kicker", 10, 0),
            *coins(20, 3),
            E("BoxObstacle", 32, heights=[1, 0, 2]),
            E("Springs", 42, 1.5),
            *pickups(48, 0, 2),
            E("MaterialObstacle", 60, values=[-1, 2, 2]),
            *coins(66, 3, x=-2),
            E("SpinObstacle", 78, -2.4, time=1.8),
            *coins(78, 3, x=1.8),
        ], curve=0.45, speed=12),
        BonusStretch(),
    ])


def main():
    write("Scenery/Roadside", scenery("Roadside"))
    write("Scenery/Backdrop", scenery("Backdrop"))
    write("Parts/AirLine", air_line_template())
    write("Parts/FinishLinePlus", bonus_stretch())
    write("FinishLine", finish_line())
    for n, make in enumerate([level1, level2, level3, level4, level5], start=1):
        write(f"Levels/Level{n}", make())


if __name__ == "__main__":
    main()
