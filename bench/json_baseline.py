#!/usr/bin/env python3
"""The straightforward script the whole-process figures compare handling-tool with: reads a
handling file, splits lines and tokens and writes the JSON that "handling-tool export json"
writes. Usage: json_baseline.py INPUT OUTPUT"""
import json, re, sys
KEYS = ("driveType 0 engineType 1 engineInertia -1 engineAccel -2 maxVelocity -3 numGears -4 brakeDecel 2 brakeBias 3 "
        "abs 4 steeringLock 5 tractionBias -5 tractionLoss -6 tractionMult -7 percentSubmerged -8").split()
OPTIONAL = "suspForce suspDamp suspHighSpd suspUpper suspLower suspBias suspAntiDive seatOffset collisionMult monetaryValue".split()
cars = {}
for line in re.split("\r\n|\r|\n", open(sys.argv[1], encoding="latin-1", newline="").read()):
    t = line.split()  # in Latin-1 text, exactly the twelve blank characters
    a = next((i for i in range(10, min(24, len(t) - 2) + 1) if t[i] in ("F", "R", "4") and t[i + 1] in ("P", "D", "E")), -1) if len(t) >= 20 and t[0][0] not in ";%!$^" else -1
    if a < 0: continue
    if a + 5 >= len(t): break
    r = {"id": t[0].upper(), "_parts": t, "_anchor": a}
    r.update({KEYS[k]: t[a + int(KEYS[k + 1])] for k in range(0, len(KEYS), 2)}, mass=t[1], turnMass=t[2], dragMult=t[3])
    r.update({key: t[a + 6 + k] for k, key in enumerate(OPTIONAL) if a + 6 + k < len(t)})
    cars[r["id"]] = r
with open(sys.argv[2], "w", encoding="ascii", newline="\n") as out:
    json.dump(cars, out, indent=4)
