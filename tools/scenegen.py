#!/usr/bin/env python3
"""Writes the game's scene and template files (assets/scenes, assets/resources).

The layout lives here as code so that the floors, the per-level fixed points and the UI stay
consistent with each other; the JSON it writes is what the game loads. Run it after a change:

    python3 tools/scenegen.py           # rewrite the files
    python3 tools/scenegen.py --check   # exit 1 if a committed file differs from what it would write

World units: the level camera shows x -21.3..21.3, y -12..12 (orthographic size 12 at 16:9).
UI units: reference pixels of a 1280 x 720 canvas, y up.
"""
import argparse
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# ---------------------------------------------------------------- palette (flat and bold)
SKY = "#1d2b53"
EARTH = "#7a5230"
EARTH_DARK = "#5b3b22"
GRASS = "#7ec850"
STONE = "#8d99ae"
SPIKE = "#e63946"
SPIKE_EDGE = "#fff1f0"
PAPER = "#fbfbf2"
INK = "#3a86ff"
WOOD = "#c8553d"
WOOD_DARK = "#3d2c1e"
GOLD = "#ffd166"
WHITE = "#ffffff"
PANEL = "#14213d"  # opaque: text on a panel hides the text under it
PANEL_SEE_THROUGH = "#14213d8c"
BUTTON = "#ffffff33"
BUTTON_SOLID = "#fca311"


# ---------------------------------------------------------------- building blocks
def obj(name, pos=None, tag=None, oid=None, scale=None, rot=None, active=None, comps=(),
        children=(), copy=None):
    o = {}
    if copy:
        o["copy"] = copy
    if oid:
        o["id"] = oid
    o["name"] = name
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = list(pos)
    if scale is not None:
        o["scale"] = list(scale)
    if rot is not None:
        o["rotation"] = rot
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def comp(cls, **fields):
    c = {"class": cls}
    c.update(fields)
    return c


def ref(i):
    return {"ref": i}


def tmpl(name):
    return {"template": name}


def sprite(colour, size, shape="rectangle", order=0, **extra):
    return comp("Sprite", shape=shape, colour=colour, size=list(size), sortOrder=order, **extra)


def art(file, size, order=0, tint=None, **extra):
    """A picture from assets/art (hand-drawn SVG), stretched over `size` world units."""
    c = comp("Sprite", image=file, size=list(size), sortOrder=order, **extra)
    if tint:
        c["colour"] = tint
    return c


def box(size, offset=None, trigger=False, **extra):
    c = comp("BoxCollider2D", size=list(size), isTrigger=trigger, **extra)
    if offset:
        c["offset"] = list(offset)
    return c


FLOOR_END = 0.3  # world units of each rounded end of a floor


def floor(name, tag, x0, x1, top, thick=1.0, style="day"):
    """A solid floor piece spanning x0..x1 whose top surface is at `top`: a repeated middle
    (scenery/floor_<style>.svg, square copies) between two rounded ends."""
    w, cx, cy = x1 - x0, (x0 + x1) / 2, top - thick / 2
    middle = max(w - 2 * FLOOR_END + 0.04, 0.1)  # tucked a little under the ends: no seam
    ends = [obj("End", pos=(side * (w - FLOOR_END) / 2, 0), scale=(-side, 1),
                comps=[art("scenery/floor_%s_end.svg" % style, (FLOOR_END, thick), order=0)])
            for side in (-1, 1)]
    return obj(name, pos=(cx, cy), tag=tag,
               comps=[box((w, thick), friction=0.0),
                      art("scenery/floor_%s.svg" % style, (middle, thick), order=0, tile=thick)],
               children=ends)


def spikes(name, x0, x1, base, up=True, tag="spike"):
    """A row of deadly triangles standing on (or hanging from) y = base."""
    n = max(1, int(round((x1 - x0) / 0.7)))
    w = (x1 - x0) / n
    h = 0.7
    cy = base + (h / 2 if up else -h / 2)
    teeth = [obj("Tooth", pos=(x0 + w * (i + 0.5) - (x0 + x1) / 2, 0), rot=0 if up else 180,
                 comps=[art("hazard/spike.svg", (w, h), order=2)])
             for i in range(n)]
    return obj(name, pos=((x0 + x1) / 2, cy), tag=tag,
               comps=[box((x1 - x0 - 0.2, h * 0.6), trigger=True)], children=teeth)


# Every file main() would write, path -> text; main() then writes or compares them.
OUTPUT = {}


def write(path, doc):
    OUTPUT[path] = json.dumps(doc, indent=1) + "\n"


def template(name, root):
    write("resources/%s.json" % name, {"object": root})


# ---------------------------------------------------------------- UI building blocks
def ui(name, anchor, size, pos=(0, 0), pivot=None, comps=(), children=(), active=None, oid=None,
       tag=None, stretch=False):
    rect = {"anchor": list(anchor), "size": list(size)}
    rect["pivot"] = list(pivot if pivot is not None else anchor)
    if stretch:
        rect = {"stretch": True}
    return obj(name, pos=pos, comps=[comp("UiRect", **rect)] + list(comps), children=children,
               active=active, oid=oid, tag=tag)


def label(text, size=32, colour=WHITE, align="center", wrap=False, valign="middle"):
    return comp("Label", text=text, fontSize=size, colour=colour, align=align, wrap=wrap,
                verticalAlign=valign)


def image(colour, shape="rect", **extra):
    return comp("Image", colour=colour, shape=shape, **extra)


def icon(file, colour=WHITE, **extra):
    """An on-screen picture from assets/art/ui, tinted by `colour`."""
    return comp("Image", colour=colour, file="ui/" + file, **extra)


def button(target, *ops):
    return comp("Button", targets=[ref(target)] * len(ops), ops=list(ops))


def upright(o, scale=1, shift=None):
    """On an upright phone: the element laid out `scale` times larger (spacing too), moved by
    `shift` reference pixels."""
    rect = o["components"][0]
    assert rect["class"] == "UiRect"
    if scale != 1:
        rect["uprightScale"] = scale
    if shift:
        rect["uprightShift"] = list(shift)
    return o


def upright_at(o, scale, centre, parent=(1280, 720)):
    """On an upright phone: the element `scale` times larger with its middle at `centre`
    (reference px from the middle of its parent, a box of `parent` at scale 1)."""
    rect = o["components"][0]
    assert rect["class"] == "UiRect" and not rect.get("stretch")
    ax, ay = rect["anchor"]
    px, py = rect["pivot"]
    w, h = rect.get("uprightSize", rect["size"])
    x, y = o.get("position", [0, 0])[:2]
    shift = (centre[0] - (ax - 0.5) * parent[0] - x * scale - (0.5 - px) * w * scale,
             centre[1] - (ay - 0.5) * parent[1] - y * scale - (0.5 - py) * h * scale)
    return upright(o, scale, tuple(round(v, 2) for v in shift))


def find_child(o, name):
    for c in o.get("children", []):
        if c["name"] == name:
            return c
    raise KeyError(name)


def reach(control, scale):
    """A control whose hit area reaches past its art (where nothing else is), as a scale."""
    control["hitScale"] = scale
    return control


def caption(text, size=30, colour=WHITE):
    return ui("Text", (0.5, 0.5), (0, 0), comps=[label(text, size, colour)], stretch=True)


def text_button(name, anchor, size, pos, text, target, *ops, colour=BUTTON_SOLID, text_size=30,
                active=None, oid=None, text_colour="#14213d", reach=None):
    b = button(target, *ops)
    if reach:
        b["hitScale"] = reach
    return ui(name, anchor, size, pos, comps=[image(colour, "rounded", cornerRadius=16), b],
              children=[caption(text, text_size, text_colour)], active=active, oid=oid)


