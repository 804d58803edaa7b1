"""Writes the default handling file: a hand-kept table of the whole fleet.

Every vehicle line has 36 tokens: the identifier, 30 values in their fixed order with the
drive type and engine type at tokens 15 and 16, then model flags, handling flags, front
and rear lights and the animation group. Values are drawn per handling class from a
generator seeded by the identifier, so each line stays the same from run to run and does
not move when another vehicle is added.
"""

import random

import fleet

# Per class: ranges (lo, hi) the values are drawn from, and fixed choices.
# mass in kg; turn is turnMass / mass; com is the centre of mass (y, z) offset.
BASE = {
    "drive": "R", "engine": "P", "gears": (5, 5), "abs": 0.3, "sub": (70, 80),
    "com_y": (-0.1, 0.15), "com_z": (-0.25, -0.05), "t_loss": (0.78, 0.88),
    "t_bias": (0.46, 0.54), "b_bias": (0.45, 0.6), "s_high": (0.0, 0.0),
    "s_bias": (0.45, 0.55), "anti_dive": (0.0, 0.4), "seat": (0.15, 0.3),
    "coll": (0.45, 0.8), "flags": ["40000000", "40002004", "c0002004", "40000001"],
    "hflags": ["0", "1", "10400000", "1000000", "2000"], "lights": (0, 1), "anim": 1,
}

