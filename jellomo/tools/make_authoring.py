#!/usr/bin/env python3
"""Writes the level generator's templates from the layouts below.

    python3 jellomo/tools/make_authoring.py [content-folder]

Writes under <content-folder>/resources/Authoring (default: the repository's content/): the empty
level, the road pieces, the five pattern lists (pickups, material walls, blocks, obstacles, single
elements), the closing jump pad, and LevelGenerator.json, which holds every template below an
inactive holder and a Jellomo.ElementAnalysis whose settings point at them.

Each list runs from easy to hard: the generator's difficulty limits how far into the block,
obstacle and single lists a draw may reach. Pickups and walls are drawn from the whole list, so
every wall pattern must be survivable at any level: its lanes differ by at most one tier, and the
pickups laid in front of it (at least its smallest tier) make up for the shrink. Pickups stay
near the centre line, within reach from any lane the pattern before them left the runner in.

The generator lays a pattern's members out from the pattern's distance to its last member's
distance plus 5, and begins its fill check at 20 units, so the laid-out elements reach up to 15
units past the road's length when the last pattern is long. Patterns here stay at most 20 long
and roads at least 240 long, which keeps every element on its piece.

Elements are instances of their templates, as the hand-made levels write theirs (make_levels.py,
whose helpers this uses): their distance and settings overridden and, beside the centre line,
their children and colliders shifted sideways.
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from make_levels import (  # noqa: E402
    CENTRED_KINDS,
    ELEMENT_LAYER,
    ROOT,
    centre_line_length,
    compact,
    load_element,
    num,
    scenery_along,
    shifted_children,
    shifted_colliders,
    vec,
)

CONTENT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "content"
RESOURCES = CONTENT / "resources"
FOLDER = "Authoring"

MAX_PATTERN_LENGTH = 20
MIN_ROAD_LENGTH = 240


def write(resource, tree):
    path = RESOURCES / (resource + ".json")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(compact(tree) + "\n")


# ---------------------------------------------------------------------------------------------
# Elements


class E:
    """An element kind at a distance, maybe beside the centre line, with settings of its own."""

    def __init__(self, kind, at=0.0, x=0.0, **settings):
        if kind in CENTRED_KINDS and x:
            raise SystemExit(f"{kind} spans the lanes and stands on the centre line")
        self.kind, self.at, self.x, self.settings = kind, at, x, settings

    def build(self, name):
        """An instance of the element's template with its distance and settings set and, beside the
        centre line, its children and root colliders shifted sideways."""
        tree = load_element(self.kind)
        behaviour = tree["components"][0]
        assert behaviour["type"] == f"Jellomo.{self.kind}", behaviour["type"]
        settings = {"type": behaviour["type"], "position": num(self.at)}
        settings.update(self.settings)
        node = {"name": name, "prefab": f"Elements/{self.kind}", "components": [settings]}
        if self.x:
            node["components"] += shifted_colliders(tree, self.x, 0)
            node["objects"] = shifted_children(tree, self.x, 0)
        return node


def info(name, rank, count):
    return {"type": "Jellomo.ElementInfo", "id": name, "difficulty": num(rank / max(count - 1, 1))}


def pattern(name, rank, count, members):
    """A group element: its members at distances from the group's own."""
    length = max(m.at for m in members)
    if length > MAX_PATTERN_LENGTH:
        raise SystemExit(f"{name}: {length} long, more than {MAX_PATTERN_LENGTH}")
    counts, children = {}, []
    for m in sorted(members, key=lambda m: m.at):
        short = m.kind.replace("Element", "") or "Element"
        counts[short] = counts.get(short, 0) + 1
        child = f"{short}{counts[short]}"
        children.append(m.build(child))
    return {
        "name": name,
        "layer": ELEMENT_LAYER,
        "components": [{"type": "Jellomo.GroupElement"}, info(name, rank, count)],
        "children": children,
    }


def single(name, rank, count, element):
    node = element.build(name)
    node["addedComponents"] = [info(name, rank, count)]
    return node


def coins(at, n, x=0.0, gap=2.5, dx=0.0):
    return [E("CoinElement", at + i * gap, x + i * dx) for i in range(n)]