def resume_button(gm):
    """Resume, with a sign (child 1, shown by level 21's set-up) that it also walks right."""
    b = text_button("Resume", (0.5, 1), (230, 100), (185, -92), "Resume", gm, "resumeGame", oid="resume")
    b["children"].append(ui("MovesRight", (1, 0.5), (40, 40), (-16, 0), active=False,
                            comps=[icon("moves_right.svg", blocksPointer=False)]))
    return b


def animator(controller, unscaled=False):
    c = comp("Animator", controller=controller)
    if unscaled:
        c["unscaledTime"] = True
    return c


def slide_controller(param, rest, shown, kind="bool", duration=0.35):
    """A panel that eases between a resting and a shown position on a bool (or a trigger)."""
    states = {"Rest": {"duration": 0, "self": {"position": list(rest)}},
              "Shown": {"duration": duration, "easing": "smooth", "self": {"position": list(shown)}}}
    if kind == "bool":
        trans = [{"from": "Rest", "to": "Shown", "when": {param: True}},
                 {"from": "Shown", "to": "Rest", "when": {param: False}}]
    else:
        trans = [{"from": "Rest", "to": "Shown", "trigger": param}]
    return {"parameters": {param: kind}, "default": "Rest", "states": states, "transitions": trans}


def fade_in(cls, colour_to, duration):
    """Starts transparent and fades in (for objects that must be findable but unseen at first).
    A default state starts at its end, so a zero-length "Start" leads into the fade."""
    r, g, b = colour_to[:3]
    return {"default": "Start",
            "states": {"Start": {"duration": 0},
                       "In": {"duration": duration, "easing": "smooth",
                              "self": {cls + ".colour": [r, g, b, 1]}}},
            "transitions": [{"from": "Start", "to": "In", "atEnd": True}]}


def hex_rgb(h):
    h = h.lstrip("#")
    return [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)]


# ---------------------------------------------------------------- the common level layout
# Floors (x0, x1, top). Tags: only "ground".."ground5" let the character jump; each of
# ground2..ground5 is one floor, because levels 14 and 23 act on the first floor with each tag.
LEDGE = ("Ledge", "ground", -21.3, -11.0, -1.0)      # start (-17.29, 0)
BRIDGE = ("Bridge", "ground2", -7.0, 5.0, -1.0)      # under the paper (0.05, 3.01)
LANDING = ("Landing", "ground", 10.0, 21.3, -1.0)    # door and exit
LOWSHELF = ("LowShelf", "ground4", -10.0, -5.0, 2.0)  # up to the hidden paper (-4.6, 6.01)
HIGHSHELF = ("HighShelf", "ground3", -5.0, -1.0, 6.0)  # up to (-3.65, 9.46)
BALCONY = ("Balcony", "ground5", 13.8, 19.5, 4.2)    # above the exit: (16.48, 5.49), (14.5, 6.7)
CELLAR = ("Cellar", "ground", -21.3, 21.3, -9.0)     # the lower floor: (-17.28, -5.76) ...
STEPS = [("StepL1", "ground", -11.0, -9.8, -6.5), ("StepL2", "ground", -8.2, -7.0, -4.0),
         ("StepR1", "ground", 8.8, 10.0, -6.5), ("StepR2", "ground", 5.0, 6.2, -4.0)]
# A crate in front of the door: the only way up to the balcony (the closed door and the balcony
# seal the exit side), for the second door (17), the paper by the pause control (19), the laser
# paper (24) and the grave (28).
CRATE = ("Crate", "ground", 10.0, 11.7, 0.4)

DOOR_X, DOOR_W, DOOR_H = 12.5, 1.6, 3.6
LEAF_W, LEAF_OPEN = DOOR_W - 0.15, 0.18  # the leaf, and how wide it looks swung open
EXIT_PARENT = (-7.0, 0.0)   # the exit's parent: level 5's local (-12.38, -0.51) lands left of the start, on screen
EXIT_WORLD = (17.0, 1.0)
RED_PARENT = (0.0, 8.0)     # the red button's parent: level 27's local (-3.7, 1.08) is up high
RED_WORLD = (13.6, -8.55)  # the cellar's right part, clear of the jump control: out of the way until 26-27


def floors(pieces, style="day", thick=1.0):
    return [floor(n, t, x0, x1, top, thick=(0.6 if n in ("Balcony",) else thick), style=style)
            for (n, t, x0, x1, top) in pieces]


def crate():
    x0, x1, top = CRATE[2:]
    w, h = x1 - x0, top - LANDING[4]
    return obj(CRATE[0], pos=((x0 + x1) / 2, top - h / 2), tag=CRATE[1],
               comps=[box((w, h), friction=0.0), art("object/crate.svg", (w, h), order=0)])


BACKDROP = (44.0, 25.0)  # world units: the whole view at size 12 with a margin


def backdrop(file, tint=None, pos=(0, 0), size=BACKDROP, sky=None, **extra):
    """The picture behind everything: far hills and light over a sky. The sky is a narrow strip of
    its gradient laid side by side (scenery/sky_<name>.svg): rasterising one whole-view gradient
    would cost more than everything else on screen."""
    if not sky:
        return obj("Backdrop", pos=pos, comps=[art(file, size, order=-30, tint=tint, **extra)])
    return obj("Backdrop", pos=pos, comps=[art(file, size, order=-29, tint=tint, **extra)],
               children=[obj("Sky", comps=[art(sky, size, order=-30, tint=tint, tile=1.0)])])


def scenery():
    # Tall grass in front of the lower floor's middle: the level-6 paper hides behind it.
    grass = obj("TallGrass", pos=(8.5, -8.1), comps=[art("scenery/tall_grass.svg", (2.6, 1.9), order=8)])
    glow = obj("ExitGlow", pos=(EXIT_WORLD[0], EXIT_WORLD[1] + 0.2),
               comps=[art("scenery/exit_glow.svg", (2.6, 3.6), order=-3)])
    pole = obj("FlagPole", pos=(19.6 + 0.43, 1.0), comps=[art("object/flag.svg", (1.1, 4.0), order=-2)])
    return obj("Scenery", children=[backdrop("scenery/day.svg", sky="scenery/sky_day.svg"), grass, glow, pole]
               + world_edges())


def world_edges():
    """The ends of the world are drops off the view's sides: they darken there, with arrows
    pointing down below the ledge and cellar heights (pictures only; the fall is what it always
    was)."""
    return [obj("WorldEdge", pos=(side * 20.9, 0), scale=(-side, 1),
                comps=[art("scenery/edge.svg", (0.8, 25.0), order=7)])
            for side in (-1, 1)]


def extras():
    """Things the level-23 set-up switches off with this group: the level-18 spike wall (it slides
    on every level that moves spikes) and the level-24 secret layer."""
    wall = obj("SpikeWall", pos=(-62.0, 0.0), tag="spike",
               comps=[comp("SpikeMovement"), box((1.2, 26), trigger=True)],
               children=[obj("Tooth", pos=(0.3, y), rot=-90,
                             comps=[art("hazard/spike.svg", (0.9, 0.8), order=2)])
                         for y in range(-12, 13, 1)]
               + [obj("Back", comps=[sprite("#6d0f1a", (0.8, 26), order=1)])])
    # On level 24 the zone sends the character back as the lasers do, so there it is drawn as
    # one: a beam from an emitter on the balcony, as wide as the zone reaches.
    beam = obj("Beam", rot=90, comps=[art("hazard/laser.svg", (1.4, 1.6), order=6),
                                       comp("ZoneBeam", level=24)])
    emitter = obj("Emitter", pos=(0, -0.6), comps=[art("hazard/emitter.svg", (0.5, 0.3), order=7),
                                                   comp("ZoneBeam", level=24)])
    layer = obj("SecretLayer", pos=(20.4, 5.2), tag="secretlayer",
                comps=[box((1.6, 1.4), trigger=True)], children=[beam, emitter])
    return obj("Extras", children=[wall, layer])


