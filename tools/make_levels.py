#!/usr/bin/env python3
"""Writes the level templates content/Levels/Level_N.json and the sector data
content/Data/Sectors.json from the yard layouts below.

Run from the repository root after changing a layout:  python3 tools/make_levels.py
The output is committed; the game reads only the JSON.

Conventions: +X right, +Y up, +Z forward (away from the street); sizes in metres; rotations
are Euler degrees. Ground on layer "Ground", fences and house walls on "Wall", trees, bushes
and furniture on "Props", trash cans on "Trash", stationary vacuums on "VacuumCleaner".
"""
import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# Autumn leaf palettes (alpha 1: a start-colour alpha of 254 is the game's "collected" mark).
PALETTES = {
    "maple": [[0.86, 0.22, 0.12], [0.93, 0.42, 0.1], [0.97, 0.62, 0.13], [0.78, 0.16, 0.14],
              [0.95, 0.75, 0.2]],
    "oak": [[0.62, 0.36, 0.14], [0.74, 0.47, 0.18], [0.55, 0.3, 0.12], [0.85, 0.55, 0.2],
            [0.68, 0.52, 0.22]],
    "birch": [[0.98, 0.82, 0.22], [0.95, 0.7, 0.15], [0.9, 0.86, 0.35], [0.93, 0.58, 0.12]],
    "mixed": [[0.86, 0.22, 0.12], [0.97, 0.62, 0.13], [0.98, 0.82, 0.22], [0.62, 0.36, 0.14],
              [0.93, 0.42, 0.1], [0.55, 0.3, 0.12]],
}

GRASS = [0.42, 0.55, 0.24]
GRASS_DARK = [0.36, 0.48, 0.2]
PATH = [0.72, 0.66, 0.56]
ASPHALT = [0.3, 0.3, 0.32]
SOIL = [0.4, 0.28, 0.18]
STONE = [0.62, 0.6, 0.58]
WOOD = [0.55, 0.38, 0.22]
FENCE_WHITE = [0.92, 0.9, 0.85]
BRICK = [0.62, 0.3, 0.22]
CROWNS = [[0.9, 0.45, 0.12], [0.82, 0.24, 0.12], [0.95, 0.72, 0.18], [0.7, 0.42, 0.15]]

rng = random.Random(7)


def r3(v):
    return [round(float(x), 4) for x in v]


def shape(kind, size, color, center=None):
    c = {"type": "ShapeRenderer", "shape": kind, "size": r3(size), "color": r3(color)}
    if center:
        c["center"] = r3(center)
    return c


def obj(name, pos=None, rot=None, layer=None, components=None, children=None, scale=None):
    o = {"name": name}
    if pos is not None:
        o["position"] = r3(pos)
    if rot is not None:
        o["rotation"] = r3(rot)
    if scale is not None:
        o["scale"] = r3(scale)
    if layer:
        o["layer"] = layer
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def solid(name, pos, size, color, layer, rot=None, kind="box"):
    """A box collider with a matching shape."""
    return obj(name, pos, rot, layer,
               [{"type": "BoxCollider", "size": r3(size)}, shape(kind, size, color)])


def visual(name, pos, size, color, kind="box", rot=None):
    return obj(name, pos, rot, None, [shape(kind, size, color)])


def ground(name, cx, cz, w, d, color=GRASS, top=0.0):
    return solid(name, [cx, top - 0.5, cz], [w, 1, d], color, "Ground")


def strip(name, x0, z0, x1, z1, width, color, y=0.004):
    """A flat path or driveway from (x0, z0) to (x1, z1) (visual only: leaves lie on it)."""
    dx, dz = x1 - x0, z1 - z0
    length = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    return visual(name, [(x0 + x1) / 2, y, (z0 + z1) / 2], [width, 0.008, length], color,
                  rot=[0, yaw, 0])