def pickups(at, n, x=0.0, gap=3.0, dx=0.0):
    return [E("BlobElement", at + i * gap, x + i * dx) for i in range(n)]


def wall(at, values):
    if len(values) != 3 or not all(0 <= v <= 2 for v in values):
        raise SystemExit(f"a wall takes three tiers from 0 to 2, not {values}")
    if max(values) - min(values) > 1:
        raise SystemExit(f"wall {values}: lanes more than one tier apart")
    return E("MaterialObstacle", at, values=values)


def block(at, actives):
    return E("BlockObstacle", at, actives=actives)


# ---------------------------------------------------------------------------------------------
# The lists, easy to hard. Distances run along the road from the pattern's start; x is the
# sideways offset (lanes at -2, 0 and 2; the runner reaches 2.8 either side).

T, F = True, False

BABY = [
    pickups(0, 2),
    pickups(0, 2, x=-0.4) + coins(7, 2, x=-0.4),
    pickups(0, 3, x=-0.4, dx=0.4),
    coins(0, 2, x=-1.6) + coins(0, 2, x=1.6) + pickups(5, 2),
    pickups(0, 3, x=0.4),
]

COLOR = [
    coins(0, 2) + [wall(6, [1, 1, 1])],
    [wall(0, [0, 0, 0])] + coins(4, 2),
    coins(0, 3, x=-1.5, dx=0.75) + [wall(8, [1, 2, 1])],
    [wall(0, [2, 1, 2])] + coins(4, 3),
    coins(0, 2, x=1.5) + [wall(6, [2, 2, 2])],
    [wall(0, [1, 1, 1]), *coins(4, 2), wall(10, [1, 1, 1])],
]

BLOCK = [
    [block(0, [T, F, T])] + coins(3, 3),
    coins(0, 2, x=-2) + [block(5, [F, T, T])] + coins(8, 2, x=-2),
    [E("CubeObstacle", 0, values=[1, 0, 1])] + coins(3, 3),
    [E("BoxObstacle", 0, heights=[0, 2, 1])] + coins(0, 3, x=-2),
    [block(0, [T, T, F]), *coins(4, 2, x=1.5, dx=-1.5), block(12, [T, F, T])],
    [E("CubeObstacle", 0, values=[2, 1, 0]), E("BoxObstacle", 12, heights=[0, 1, 2])] + coins(4, 3, x=2, dx=-1.5),
    [block(0, [F, T, T]), E("CubeObstacle", 10, values=[1, 0, 2]), block(20, [T, T, F])]
    + coins(2, 2, x=-2) + coins(7, 3, gap=3) + coins(15, 2, x=2),
]

OBSTACLE = [
    [E("SimpleObstacle", 0, -1.4)] + coins(0, 3, x=1.5),
    [E("BreakObstacle", 0, 1.4)] + coins(0, 3, x=-1.5),
    [E("SimpleObstacle", 0, -2), E("SimpleObstacle", 0, 2)] + coins(3, 3),
    [E("SpinObstacle", 2, 2.4, time=2.5)] + coins(0, 3, x=-1.8),
    [E("PatrolObstacle", 0, start=[0.4, 0.7, 0], end=[2.2, 0.7, 0], random=False, time=0.8)] + pickups(0, 2, x=-1.6),
    [E("SimpleObstacle", 0, -1.4), E("BreakObstacle", 10, 1.4)] + coins(0, 3, x=1.5) + coins(10, 3, x=-1.5),
    [E("SpinObstacle", 0, -2.4, time=2), E("SimpleObstacle", 12, 1.6)] + coins(0, 3, x=1.8) + coins(12, 3, x=-1.5),
]

SINGLE = [
    E("CoinElement"),
    E("BlobElement", x=1.2),
    E("KeyElement", x=-1.2),
    E("SpeedUp"),
    E("GateElement", x=1.3),
    E("Springs", x=-1.5),
    E("Kicker"),
    E("SimpleObstacle", x=1.4),
    E("BreakObstacle", x=-1.4),
    E("SpinObstacle", x=2.4, time=2),
]

LISTS = [("Baby", BABY), ("Color", COLOR), ("Block", BLOCK), ("Obstacle", OBSTACLE)]

# ---------------------------------------------------------------------------------------------
# Road pieces: gentle bends, hills and dips, scenery holders along them, a neutral slab (the
# level's theme is drawn when it is generated).