def hazards():
    return [spikes("CellarSpikes", -4.0, 2.0, -9.0),
            # The moon level's careless jumps end here; the gap in the middle keeps the title clear.
            # They hang below the title's band, so a long title never runs into them.
            spikes("CeilingSpikesLeft", -12.0, -5.5, 9.3, up=False),
            spikes("CeilingSpikesRight", 5.5, 7.8, 9.3, up=False)]  # level 23 reaches (9.23, 10.23)


def background_map():
    """The common map ("BackGround"): child 0 "Map" > child 0 "Floors" > child 0 "Extras".
    Level 25 hides Floors (the fake ending has its own strip), level 23 hides Extras."""
    pieces = [LEDGE, BRIDGE, LANDING, LOWSHELF, HIGHSHELF, BALCONY, CELLAR] + STEPS
    # The scenery goes with the floors, so the fake ending of level 25 shows only its own night.
    fl = obj("Floors", children=[extras()] + floors(pieces) + [crate()] + hazards() + [scenery()])
    return obj("BackGround", tag="BackGround", children=[obj("Map", children=[fl])])


def night_map():
    """Levels 26-28: the same ground in the evening, without the high shelf (stairs help)."""
    pieces = [LEDGE, BRIDGE, LANDING, BALCONY, CELLAR] + STEPS
    # Standing on the crate in front of the door: once the red button is pressed (26-27), the
    # door button shows inside any zone, and this one is where a player looks for a way in.
    x0, x1, top = CRATE[2:]
    step = obj("DoorStep", pos=((x0 + x1) / 2, top + 1.2), comps=[box((x1 - x0, 2.4), trigger=True)])
    fl = obj("Floors", children=floors(pieces, style="night") + [crate(), step] + hazards() + world_edges())
    return obj("bg2", children=[obj("Map", children=[fl, backdrop("scenery/night.svg", sky="scenery/sky_night.svg")])])


def tower_map():
    """Level 29 (placed at (15.1, 0), camera size 15 following): a climb to the grave on top."""
    ox = 15.1
    plats = [("Start", "ground", -21.3, -10.0, -1.0)]
    x, top = -8.0, 1.5
    for i in range(9):
        w = 4.0
        plats.append(("Tower%d" % i, "ground", x, x + w, top))
        x = x + 6.0 if i % 2 == 0 else x - 4.0
        top += 3.6
    # The climb's sky: a tall strip repeated sideways, so only what is in view is drawn.
    kids = [backdrop("scenery/tower_sky.svg", pos=(-15.0, 25.0), size=(92.0, 80.0), tile=4.0)]
    kids += [floor(n, t, x0 - ox, x1 - ox, tp, style="tower") for (n, t, x0, x1, tp) in plats]
    kids.append(obj("Grave", pos=(x + 2.0 - ox + 0.0, top - 3.6 + 0.8), copy="grave"))
    kids.append(spikes("TowerSpikes", -9.0 - ox, 14.0 - ox, -9.0))
    kids.append(floor("TowerFloor", "ground", -21.3 - ox, 24.0 - ox, -9.0, style="tower"))
    return obj("bg3", children=kids)


def ending_map():
    # The meadow meets the scene's door at y -1; the sun stays clear of the gold ending text.
    meadow = obj("Meadow", pos=(0.0, -6.5), tag="ground",
                 comps=[box((44.0, 11.0), friction=0.0), art("scenery/meadow.svg", (44.0, 11.0), order=0)])
    kids = [backdrop("scenery/ending.svg", sky="scenery/sky_ending.svg"), meadow]
    kids += [obj("Flower", pos=(x, -0.6), comps=[art("scenery/flower.svg", (0.6, 0.6), order=3, tint=c)])
             for x, c in ((-12, "#ff70a6"), (-6, "#ffd670"), (3, "#70d6ff"), (9, "#ff9770"), (15, "#e9ff70"))]
    return obj("bg4", children=kids)


def fake_end_map():
    """Level 25 ("THE END"), copied at (0, 0) with scale 5: a quiet curtain of stars."""
    return obj("bg1", children=[obj("Night", comps=[art("scenery/the_end.svg", (9, 5), order=-24)],
                                    children=[obj("Sky", comps=[art("scenery/sky_the_end.svg", (9, 5), order=-25, tile=0.2)])])])


def temp_map():
    """Level 17's other side: copied at the game manager (0, 0); an invisible block bridges the gap
    to the paper, and a second-door zone leads back."""
    kids = [backdrop("scenery/day.svg", tint="#d9b8ff", sky="scenery/sky_day.svg"),
            floor("Shore", "ground", -21.3, -9.0, -3.3, style="other"),
            floor("Island", "ground", 5.0, 12.0, 3.0, style="other"),
            obj("InvisibleBlock", pos=(-3.0, 0.1), tag="ground", comps=[box((4.0, 0.6), friction=0.0)]),
            spikes("Abyss", -21.3, 21.3, -11.0),
            obj("Paper", pos=(9.5, 4.1), copy="paper"),
            obj("WayBack", pos=(6.2, 4.6), tag="door2",
                comps=[box((1.6, 3.0), trigger=True), art("object/door2.svg", (1.6, 3.0), order=-1)])]
    return obj("TempMap", children=kids)


# ---------------------------------------------------------------- templates
def effect(name, file, size, order):
    """A picture the character's pose shows for a moment (off until then)."""
    return obj(name, comps=[comp("Sprite", image=file, size=list(size), sortOrder=order, enabled=False)])


def character(name, body, pose):
    walk = {"parameters": {"iswalk": "bool"}, "default": "Idle",
            "states": {"Idle": {"duration": 0.1, "children": {"Body": {"position": [0, 0]}}},
                       "StepA": {"duration": 0.12, "easing": "smooth", "children": {"Body": {"position": [0, 0.12]}}},
                       "StepB": {"duration": 0.12, "easing": "smooth", "children": {"Body": {"position": [0, -0.02]}}}},
            "transitions": [{"from": "Idle", "to": "StepA", "when": {"iswalk": True}},
                            {"from": "StepA", "to": "StepB", "atEnd": True},
                            {"from": "StepB", "to": "StepA", "atEnd": True, "when": {"iswalk": True}},
                            {"from": "any", "to": "Idle", "when": {"iswalk": False}}]}
    return obj(name, tag="player",
               comps=[comp("PlayerControls", speed=8.0, jumpforce=17.0),
                      comp("Rigidbody2D", bodyType="dynamic", gravityScale=3.2, freezeRotation=True),
                      comp("CapsuleCollider2D", size=[0.9, 1.6], friction=0.0),
                      animator(walk), pose],
               # The body is the only child: the rules hide it as child 0 and take a carried paper
               # as child 1, so the pose's effects ride inside it.
               children=[obj("Body", comps=body, children=[
                   effect("Dust", "object/dust.svg", (1.2, 0.5), 4),
                   effect("Burst", "object/burst.svg", (1.6, 1.6), 9),
                   effect("Appear", "object/appear.svg", (2.6, 2.6), 9),
                   effect("Marker", "ui/offscreen_marker.svg", (0.7, 0.7), 20)])])


# The character's picture is a little larger than its capsule (0.9 x 1.6): feet and arms show.
CHARACTER_ART = (1.1, 1.7)


def skins():
    look = lambda skin: [comp("Sprite", image="character/%s_idle.svg" % skin, size=list(CHARACTER_ART), sortOrder=5)]
    pose = lambda skin: comp("CharacterPose", **{p: "character/%s_%s.svg" % (skin, p) for p in ("idle", "walk", "jump")})
    return {"Player": character("Player", look("sunny"), pose("sunny")),
            "Player2": character("Player2", look("blue"), pose("blue")),
            "Player3": character("Player3", look("robo"), pose("robo"))}


def paper_template():
    return obj("paper", tag="paper",
               comps=[box((0.8, 1.0), trigger=True), art("object/paper.svg", (0.8, 1.0), order=4),
                      comp("Bob", height=0.12, period=1.6)])


