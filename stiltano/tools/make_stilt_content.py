#!/usr/bin/env python3
"""Writes the stilt game's content: element templates, skins and their previews, level templates
and the gameplay and boot scenes. Run from anywhere: python3 stiltano/tools/make_stilt_content.py"""
import json
import math
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
RES = os.path.join(ROOT, "resources")

PLAYER_LAYER = 9
RAGDOLL_LAYER = 13
ROAD_HALF_WIDTH = 5
LANE = 2.5


class R(str):
    """A reference written relative to the element's own root; resolved when the element is placed."""


def resolve(value, prefix):
    if isinstance(value, R):
        return "/".join(p for p in (prefix, str(value)) if p)
    if isinstance(value, list):
        return [resolve(v, prefix) for v in value]
    if isinstance(value, dict):
        return {k: resolve(v, prefix) for k, v in value.items()}
    return value


def placed(element, parent_path, name=None):
    """The element as a child of parent_path in a file, its references made file-relative."""
    element = dict(element)
    if name:
        element["name"] = name
    return resolve(element, "/".join(p for p in (parent_path, element["name"]) if p))


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(resolve(data, ""), f, indent=1)
        f.write("\n")


# ---- building blocks ----

def mat(color, mode=None, unlit=False):
    m = {"color": list(color)}
    if mode:
        m["mode"] = mode
    if unlit:
        m["unlit"] = True
    return m