CLASSES = {
    "supercar": dict(mass=(1200, 1500), turn=(1.6, 2.4), drag=(1.9, 2.4), t_mult=(0.8, 0.95),
                     vmax=(220, 245), accel=(12.0, 14.0), inertia=(8.0, 12.0), drive="R4",
                     brake=(10.0, 11.0), abs=0.9, steer=(30, 34), s_force=(1.4, 1.8),
                     s_damp=(0.1, 0.2), s_upper=(0.1, 0.15), s_lower=(-0.15, -0.08),
                     value=(85000, 150000), com_z=(-0.3, -0.2), flags=["c0002004", "40002004"],
                     hflags=["0", "c00000", "c04000"], lights=(0, 2), anim=1),
    "sports": dict(mass=(1200, 1500), turn=(2.0, 2.8), drag=(2.0, 2.5), t_mult=(0.75, 0.9),
                   vmax=(190, 215), accel=(10.0, 12.5), inertia=(8.0, 12.0), drive="RR4",
                   brake=(8.5, 10.0), abs=0.6, steer=(30, 35), s_force=(1.2, 1.6),
                   s_damp=(0.1, 0.2), s_upper=(0.15, 0.25), s_lower=(-0.2, -0.1),
                   value=(35000, 60000), hflags=["0", "1", "c00000", "2800000"], anim=1),
    "sportsedan": dict(mass=(1400, 1600), turn=(2.4, 3.2), drag=(2.0, 2.4), t_mult=(0.75, 0.85),
                       vmax=(195, 205), accel=(10.5, 11.5), inertia=(8.0, 10.0), drive="4",
                       brake=(9.0, 9.5), abs=1.0, steer=(30, 32), s_force=(1.1, 1.3),
                       s_damp=(0.12, 0.18), s_upper=(0.25, 0.3), s_lower=(-0.15, -0.1),
                       value=(35000, 40000), hflags=["2800000"], anim=1),
    "race": dict(mass=(1500, 1700), turn=(3.0, 3.6), drag=(1.8, 2.1), t_mult=(0.9, 1.0),
                 vmax=(210, 220), accel=(12.0, 13.0), inertia=(6.0, 8.0), drive="R",
                 brake=(10.5, 11.0), abs=0.0, steer=(32, 34), s_force=(1.6, 2.0),
                 s_damp=(0.2, 0.3), s_upper=(0.1, 0.12), s_lower=(-0.12, -0.1),
                 value=(45000, 50000), hflags=["c00000"], anim=1),
    "compact": dict(mass=(900, 1200), turn=(1.8, 2.6), drag=(2.2, 2.8), t_mult=(0.65, 0.8),
                    vmax=(160, 185), accel=(8.0, 10.0), inertia=(10.0, 15.0), drive="F",
                    brake=(7.0, 8.5), abs=0.3, steer=(33, 36), s_force=(1.0, 1.3),
                    s_damp=(0.08, 0.15), s_upper=(0.25, 0.32), s_lower=(-0.18, -0.12),
                    value=(12000, 22000), anim=0),
    "electric": dict(mass=(1300, 1400), turn=(2.2, 2.6), drag=(2.0, 2.2), t_mult=(0.7, 0.75),
                     vmax=(150, 160), accel=(9.0, 9.5), inertia=(4.0, 5.0), drive="F",
                     engine="E", gears=(1, 1), brake=(7.5, 8.0), abs=1.0, steer=(34, 35),
                     s_force=(1.0, 1.1), s_damp=(0.1, 0.12), s_upper=(0.28, 0.3),
                     s_lower=(-0.15, -0.12), value=(28000, 30000), anim=0),
    "sedan": dict(mass=(1400, 1700), turn=(3.0, 4.0), drag=(2.2, 2.6), t_mult=(0.7, 0.8),
                  vmax=(160, 180), accel=(7.0, 8.5), inertia=(10.0, 15.0), drive="FR",
                  brake=(7.0, 8.0), abs=0.5, steer=(30, 35), s_force=(0.9, 1.2),
                  s_damp=(0.08, 0.12), s_upper=(0.3, 0.35), s_lower=(-0.2, -0.14),
                  value=(15000, 30000), anim=0),
    "muscle": dict(mass=(1500, 1800), turn=(3.5, 4.5), drag=(2.2, 2.6), t_mult=(0.7, 0.8),
                   vmax=(185, 200), accel=(9.5, 11.0), inertia=(15.0, 20.0), drive="R",
                   brake=(7.5, 8.5), abs=0.0, steer=(30, 34), s_force=(0.9, 1.1),
                   s_damp=(0.08, 0.12), s_upper=(0.28, 0.32), s_lower=(-0.2, -0.15),
                   value=(25000, 35000), hflags=["0", "10400000", "40000"], anim=1),
    "lowrider": dict(mass=(1700, 2000), turn=(4.0, 5.0), drag=(2.3, 2.7), t_mult=(0.65, 0.75),
                     vmax=(155, 170), accel=(7.5, 8.5), inertia=(15.0, 25.0), drive="R",
                     brake=(6.5, 7.5), abs=0.0, steer=(28, 32), s_force=(0.6, 0.9),
                     s_damp=(0.05, 0.09), s_high=(0.0, 5.0), s_upper=(0.35, 0.45),
                     s_lower=(-0.25, -0.18), anti_dive=(0.0, 0.2), value=(18000, 30000),
                     flags=["40002000", "c0002000"], hflags=["2000000", "12010000"], anim=19),
    "classic": dict(mass=(1400, 1700), turn=(3.2, 4.2), drag=(2.4, 2.8), t_mult=(0.65, 0.75),
                    vmax=(150, 170), accel=(7.0, 8.0), inertia=(15.0, 20.0), drive="R",
                    gears=(4, 4), brake=(6.5, 7.5), abs=0.0, steer=(30, 34),
                    s_force=(0.8, 1.0), s_damp=(0.06, 0.1), s_upper=(0.32, 0.38),
                    s_lower=(-0.2, -0.15), value=(9000, 19000), anim=0),
    "suv": dict(mass=(1900, 2600), turn=(4.5, 6.0), drag=(2.5, 3.0), t_mult=(0.7, 0.8),
                vmax=(155, 175), accel=(7.5, 9.0), inertia=(20.0, 25.0), drive="4",
                engine="PD", brake=(7.0, 8.0), abs=0.6, steer=(32, 35), s_force=(0.8, 1.1),
                s_damp=(0.08, 0.14), s_upper=(0.3, 0.4), s_lower=(-0.25, -0.18),
                com_y=(0.0, 0.2), com_z=(-0.1, 0.05), value=(26000, 45000),
                hflags=["20", "220", "300000"], anim=0),
    "pickup": dict(mass=(1700, 2200), turn=(4.0, 5.5), drag=(2.5, 3.0), t_mult=(0.7, 0.8),
                   vmax=(150, 165), accel=(7.0, 8.0), inertia=(20.0, 25.0), drive="R4",
                   engine="PD", brake=(6.5, 7.5), abs=0.3, steer=(32, 35),
                   s_force=(1.0, 1.3), s_damp=(0.08, 0.12), s_upper=(0.3, 0.38),
                   s_lower=(-0.22, -0.16), value=(18000, 26000), hflags=["20", "220"], anim=0),
    "pickup4": dict(mass=(2000, 2300), turn=(5.0, 6.0), drag=(2.6, 3.0), t_mult=(0.75, 0.8),
                    vmax=(160, 170), accel=(8.5, 9.5), inertia=(20.0, 25.0), drive="4",
                    brake=(7.5, 8.0), abs=0.0, steer=(34, 36), s_force=(0.8, 0.9),
                    s_damp=(0.1, 0.12), s_upper=(0.42, 0.48), s_lower=(-0.32, -0.26),
                    com_z=(0.0, 0.1), value=(38000, 42000), hflags=["300000"], anim=0),
    "monster": dict(mass=(4800, 5200), turn=(3.5, 4.0), drag=(3.8, 4.2), t_mult=(0.75, 0.8),
                    vmax=(110, 120), accel=(8.0, 9.0), inertia=(25.0, 30.0), drive="4",
                    brake=(7.0, 7.5), abs=0.0, steer=(35, 38), s_force=(0.5, 0.6),
                    s_damp=(0.1, 0.12), s_upper=(0.6, 0.7), s_lower=(-0.4, -0.35),
                    com_z=(0.2, 0.3), coll=(0.2, 0.25), value=(40000, 45000),
                    hflags=["1300000"], anim=0),
    "buggy": dict(mass=(1000, 1200), turn=(1.6, 2.0), drag=(3.0, 3.5), t_mult=(0.8, 0.9),
                  vmax=(145, 155), accel=(10.0, 11.0), inertia=(8.0, 10.0), drive="R",
                  brake=(8.0, 8.5), abs=0.0, steer=(35, 38), s_force=(0.8, 0.9),
                  s_damp=(0.1, 0.12), s_upper=(0.4, 0.45), s_lower=(-0.3, -0.25),
                  value=(15000, 16000), hflags=["300000"], anim=0),
    "heavyoffroad": dict(mass=(9000, 11000), turn=(3.0, 3.5), drag=(4.0, 4.5),
                         t_mult=(0.7, 0.75), vmax=(110, 120), accel=(5.0, 5.5),
                         inertia=(30.0, 35.0), drive="4", engine="D", brake=(5.0, 5.5),
                         abs=0.0, steer=(28, 30), s_force=(0.9, 1.0), s_damp=(0.08, 0.1),
                         s_upper=(0.4, 0.45), s_lower=(-0.3, -0.25), value=(35000, 40000),
                         hflags=["300000"], anim=2),
    "quad": dict(mass=(380, 420), turn=(0.9, 1.1), drag=(4.8, 5.2), sub=(70, 75),
                 t_mult=(1.0, 1.1), vmax=(110, 120), accel=(10.5, 11.5), inertia=(5.0, 6.0),
                 drive="R", brake=(8.0, 8.5), abs=0.0, steer=(33, 35), s_force=(1.2, 1.4),
                 s_damp=(0.14, 0.16), s_upper=(0.25, 0.3), s_lower=(-0.12, -0.08),
                 seat=(0.0, 0.05), value=(9000, 10000), hflags=["300000"], anim=4),
    "truck": dict(mass=(7000, 9500), turn=(3.5, 4.5), drag=(4.0, 5.0), t_mult=(0.6, 0.7),
                  vmax=(100, 115), accel=(4.0, 5.0), inertia=(30.0, 40.0), drive="R",
                  engine="D", gears=(5, 6), brake=(4.5, 5.5), abs=0.2, steer=(25, 28),
                  s_force=(1.0, 1.4), s_damp=(0.05, 0.08), s_upper=(0.35, 0.4),
                  s_lower=(-0.25, -0.2), com_z=(0.0, 0.2), value=(30000, 45000),
                  flags=["4000", "4008"], hflags=["4000", "8000"], anim=2),
    "bus": dict(mass=(10000, 12000), turn=(4.5, 5.0), drag=(4.5, 5.0), t_mult=(0.6, 0.65),
                vmax=(95, 105), accel=(4.0, 4.5), inertia=(30.0, 35.0), drive="R",
                engine="D", brake=(4.5, 5.0), abs=1.0, steer=(25, 27), s_force=(1.2, 1.4),
                s_damp=(0.06, 0.08), s_upper=(0.3, 0.35), s_lower=(-0.2, -0.18),
                value=(30000, 35000), flags=["4000"], hflags=["4000"], anim=2),
    "van": dict(mass=(2000, 2600), turn=(5.0, 6.5), drag=(3.0, 3.5), t_mult=(0.65, 0.72),
                vmax=(130, 145), accel=(6.0, 7.0), inertia=(20.0, 25.0), drive="FR",
                engine="DP", brake=(5.5, 6.5), abs=0.5, steer=(30, 33), s_force=(1.0, 1.2),
                s_damp=(0.08, 0.1), s_upper=(0.3, 0.35), s_lower=(-0.22, -0.18),
                com_y=(0.0, 0.1), com_z=(0.0, 0.1), value=(16000, 24000),
                flags=["4001", "4000"], anim=2),
    "sportbike": dict(mass=(180, 240), turn=(160, 220), drag=(4.5, 5.0), sub=(103, 108),
                      t_mult=(1.5, 1.7), vmax=(190, 205), accel=(15.0, 18.0), inertia=(4.0, 6.0),
                      gears=(5, 6), brake=(14.0, 16.0), b_bias=(0.5, 0.55), abs=0.3,
                      steer=(35, 38), s_force=(0.85, 1.0), s_damp=(0.14, 0.16), s_upper=(0.08, 0.1),
                      s_lower=(-0.12, -0.1), anti_dive=(0.0, 0.0), seat=(-0.15, -0.05),
                      coll=(0.8, 1.0), value=(10000, 20000), flags=["41002000", "41000000"],
                      hflags=["0", "1000000"], lights=(1, 1), anim=4),
    "cruiser": dict(mass=(500, 800), turn=(600, 800), drag=(4.0, 4.5), sub=(103, 105),
                    t_mult=(1.2, 1.3), vmax=(165, 175), accel=(10.0, 12.0), inertia=(5.0, 7.0),
                    gears=(5, 5), brake=(10.0, 12.0), b_bias=(0.5, 0.55), abs=0.0,
                    steer=(32, 35), s_force=(0.65, 0.8), s_damp=(0.1, 0.12), s_upper=(0.12, 0.15),
                    s_lower=(-0.1, -0.08), anti_dive=(0.0, 0.0), seat=(-0.1, 0.0),
                    coll=(0.7, 0.85), value=(10000, 14000), flags=["41002000"],
                    hflags=["0"], lights=(1, 1), anim=5),
    "dirtbike": dict(mass=(130, 170), turn=(100, 140), drag=(5.0, 5.5), sub=(103, 108),
                     t_mult=(1.6, 1.8), vmax=(160, 170), accel=(14.0, 16.0), inertia=(4.0, 5.0),
                     brake=(13.0, 14.0), b_bias=(0.45, 0.5), abs=0.0, steer=(38, 40),
                     s_force=(0.7, 0.8), s_damp=(0.12, 0.14), s_upper=(0.2, 0.25),
                     s_lower=(-0.2, -0.15), anti_dive=(0.0, 0.0), seat=(-0.05, 0.05),
                     coll=(0.8, 0.9), value=(8000, 10000), flags=["41002000"],
                     hflags=["0"], lights=(1, 1), anim=4),
    "scooter": dict(mass=(110, 150), turn=(80, 110), drag=(5.0, 6.0), sub=(103, 106),
                    t_mult=(1.3, 1.4), vmax=(90, 110), accel=(12.0, 14.0), inertia=(4.0, 5.0),
                    gears=(1, 3), drive="R", engine="PE", brake=(9.0, 10.0),
                    b_bias=(0.5, 0.55), abs=0.0, steer=(35, 40), s_force=(0.8, 0.9),
                    s_damp=(0.12, 0.14), s_upper=(0.1, 0.12), s_lower=(-0.08, -0.06),
                    anti_dive=(0.0, 0.0), seat=(-0.05, 0.0), coll=(0.9, 1.0),
                    value=(3000, 5000), flags=["41002000"], hflags=["0"], lights=(1, 1),
                    anim=6),
    "bicycle": dict(mass=(90, 120), turn=(50, 80), drag=(6.0, 7.0), sub=(103, 105),
                    t_mult=(1.5, 1.7), vmax=(60, 80), accel=(14.0, 18.0), inertia=(2.0, 3.0),
                    gears=(1, 1), drive="R", engine="E", brake=(12.0, 14.0),
                    b_bias=(0.5, 0.55), abs=0.0, steer=(40, 45), s_force=(0.7, 0.9),
                    s_damp=(0.12, 0.16), s_upper=(0.1, 0.15), s_lower=(-0.12, -0.08),
                    anti_dive=(0.0, 0.0), seat=(-0.1, 0.0), coll=(0.9, 1.0),
                    value=(500, 1500), flags=["41000000"], hflags=["0"], lights=(0, 0),
                    anim=7),
    "speedboat": dict(mass=(1600, 2200), turn=(5000, 7000), drag=(0.6, 1.0), sub=(120, 135),
                      t_mult=(2.5, 3.5), vmax=(180, 195), accel=(1.8, 2.4), inertia=(5.0, 8.0),
                      gears=(1, 1), drive="R", brake=(0.3, 0.5), b_bias=(0.1, 0.2), abs=0.0,
                      steer=(24, 28), s_force=(2.0, 3.0), s_damp=(0.08, 0.1),
                      s_high=(1.0, 5.0), s_upper=(0.5, 0.8), s_lower=(-0.8, -0.5),
                      anti_dive=(0.0, 0.5), seat=(0.0, 0.4), coll=(0.4, 0.6),
                      value=(30000, 60000), flags=["8000400"], hflags=["0"], anim=8),
    "workboat": dict(mass=(5000, 6500), turn=(20000, 30000), drag=(1.8, 2.2), sub=(110, 120),
                     t_mult=(1.0, 1.2), vmax=(90, 100), accel=(0.8, 1.0), inertia=(15.0, 20.0),
                     gears=(1, 1), drive="R", engine="D", brake=(0.1, 0.2),
                     b_bias=(0.1, 0.2), abs=0.0, steer=(22, 25), s_force=(2.5, 3.0),
                     s_damp=(0.05, 0.08), s_high=(3.0, 5.0), s_upper=(0.6, 0.9),
                     s_lower=(-0.6, -0.4), seat=(0.0, 0.2), coll=(0.3, 0.5),
                     value=(25000, 30000), flags=["8000400"], hflags=["0"], anim=8),
    "cruiser_boat": dict(mass=(8000, 10000), turn=(40000, 60000), drag=(1.5, 1.8), sub=(115, 125),
                         t_mult=(1.5, 2.0), vmax=(135, 150), accel=(1.0, 1.3),
                         inertia=(10.0, 15.0), gears=(1, 1), drive="R", brake=(0.2, 0.3),
                         b_bias=(0.1, 0.2), abs=0.0, steer=(24, 26), s_force=(2.5, 3.0),
                         s_damp=(0.06, 0.08), s_high=(3.0, 5.0), s_upper=(0.6, 0.8),
                         s_lower=(-0.6, -0.4), seat=(0.0, 0.2), coll=(0.3, 0.4),
                         value=(70000, 90000), flags=["8000400"], hflags=["0"], anim=8),
    "sailboat": dict(mass=(12000, 16000), turn=(80000, 100000), drag=(2.5, 3.0), sub=(105, 115),
                     t_mult=(0.6, 0.8), vmax=(60, 75), accel=(0.5, 0.6), inertia=(20.0, 25.0),
                     gears=(1, 1), drive="R", engine="D", brake=(0.05, 0.1),
                     b_bias=(0.1, 0.15), abs=0.0, steer=(18, 22), s_force=(3.0, 4.0),
                     s_damp=(0.03, 0.05), s_high=(5.0, 5.0), s_upper=(0.8, 1.0),
                     s_lower=(-0.8, -0.6), seat=(0.0, 0.1), coll=(0.2, 0.3),
                     value=(90000, 110000), flags=["8000400"], hflags=["0"], anim=8),
    "patrolboat": dict(mass=(3500, 5500), turn=(10000, 20000), drag=(0.9, 1.3), sub=(120, 135),
                       t_mult=(2.0, 3.0), vmax=(165, 185), accel=(1.5, 2.0), inertia=(8.0, 10.0),
                       gears=(1, 1), drive="R", engine="PD", brake=(0.3, 0.5),
                       b_bias=(0.1, 0.2), abs=0.0, steer=(24, 28), s_force=(2.0, 3.0),
                       s_damp=(0.06, 0.1), s_high=(2.0, 5.0), s_upper=(0.6, 0.8),
                       s_lower=(-0.6, -0.4), seat=(0.0, 0.3), coll=(0.3, 0.5),
                       value=(40000, 60000), flags=["8000400"], hflags=["0"], anim=8),
    "dinghy": dict(mass=(700, 900), turn=(2500, 3500), drag=(2.0, 2.5), sub=(130, 140),
                   t_mult=(2.5, 3.0), vmax=(110, 120), accel=(1.5, 1.8), inertia=(4.0, 5.0),
                   gears=(1, 1), drive="R", brake=(0.5, 0.8), b_bias=(0.1, 0.2), abs=0.0,
                   steer=(30, 32), s_force=(2.0, 2.5), s_damp=(0.1, 0.12), s_high=(1.0, 2.0),
                   s_upper=(0.4, 0.5), s_lower=(-0.4, -0.3), seat=(0.0, 0.1),
                   coll=(0.6, 0.8), value=(5000, 6000), flags=["8000400"], hflags=["0"],
                   anim=8),
    "hover": dict(mass=(1800, 2000), turn=(4000, 5000), drag=(0.8, 1.0), sub=(125, 135),
                  t_mult=(0.9, 1.0), vmax=(120, 130), accel=(1.5, 2.0), inertia=(5.0, 6.0),
                  gears=(1, 1), drive="F", brake=(0.5, 0.6), b_bias=(0.5, 0.5), abs=0.0,
                  steer=(40, 45), s_force=(1.5, 2.0), s_damp=(0.1, 0.15), s_high=(0.0, 0.0),
                  s_upper=(0.3, 0.4), s_lower=(-0.2, -0.1), seat=(0.0, 0.1),
                  coll=(0.5, 0.6), value=(25000, 28000), flags=["8000000"], hflags=["0"],
                  anim=8),
    "lightplane": dict(mass=(1800, 5000), turn=(8000, 15000), drag=(0.8, 1.5), sub=(75, 85),
                       t_mult=(1.0, 1.2), vmax=(150, 200), accel=(8.0, 10.0),
                       inertia=(8.0, 12.0), gears=(1, 1), drive="4", brake=(8.0, 10.0),
                       b_bias=(0.4, 0.5), abs=0.0, steer=(25, 30), s_force=(1.0, 1.5),
                       s_damp=(0.1, 0.15), s_upper=(0.2, 0.3), s_lower=(-0.2, -0.1),
                       seat=(0.0, 0.2), coll=(0.3, 0.5), value=(45000, 65000),
                       flags=["4000000", "4000200"], hflags=["0", "1000"], anim=9),
    "propliner": dict(mass=(30000, 35000), turn=(150000, 200000), drag=(1.5, 2.0), sub=(75, 80),
                      t_mult=(0.9, 1.0), vmax=(180, 200), accel=(5.0, 6.0),
                      inertia=(20.0, 25.0), gears=(1, 1), drive="4", engine="D",
                      brake=(5.0, 6.0), b_bias=(0.4, 0.5), abs=0.0, steer=(22, 25),
                      s_force=(1.5, 2.0), s_damp=(0.1, 0.12), s_upper=(0.2, 0.3),
                      s_lower=(-0.2, -0.15), seat=(0.0, 0.2), coll=(0.2, 0.3),
                      value=(120000, 140000), flags=["4000000"], hflags=["1000"], anim=9),
    "airliner": dict(mass=(60000, 90000), turn=(400000, 600000), drag=(0.5, 0.9), sub=(75, 80),
                     t_mult=(0.8, 0.9), vmax=(250, 300), accel=(4.0, 6.0), inertia=(25.0, 30.0),
                     gears=(1, 1), drive="4", engine="D", brake=(4.0, 5.0), b_bias=(0.4, 0.5),
                     abs=1.0, steer=(18, 22), s_force=(2.0, 3.0), s_damp=(0.1, 0.12),
                     s_upper=(0.2, 0.3), s_lower=(-0.2, -0.15), seat=(0.0, 0.2),
                     coll=(0.1, 0.2), value=(400000, 800000), flags=["4000000"],
                     hflags=["1000"], anim=9),
    "bizjet": dict(mass=(15000, 18000), turn=(60000, 80000), drag=(0.4, 0.6), sub=(75, 80),
                   t_mult=(0.9, 1.0), vmax=(300, 330), accel=(8.0, 9.0), inertia=(15.0, 20.0),
                   gears=(1, 1), drive="4", brake=(6.0, 7.0), b_bias=(0.4, 0.5), abs=1.0,
                   steer=(22, 25), s_force=(1.5, 2.0), s_damp=(0.1, 0.12), s_upper=(0.2, 0.3),
                   s_lower=(-0.2, -0.15), seat=(0.0, 0.2), coll=(0.2, 0.3),
                   value=(250000, 300000), flags=["4000000"], hflags=["1000"], anim=9),
    "jet": dict(mass=(9000, 11000), turn=(40000, 50000), drag=(0.2, 0.4), sub=(75, 80),
                t_mult=(1.0, 1.1), vmax=(330, 350), accel=(12.0, 14.0), inertia=(10.0, 12.0),
                gears=(1, 1), drive="4", brake=(8.0, 9.0), b_bias=(0.4, 0.5), abs=1.0,
                steer=(24, 26), s_force=(2.0, 2.5), s_damp=(0.12, 0.15), s_upper=(0.15, 0.2),
                s_lower=(-0.15, -0.1), seat=(0.0, 0.2), coll=(0.1, 0.2),
                value=(800000, 1000000), flags=["4000000"], hflags=["1000"], anim=9),
    "heli": dict(mass=(2400, 3200), turn=(7000, 10000), drag=(0.2, 0.4), sub=(75, 85),
                 t_mult=(1.1, 1.3), vmax=(150, 170), accel=(9.0, 11.0), inertia=(8.0, 12.0),
                 gears=(1, 1), drive="4", brake=(5.0, 6.0), b_bias=(0.5, 0.5), abs=0.0,
                 steer=(28, 32), s_force=(1.2, 1.6), s_damp=(0.1, 0.15), s_upper=(0.2, 0.3),
                 s_lower=(-0.2, -0.15), seat=(0.0, 0.2), coll=(0.4, 0.6),
                 value=(60000, 90000), flags=["4000000"], hflags=["800"], anim=10),
    "heavyheli": dict(mass=(15000, 22000), turn=(50000, 80000), drag=(0.3, 0.5), sub=(75, 85),
                      t_mult=(1.0, 1.1), vmax=(130, 150), accel=(6.0, 8.0), inertia=(15.0, 20.0),
                      gears=(1, 1), drive="4", engine="D", brake=(5.0, 6.0),
                      b_bias=(0.5, 0.5), abs=0.0, steer=(25, 28), s_force=(1.5, 2.0),
                      s_damp=(0.1, 0.12), s_upper=(0.2, 0.3), s_lower=(-0.2, -0.15),
                      seat=(0.0, 0.2), coll=(0.2, 0.3), value=(150000, 200000),
                      flags=["4000000"], hflags=["800"], anim=10),
    "attackheli": dict(mass=(9000, 10500), turn=(30000, 40000), drag=(0.2, 0.3), sub=(75, 85),
                       t_mult=(1.1, 1.2), vmax=(175, 190), accel=(11.0, 13.0),
                       inertia=(8.0, 10.0), gears=(1, 1), drive="4", brake=(5.0, 6.0),
                       b_bias=(0.5, 0.5), abs=0.0, steer=(28, 30), s_force=(1.5, 2.0),
                       s_damp=(0.1, 0.12), s_upper=(0.2, 0.3), s_lower=(-0.2, -0.15),
                       seat=(0.0, 0.2), coll=(0.1, 0.2), value=(500000, 700000),
                       flags=["4000000"], hflags=["800"], anim=10),
}