def paper_on_back():
    return obj("papersprite", comps=[art("object/paper.svg", (0.5, 0.62), order=6)])


def spike_template():
    return obj("spike", tag="spike", comps=[box((1.4, 0.6), trigger=True)],
               children=[obj("Tooth", pos=(x, 0), comps=[art("hazard/spike.svg", (0.7, 0.7), order=2)])
                         for x in (-0.35, 0.35)])


def fake_spike_template():
    """Falls on level 15: a tall column of spike pictures; only its two tips are deadly."""
    column = [obj("Picture", pos=(0, y), comps=[art("hazard/spike.svg", (1.0, 0.9), order=2, tint="#ffffff99")])
              for y in [i * 1.2 for i in range(-7, 8)]]
    tip = lambda n, y, r: obj(n, pos=(0, y), tag="spike", rot=r,
                              comps=[box((1.0, 0.8), trigger=True), art("hazard/spike.svg", (1.2, 1.0), order=3)])
    return obj("fakeSpike", comps=[comp("SpikeMovement")],
               children=[tip("Top", 9.6, 0), tip("Bottom", -9.6, 180)] + column)


def secretlayer_template():
    return obj("secretlayer", tag="secretlayer",
               comps=[box((6.0, 0.4), trigger=True), sprite("#ffffff14", (6.0, 0.4), order=-1)])


def laser_template():
    return obj("laser", tag="spike", scale=(1.9, 0.14, 1),
               comps=[box((10.0, 1.0), trigger=True),
                      # The glow reaches past the deadly core on both sides.
                      art("hazard/laser.svg", (10.0, 4.0), order=6), comp("SoftBlink")])


def laser_glow_template():
    """What a laser looks like with reduced flashing: it fades as the laser switches."""
    return obj("laserglow", comps=[art("hazard/laser.svg", (10.0, 4.0), order=6), comp("FadeFollow")])


def laser_cue_template():
    """A faint beam over a laser just before it switches on (level 24): no collider, no rule."""
    return obj("lasercue", scale=(1.9, 0.14, 1),
               comps=[art("hazard/laser.svg", (10.0, 4.0), order=5, tint="#ffffff00", enabled=False),
                      comp("LaserCue", cycle=5.3, lead=0.4, glow=0.35)])


def stairs_template():
    return obj("pvtstairs", tag="ground",
               comps=[box((3.0, 0.5), friction=0.0), art("object/stairs.svg", (3.0, 0.5), order=1)])


def grave_template():
    return obj("grave", tag="grave",
               comps=[box((1.4, 1.8), trigger=True), art("object/grave.svg", (1.2, 1.6), order=1)])


def second_door_template():
    return obj("door2", tag="door2",
               comps=[box((1.6, 3.0), trigger=True), art("object/door2.svg", (1.6, 3.0), order=1)])


# ---------------------------------------------------------------- the level scene
def door():
    # Opening swings the leaf on its left hinge: it narrows toward the jamb as it turns away.
    shut = {"position": [0, 0], "scale": [1, 1]}
    swung = {"position": [-(LEAF_W * (1 - LEAF_OPEN)) / 2, 0], "scale": [LEAF_OPEN, 1]}
    ctrl = {"parameters": {"dooropen": "bool"}, "default": "Closed",
            "states": {"Closed": {"duration": 0, "children": {"Leaf": shut}},
                       "Open": {"duration": 0.5, "easing": "smooth",
                                "self": {"BoxCollider2D.enabled": {"value": False, "at": "start"}},
                                "children": {"Leaf": swung}},
                       "Shut": {"duration": 0.3, "easing": "smooth",
                                "self": {"BoxCollider2D.enabled": {"value": True, "at": "start"}},
                                "children": {"Leaf": shut}}},
            # The level-9 set-up fires "dooropen" as a trigger: it opens the door like the bool.
            "transitions": [{"from": "Closed", "to": "Open", "when": {"dooropen": True}},
                            {"from": "Shut", "to": "Open", "when": {"dooropen": True}},
                            {"from": "Closed", "to": "Open", "trigger": "dooropen", "set": {"dooropen": True}},
                            {"from": "Shut", "to": "Open", "trigger": "dooropen", "set": {"dooropen": True}},
                            {"from": "Open", "to": "Shut", "when": {"dooropen": False}}]}
    return obj("Door", pos=(DOOR_X, -1.0 + DOOR_H / 2), tag="door", oid="door",
               comps=[box((DOOR_W, DOOR_H), friction=0.0), animator(ctrl),
                      art("object/door_frame.svg", (DOOR_W + 0.3, DOOR_H + 0.2), order=1)],
               children=[obj("Leaf", pos=(0, -0.05), comps=[art("object/door_leaf.svg", (LEAF_W, DOOR_H - 0.15), order=3)])])


def exit_zone():
    local = (EXIT_WORLD[0] - EXIT_PARENT[0], EXIT_WORLD[1] - EXIT_PARENT[1])
    return obj("Exit", pos=EXIT_PARENT, children=[
        obj("levelclear", pos=local, tag="levelclear", oid="levelclear", comps=[box((3.0, 4.0), trigger=True)])])


def red_button():
    local = (RED_WORLD[0] - RED_PARENT[0], RED_WORLD[1] - RED_PARENT[1])
    return obj("RedButtons", pos=RED_PARENT, children=[
        obj("redbuttonpressed", pos=(local[0], local[1] - 0.1),
            comps=[art("object/red_button_pressed.svg", (1.2, 0.3), order=1)]),
        obj("Red Button", pos=local, tag="redbutton", oid="redbutton",
            comps=[box((1.2, 0.8), trigger=True), art("object/red_button.svg", (1.2, 0.6), order=2)])])


# A thumb a little off the move and jump art still lands: their hit area reaches this much
# further, where no other control is.
REACH = 1.3
# The small icons (hint, skip, pause, music, sound): drawn 64 reference pixels, taken by a
# finger over 102, at least 48 CSS pixels on a 640 x 360 phone.
ICON_REACH = 1.6
# The music and sound controls' places under the hint (from the top edge): their hit areas 16
# reference pixels apart and from the hint's.
SOUND_ROW = -138
# The pause panel's place while it is up: its bottom edge this far above the canvas's top edge.
PANEL2_PARKED = (0, 140)


# On an upright phone: each control's scale (its spacing grows with it) and shift.
UPRIGHT = {"HintButton": (1.8,), "SkipLevel": (1.8,), "PauseButton": (1.8,), "Music": (1.8,),
           "Sound": (1.8,), "Left": (1.8,), "Right": (1.8,), "JumpButton": (1.8,),
           # Left of the grown pause control.
           "HiddenButton": (1.8, (-420, 0)), "Door2Button": (1.8, (0, -300)),
           # Under the icons: the title, the timer's line, the skin notice.
           "GameLevelText": (1.3, (0, -360)), "TimerText": (1.3, (0, -342)),
           "Ch2Notice": (1.3, (0, -210)),
           # The picture sits a little above the canvas's middle.
           "EndingText": (1, (0, 100)),
           "HintPanel": (1.6,)}


# Upright, the pause panel is a wide band in the room between the picture and the move controls:
# nothing on the picture lies under it, and the controls the levels played paused need stay
# free below it. Its title and its three buttons, a thumb high, in one row; the counters and the
# red disc (on the two levels that have them) a thumb's gap under it.
PANEL2_UPRIGHT = (1240, 267)
PANEL2_UPRIGHT_BOTTOM = -557  # from the canvas's middle