def obj(name, position=None, rotation=None, scale=None, components=None, children=None, active=True, layer=None, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = list(position)
    if rotation is not None:
        o["rotation"] = list(rotation)
    if scale is not None:
        o["scale"] = list(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def shape(name, mesh, color, position=(0, 0, 0), scale=(1, 1, 1), rotation=None, mode=None, unlit=False, children=None, layer=None):
    return obj(name, position, rotation, scale,
               [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "materials": [mat(color, mode, unlit)]}],
               children, layer=layer)


def label(name, text, position, size, color=(1, 1, 1, 1), bold=True):
    return obj(name, position, components=[{"type": "TextMesh", "text": text, "characterSize": size, "anchor": "MiddleCenter",
                                            "color": list(color), "bold": bold}])


def burst(name, color, count=30, speed=6, size=0.25, lifetime=0.8, gravity=0.8, position=(0, 1, 0)):
    return obj(name, position, components=[{"type": "ParticleSystem", "burstCount": count, "startSpeed": speed, "startSize": size,
                                            "startLifetime": lifetime, "startColor": list(color), "gravityModifier": gravity,
                                            "playOnStart": True}])


def trigger_box(center, size):
    return {"type": "BoxCollider", "isTrigger": True, "center": list(center), "size": list(size)}


def shrinking(formula):
    return "/" in formula or "-" in formula


def gate_label(formula):
    return formula.replace("*", "x").replace("/", ":")


WHITE = (1, 1, 1, 1)
RED = (1, 0.22, 0.25, 1)
BLUE = (0.2, 0.55, 1, 1)
GOLD = (1, 0.8, 0.15, 1)

# ---- elements ----


def formula_gate(kind, formula, x=0.0, z=0.0):
    """A gate across one lane: TallGate (cyan posts, "HEIGHT") or WeightGate (orange posts, "WEIGHT")."""
    tall = kind == "TallGate"
    post = (0.3, 0.95, 1, 1) if tall else (1, 0.6, 0.15, 1)
    red = shrinking(formula)
    width = 3.8  # a runner in the middle of the road passes between two gates
    return obj(f"{kind} {formula}", (x, 0, z), components=[
        {"type": f"Stiltano.{kind}", "calculation": formula, "calculationTextMesh": R("Label"), "red": R("Red"), "blue": R("Blue")},
        trigger_box((0, 4, 0), (width, 8, 0.6)),
    ], children=[
        shape("PostLeft", "Cube", post, (-width / 2, 1.9, 0), (0.25, 3.8, 0.25)),
        shape("PostRight", "Cube", post, (width / 2, 1.9, 0), (0.25, 3.8, 0.25)),
        shape("Beam", "Cube", post, (0, 3.8, 0), (width + 0.25, 0.25, 0.25)),
        obj("Red", active=red, children=[shape("Panel", "Cube", (1, 0.2, 0.25, 0.5), (0, 1.9, 0), (width - 0.1, 3.6, 0.06), mode="Transparent")]),
        obj("Blue", active=not red, children=[shape("Panel", "Cube", (0.15, 0.5, 1, 0.5), (0, 1.9, 0), (width - 0.1, 3.6, 0.06), mode="Transparent")]),
        label("Label", gate_label(formula), (0, 2.3, -0.12), 1.6),
        label("Kind", "HEIGHT" if tall else "WEIGHT", (0, 1.0, -0.12), 0.55, post),
    ])


def scaler(tall="+10", weight="+10", x=0.0, z=0.0):
    """A potion: both height and weight."""
    return obj(f"Scaler {tall} {weight}", (x, 0, z), components=[
        {"type": "Stiltano.Scaler", "calculationTall": tall, "calculationWeight": weight, "model": R("Model"), "fx": R("Fx")},
        {"type": "SphereCollider", "isTrigger": True, "center": [0, 1.2, 0], "radius": 0.9},
        {"type": "Stiltano.Spin", "end": [0, 360, 0], "time": 2, "move": R("Model")},
    ], children=[
        obj("Model", (0, 1.2, 0), children=[
            shape("Flask", "Sphere", (0.3, 1, 0.45, 1), (0, -0.1, 0), (0.8, 0.8, 0.8)),
            shape("Neck", "Cylinder", (0.3, 1, 0.45, 1), (0, 0.45, 0), (0.3, 0.25, 0.3)),
            shape("Cork", "Cylinder", (0.6, 0.35, 0.15, 1), (0, 0.75, 0), (0.34, 0.08, 0.34)),
            label("Label", tall, (0, 1.3, -0.1), 0.7, (0.3, 1, 0.45, 1)),
        ]),
        burst("Fx", (0.4, 1, 0.5, 1)),
    ])


def bomb(formula="-20", x=0.0, z=0.0, name=None):
    return obj(name or f"Bomb {formula}", (x, 0, z), components=bomb_components(formula), children=bomb_children(formula))


def bomb_components(formula, base=""):
    return [{"type": "Stiltano.Bomb", "calculation": formula, "model": R(base + "Model"), "fx": R(base + "Fx")},
            {"type": "SphereCollider", "isTrigger": True, "center": [0, 0.8, 0], "radius": 0.8}]


def bomb_children(formula):
    return [
        obj("Model", (0, 0.8, 0), children=[
            shape("Shell", "Sphere", (0.12, 0.12, 0.16, 1), (0, 0, 0), (1.3, 1.3, 1.3)),
            shape("Cap", "Cylinder", (0.5, 0.5, 0.55, 1), (0, 0.7, 0), (0.35, 0.1, 0.35)),
            shape("Fuse", "Cylinder", (0.9, 0.75, 0.4, 1), (0, 0.9, 0), (0.08, 0.15, 0.08)),
            shape("Spark", "Sphere", (1, 0.5, 0.1, 1), (0, 1.1, 0), (0.2, 0.2, 0.2), unlit=True),
            label("Label", formula, (0, 1.8, -0.1), 0.8, RED),
        ]),
        burst("Fx", (1, 0.55, 0.1, 1), count=50, speed=9, size=0.35),
    ]


def cut_piece():
    """The cut-off piece: a body-shaped lump that falls once shown."""
    return obj("Piece", (0, 1.2, 0), scale=(0.35, 0.25, 0.35), active=True, layer=RAGDOLL_LAYER, components=[
        {"type": "SkinnedMeshRenderer", "mesh": "Capsule", "inflate": 0.5, "materials": [mat(BLUE)]},
        {"type": "CapsuleCollider", "radius": 0.5, "height": 2},
        {"type": "Rigidbody", "mass": 0.3},
    ])


def cutter(formula="-10", x=0.0, z=0.0, width=4.6):
    """A row of spinning saw blades low across a lane."""
    blades = []
    n = 3
    for i in range(n):
        bx = (i - (n - 1) / 2) * (width / n)
        blades.append(obj(f"Saw{i}", (bx, 0.7, 0), children=[
            shape("Blade", "Cylinder", (0.75, 0.78, 0.85, 1), (0, 0, 0), (1.3, 0.04, 1.3), rotation=(90, 0, 0)),
            shape("Hub", "Cylinder", RED, (0, 0, 0), (0.3, 0.08, 0.3), rotation=(90, 0, 0)),
        ]))
    return obj(f"Cutter {formula}", (x, 0, z), components=[
        {"type": "Stiltano.Cutter", "calculation": formula, "fx": R("Piece")},
        trigger_box((0, 0.7, 0), (width, 1.4, 0.5)),
    ], children=[
        shape("Rail", "Cube", (0.3, 0.3, 0.35, 1), (0, 0.05, 0), (width, 0.1, 0.3)),
        obj("Saws", children=[obj(b["name"], b["position"], components=[{"type": "Stiltano.Spin", "end": [0, 0, 360], "time": 0.5, "move": R(f"Saws/{b['name']}/Disc")}],
                                  children=[obj("Disc", children=b["children"])]) for b in blades]),
        label("Label", formula, (0, 2.2, -0.1), 0.9, RED),
        cut_piece(),
    ])


def barrier(formula="-10", x=0.0, z=0.0, width=4.6):
    """A breakable wall across a lane."""
    bricks = []
    for row in range(3):
        for col in range(4):
            off = 0.5 if row % 2 else 0
            bx = (col + off - 1.5) * (width / 4)
            if abs(bx) > width / 2 - 0.2:
                continue
            tint = (0.85, 0.3, 0.25, 1) if (row + col) % 2 else (0.95, 0.45, 0.3, 1)
            bricks.append(shape(f"Brick{row}{col}", "Cube", tint, (bx, 0.35 + row * 0.65, 0), (width / 4 - 0.06, 0.6, 0.5)))
    return obj(f"Barrier {formula}", (x, 0, z), components=[
        {"type": "Stiltano.Barrier", "calculation": formula, "leftDirection": R("Left"), "rightDirection": R("Right"), "force": 900},
        trigger_box((0, 1, 0), (width, 2, 0.6)),
        {"type": "Rigidbody", "mass": 1, "useGravity": False},
    ], children=bricks + [
        label("Label", formula, (0, 2.6, -0.1), 0.9, RED),
        obj("Left", rotation=(-25, -70, 0)),
        obj("Right", rotation=(-25, 70, 0)),
    ])


def gem(x=0.0, z=0.0, name="Gem"):
    return obj(name, (x, 0, z), components=[
        {"type": "Stiltano.Gem", "model": R("Model"), "fx": R("Fx")},
        {"type": "SphereCollider", "isTrigger": True, "center": [0, 1, 0], "radius": 0.7},
        {"type": "Stiltano.Spin", "end": [0, 360, 0], "time": 1.5, "move": R("Model")},
    ], children=[
        obj("Model", (0, 1, 0), children=[shape("Diamond", "Cube", (0.2, 0.95, 1, 1), (0, 0, 0), (0.5, 0.5, 0.5), rotation=(45, 0, 45))]),
        burst("Fx", (0.4, 0.95, 1, 1), count=16, speed=4, size=0.18, lifetime=0.5, position=(0, 1, 0)),
    ])


def kicker(x=0.0, z=0.0, width=4.6):
    chevrons = [shape(f"Chevron{i}", "Cube", (1, 0.4, 0.1, 1), (0, 0.32, -0.6 + i * 0.6), (width * 0.6, 0.04, 0.18)) for i in range(3)]
    return obj("Kicker", (x, 0, z), components=[
        {"type": "Stiltano.Kicker"},
        trigger_box((0, 0.5, 0), (width, 1, 2)),
    ], children=[shape("Pad", "Cube", GOLD, (0, 0.15, 0), (width, 0.3, 2))] + chevrons + [label("Label", "JUMP", (0, 1.2, -0.1), 0.7, GOLD)])


def spinner(formula="-10", z=0.0, time=3.0):
    """A bar turning about the road's centre, cutting whatever it sweeps."""
    return obj(f"Spinner {formula}", (0, 0, z), components=[
        {"type": "Stiltano.Spin", "end": [0, 360, 0], "time": time, "move": R("Arm")},
    ], children=[
        shape("Pivot", "Cylinder", (0.3, 0.3, 0.35, 1), (0, 0.5, 0), (0.6, 0.5, 0.6)),
        obj("Arm", components=[
            {"type": "Stiltano.Cutter", "calculation": formula, "fx": R("Arm/Piece")},
            trigger_box((0, 0.8, 0), (8.4, 1.2, 0.5)),
        ], children=[
            shape("Bar", "Cube", (1, 0.25, 0.5, 1), (0, 0.8, 0), (8.4, 0.35, 0.35)),
            shape("TipLeft", "Sphere", RED, (-4.2, 0.8, 0), (0.55, 0.55, 0.55)),
            shape("TipRight", "Sphere", RED, (4.2, 0.8, 0), (0.55, 0.55, 0.55)),
            cut_piece(),
        ]),
        label("Label", formula, (0, 2.4, -0.1), 0.9, RED),
    ])


def patrol_bomb(formula="-20", z=0.0, time=1.2, delay=0.0):
    """A bomb sliding from one edge of the road to the other."""
    return obj(f"Patrol {formula}", (0, 0, z), components=[
        {"type": "Stiltano.Patrol", "start": [-3.6, 0, 0], "end": [3.6, 0, 0], "time": time, "sleep": 0.25, "delay": delay,
         "ease": "InOutSine", "move": R("Mover")},
    ], children=[
        shape("Track", "Cube", (0.3, 0.3, 0.35, 1), (0, 0.03, 0), (8, 0.06, 0.3)),
        obj("Mover", components=bomb_components(formula, "Mover/"), children=bomb_children(formula)),
    ])


def finish_line():
    """The finish: an arch, the rush to the jump point, the kick point, the boss and its landing range."""
    tiles = []
    for i in range(10):
        for j in range(2):
            c = WHITE if (i + j) % 2 == 0 else (0.08, 0.08, 0.1, 1)
            tiles.append(shape(f"Tile{i}{j}", "Cube", c, (-4.5 + i, 0.01, -0.5 + j), (1, 0.02, 1)))
    markers = []
    for k in range(7):
        mz = 30 + k * 10
        markers.append(shape(f"Mark{k}", "Cube", (1, 1, 1, 1), (0, 0.012, mz), (9.6, 0.025, 0.25)))
        markers.append(label(f"Score{k}", f"x{k + 1}", (0, 0.9, mz), 1.3, GOLD))
    boss = obj("Boss", (0, 0, 18.5), rotation=(0, 180, 0), scale=(1.5, 1.5, 1.5), components=[
        {"type": "Animator", "controller": "Animators/Boss"},
    ], children=[
        obj("Body", (0, 1.4, 0), components=[], children=[
            shape("Belly", "Sphere", (0.55, 0.2, 0.75, 1), (0, 0, 0), (1.4, 1.5, 1.1)),
            obj("Head", (0, 1.1, 0), children=[
                shape("Skull", "Sphere", (0.6, 0.9, 0.35, 1), (0, 0, 0), (0.8, 0.8, 0.8)),
                shape("Horn", "Cylinder", GOLD, (0, 0.5, 0), (0.15, 0.2, 0.15)),
                shape("EyeL", "Sphere", WHITE, (-0.18, 0.08, 0.35), (0.2, 0.24, 0.1)),
                shape("EyeR", "Sphere", WHITE, (0.18, 0.08, 0.35), (0.2, 0.24, 0.1)),
            ]),
        ]),
        obj("ArmL", (-0.8, 1.8, 0), children=[shape("Mesh", "Capsule", (0.55, 0.2, 0.75, 1), (0, -0.4, 0), (0.35, 0.4, 0.35))]),
        obj("ArmR", (0.8, 1.8, 0), children=[shape("Mesh", "Capsule", (0.55, 0.2, 0.75, 1), (0, -0.4, 0), (0.35, 0.4, 0.35))]),
        obj("LegL", (-0.35, 0.8, 0), children=[shape("Mesh", "Capsule", (0.3, 0.15, 0.45, 1), (0, -0.4, 0), (0.35, 0.4, 0.35))]),
        obj("LegR", (0.35, 0.8, 0), children=[shape("Mesh", "Capsule", (0.3, 0.15, 0.45, 1), (0, -0.4, 0), (0.35, 0.4, 0.35))]),
    ])
    confetti = [obj(f"Confetti{i}", (side * 3.5, 4, 17), active=False, components=[
        {"type": "ParticleSystem", "burstCount": 60, "startSpeed": 8, "startSize": 0.25, "startLifetime": 1.6,
         "startColor": list(col), "gravityModifier": 0.6, "shape": "Cone", "coneAngle": 35, "playOnStart": True}],
        rotation=(-60, 0, 0)) for i, (side, col) in enumerate([(-1, GOLD), (1, (1, 0.3, 0.7, 1))])]
    return obj("FinishLine", components=[
        {"type": "Stiltano.FinishLine", "jumpPoint": R("JumpPoint"), "kickPoint": R("KickPoint"), "boss": R("Boss"),
         "fx": [R("Confetti0"), R("Confetti1")], "minDistance": R("MinDistance"), "maxDistance": R("MaxDistance")},
        trigger_box((0, 4, 0), (10, 8, 1)),
    ], children=tiles + [
        shape("PillarLeft", "Cube", GOLD, (-5.2, 3, 0), (0.5, 6, 0.5)),
        shape("PillarRight", "Cube", GOLD, (5.2, 3, 0), (0.5, 6, 0.5)),
        shape("Banner", "Cube", (0.95, 0.25, 0.45, 1), (0, 6.2, 0), (10.9, 1.2, 0.3)),
        label("Title", "FINISH", (0, 6.2, -0.2), 1.1),
        obj("JumpPoint", (0, 0, 12)),
        shape("Podium", "Cylinder", GOLD, (0, 0.1, 16.5), (2.4, 0.1, 2.4)),
        obj("KickPoint", (0, 0.25, 16.5)),
        boss,
        obj("MinDistance", (0, 0, 30)),
        obj("MaxDistance", (0, 0, 90)),
    ] + markers + confetti)


# ---- the runner's bodies (skins) ----

SKINS = {
    "Default": {"body": (0.22, 0.5, 1, 1), "trim": (1, 0.85, 0.2, 1), "skin": (1, 0.8, 0.62, 1), "stilt": (1, 0.72, 0.2, 1)},
    "Mint": {"body": (0.25, 0.85, 0.6, 1), "trim": (0.95, 0.95, 1, 1), "skin": (0.98, 0.78, 0.6, 1), "stilt": (0.55, 0.4, 0.95, 1)},
    "Sunset": {"body": (1, 0.42, 0.3, 1), "trim": (1, 0.9, 0.3, 1), "skin": (0.8, 0.58, 0.42, 1), "stilt": (0.35, 0.2, 0.55, 1)},
}

SPLINE_START = (0, 0.9, 0)
SPLINE_END = (0, 5.4, 0)


def body(skin_id):
    """A runner's body. Every visible piece but the head is a weight mesh, so the death shrink hides
    them all; the head flies off on its own."""
    c = SKINS[skin_id]
    def skinned(name, mesh, color, position, scale, inflate, children=None):
        return obj(name, position, scale=scale, components=[
            {"type": "SkinnedMeshRenderer", "mesh": mesh, "inflate": inflate, "materials": [mat(color)], "blendShapeWeights": [4]}],
            children=children)
    def stilt(name, x):
        return obj(name, (x, 0, 0), children=[
            skinned("Pole", "Cylinder", c["stilt"], (0, -4.5, 0), (0.16, 4.5, 0.16), 0.05),
            skinned("Strap", "Cylinder", c["trim"], (0, -0.15, 0), (0.24, 0.08, 0.24), 0.3),
        ])
    def arm(name, x):
        return obj(name, (x, 1.0, 0), children=[
            skinned("Arm", "Capsule", c["body"], (0, -0.35, 0), (0.22, 0.32, 0.22), 0.35,
                    children=[shape("Hand", "Sphere", c["skin"], (0, -1.25, 0), (0.9, 0.62, 0.9))]),
        ])
    head = obj("HeadBone", (0, 1.45, 0), layer=RAGDOLL_LAYER, components=[
        {"type": "SphereCollider", "radius": 0.32},
        {"type": "Rigidbody", "mass": 0.5, "isKinematic": True},
    ], children=[
        shape("Face", "Sphere", c["skin"], (0, 0, 0), (0.62, 0.62, 0.62)),
        shape("Cap", "Sphere", c["body"], (0, 0.14, -0.02), (0.66, 0.42, 0.66)),
        shape("Peak", "Cube", c["trim"], (0, 0.08, 0.3), (0.5, 0.05, 0.3)),
        shape("EyeL", "Sphere", (0.1, 0.1, 0.15, 1), (-0.12, 0.0, 0.28), (0.09, 0.12, 0.05)),
        shape("EyeR", "Sphere", (0.1, 0.1, 0.15, 1), (0.12, 0.0, 0.28), (0.09, 0.12, 0.05)),
    ])
    weight_meshes = [R(p) for p in ("Hips/Body/Torso", "Hips/ArmL/Arm", "Hips/ArmR/Arm", "Hips/Shorts",
                                    "Hips/StiltL/Pole", "Hips/StiltR/Pole", "Hips/StiltL/Strap", "Hips/StiltR/Strap")]
    return obj(skin_id, components=[
        {"type": "Stiltano.Player", "animator": R(""), "splineController": R("Hips"), "skinnedMeshes": weight_meshes,
         "head": R("Hips/Body/HeadBone")},
        {"type": "Animator", "controller": "Animators/Runner"},
    ], children=[
        obj("Hips", (SPLINE_START[0], SPLINE_START[1] + (SPLINE_END[1] - SPLINE_START[1]) * 0.04, 0), components=[
            {"type": "Stiltano.SplineController", "start": list(SPLINE_START), "end": list(SPLINE_END), "tall": 0.04}],
            children=[
                stilt("StiltL", -0.22),
                stilt("StiltR", 0.22),
                skinned("Shorts", "Cube", c["trim"], (0, 0.12, 0), (0.7, 0.3, 0.45), 0.3),
                obj("Body", children=[
                    skinned("Torso", "Capsule", c["body"], (0, 0.62, 0), (0.72, 0.42, 0.5), 0.5),
                    head,
                ]),
                arm("ArmL", -0.5),
                arm("ArmR", 0.5),
            ]),
    ])


# ---- skin previews: a small PNG drawn here ----

def png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row.extend(pixel(x, y))
        rows.append(bytes(row))
    raw = b"".join(rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    full = os.path.join(RES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def preview(skin_id):
    c = SKINS[skin_id]
    to8 = lambda col: tuple(int(max(0, min(1, v)) * 255) for v in col[:3])
    body_c, trim_c, skin_c, stilt_c = to8(c["body"]), to8(c["trim"]), to8(c["skin"]), to8(c["stilt"])
    size = 128
    def pixel(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        def ellipse(cx, cy, rx, ry):
            return ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1
        if ellipse(0.5, 0.2, 0.13, 0.13):
            if ellipse(0.45, 0.21, 0.018, 0.025) or ellipse(0.55, 0.21, 0.018, 0.025):
                return (25, 25, 35, 255)
            return (*(body_c if v < 0.15 else skin_c), 255)
        if ellipse(0.5, 0.44, 0.17, 0.14):
            return (*(trim_c if abs(v - 0.42) < 0.02 else body_c), 255)
        if ellipse(0.3, 0.45, 0.05, 0.1) or ellipse(0.7, 0.45, 0.05, 0.1):
            return (*body_c, 255)
        if 0.55 <= v <= 0.6 and abs(u - 0.5) < 0.14:
            return (*trim_c, 255)
        if 0.6 <= v <= 0.95 and (abs(u - 0.44) < 0.022 or abs(u - 0.56) < 0.022):
            return (*stilt_c, 255)
        return (0, 0, 0, 0)
    png(f"Skins/Preview/{skin_id}.png", size, size, pixel)


# ---- roads and scenery ----

def scenery_theme(theme, length, rng):
    """Blocks beside a road part, one look per theme."""
    kids = []
    if theme == "Water":
        kids.append(shape("Water", "Plane", (0.2, 0.55, 0.85, 1), (0, -1.5, length / 2), (8, 1, length / 10 + 2)))
        return kids
    palette = {
        "BlueCity": [(0.25, 0.45, 0.85, 1), (0.35, 0.6, 0.95, 1), (0.2, 0.3, 0.6, 1)],
        "PurpleCity": [(0.55, 0.35, 0.85, 1), (0.75, 0.45, 0.9, 1), (0.4, 0.25, 0.65, 1)],
        "Abstract": [(1, 0.5, 0.6, 1), (0.4, 0.9, 0.8, 1), (1, 0.85, 0.3, 1)],
        "ConeAbstract": [(1, 0.6, 0.3, 1), (0.9, 0.35, 0.5, 1), (0.5, 0.8, 1, 1)],
    }[theme]
    z = 4.0
    i = 0
    while z < length - 2:
        for side in (-1, 1):
            col = palette[rng.randrange(len(palette))]
            if theme in ("BlueCity", "PurpleCity"):
                w, h, d = rng.uniform(4, 7), rng.uniform(8, 24), rng.uniform(4, 7)
                x = side * (ROAD_HALF_WIDTH + 3 + w / 2 + rng.uniform(0, 3))
                kids.append(shape(f"Tower{i}", "Cube", col, (x, h / 2 - 4, z), (w, h, d)))
            elif theme == "Abstract":
                s = rng.uniform(1.5, 4)
                x = side * (ROAD_HALF_WIDTH + 3 + rng.uniform(0, 8))
                kids.append(shape(f"Blob{i}", "Sphere" if rng.random() < 0.5 else "Cube", col, (x, rng.uniform(0, 8), z), (s, s, s)))
            else:
                s = rng.uniform(1.5, 3)
                x = side * (ROAD_HALF_WIDTH + 3 + rng.uniform(0, 7))
                kids.append(shape(f"Cone{i}", "Cylinder", col, (x, s - 2, z), (s * 0.6, s * 2, s * 0.6)))
            i += 1
        z += rng.uniform(7, 11)
    return kids


THEMES = ["BlueCity", "PurpleCity", "Abstract", "ConeAbstract", "Water"]


def road_part(name, z, length, top, wall, rng, scenery=True):
    kids = [obj("Ground", components=[{"type": "BoxCollider", "center": [0, -1, length / 2], "size": [2 * ROAD_HALF_WIDTH, 2, length]}]),
            shape("RailLeft", "Cube", WHITE, (-ROAD_HALF_WIDTH - 0.1, 0.15, length / 2), (0.2, 0.3, length)),
            shape("RailRight", "Cube", WHITE, (ROAD_HALF_WIDTH + 0.1, 0.15, length / 2), (0.2, 0.3, length))]
    if scenery:
        kids.append(obj("Scenery", components=[{"type": "RoadCreatorST.EnvironmentPart", "themes": [f"Road/{name}/Scenery/{t}" for t in THEMES]}],
                        children=[obj(t, children=scenery_theme(t, length, rng)) for t in THEMES]))
    return obj(name, (0, 0, z), components=[
        {"type": "RoadCreatorST.SolidRoad", "smooth": 0.2, "points": [[0, 0, 0], [0, 0, length]], "thickness": 2, "Width": ROAD_HALF_WIDTH},
        {"type": "MeshRenderer", "materials": [mat(top), mat(wall), mat(wall)]},
    ], children=kids)


# ---- levels ----

def gate_pair(z, left, right):
    """Two gates side by side: (kind, formula) each."""
    return [formula_gate(left[0], left[1], -LANE, z), formula_gate(right[0], right[1], LANE, z)]


def gem_line(x, z0, count, step=2.5):
    return [gem(x, z0 + i * step, name=f"Gem {x:+.0f} {z0 + i * step:.0f}") for i in range(count)]


def level(number, theme, top, wall, items, finish_z):
    rng = random.Random(number * 7919)
    first = finish_z / 2 + 10
    parts = [
        road_part("Part0", -10, first, top, wall, rng),
        road_part("Part1", -10 + first, finish_z + 10 - first, top, wall, rng),
        road_part("FinishPart", finish_z, 105, (1, 0.78, 0.3, 1), (0.85, 0.45, 0.2, 1), rng, scenery=False),
    ]
    finish = {"prefab": "StiltElements/FinishLine", "name": "FinishLine", "position": [0, 0, finish_z]}
    return obj(f"Level{number}", children=[
        obj("Road", components=[{"type": "RoadCreatorST.Road", "theme": theme}], children=parts),
        obj("Items", children=[placed(item, "Items", f"{i:02d} {item['name']}".replace("/", ":")) for i, item in enumerate(items)]),
        finish,
    ])


T, W = "TallGate", "WeightGate"


def level1():
    items = gem_line(0, 8, 3)
    items += gate_pair(18, (T, "+20"), (T, "-5"))
    items += gate_pair(28, (W, "*2"), (W, "/2"))
    items += gem_line(-LANE, 33, 3)
    items += [scaler("+10", "+10", -LANE, 43), bomb("-20", LANE, 43)]
    items += gem_line(-LANE, 49, 3)
    items += [barrier("-10", LANE, 52)]
    items += gate_pair(60, (T, "+20"), (W, "-20"))
    items += [cutter("-10", LANE, 68)]
    items += gem_line(-LANE, 66, 3)
    items += gate_pair(76, (W, "+10"), (T, "-30"))
    return level(1, "PurpleCity", (0.96, 0.55, 0.75, 1), (0.5, 0.25, 0.6, 1), items, 90)


def level2():
    items = gem_line(0, 8, 3)
    items += gate_pair(16, (W, "+20"), (T, "+10"))
    items += [kicker(0, 26)]
    items += [barrier("-10", -LANE, 34), barrier("-10", LANE, 34)]
    items += gem_line(0, 40, 4)
    items += [patrol_bomb("-20", 50, time=1.1)]
    items += gate_pair(58, (T, "*2"), (W, "/3"))
    items += [spinner("-10", 68, time=3)]
    items += gem_line(-LANE, 74, 3)
    items += gate_pair(82, (T, "+10"), (W, "*2"))
    return level(2, "BlueCity", (0.55, 0.85, 1, 1), (0.2, 0.35, 0.7, 1), items, 92)


def level3():
    items = gem_line(LANE, 8, 3)
    items += gate_pair(16, (T, "-5"), (T, "*2"))
    items += [cutter("-10", -LANE, 24)]
    items += gate_pair(30, (W, "+30"), (W, "-10"))
    items += [patrol_bomb("-20", 38, time=0.9, delay=0.4)]
    items += gem_line(0, 43, 3)
    items += [scaler("+15", "-5", -LANE, 50), barrier("-15", LANE, 50)]
    items += [spinner("-15", 58, time=2.5)]
    items += gate_pair(66, (W, "/2"), (T, "+25"))
    items += [kicker(-LANE, 72), bomb("-20", LANE, 74)]
    items += gem_line(LANE, 78, 3)
    items += gate_pair(86, (T, "+10"), (W, "*3"))
    return level(3, "Abstract", (0.75, 0.95, 0.55, 1), (0.3, 0.55, 0.35, 1), items, 96)


# ---- scenes ----

def runner():
    def call(handler):
        return {"calls": [{"target": "Loader", "handler": f"Stiltano.PlayerLoader.{handler}"}]}
    return obj("Runner", tag="Player", layer=PLAYER_LAYER, components=[
        {"type": "CharacterController", "center": [0, 1.4, 0], "radius": 0.5, "height": 2.8, "slopeLimit": 50, "skinWidth": 0.02},
        {"type": "Stiltano.PlayerController", "roadWidth": ROAD_HALF_WIDTH, "radius": 1, "speed": 8, "jumpVelocity": 9,
         "jumpGravity": 18, "jumpSpeed": 12, "startRunEvent": call("Run"), "startIdleEvent": call("Idle"),
         "startJumpEvent": call("Jump")},
    ], children=[obj("Loader", components=[{"type": "Stiltano.PlayerLoader"}], children=[{"prefab": "Skins/Default"}])])


SKY = (0.62, 0.84, 1, 1)


def gameplay_scene():
    return [
        obj("Gameplay", components=[
            {"type": "Stiltano.Gameplay", "levels": [f"StiltLevels/Level{i}" for i in (1, 2, 3)]},
            {"type": "Stiltano.PhysicsLayers"},
        ], children=[
            runner(),
            obj("Main Camera", (0, 10, -8.5), rotation=(33, 0, 0), tag="MainCamera", components=[
                {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 220, "backgroundColor": list(SKY)},
                {"type": "Stiltano.CameraController", "target": "Gameplay/Runner"},
            ]),
        ]),
        obj("Directional Light", rotation=(50, -30, 0), components=[{"type": "Light", "intensity": 1.05}]),
        obj("Environment", components=[{"type": "EnvironmentSettings", "fog": True, "fogMode": "Linear", "fogStart": 45,
                                        "fogEnd": 140, "fogColor": list(SKY)}]),
        obj("HUD", components=[{"type": "Canvas"}, {"type": "RectTransform"}, {"type": "Stiltano.LevelText", "levelText": "HUD/Level"}],
            children=[
                obj("Badge", components=[
                    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0.5, 0.5],
                     "anchoredPosition": [200, -110], "sizeDelta": [330, 110]},
                    {"type": "Image", "color": [0.15, 0.1, 0.3, 0.5]}]),
                obj("Level", components=[
                    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0.5, 0.5],
                     "anchoredPosition": [200, -110], "sizeDelta": [330, 110]},
                    {"type": "Text", "text": "Level 1", "fontSize": 54, "alignment": "MiddleCenter", "bold": True, "color": [1, 1, 1, 1]}]),
            ]),
        obj("GameDebug", components=[{"type": "Stiltano.GameDebug"}]),
    ]