def fence(name, x0, z0, x1, z1, height=1.2, color=FENCE_WHITE, post_every=2.0, layer="Wall", y=0.0):
    """A picket fence segment: one wall collider, rails and posts."""
    dx, dz = x1 - x0, z1 - z0
    length = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    children = [
        visual("RailLow", [0, height * 0.3, 0], [0.06, 0.1, length], color),
        visual("RailHigh", [0, height * 0.75, 0], [0.06, 0.1, length], color),
    ]
    n = max(1, int(length / post_every))
    for i in range(n + 1):
        z = -length / 2 + length * i / n
        children.append(visual("Post%d" % i, [0, height / 2, z], [0.14, height, 0.14], color))
    return obj(name, [(x0 + x1) / 2, y, (z0 + z1) / 2], [0, yaw, 0], layer,
               [{"type": "BoxCollider", "center": [0, height / 2, 0], "size": r3([0.15, height, length])}],
               children)


def brick_wall(name, x0, z0, x1, z1, height=2.0):
    dx, dz = x1 - x0, z1 - z0
    length = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    return obj(name, [(x0 + x1) / 2, 0, (z0 + z1) / 2], [0, yaw, 0], "Wall",
               [{"type": "BoxCollider", "center": [0, height / 2, 0], "size": r3([0.4, height, length])},
                shape("box", [0.4, height, length], BRICK, [0, height / 2, 0])],
               [visual("Cap", [0, height + 0.05, 0], [0.5, 0.1, length + 0.1], STONE)])


def tree(name, x, z, height=4.5, crown=2.6, palette=None):
    palette = palette or CROWNS
    trunk_h = height * 0.55
    kids = [visual("Trunk", [0, trunk_h / 2, 0], [0.4, trunk_h, 0.4], WOOD, "cylinder")]
    for i in range(3):
        ang = rng.uniform(0, 2 * math.pi)
        off = crown * 0.25
        c = palette[rng.randrange(len(palette))]
        kids.append(visual("Crown%d" % i,
                           [math.cos(ang) * off, trunk_h + crown * 0.35 + i * 0.25, math.sin(ang) * off],
                           [crown * (1 - 0.15 * i)] * 3, c, "sphere"))
    return obj(name, [x, 0, z], [0, rng.uniform(0, 360), 0], "Props",
               [{"type": "CapsuleCollider", "center": [0, trunk_h / 2, 0], "radius": 0.25, "height": trunk_h}],
               kids)


def bush(name, x, z, size=1.1, color=None):
    color = color or [0.38, 0.45, 0.18]
    return obj(name, [x, 0, z], None, "Props",
               [{"type": "SphereCollider", "center": [0, size * 0.4, 0], "radius": size * 0.45},
                shape("sphere", [size * 1.1, size * 0.8, size], color, [0, size * 0.4, 0])])


def house(name, x, z, width=16, depth=7, height=5.5, color=None, yaw=0):
    """A house front facing -Z: walls, a pitched roof, a door with steps, windows."""
    color = color or [0.86, 0.8, 0.7]
    half = depth / 2
    kids = [
        visual("Roof", [0, height + 1.0, 0], [width + 0.8, 0.35, depth * 0.78], [0.45, 0.2, 0.16],
               rot=[30, 0, 0]),
        visual("Roof2", [0, height + 1.0, 0], [width + 0.8, 0.35, depth * 0.78], [0.45, 0.2, 0.16],
               rot=[-30, 0, 0]),
        visual("Gable", [0, height + 0.7, 0], [width - 0.2, 1.4, depth * 0.5], color),
        visual("Door", [0, 1.1, -half - 0.03], [1.2, 2.2, 0.06], [0.42, 0.22, 0.14]),
        visual("Knob", [0.4, 1.1, -half - 0.08], [0.1, 0.1, 0.1], [0.9, 0.8, 0.3], "sphere"),
        solid("Step", [0, 0.12, -half - 0.6], [2.4, 0.24, 1.0], STONE, "Ground"),
    ]
    for i, wx in enumerate([-width * 0.33, -width * 0.16, width * 0.16, width * 0.33]):
        kids.append(visual("Window%d" % i, [wx, 2.8, -half - 0.03], [1.4, 1.3, 0.05], [0.55, 0.72, 0.85]))
        kids.append(visual("Frame%d" % i, [wx, 2.8, -half - 0.02], [1.6, 1.5, 0.04], FENCE_WHITE))
    return obj(name, [x, 0, z], [0, yaw, 0], "Wall",
               [{"type": "BoxCollider", "center": [0, height / 2, 0], "size": r3([width, height, depth])},
                shape("box", [width, height, depth], color, [0, height / 2, 0])],
               kids)