ROADS = [
    ("RoadShort", [[0, 0, 0], [0, 0, 70], [14, 3, 125], [14, 3, 175], [0, 0, 250]]),
    ("RoadMedium", [[0, 0, 0], [0, 0, 80], [-16, -4, 140], [-16, -4, 200], [0, 2, 260], [0, 2, 306]]),
    ("RoadLong", [[0, 0, 0], [0, 0, 90], [18, 4, 150], [18, 4, 210], [0, -2, 280], [0, -2, 330], [0, 0, 368]]),
]
ROAD_CURVE = 0.45
ROAD_COLOURS = [(0.95, 0.95, 0.97, 1), (0.62, 0.64, 0.72, 1), (0.46, 0.48, 0.56, 1)]


def road(name, points):
    length = centre_line_length(points, ROAD_CURVE)
    if length < MIN_ROAD_LENGTH:
        raise SystemExit(f"{name}: {length:.1f} long, less than {MIN_ROAD_LENGTH}")
    print(f"  {name}: length {length:.1f}")
    return {
        "name": name,
        "components": [
            {"type": "RoadCreator.GroupPath", "speed": 10, "points": [vec(*p) for p in points],
             "turnCurvePercent": ROAD_CURVE, "thickness": 3},
            {"type": "MeshRenderer", "materials": [{"color": list(c)} for c in ROAD_COLOURS]},
        ],
        "children": scenery_along(points),
    }


def level_template():
    return {"name": "Level", "components": [{"type": "Level", "theme": "PurpleCity"}]}


def mega_kicker():
    """The wide ramp of Elements/MegaKicker as a jump pad that throws the runner into the air."""
    node = load_element("MegaKicker")
    node["components"][0] = {"type": "Jellomo.Kicker", "model": "Ramp"}
    return node


# ---------------------------------------------------------------------------------------------


def main():
    resources = {f"{FOLDER}/Level": level_template(), f"{FOLDER}/MegaKicker": mega_kicker()}
    for name, points in ROADS:
        resources[f"{FOLDER}/Roads/{name}"] = road(name, points)
    lists = {}
    for prefix, layouts in LISTS:
        names = [f"{prefix}{i}" for i in range(len(layouts))]
        for i, (name, members) in enumerate(zip(names, layouts)):
            resources[f"{FOLDER}/{prefix}/{name}"] = pattern(name, i, len(layouts), members)
        lists[prefix] = names
    lists["Single"] = [f"Single{i}" for i in range(len(SINGLE))]
    for i, (name, element) in enumerate(zip(lists["Single"], SINGLE)):
        resources[f"{FOLDER}/Single/{name}"] = single(name, i, len(SINGLE), element)

    holder = [{"name": "Level", "prefab": f"{FOLDER}/Level"}, {"name": "MegaKicker", "prefab": f"{FOLDER}/MegaKicker"}]
    holder += [{"name": name, "prefab": f"{FOLDER}/Roads/{name}"} for name, _ in ROADS]
    for prefix, names in lists.items():
        holder += [{"name": name, "prefab": f"{FOLDER}/{prefix}/{name}"} for name in names]

    def refs(names):
        return [f"Templates/{n}" for n in names]

    resources[f"{FOLDER}/LevelGenerator"] = {
        "name": "LevelGenerator",
        "components": [
            {"type": "Jellomo.LevelGenerate"},
            {
                "type": "Jellomo.ElementAnalysis",
                "levelTemplate": "Templates/Level",
                "groupPaths": refs(name for name, _ in ROADS),
                "babyPatterns": refs(lists["Baby"]),
                "colorPatterns": refs(lists["Color"]),
                "blockPatterns": refs(lists["Block"]),
                "obstaclePatterns": refs(lists["Obstacle"]),
                "singlePatterns": refs(lists["Single"]),
                "megaKicker": "Templates/MegaKicker",
                "ELEMENT_DISTANCE": 5,
            },
        ],
        "children": [{"name": "Templates", "active": False, "children": holder}],
    }
    for resource, tree in resources.items():
        write(resource, tree)
    print(f"wrote {len(resources)} templates under {RESOURCES / FOLDER}")


if __name__ == "__main__":
    main()