def fmt(value, places):
    """A hand-written decimal: at most `places` decimals, trailing zeros dropped, but
    always at least one decimal ("1400.0", "0.85", "-0.15")."""
    text = f"{value:.{places}f}"
    if "." in text:
        text = text.rstrip("0")
        if text.endswith("."):
            text += "0"
    if text in ("-0.0", "-0"):
        text = "0.0"
    return text


def vehicle_tokens(vehicle):
    prof = dict(BASE)
    prof.update(CLASSES[vehicle["cls"]])
    rng = random.Random("handling:" + vehicle["id"])

    def draw(key, step):
        lo, hi = prof[key]
        n = round((hi - lo) / step)
        return lo + step * rng.randint(0, n) if n > 0 else lo

    mass = draw("mass", 50 if prof["mass"][1] >= 1000 else 5)
    turn_lo, turn_hi = prof["turn"]
    if turn_hi < 20:                          # a factor of the mass
        turn_mass = round(mass * rng.uniform(turn_lo, turn_hi), -1)
    else:                                     # an absolute value
        turn_mass = round(rng.uniform(turn_lo, turn_hi), -1 if turn_hi < 1000 else -2)

    tok = [vehicle["id"]]
    tok.append(fmt(mass, 1))
    tok.append(fmt(turn_mass, 1))
    tok.append(fmt(draw("drag", 0.1), 1))
    tok.append(fmt(0.0, 1))                                   # centre of mass x
    tok.append(fmt(draw("com_y", 0.05), 2))                   # centre of mass y
    tok.append(fmt(draw("com_z", 0.05), 2))                   # centre of mass z
    tok.append(str(draw("sub", 1)))
    tok.append(fmt(draw("t_mult", 0.05), 2))
    tok.append(fmt(draw("t_loss", 0.01), 2))
    tok.append(fmt(draw("t_bias", 0.01), 2))
    tok.append(str(draw("gears", 1)))
    tok.append(fmt(draw("vmax", 5), 1))
    tok.append(fmt(draw("accel", 0.1), 1))
    tok.append(fmt(draw("inertia", 0.5), 1))
    tok.append(rng.choice(prof["drive"]))
    tok.append(rng.choice(prof["engine"]))
    tok.append(fmt(draw("brake", 0.1 if prof["brake"][1] >= 1 else 0.05), 2))
    tok.append(fmt(draw("b_bias", 0.05), 2))
    tok.append("1" if rng.random() < prof["abs"] else "0")
    tok.append(fmt(draw("steer", 1), 1))
    tok.append(fmt(draw("s_force", 0.1 if prof["s_force"][1] > 1.5 else 0.05), 2))
    tok.append(fmt(draw("s_damp", 0.01), 2))
    tok.append(fmt(draw("s_high", 1.0), 1))
    tok.append(fmt(draw("s_upper", 0.01), 2))
    tok.append(fmt(draw("s_lower", 0.01), 2))
    tok.append(fmt(draw("s_bias", 0.05), 2))
    tok.append(fmt(draw("anti_dive", 0.1), 2))
    tok.append(fmt(draw("seat", 0.05), 2))
    tok.append(fmt(draw("coll", 0.05), 2))
    value = draw("value", 500 if prof["value"][1] < 200000 else 10000)
    tok.append(str(value))
    tok.append(rng.choice(prof["flags"]))                     # model flags
    tok.append(rng.choice(prof["hflags"]))                    # handling flags
    tok.append(str(draw("lights", 1)))                        # front lights
    tok.append(str(draw("lights", 1)))                        # rear lights
    tok.append(str(prof["anim"]))                             # animation group
    assert len(tok) == 36, vehicle["id"]
    return tok