def boot_scene():
    return [
        obj("GameManager", components=[{"type": "Stiltano.GameManager"}]),
        obj("Boot", components=[{"type": "Stiltano.Boot"}]),
    ]


def main():
    write("resources/StiltElements/TallGate.json", formula_gate("TallGate", "+10"))
    write("resources/StiltElements/WeightGate.json", formula_gate("WeightGate", "*2"))
    write("resources/StiltElements/Scaler.json", scaler())
    write("resources/StiltElements/Bomb.json", bomb())
    write("resources/StiltElements/Cutter.json", cutter())
    write("resources/StiltElements/Barrier.json", barrier())
    write("resources/StiltElements/Gem.json", gem())
    write("resources/StiltElements/Kicker.json", kicker())
    write("resources/StiltElements/Spinner.json", spinner())
    write("resources/StiltElements/PatrolBomb.json", patrol_bomb())
    write("resources/StiltElements/FinishLine.json", finish_line())
    for skin_id in SKINS:
        write(f"resources/Skins/{skin_id}.json", body(skin_id))
        preview(skin_id)
    # Levels are made by `twinrun level generate --game stilt 1 15`; the gameplay scene is kept by hand.
    write("resources/StiltElements/Runner.json", runner())
    write("scenes/BootSTR.json", boot_scene())


if __name__ == "__main__":
    main()