def upright_pause_panel(panel, slide):
    rect = panel["components"][0]
    rect["uprightSize"] = list(PANEL2_UPRIGHT)
    # Parked higher than lying down (the row under it wholly out of sight too); shown, its
    # bottom edge at PANEL2_UPRIGHT_BOTTOM.
    shown = slide["states"]["Shown"]["self"]
    slide["states"]["Rest"]["self"]["UiRect.uprightShift"] = [0, 400]
    shown["UiRect.uprightShift"] = [0, PANEL2_UPRIGHT_BOTTOM - shown["position"][1]]
    k = 1.75
    places = {"Paused": (1.1, (0, 92.5)), "Home": (k, (-403, -36)), "Restart": (k, (0, -36)),
              "Resume": (k, (403, -36)), "LeftCount": (1.8, (-403, -240)),
              "uired": (k, (0, -240)), "RightCount": (1.8, (403, -240))}
    for c in panel["children"]:
        if c["name"] in ("Home", "Restart", "Resume"):
            c["components"][0]["uprightSize"] = [210, 100]
        scale, centre = places[c["name"]]
        upright_at(c, scale, centre, PANEL2_UPRIGHT)


def level_ui():
    gm = "gm"
    # Parked just above the canvas's top edge and shown from its centre: the anchor eases from
    # the one to the other with the position, so on every screen shape the panel waits out of
    # sight (a portrait phone's canvas is far taller than 720) and comes down over the same part
    # of the picture. At 16:9 the path is the same as a plain slide from 500 to -200.
    pause_panel = slide_controller("PanelSlideDown", PANEL2_PARKED, (0, -200))
    pause_panel["states"]["Rest"]["self"]["UiRect.anchor"] = [0.5, 1]
    pause_panel["states"]["Shown"]["self"]["UiRect.anchor"] = [0.5, 0.5]
    # Parked well past the right edge: a tall phone's canvas is wider than 1280.
    slide = slide_controller("SlideLevel", (4000, 0), (0, 0), kind="trigger", duration=0.45)
    kids = [
        ui("GameLevelText", (0.5, 1), (820, 56), (0, -16), oid="title",
           comps=[label("", 36)]),
        # Where level 20 puts its title instead: zoomed in, the paper shows at the top of the view
        # while the character stands under it, and below the floor the view's bottom is clear.
        # Right of the banner's place, left of the jump control.
        upright(ui("TitleLow", (0.5, 0), (360, 56), (145, 12), pivot=(0, 0)), 1, (-360, 330)),
        text_button("HintButton", (0, 1), (64, 64), (20, -16), "?", gm, "hintButton", text_size=38,
                    reach=ICON_REACH),
        # Well clear of the hint: a thumb aiming for "?" must not land on Skip.
        text_button("SkipLevel", (0, 1), (130, 64), (176, -16), "Skip", gm, "SkipLevel", reach=ICON_REACH),
        # Drawn over world (16.63, 8.96): level 19 ("Press Pause") hides its paper behind it.
        ui("PauseButton", (1, 1), (64, 64), (-109, -59), oid="pause",
           comps=[icon("pause.svg"), reach(button(gm, "pauseGame"), ICON_REACH)]),
        # Under the hint, down the left edge: at the top right, level 17's second door and level 23's
        # paper lie where they would go.
        ui("Music", (0, 1), (64, 64), (20, SOUND_ROW), comps=[icon("music.svg"), reach(button(gm, "muteMusic"), ICON_REACH)]),
        ui("Sound", (0, 1), (64, 64), (142, SOUND_ROW), comps=[icon("sound.svg"), reach(button(gm, "muteSound"), ICON_REACH)]),
        # Left and right a thumb's gap apart, hit areas included (level 21's recorded touch on
        # the right control at (246, 626) still lands on it).
        ui("Left", (0, 0), (132, 132), (24, 28), comps=[icon("left.svg"), comp("HoldButton", value=-1.0, hitScale=REACH)]),
        ui("Right", (0, 0), (132, 132), (212, 28), comps=[icon("right.svg"), comp("HoldButton", value=1.0, hitScale=REACH)]),
        # Low in the corner: level 4's paper at (18.18, -7.05) stays clear above it.
        ui("JumpButton", (1, 0), (120, 120), (-16, 12), comps=[icon("jump.svg"), comp("JumpButton", hitScale=REACH)]),
        # Its hit area a thumb across, a thumb's gap above the hint panel's close control.
        ui("HiddenButton", (0.5, 1), (70, 70), (300, -104), oid="hidden", active=False,
           comps=[image("#ffffff0a", "circle"), reach(button(gm, "DoorOpenAnim"), 1.4)]),
        # Under the title, between the ceiling's spikes and above the high floors: nothing a level
        # needs lies there (the layout table checks it where the second doors are).
        text_button("Door2Button", (0.5, 1), (260, 64), (0, -104), "Enter \u21e7", gm, "dooor", "seconddoor",
                    oid="door2button", active=False, colour="#c77dff", reach=ICON_REACH),
        ui("EndingText", (0.5, 0.5), (1000, 200), (0, 100),  # wholly under the hint panel when it opens
           comps=[label("Happy Ending!\nThanks for playing.", 64, "#ffd16600"),
                  animator(fade_in("Label", hex_rgb(GOLD), 1.2))]),
        # In the sky at the top left, under the hint and skip controls (and the timer's line):
        # no level puts a floor, a spike or anything it needs there, and the pause panel comes
        # down beside it (the layout table checks it on every level it can show on).
        ui("Ch2Notice", (0, 1), (250, 84), (20, -236), pivot=(0, 1), oid="ch2ach", active=False,
           comps=[image("#06d6a0ee", "rounded", cornerRadius=18, blocksPointer=False),
                  animator({"default": "Start",
                            "states": {"Start": {"duration": 0}, "Show": {"duration": 3.5},
                                       "Gone": {"duration": 0, "self": {"active": {"value": False, "at": "start"}}}},
                            "transitions": [{"from": "Start", "to": "Show", "atEnd": True},
                                            {"from": "Show", "to": "Gone", "atEnd": True}]})],
           children=[ui("Text", (0.5, 0.5), (236, 76), comps=[label("New skin unlocked!\nPick it in Options.", 22, "#073b4c", wrap=True)])]),
        ui("BlackPanel", (0.5, 0.5), (0, 0), stretch=True, oid="black", active=False,
           comps=[image("#000000aa")]),
        # See-through: levels 14, 16, 21 and 27 are played with this panel down.
        ui("Panel2", (0.5, 1), (640, 470), PANEL2_PARKED, pivot=(0.5, 0), oid="panel2",
           comps=[image(PANEL_SEE_THROUGH, "rounded", cornerRadius=24), animator(pause_panel, unscaled=True)],
           children=[ui("Paused", (0.5, 1), (400, 60), (0, -20), comps=[label("Paused", 44)]),
                     # One column at the right: the paper (0.05, 3.01) shows in the clear middle
                     # and level 27's stairs climb on the left, on the levels played with the panel
                     # down; on 21 the thumb that walks right holds Resume on the right.
                     resume_button(gm),
                     # Under it, side by side, the paper clear above them. On the panel a control
                     # takes a finger only where it is drawn (the panel takes the rest), so each
                     # is drawn a thumb high, a thumb's gap from the next.
                     text_button("Restart", (0.5, 1), (230, 100), (185, -212), "Restart", gm, "RestartLevel",
                                 colour="#e5e5e5"),
                     text_button("Home", (0.5, 1), (230, 100), (-119, -212), "Main Menu", gm, "mainMenu",
                                 colour="#e5e5e5"),
                     # In from the corners: the right control's reach stays a thumb's gap away.
                     text_button("LeftCount", (0, 0), (110, 96), (64, 24), "L +1", gm, "leftButton",
                                 colour="#8ecae6"),
                     text_button("RightCount", (1, 0), (110, 96), (-64, 24), "R +1", gm, "rightButton",
                                 colour="#8ecae6"),
                     ui("uired", (0.5, 0), (100, 100), (0, 24), oid="uired",
                        comps=[image("#d00000", "circle"), button(gm, "pressredbutton")])]),
        ui("HintPanel", (0.5, 0.5), (780, 330), (0, 0), oid="hint", active=False,
           comps=[image(PANEL, "rounded", cornerRadius=24)],
           children=[ui("HintText", (0.5, 0.5), (620, 220), (-50, 10), comps=[label("", 36, wrap=True)]),
                     # On the panel it takes a finger only where it is drawn: a thumb's size.
                     text_button("CloseHint", (1, 1), (96, 96), (-10, -10), "X", gm, "closehint", text_size=36)]),
        ui("Flash", (0.5, 0.5), (0, 0), stretch=True,
           comps=[image("#ffffff00", blocksPointer=False), animator(fade_in("Image", [1, 1, 1], 0.6)),
                  comp("SoftFlash")]),
        # The optional timer (Options > Controls); empty while it is off.
        ui("TimerText", (0, 1), (620, 36), (20, -92), comps=[label("", 24, align="left")]),
        ui("LevelTransistion", (0.5, 0.5), (0, 0), (4000, 0), stretch=True, tag="levelslide", oid="slide",
           comps=[image("#118ab2"), animator(slide)],
           children=[caption("Level Clear!", 64)]),
    ]
    # A phone held upright: the picture spans the width a little above the middle; the icons
    # grow to a thumb's size in the room above it (the title under them), the move and jump
    # controls in the larger room below it, the panels over it.
    for o in kids:
        if o["name"] in UPRIGHT:
            upright(o, *UPRIGHT[o["name"]])
        if o["name"] == "HintPanel":
            for c in o["children"]:
                if c["name"] == "CloseHint":
                    upright(c, 1.15)  # on the grown panel: a thumb's size
    upright_pause_panel(find_child({"children": kids}, "Panel2"), pause_panel)
    # The player's size, opacity and visibility for the move and jump controls.
    look = comp("ControlLook", controls=["Left", "Right", "JumpButton"])
    return obj("Canvas", comps=[comp("Canvas"), look], children=kids)