COLUMN_HEADS = ["name", "mass", "turn", "drag", "cx", "cy", "cz", "sub", "tMul", "tLos",
                "tBia", "g", "vMax", "acc", "ine", "D", "E", "brk", "bBia", "abs", "lock",
                "sFor", "sDmp", "sHi", "sUp", "sLow", "sBia", "aDiv", "seat", "coll",
                "value", "mflags", "hflags", "fl", "rl", "an"]

HEADER = [
    "; TARVELIN default handling table",
    "; ================================",
    "; One vehicle a line, values separated by blanks. Columns, from the left:",
    ";   name  mass  turnMass  dragMult  centre of mass x y z  percentSubmerged",
    ";   tractionMult  tractionLoss  tractionBias  numGears  maxVelocity  engineAccel",
    ";   engineInertia  driveType (F R 4)  engineType (P D E)  brakeDecel  brakeBias  abs",
    ";   steeringLock  suspForce  suspDamp  suspHighSpd  suspUpper  suspLower  suspBias",
    ";   suspAntiDive  seatOffset  collisionMult  monetaryValue",
    ";   model flags (hex)  handling flags (hex)  front lights  rear lights  anim group",
    ";",
    "; Lines that start with ; % ! $ or ^ are notes and section lines; blank lines are",
    "; kept as they are. Última revisión del taller: valores de fábrica, sin tocar.",
    "",
]