def bench(name, x, z, yaw=0):
    return obj(name, [x, 0, z], [0, yaw, 0], "Props",
               [{"type": "BoxCollider", "center": [0, 0.45, 0], "size": [1.8, 0.9, 0.6]}],
               [visual("Seat", [0, 0.45, 0], [1.8, 0.08, 0.5], WOOD),
                visual("Back", [0, 0.8, 0.22], [1.8, 0.5, 0.06], WOOD),
                visual("LegL", [-0.8, 0.22, 0], [0.08, 0.45, 0.45], [0.2, 0.2, 0.2]),
                visual("LegR", [0.8, 0.22, 0], [0.08, 0.45, 0.45], [0.2, 0.2, 0.2])])


class Level:
    def __init__(self, number, title, height_for_drop):
        self.number = number
        self.title = title
        self.height = height_for_drop
        self.children = []
        self.sectors = []      # (object path, data)
        self.vacuums = []
        self.cans = []
        self.zones = []
        self.sector_data = []
        self.spawn = None
        self.bounds = None     # the playable space: the ground's rectangle, floor to sky

    def ground(self, name, cx, cz, w, d, color=GRASS):
        """The level's ground; its rectangle is the space a leaf or the player may be in."""
        self.bounds = {"min": r3([cx - w / 2, -3.0, cz - d / 2]), "max": r3([cx + w / 2, 40.0, cz + d / 2])}
        return self.add(ground(name, cx, cz, w, d, color))

    def add(self, o, group=None):
        if group is None:
            self.children.append(o)
            return o["name"]
        for g in self.children:
            if g["name"] == group:
                g.setdefault("children", []).append(o)
                return group + "/" + o["name"]
        self.children.append(obj(group, children=[o]))
        return group + "/" + o["name"]

    def sector(self, key, display, x0, z0, x1, z1, leaves, systems=1, palette="mixed",
               y=0.1, rewards=(), sector_type="A", box_height=5.0):
        """A sector over the rectangle x0..x1, z0..z1: a trigger volume and its leaf systems,
        which emit `leaves` leaves in all over the rectangle, `y` above the level's origin
        (0.1 above the surface they fall on, so that even the short settling height of a
        restored level reaches it)."""
        sid = "L%d_%s" % (self.number, key)
        w, d = x1 - x0, z1 - z0
        per = [leaves // systems + (1 if i < leaves % systems else 0) for i in range(systems)]
        kids, paths = [], []
        for i, n in enumerate(per):
            # Systems split the rectangle into strips along X.
            sw = w / systems
            cx = -w / 2 + sw * (i + 0.5)
            name = "Leaves" if systems == 1 else "Leaves%d" % (i + 1)
            kids.append(obj(name, [cx, y, 0], None, "Leaves", [
                {"type": "ParticleSystem", "maxParticles": n, "emitOnPlay": n, "playOnStart": True,
                 "boxSize": r3([sw, 0, d]), "palette": PALETTES[palette],
                 "minSize": 0.22, "maxSize": 0.34, "minRotation": [0, 0, 0], "maxRotation": [0, 360, 0],
                 "lifetime": -1},
                {"type": "LeafCustomPhysics", "gravity": 15, "drag": 4,
                 "groundLayers": ["Ground", "Wall", "Props"]},
            ]))
            paths.append("Sectors/%s/%s" % (key, name))
        o = obj(key, [(x0 + x1) / 2, 0, (z0 + z1) / 2], None, None, [
            {"type": "BoxCollider", "center": [0, box_height / 2, 0], "size": r3([w, box_height, d]),
             "isTrigger": True},
            {"type": "Sector", "sectorData": sid, "particles": paths},
        ], kids)
        self.sectors.append(self.add(o, "Sectors"))
        self.sector_data.append({
            "id": sid, "name": display, "countOfLeafs": leaves, "sectorType": sector_type,
            "levelIndex": self.number, "rewards": [dict(r) for r in rewards]})

    def vacuum(self, name, x, z, yaw=0, cost=500):
        o = {"template": "Prefabs/StationaryVacuum", "name": name, "position": r3([x, 0, z]),
             "rotation": [0, yaw, 0]}
        if cost != 500:  # the template's price
            o["components"] = [{"type": "VacuumPrice", "activationCost": cost}]
        self.vacuums.append(self.add(o, "Vacuums"))
        return o

    def trash_can(self, name, x, z):
        o = {"template": "Prefabs/TrashCan", "name": name, "position": r3([x, 0, z])}
        self.cans.append(self.add(o))

    def trash_zone(self, name, x, z, yaw=0):
        o = {"template": "Prefabs/TrashZone", "name": name, "position": r3([x, 0, z]),
             "rotation": [0, yaw, 0]}
        self.zones.append(self.add(o))

    def set_spawn(self, x, z, yaw=0, y=0.05):
        self.add(obj("SpawnPoint", [x, y, z], [0, yaw, 0]))
        self.spawn = "SpawnPoint"

    def json(self):
        desc = {"type": "LevelDescriptor", "sectors": self.sectors,
                "stationaryVacuums": self.vacuums, "playerSpawnPoint": self.spawn,
                "HeightForDrop": self.height, "trashCans": self.cans, "trashZones": self.zones,
                "playableBounds": self.bounds}
        env = {"type": "Environment", "skyTop": [0.5, 0.66, 0.86], "skyHorizon": [0.96, 0.84, 0.66],
               "sunDirection": [0.45, -0.8, 0.35], "sunColor": [1.0, 0.9, 0.75],
               "ambient": [0.48, 0.42, 0.38]}
        return {"name": "Level_%d" % self.number, "components": [desc, env], "children": self.children}


def reward(threshold, kind, value=0, desc=None, color=None):
    r = {"progressThreshold": threshold, "rewardType": kind, "value": value}
    r["description"] = desc or {"Coins": "Reward_Coins", "LeafPriceBonus": "Reward_LeafPrice",
                                "UnlockBagTie": "Reward_BagTie", "PlayerSpeed": "Reward_Speed"}[kind]
    if color:
        r["colorIcon"] = color
    return r


GOLD = None  # the default reward colour
RED = [0.95, 0.3, 0.2, 1]
BLUE = [0.3, 0.6, 0.95, 1]
GREEN = [0.4, 0.85, 0.35, 1]


def level1():
    """A small front yard: the house behind, a picket fence to the street, four sectors. The
    tutorial starts on the front lawn, closed in by the TutorialWall; the trash can stands by
    the driveway, just outside it."""
    L = Level(1, "Front yard", 2.0)
    L.ground("Ground", 0, 2, 44, 44)
    L.add(visual("Street", [0, 0.01, -17], [60, 0.02, 7], ASPHALT))
    L.add(visual("Curb", [0, 0.08, -13.4], [44, 0.16, 0.3], STONE))
    L.add(strip("FrontPath", 0, -12, 0, 10.5, 1.6, PATH))
    L.add(strip("Driveway", 10, -13, 10, 9, 4.2, [0.45, 0.44, 0.43]))
    L.add(house("House", 0, 15, 18, 7))
    L.add(solid("Garage", [10, 2.2, 14.5], [5.5, 4.4, 6], [0.8, 0.74, 0.64], "Wall"))
    L.add(visual("GarageDoor", [10, 1.5, 11.45], [4.4, 3.0, 0.05], [0.9, 0.88, 0.84]))
    # The fences around the yard (a gate gap at the front path is closed by the gate).
    for f in [fence("FenceFrontLeft", -14, -12.5, -1.2, -12.5), fence("FenceFrontRight", 1.2, -12.5, 13, -12.5),
              fence("Gate", -1.2, -12.5, 1.2, -12.5, 1.0, [0.8, 0.7, 0.55]),
              fence("FenceLeft", -14, -12.5, -14, 11.5), fence("FenceRight", 13, -12.5, 13, 11.5),
              # The back: from the side fences to the house and to the garage.
              fence("FenceBackLeft", -14, 11.5, -9, 11.5), fence("FenceBackRight", 12.6, 11.5, 13, 11.5)]:
        L.add(f, "Fences")
    L.add(brick_wall("GatePostL", -1.3, -12.5, -1.3, -12.4, 1.4), "Fences")
    L.add(brick_wall("GatePostR", 1.3, -12.5, 1.3, -12.4, 1.4), "Fences")
    # Trees, bushes and flower beds.
    for t in [tree("MapleLeft", -10.5, 6, 5.5, 3.2, CROWNS[:2]), tree("MapleRight", 6.5, 7, 5, 2.8),
              tree("BirchCorner", -11.5, -9, 4.6, 2.4, [[0.95, 0.78, 0.2], [0.9, 0.65, 0.15]])]:
        L.add(t, "Trees")
    for i, (x, z) in enumerate([(-7, 10.8), (-4.5, 10.8), (4.5, 10.8), (7, 10.8), (-12.5, 0), (-12.5, 3)]):
        L.add(bush("Bush%d" % i, x, z), "Bushes")
    L.add(visual("FlowerBed", [-10, 0.05, -2.5], [4, 0.1, 7], SOIL), "Beds")
    for i in range(6):
        L.add(visual("Flower%d" % i, [-11 + (i % 2) * 1.8, 0.3, -5.5 + i * 1.2], [0.35, 0.35, 0.35],
                     [[0.9, 0.3, 0.5], [0.95, 0.8, 0.2], [0.7, 0.3, 0.8]][i % 3], "sphere"), "Beds")
    L.add(obj("Mailbox", [2.2, 0, -11.6], None, "Props",
              [{"type": "BoxCollider", "center": [0, 0.6, 0], "size": [0.4, 1.2, 0.4]}],
              [visual("PostM", [0, 0.5, 0], [0.1, 1.0, 0.1], WOOD),
               visual("Box", [0, 1.1, 0], [0.35, 0.3, 0.5], [0.2, 0.3, 0.6])]))

    # Sectors: the start (front lawn), the driveway, the flower beds and the porch.
    L.sector("FrontLawn", "Front lawn", -6, -11.5, 6, -2, 800, palette="maple",
             rewards=[reward(0.5, "Coins", 25), reward(1.0, "Coins", 50)])
    L.sector("Driveway", "Driveway", 7.8, -11.5, 12.5, 9, 600, palette="oak",
             rewards=[reward(0.5, "Coins", 30), reward(1.0, "LeafPriceBonus", 0.5, color=GREEN)])
    L.sector("FlowerBeds", "Flower beds", -13.5, -11.5, -6.5, 9, 700, palette="birch",
             rewards=[reward(0.6, "Coins", 40), reward(1.0, "PlayerSpeed", 0.5, color=BLUE)])
    L.sector("Porch", "Porch", -6, -1.5, 7.5, 10.5, 800, palette="mixed",
             rewards=[reward(0.5, "Coins", 40), reward(1.0, "Coins", 100)])

    # The tutorial's wall closes the front lawn on its three open sides; its counter, a sign on
    # the wall, faces the player at the start. Both are hidden as authored: the tutorial shows
    # them to a new player only, so a returning player never sees them.
    tw = [fence("WallLeft", -6.3, -12.3, -6.3, -1.7, 1.6, [0.55, 0.8, 0.95], 1.0),
          fence("WallRight", 6.3, -12.3, 6.3, -1.7, 1.6, [0.55, 0.8, 0.95], 1.0),
          fence("WallBack", -6.3, -1.7, 6.3, -1.7, 1.6, [0.55, 0.8, 0.95], 1.0),
          obj("TutorialCounter", [0, 2.2, -2.4], [0, 180, 0], None,
              [{"type": "WorldText", "text": "0/10", "height": 0.7, "color": [1, 0.95, 0.8, 1]}])]
    wall = obj("TutorialWall", children=tw)
    wall["active"] = False
    L.add(wall)
    L.trash_can("TrashCan", 7.2, -6.5)
    L.set_spawn(0, -9.5, 0)
    return L


def level2():
    """A larger back garden behind brick walls: a lawn, a vegetable patch, a stone patio, an
    orchard and a raised terrace reached by a ramp; two stationary vacuums and a trash zone."""
    L = Level(2, "Back garden", 3.0)
    L.ground("Ground", 0, 0, 64, 54)
    L.add(brick_wall("WallSouth", -28, -23, 28, -23), "Walls")
    L.add(brick_wall("WallNorth", -28, 23, 28, 23), "Walls")
    L.add(brick_wall("WallWest", -28, -23, -28, 23), "Walls")
    L.add(brick_wall("WallEast", 28, -23, 28, 23), "Walls")
    L.add(brick_wall("WallInner", 2, -12, 2, -2, 1.0), "Walls")
    # The raised terrace and its ramp (both ground).
    L.add(solid("Terrace", [0, 0.75, 17.5], [22, 1.5, 11], [0.55, 0.5, 0.45], "Ground"))
    ramp_len = math.hypot(6, 1.5)
    angle = math.degrees(math.atan2(1.5, 6))
    L.add(obj("Ramp", [0, 0.75 - 0.25 * math.cos(math.radians(angle)), 9], [-angle, 0, 0], "Ground",
              [{"type": "BoxCollider", "size": r3([6, 0.5, ramp_len])},
               shape("box", [6, 0.5, ramp_len], [0.6, 0.56, 0.5])]))
    L.add(fence("TerraceRailW", -11, 12, -11, 23, 1.0, y=1.5), "Walls")
    L.add(fence("TerraceRailFrontL", -11, 12, -3, 12, 1.0, y=1.5), "Walls")
    L.add(fence("TerraceRailFrontR", 3, 12, 11, 12, 1.0, y=1.5), "Walls")
    L.add(fence("TerraceRailE", 11, 12, 11, 23, 1.0, y=1.5), "Walls")
    L.add(house("Shed", 16, 20, 8, 3.5, 3.0, [0.6, 0.45, 0.3], yaw=0))
    L.add(strip("PathMain", 0, -22, 0, 6, 2.0, PATH))
    L.add(strip("PathWest", 0, 0, -24, 0, 1.4, PATH))
    L.add(strip("PathEast", 0, 0, 24, 0, 1.4, PATH))
    L.add(visual("Patio", [14, 0.02, 6], [20, 0.04, 8], STONE))
    for i in range(4):
        L.add(visual("Row%d" % i, [8 + i * 4.5, 0.06, -10], [2.2, 0.12, 14], SOIL), "Vegetables")
        for k in range(5):
            L.add(visual("Cabbage%d_%d" % (i, k), [8 + i * 4.5, 0.25, -16 + k * 3], [0.6, 0.4, 0.6],
                         [0.45, 0.6, 0.25], "sphere"), "Vegetables")
    for i, (x, z) in enumerate([(-20, 6), (-14, 8), (-8, 5), (-21, 14), (-15, 16), (-8, 14)]):
        L.add(tree("AppleTree%d" % i, x, z, 4.2, 2.4), "Orchard")
    for i, (x, z) in enumerate([(-25, -20), (25, -20), (-25, 20), (25, 20)]):
        L.add(tree("CornerMaple%d" % i, x, z, 6, 3.4, CROWNS[:2]), "Trees")
    for i in range(8):
        L.add(bush("Hedge%d" % i, -26 + i * 3.0, -21.5, 1.3, [0.32, 0.42, 0.16]), "Bushes")
    L.add(bench("Bench", 14, 9.2, 180))
    L.add(obj("Table", [18, 0, 6], None, "Props",
              [{"type": "BoxCollider", "center": [0, 0.4, 0], "size": [2.2, 0.8, 1.2]}],
              [visual("Top", [0, 0.75, 0], [2.2, 0.08, 1.2], WOOD),
               visual("LegL", [-0.95, 0.36, 0], [0.08, 0.72, 1.0], WOOD),
               visual("LegR", [0.95, 0.36, 0], [0.08, 0.72, 1.0], WOOD)]), "Patio")

    L.sector("BackLawn", "Back lawn", -26, -21, -3, -1, 800, systems=2, palette="maple",
             rewards=[reward(0.5, "UnlockBagTie", 0, color=RED), reward(1.0, "Coins", 150)])
    L.sector("VegetablePatch", "Vegetable patch", 3, -21, 26, -2, 700, palette="oak",
             rewards=[reward(0.5, "Coins", 80), reward(1.0, "LeafPriceBonus", 0.5, color=GREEN)])
    L.sector("Patio", "Patio", 3, 1, 26, 11, 600, palette="birch",
             rewards=[reward(0.5, "Coins", 80), reward(1.0, "Coins", 200)])
    L.sector("Terrace", "Terrace", -10.5, 12.5, 10.5, 22, 600, palette="mixed", y=1.6,
             rewards=[reward(0.5, "PlayerSpeed", 0.5, color=BLUE), reward(1.0, "Coins", 200)])
    L.sector("Orchard", "Orchard", -26, 1, -12, 22, 800, systems=2, palette="maple",
             rewards=[reward(0.5, "Coins", 100), reward(1.0, "LeafPriceBonus", 0.5, color=GREEN)])

    L.vacuum("VacuumLawn", -14, -11, 0, cost=600)
    L.vacuum("VacuumPatch", 14, -19, 0, cost=900)
    L.trash_can("TrashCan", -2.5, -19)
    L.trash_zone("TrashZone", 24, 16, -90)
    L.set_spawn(0, -20, 0)
    return L


def level3():
    """The largest yard: a town park with a pond, a hill with two ramps, a maple grove, a
    playground and long paths; seven sectors with 12,600 leaves."""
    L = Level(3, "Park", 3.0)
    L.ground("Ground", 0, 0, 96, 86)
    for f in [fence("FenceSouthL", -44, -39, -3, -39, 1.3, [0.25, 0.25, 0.27]),
              fence("FenceSouthR", 3, -39, 44, -39, 1.3, [0.25, 0.25, 0.27]),
              fence("GateSouth", -3, -39, 3, -39, 1.0, [0.25, 0.25, 0.27]),
              fence("FenceNorth", -44, 39, 44, 39, 1.3, [0.25, 0.25, 0.27]),
              fence("FenceWest", -44, -39, -44, 39, 1.3, [0.25, 0.25, 0.27]),
              fence("FenceEast", 44, -39, 44, 39, 1.3, [0.25, 0.25, 0.27])]:
        L.add(f, "Fences")
    # The pond (outside every sector) with its stone rim.
    L.add(visual("Pond", [26, 0.02, 22], [18, 0.04, 14], [0.25, 0.45, 0.6], "cylinder"))
    L.add(visual("PondRim", [26, 0.015, 22], [19.5, 0.03, 15.5], STONE, "cylinder"))
    # The hill: a flat top with a ramp on each side.
    L.add(solid("HillTop", [-26, 1.0, 24], [16, 2.0, 12], GRASS_DARK, "Ground"))
    ramp_len = math.hypot(8, 2.0)
    angle = math.degrees(math.atan2(2.0, 8))
    dy = 1.0 - 0.25 * math.cos(math.radians(angle))
    L.add(obj("RampSouth", [-26, dy, 14], [-angle, 0, 0], "Ground",
              [{"type": "BoxCollider", "size": r3([6, 0.5, ramp_len])}, shape("box", [6, 0.5, ramp_len], GRASS_DARK)]))
    L.add(obj("RampEast", [-14, dy, 24], [-angle, -90, 0], "Ground",
              [{"type": "BoxCollider", "size": r3([6, 0.5, ramp_len])}, shape("box", [6, 0.5, ramp_len], GRASS_DARK)]))
    L.add(strip("PathMain", 0, -38, 0, 36, 2.4, PATH))
    L.add(strip("PathCross", -42, 0, 42, 0, 2.0, PATH))
    L.add(strip("PathPond", 0, 10, 16, 22, 1.6, PATH))
    L.add(house("Pavilion", 0, 33, 10, 5, 3.2, [0.7, 0.55, 0.4]))
    # The playground.
    L.add(visual("Sandbox", [24, 0.05, -22], [8, 0.1, 6], [0.88, 0.8, 0.55]), "Playground")
    L.add(solid("SlideTower", [20, 1.0, -16], [1.6, 2.0, 1.6], [0.85, 0.3, 0.2], "Props"), "Playground")
    L.add(solid("Slide", [20, 1.0, -13.6], [0.9, 0.1, 3.4], [0.95, 0.8, 0.2], "Props", rot=[-30, 0, 0]), "Playground")
    L.add(solid("SwingFrame", [30, 1.4, -16], [4, 0.15, 0.15], [0.3, 0.3, 0.35], "Props"), "Playground")
    for i, (x, z) in enumerate([(-8, -30), (8, -30), (-8, -8), (8, -8), (-6, 14), (6, 20)]):
        L.add(bench("Bench%d" % i, x, z, 90 if x < 0 else -90), "Benches")
    # The maple grove and trees along the paths.
    for i in range(12):
        x = -38 + (i % 4) * 6 + rng.uniform(-1, 1)
        z = -32 + (i // 4) * 7 + rng.uniform(-1, 1)
        L.add(tree("GroveMaple%d" % i, x, z, rng.uniform(5, 6.5), rng.uniform(2.8, 3.6), CROWNS[:2]), "Grove")
    for i in range(10):
        z = -34 + i * 7.5
        L.add(tree("AvenueL%d" % i, -3.8, z, 5, 2.6), "Avenue")
        L.add(tree("AvenueR%d" % i, 3.8, z + 3, 5, 2.6, [[0.95, 0.78, 0.2], [0.9, 0.6, 0.15]]), "Avenue")
    for i in range(10):
        L.add(bush("Bush%d" % i, 38 - i * 2.2, 37, 1.4, [0.34, 0.4, 0.16]), "Bushes")

    L.sector("Entrance", "Park entrance", -2.2, -38, 2.2, 29.5, 1200, systems=2, palette="mixed",
             rewards=[reward(0.5, "Coins", 150), reward(1.0, "Coins", 300)])
    L.sector("MapleGrove", "Maple grove", -42, -37, -6, -2, 2400, systems=3, palette="maple",
             rewards=[reward(0.5, "LeafPriceBonus", 0.5, color=GREEN), reward(1.0, "Coins", 400)])
    L.sector("Playground", "Playground", 6, -37, 42, -2, 2200, systems=3, palette="birch",
             rewards=[reward(0.5, "Coins", 200), reward(1.0, "PlayerSpeed", 0.5, color=BLUE)])
    L.sector("WestMeadow", "West meadow", -42, 2, -6, 16, 1600, systems=2, palette="oak",
             rewards=[reward(0.5, "Coins", 200), reward(1.0, "Coins", 300)])
    L.sector("Hill", "Hill top", -33.5, 18.5, -18.5, 29.5, 1700, systems=2, palette="mixed", y=2.1,
             rewards=[reward(0.5, "Coins", 250), reward(1.0, "LeafPriceBonus", 0.5, color=GREEN)])
    L.sector("PondShore", "Pond shore", 6, 2, 42, 13, 1700, systems=2, palette="oak",
             rewards=[reward(0.5, "Coins", 200), reward(1.0, "Coins", 400)])
    L.sector("Pavilion", "Pavilion lawn", 6, 30, 42, 37, 1800, systems=2, palette="maple",
             rewards=[reward(0.5, "Coins", 250), reward(1.0, "Coins", 500)])

    L.vacuum("VacuumGrove", -24, -20, 0, cost=1500)
    L.vacuum("VacuumPlayground", 34, -30, 0, cost=2000)
    L.vacuum("VacuumShore", 24, 8, 0, cost=2500)
    L.trash_can("TrashCan", -2.8, -35)
    L.trash_can("TrashCanNorth", 2.8, 28)
    L.trash_zone("TrashZone", 40, -4, -90)
    L.set_spawn(0, -36, 0)
    return L


def main():
    levels = [level1(), level2(), level3()]
    os.makedirs(os.path.join(ROOT, "Levels"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "Data"), exist_ok=True)
    sectors = []
    for L in levels:
        with open(os.path.join(ROOT, "Levels", "Level_%d.json" % L.number), "w") as f:
            json.dump(L.json(), f, indent=1)
            f.write("\n")
        sectors += L.sector_data
    with open(os.path.join(ROOT, "Data", "Sectors.json"), "w") as f:
        json.dump({"sectors": sectors}, f, indent=1)
        f.write("\n")
    for L in levels:
        print("Level_%d: %d sectors, %d leaves" % (L.number, len(L.sectors),
                                                   sum(s["countOfLeafs"] for s in L.sector_data)))


if __name__ == "__main__":
    main()