def game_manager(scene, **refs):
    fields = {"Player": tmpl("Player"), "Player2": tmpl("Player2"), "Player3": tmpl("Player3"),
              "paper": tmpl("paper"), "papersprite": tmpl("papersprite"), "fakeSpike": tmpl("fakeSpike"),
              "spike": tmpl("spike"), "door2": tmpl("door2")}
    fields.update(refs)
    comps = [comp("GameManager", **fields), comp("AdjustScreen")]
    if scene == 1:
        comps.append(comp("PauseKeys"))  # P and a gamepad's Start tap pause / resume
    return obj("GameManager", oid="gm", comps=comps)


def camera(music=None):
    comps = [comp("Camera", orthographicSize=12.0, background=SKY)]
    if music:
        comps.append(comp("AudioSource", clip=music, loop=True, playOnAwake=False, volume=MUSIC_VOLUME))
    return obj("Main Camera", pos=(0, 0, -10), tag="MainCamera", comps=comps)


# The tunes are made at the music's loudness, so they play at full volume; every effect goes
# through the sound-effect player's source, 5 dB down, so the effects sit over the music instead
# of drowning it (and leave the master headroom).
MUSIC_VOLUME = 1.0
EFFECTS_VOLUME = 0.56


def audio_manager():
    return obj("AudioManager", comps=[comp("AudioSource", volume=EFFECTS_VOLUME), comp("AudioManager")])


def level_scene():
    objects = [
        camera(),
        game_manager(1, door=ref("door"), door2button=ref("door2button"), hiddenbutton=ref("hidden"),
                     black_panel=ref("black"), hintPanel=ref("hint"), ch2ach=ref("ch2ach"),
                     pause_Button=ref("pause"), resume_Button=ref("resume"), animatorDoor=ref("door"),
                     LevelTextUpdate=ref("title"),
                     # Levels 26-30 do not look these up at scene start: the scene sets them.
                     animatiorlevelslide=ref("slide"), SlideLevelBackground=ref("slide")),
        audio_manager(),
        obj("SingleAudio", comps=[comp("AudioSource", clip="level_tune", loop=True, playOnAwake=False, volume=MUSIC_VOLUME),
                                  comp("SingleAudio")]),
        door(),
        exit_zone(),
        red_button(),
        obj("RunTimer", comps=[comp("RunTimer")]),
        obj("FallCatcher", pos=(0, -40), tag="spike", comps=[box((200, 4), trigger=True)]),
        level_ui(),
    ]
    return {"_": "The level scene: every level is played here (tools/scenegen.py writes it).",
            "objects": objects}


# ---------------------------------------------------------------- the menu scene
SIDE_PANEL_WIDTH = 400


def quit_button():
    b = text_button("Quit", (0, 1), (150, 98), (24, -24), "Quit", "quit", "Quit", colour="#e5e5e5",
                    oid="quit")
    b["components"].append(comp("QuitControl"))
    upright(b, UPRIGHT_MENU)
    return b