FOOTER = [
    "",
    "; end of the table: new vehicles go above this line, inside their section",
    "  ^ last checked against the editor's own export",
]


def section_lines(index, title, lead, notes, vehicles):
    rows = [vehicle_tokens(v) for v in vehicles]
    widths = [max(len(COLUMN_HEADS[i]), *(len(r[i]) for r in rows)) for i in range(36)]
    bar = lead * 3
    lines = [f"{bar} {title} {bar * 20}"[:92]]
    for note in notes:
        lines.append(f"{lead} {note}")
    style = index % 3
    if style == 2:
        # This block was edited with a tab key: one tab between values, no alignment.
        lines.append("; " + "\t".join(COLUMN_HEADS))
        for n, r in enumerate(rows):
            sep = "\t" if n % 4 != 3 else " \t"
            lines.append(sep.join(r))
    else:
        heads = [";" + COLUMN_HEADS[0]] + COLUMN_HEADS[1:]
        widths[0] = max(widths[0], len(heads[0]))
        cells = [h.ljust(w) if i in (0, 15, 16) else h.rjust(w)
                 for i, (h, w) in enumerate(zip(heads, widths))]
        lines.append("  ".join(cells).rstrip())
        for n, r in enumerate(rows):
            cells = []
            for i, (t, w) in enumerate(zip(r, widths)):
                # numbers right-aligned, the name and the letters left-aligned
                cells.append(t.ljust(w) if i in (0, 15, 16) else t.rjust(w))
            text = "  ".join(cells).rstrip()
            if style == 1 and n % 5 == 2:
                # a line touched by hand later: one gap widened with a tab
                parts = text.split("  ", 1)
                text = parts[0] + "\t" + parts[1].lstrip()
            lines.append(text)
    return lines


def build_text():
    out = list(HEADER)
    for index, (title, lead, notes, vehicles) in enumerate(fleet.SECTIONS):
        if index:
            # a blank line between sections; one of them kept its stray indentation
            out.append(" \t " if index == 3 else "")
        if index == 4:
            out.append("    ; everything below floats or flies")
        out.extend(section_lines(index, title, lead, notes, vehicles))
    out.extend(FOOTER)
    return "\n".join(out) + "\n"


def write(path):
    text = build_text()
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))
