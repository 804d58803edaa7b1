"""The vehicle pictures: one side view per vehicle, in its class's own setting."""

import random
import subprocess

import aircraft
import bikes
import boats
import cars
import scenes
from mvg import Canvas

PAINTS = ["#c8141c", "#1f4fa8", "#f2c21b", "#2d8a4e", "#e8e8ea", "#20242a", "#f07d1a",
          "#7a2f9e", "#8fa3b8", "#1c8fa0", "#b5502a", "#5e6b3d", "#d94f8a", "#3b3f8f",
          "#a8a8a0", "#6e1e28"]

SCENE_OF = {}
for k in cars.CAR_KINDS:
    SCENE_OF[k] = "road"
for k in bikes.KINDS:
    SCENE_OF[k] = "road"
for k in boats.KINDS:
    SCENE_OF[k] = "water"
for k in aircraft.KINDS:
    SCENE_OF[k] = "water" if k in ("seaplane", "hovercraft") else "sky"


def drawing(vehicle):
    ident, kind, opts = vehicle["id"], vehicle["kind"], vehicle["opts"]
    rng = random.Random("picture:" + ident)
    colour = opts.get("livery") or rng.choice(PAINTS)
    c = Canvas(scenes.W, scenes.H)
    scene = SCENE_OF[kind]
    if scene == "road":
        scenes.road(c, rng)
    elif scene == "water":
        scenes.water(c, rng)
    else:
        scenes.sky(c, rng)
    if kind in cars.CAR_KINDS:
        cars.car(c, kind, colour, opts)
    elif kind in bikes.KINDS:
        bikes.KINDS[kind](c, colour, opts, rng)
    elif kind in boats.KINDS:
        boats.KINDS[kind](c, colour, opts, rng)
    else:
        aircraft.KINDS[kind](c, colour, opts, rng)
    scenes.label(c, ident)
    return c.text_mvg()


def render(vehicle, path):
    mvg = drawing(vehicle)
    args = ["convert", "-size", f"{scenes.W}x{scenes.H}", "xc:#808080", "-draw", mvg, "-strip"]
    if path.endswith(".png"):
        args += ["-define", "png:exclude-chunks=date,time", path]
    else:
        args += ["-sampling-factor", "4:2:0", "-quality", "80", path]
    subprocess.run(args, check=True)