def menu_ui():
    gm = "gm"
    def skin(i, x, character):
        """A skin card: the whole card is the control, its preview is the character it gives,
        and a gold frame marks the chosen one."""
        n = i + 1
        t = 5  # frame thickness, reference pixels
        frame = ui("Mark", (0.5, 0.5), (0, 0), stretch=True, oid="mark%d" % n, active=False,
                   children=[ui("Edge", a, s, comps=[image(GOLD)])
                             for a, s in (((0.5, 1), (170, t)), ((0.5, 0), (170, t)),
                                          ((0, 0.5), (t, 200)), ((1, 0.5), (t, 200)))]
                   + [ui("Tick", (1, 1), (34, 34), (-9, -9),
                         comps=[image(GOLD, "circle")], children=[caption("\u2713", 24, "#14213d")])])
        return ui("Skin%d" % n, (0.5, 0.5), (170, 200), (x, SKIN_Y),
                  comps=[image("#ffffff22", "rounded", cornerRadius=18), button(gm, "skin%d" % n),
                         comp("SkinCard", label=ref("pt%d" % n), mark=ref("mark%d" % n))],
                  children=[ui("Look", (0.5, 0.5), (110, 120), (0, 22), comps=[comp("Preview", of=tmpl(character))]),
                            ui("Label", (0.5, 0), (160, 40), (0, 8), oid="pt%d" % n,
                               comps=[label("Select", 26)]),
                            frame])
    # The main menu fills the screen; "More" brings the side panel in from the right edge and
    # moves the menu's column left by half its width, so both stay wholly on screen together.
    # Each button a thumb high, a thumb's gap apart (98 and 18 reference px: 49 and 9 CSS px on
    # the smallest landscape phone), between the tagline and the banner's place.
    column = ui("MainMenu", (0.5, 0.5), (1280, 720),
                children=[ui("Title", (0.5, 1), (900, 110), (0, -36), comps=[label("paperdoor", 96, GOLD)]),
                          ui("Tagline", (0.5, 1), (900, 44), (0, -146), comps=[label("Take the paper. Find the door. Trust nothing.", 28, "#e5e5e5")]),
                          text_button("Play", (0.5, 0.5), (320, 98), (0, 93), "Play", gm, "LoadLevel", text_size=40),
                          text_button("NewGame", (0.5, 0.5), (320, 98), (0, -23), "New Game", gm, "newGame", colour="#e5e5e5"),
                          text_button("OptionsButton", (0.5, 0.5), (320, 98), (0, -139), "Options", gm, "Options", colour="#e5e5e5"),
                          text_button("More", (0.5, 0.5), (320, 98), (0, -255), "More \u25b6", gm, "donateButton", colour="#bde0fe")])
    # Taller than any landscape screen, so it runs from the top edge to the bottom one; its
    # contents sit around its middle. Parked just past the right edge.
    side_panel = ui("SidePanel", (1, 0.5), (SIDE_PANEL_WIDTH, 2000), (20, 0), pivot=(0, 0.5),
                    comps=[image(PANEL, "rounded", cornerRadius=24)],
                    children=[ui("Thanks", (0.5, 0.5), (360, 200), (0, 180),
                                 comps=[label("Made with love.\nThanks for playing and telling friends!", 30, wrap=True)]),
                              text_button("Leaderboard", (0.5, 0.5), (280, 96), (0, 30), "Leaderboard", gm, "ShowBoard", colour="#8ecae6"),
                              text_button("Follow", (0.5, 0.5), (280, 96), (0, -94), "Follow", gm, "instaFollow", colour="#ffafcc"),
                              text_button("Back", (0.5, 0.5), (220, 96), (0, -250), "\u25c0 Back", gm, "backmenu", colour="#e5e5e5")])
    side = {"parameters": {"donateslide": "bool"}, "default": "Rest",
            "states": {"Rest": {"duration": 0, "children": {"MainMenu": {"position": [0, 0]},
                                                            "SidePanel": {"position": [20, 0]}}},
                       "Shown": {"duration": 0.35, "easing": "smooth",
                                 "children": {"MainMenu": {"position": [-SIDE_PANEL_WIDTH / 2, 0]},
                                              "SidePanel": {"position": [-SIDE_PANEL_WIDTH, 0]}}}},
            "transitions": [{"from": "Rest", "to": "Shown", "when": {"donateslide": True}},
                            {"from": "Shown", "to": "Rest", "when": {"donateslide": False}}]}
    main = ui("Panel", (0.5, 0.5), (0, 0), oid="panel", stretch=True, comps=[animator(side)],
              # The desktop's way out, in the screen's top-left corner (it stays there while the
              # column slides); a browser page cannot quit, so there it hides itself.
              children=[column, side_panel, quit_button()])
    # The options fill the screen (the controls page covers all of it); their own buttons keep
    # to the middle 16:9 area.
    options = ui("Option Panel", (0.5, 0.5), (0, 0), oid="options", stretch=True,
                 children=[ui("OptionsMain", (0.5, 0.5), (1280, 720), children=[
                           # Rows a thumb high, a thumb's gap apart: the title beside the sound
                           # switches, the skins, the online and full-screen switches, and the
                           # bottom row above the banner's place.
                           ui("OptionsTitle", (0, 1), (320, 98), (30, -22), comps=[label("Options", 64, GOLD)]),
                           text_button("Music", (0.5, 0.5), (240, 98), (-140, 289), "Music Off", gm, "muteMusic", colour="#e5e5e5"),
                           text_button("Sound", (0.5, 0.5), (240, 98), (140, 289), "Sound Off", gm, "muteSound", colour="#e5e5e5"),
                           ui("SkinsTitle", (0.5, 0.5), (600, 44), (0, 206), comps=[label("Choose your look", 32)]),
                           skin(0, -220, "Player"), skin(1, 0, "Player2"), skin(2, 220, "Player3"),
                           # Dims the locked card's preview; its "Select" is covered outright by
                           # a strip that says what opens the card, where the others say "Select".
                           ui("Lock", (0.5, 0.5), (170, 200), (220, SKIN_Y), oid="lock",
                              comps=[image("#000000cc", "rounded", cornerRadius=18)],
                              children=[ui("Cover", (0.5, 0), (160, 44), (0, 6), comps=[image("#0b0f1a", "rounded", cornerRadius=10)],
                                           children=[caption("Reach level 12", 20, GOLD)])]),
                           # The browser build's switch (hidden elsewhere): Play asks for full screen.
                           full_screen_switch(),
                           *online_switch(),
                           # Above the banner's place (250 x 50 at the bottom centre).
                           text_button("EraseButton", (0.5, 0), (260, 98), (-290, 56), "Erase Data", gm, "OpenErase", colour="#ef476f", text_size=28),
                           text_button("ControlsButton", (0.5, 0), (260, 98), (0, 56), "Controls", "options", "OpenControls", colour="#8ecae6", text_size=28),
                           text_button("BackOption", (0.5, 0), (260, 98), (290, 56), "Back", gm, "BackOption", colour="#e5e5e5", text_size=28),
                           ui("ErasePanel", (0.5, 0.5), (640, 364), (0, 0), oid="erase", active=False,
                              comps=[image(PANEL, "rounded", cornerRadius=24)],
                              children=[ui("Ask", (0.5, 1), (580, 120), (0, -30), comps=[label("Erase all progress and settings?", 34, wrap=True)]),
                                        text_button("Erase", (0.5, 0), (220, 96), (-130, 30), "Erase", gm, "eraseData", colour="#ef476f"),
                                        text_button("Cancel", (0.5, 0), (220, 96), (130, 30), "Cancel", gm, "CloseEraseButton", colour="#e5e5e5")])]),
                           controls_page()])
    options["components"].append(controls_menu())
    upright_menus(column, side_panel, side, options)
    # Menus can be worked with the keys or a gamepad alone.
    return obj("Canvas", comps=[comp("Canvas", navigable=True)], children=[main, options])


# A phone held upright: the canvas is 1280 across and more than twice as tall, so the menus
# grow by UPRIGHT_MENU (a thumb's size on the narrowest phone) and stack in one column.
UPRIGHT_MENU = 1.8


def upright_menus(column, side_panel, side, options):
    k = UPRIGHT_MENU
    # The main menu's column, grown as a whole.
    upright(column, k)
    # "More" is a page of its own: the side panel spans the width, the column leaves to the left.
    wide = 1280 / SIDE_PANEL_WIDTH
    upright(side_panel, wide)
    for c in side_panel["children"]:
        upright(c, (1.5 if c["name"] == "Thanks" else k) / wide)
    side["states"]["Rest"]["children"]["MainMenu"]["UiRect.uprightShift"] = [0, 0]
    side["states"]["Shown"]["children"]["MainMenu"]["UiRect.uprightShift"] = [-1000, 0]
    # The options, one row under another from the top (a window 1.6 times taller than wide is
    # the shortest this must fit: 2048 reference px).
    main = find_child(options, "OptionsMain")
    places = {"OptionsTitle": (0, 910), "Music": (-236, 710), "Sound": (236, 710),
              "SkinsTitle": (0, 560), "Skin1": (-396, 310), "Skin2": (0, 310), "Skin3": (396, 310),
              "Lock": (396, 310), "OnlineBoard": (-173, -30), "ForgetMe": (308, -30),
              "FullScreen": (-254, -420), "ControlsButton": (263, -420),
              "EraseButton": (-254, -630), "BackOption": (254, -630),
              # Over the switches and the skins' captions, wholly or not at all.
              "ErasePanel": (0, 6)}
    for c in main["children"]:
        if c["name"] in places:
            upright_at(c, k, places[c["name"]])
        elif c["name"] == "OnlineNote":
            upright_at(c, 1.6, (0, -230))
    # The controls page: two columns of settings, then the on-screen controls' size and opacity.
    page = find_child(find_child(options, "Controls Page"), "ControlsMain")
    col = lambda i: (-283, 283)[i]
    row = lambda j: 670 - 208 * j
    places = {"ControlsTitle": (0, 930), "KeysHint": (0, 820),
              "KeyLeft": (col(0), row(0)), "KeyRight": (col(1), row(0)),
              "KeyJump": (col(0), row(1)), "KeyBack": (col(1), row(1)),
              "KeyPause": (col(0), row(2)), "ResetKeys": (col(1), row(2)),
              "ReducedFlashing": (col(0), row(3)), "Timer": (col(1), row(3)),
              "TouchTitle": (0, -70),
              "SizeDown": (-460, -190), "SizeValue": (0, -190), "SizeUp": (460, -190),
              "OpacityDown": (-460, -398), "OpacityValue": (0, -398), "OpacityUp": (460, -398),
              "ShowControls": (col(0), -606), "CloseControls": (col(1), -606)}
    for c in page["children"]:
        if c["name"] in places:
            upright_at(c, k, places[c["name"]])
        elif c["name"] == "Message":
            upright_at(c, 1.3, (0, -790))


CONTROLS_LABELS = ("keyLeft", "keyRight", "keyJump", "keyBack", "keyPause", "message", "flashing", "size",
                   "opacity", "show", "timer", "fullscreen")


# The options' row of switches (online board, forget me, full screen), between the skins and the
# bottom row; and the skins' row.
OPTIONS_ROW = -115
SKIN_Y = 70


def online_switch():
    """The online leaderboard's switch, 'Forget me', and the sentence of what is sent."""
    switch = text_button("OnlineBoard", (0.5, 0.5), (320, 98), (-460, OPTIONS_ROW), "", "c_online", "toggleOnline",
                         colour="#e5e5e5", text_size=22, oid="c_online")
    switch["children"][0]["id"] = "c_online_text"
    switch["components"].append(comp("OnlineSwitch", label=ref("c_online_text"), note=ref("c_online_note")))
    forget = text_button("ForgetMe", (0.5, 0.5), (170, 98), (-197, OPTIONS_ROW), "Forget me", "c_online", "forgetMe",
                         colour="#e5e5e5", text_size=22)
    note = ui("OnlineNote", (0.5, 0.5), (434, 98), (111, OPTIONS_ROW), comps=[image("#14213dd9", "rounded", cornerRadius=10)],
              children=[obj("Text", comps=[comp("UiRect", stretch=True, margin=8),
                                           label("", 18, align="left", wrap=True)], oid="c_online_note")])
    return [switch, forget, note]


def full_screen_switch():
    b = text_button("FullScreen", (0.5, 0.5), (270, 98), (485, OPTIONS_ROW), "", "options", "toggleFullScreen",
                    colour="#e5e5e5", text_size=26, active=False)
    b["children"][0]["id"] = "c_fullscreen"
    return b


def controls_menu():
    fields = {f: ref("c_" + f) for f in CONTROLS_LABELS}
    return comp("ControlsMenu", page=ref("controls"), **fields)


def controls_page():
    """Options > Controls: keys (press the new one), comfort and the on-screen controls."""
    me = "options"

    def setting(name, oid, pos, op, size=(440, 62), colour="#e5e5e5"):
        b = text_button(name, (0.5, 0.5), size, pos, "", me, op, colour=colour, text_size=26)
        b["children"][0]["id"] = oid
        return b

    # A grid of thumb-high cells (98 reference px, 18 apart) in four columns: the keys, then the
    # comfort switches, the on-screen controls' size and opacity, what shows them, and Back.
    col = lambda i: -471 + 314 * i
    row = lambda j: 211 - 116 * j
    cell = (296, 98)
    keys = [setting("Key" + a, "c_key" + a, (col(i % 4), row(i // 4)), "rebind" + a, size=cell)
            for i, a in enumerate(("Left", "Right", "Jump", "Back", "Pause"))]
    step = lambda name, pos, text, op: text_button(name, (0.5, 0.5), (98, 98), pos, text, me, op,
                                                   colour="#e5e5e5", text_size=40)
    value = lambda name, oid, x: ui(name, (0.5, 0.5), (372, 98), (x, row(2)), oid=oid, comps=[label("", 28)])
    kids = [ui("ControlsTitle", (0.5, 1), (400, 72), (0, -12), comps=[label("Controls", 56, GOLD)]),
            ui("KeysHint", (0, 1), (400, 72), (24, -12), pivot=(0, 1),
               comps=[label("Click one, then press its new key", 22, "#e5e5e5")])]
    kids += keys
    kids += [text_button("ResetKeys", (0.5, 0.5), cell, (col(1), row(1)), "Reset keys", me, "resetKeys",
                         colour="#ffd166", text_size=26),
             setting("ReducedFlashing", "c_flashing", (col(2), row(1)), "toggleFlashing", size=cell),
             setting("Timer", "c_timer", (col(3), row(1)), "toggleTimer", size=cell),
             ui("TouchTitle", (1, 1), (400, 72), (-24, -12), pivot=(1, 1),
                comps=[label("On-screen controls: size, opacity", 22, "#e5e5e5")]),
             step("SizeDown", (-570, row(2)), "-", "sizeDown"), value("SizeValue", "c_size", -314),
             step("SizeUp", (-58, row(2)), "+", "sizeUp"),
             step("OpacityDown", (58, row(2)), "-", "opacityDown"), value("OpacityValue", "c_opacity", 314),
             step("OpacityUp", (570, row(2)), "+", "opacityUp"),
             setting("ShowControls", "c_show", (col(0), row(3)), "cycleShow", size=cell),
             ui("Message", (0.5, 0.5), (900, 98), (157, row(3)), oid="c_message", comps=[label("", 26, "#ffd166", wrap=True)]),
             text_button("CloseControls", (0.5, 0), (260, 98), (0, 56), "Back", me, "CloseControls",
                         colour="#e5e5e5", text_size=28)]
    return ui("Controls Page", (0.5, 0.5), (0, 0), stretch=True, oid="controls", active=False,
              comps=[image("#14213d")], children=[ui("ControlsMain", (0.5, 0.5), (1280, 720), children=kids)])



def menu_backdrop():
    pieces = [("Ground", "ground", -22.0, 22.0, -6.0)]
    kids = [backdrop("scenery/day.svg", sky="scenery/sky_day.svg")] + floors(pieces)
    kids.append(obj("MenuDoor", pos=(14, -4.2), comps=[art("object/door_frame.svg", (1.9, 3.8), order=1)],
                    children=[obj("Leaf", pos=(-0.5, -0.05), scale=(0.35, 1),
                                  comps=[art("object/door_leaf.svg", (1.6, 3.6), order=2)])]))
    kids.append(obj("MenuPaper", pos=(-13, -3.0), rot=12,
                    comps=[art("object/paper.svg", (0.9, 1.15), order=3)]))
    kids += [obj("MenuCharacter", pos=(-16.5, -5.15), comps=[art("character/sunny_idle.svg", CHARACTER_ART, order=3)])]
    return obj("Backdrop", children=kids)


def menu_scene():
    objects = [
        camera(music="menu_tune"),
        game_manager(0, pt1=ref("pt1"), pt2=ref("pt2"), pt3=ref("pt3"), lch2=ref("lock"), erasepanel=ref("erase")),
        audio_manager(),
        obj("AdManager", comps=[comp("AdManager")]),
        obj("PlayService", comps=[comp("PlayService")]),
        obj("RunTimer", comps=[comp("RunTimer")]),
        menu_backdrop(),
        menu_ui(),
    ]
    return {"_": "The menu scene (tools/scenegen.py writes it).", "objects": objects}


def generate():
    OUTPUT.clear()
    for name, root in skins().items():
        template(name, root)
    template("paper", paper_template())
    template("papersprite", paper_on_back())
    template("spike", spike_template())
    template("fakeSpike", fake_spike_template())
    template("secretlayer", secretlayer_template())
    template("laser", laser_template())
    template("laserglow", laser_glow_template())
    template("lasercue", laser_cue_template())
    template("pvtstairs", stairs_template())
    template("grave", grave_template())
    template("door2", second_door_template())
    template("BackGround", background_map())
    template("bg1", fake_end_map())
    template("bg2", night_map())
    template("bg3", tower_map())
    template("bg4", ending_map())
    template("TempMap", temp_map())
    write("scenes/level.json", level_scene())
    write("scenes/menu.json", menu_scene())
    return OUTPUT


def stale(files, root):
    """The generated files under root whose text differs from what this script writes."""
    out = []
    for path, text in sorted(files.items()):
        try:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            out.append(path)
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write the game's scene and template files.")
    parser.add_argument("--assets", default=ROOT, help="the assets folder to write or check (default: the game's)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 if a committed file differs from what would be written")
    args = parser.parse_args(argv)
    files = generate()
    if args.check:
        out = stale(files, args.assets)
        for path in out:
            print("%s is not what tools/scenegen.py writes (run it and commit the result)" % os.path.join(args.assets, path),
                  file=sys.stderr)
        return 1 if out else 0
    for path, text in files.items():
        full = os.path.join(args.assets, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
