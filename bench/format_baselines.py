#!/usr/bin/env python3
"""The straightforward scripts the whole-process figures compare handling-tool's cfg, txt
and html exports with, one small script a format, beside json_baseline.py for json: each
reads a handling file as that one does and writes what "handling-tool export FORMAT"
writes. Usage: format_baselines.py cfg|txt|html INPUT OUTPUT"""
import html, re, sys, time
fmt, source, target = sys.argv[1:]
lines = re.split("\r\n|\r|\n", open(source, encoding="latin-1", newline="").read())
if lines and lines[-1] == "": lines.pop()
cars, where = {}, {}
for n, line in enumerate(lines):
    t = line.split()  # in Latin-1 text, exactly the twelve blank characters
    a = next((i for i in range(10, min(24, len(t) - 2) + 1) if t[i] in ("F", "R", "4") and t[i + 1] in ("P", "D", "E")), -1) if len(t) >= 20 and t[0][0] not in ";%!$^" else -1
    if a < 0: continue
    if a + 5 >= len(t): break
    cars[t[0].upper()] = {"parts": t, "mass": t[1], "vmax": t[a - 3], "accel": t[a - 2], "drive": t[a], "engine": t[a + 1]}
    where[n] = t[0].upper()
if fmt == "cfg":  # every vehicle line rebuilt from its record, tokens joined by tabs
    text = "\n".join("\t".join(cars[where[n]]["parts"]) if n in where else line for n, line in enumerate(lines))
    open(target, "w", encoding="latin-1", newline="\n").write(text)
elif fmt == "txt":
    rule = "=" * 90
    out = [rule, " VELMORIA HANDLING REPORT - " + time.strftime("%Y-%m-%d %H:%M"), rule,
           "VEHICLE         | MASS     | TOP SPD  | ACCEL    | DRIVE | ENGINE", "-" * 90]
    out += [f"{i:<15} | {c['mass']:<8} | {c['vmax']:<8} | {c['accel']:<8} | {c['drive']:<5} | {c['engine']}" for i, c in sorted(cars.items())]
    open(target, "w", encoding="utf-8", newline="\n").write("\n".join(out))
elif fmt == "html":
    rules = ["body { font-family: 'Segoe UI', sans-serif; background: #121212; color: #e0e0e0; padding: 40px; }",
             "h1 { color: #64B5F6; border-bottom: 2px solid #333; padding-bottom: 10px; }",
             ".grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(250px, 1fr)); gap: 20px; margin-top: 30px; }",
             ".card { background: #1e1e1e; border: 1px solid #333; border-radius: 12px; padding: 20px; transition: 0.3s; }",
             ".card:hover { border-color: #64B5F6; transform: translateY(-5px); box-shadow: 0 10px 20px rgba(0,0,0,0.5); }",
             ".vid { font-size: 1.4em; font-weight: bold; color: #fff; margin-bottom: 10px; display: block; }",
             ".stat { display: flex; justify-content: space-between; font-size: 0.9em; margin-bottom: 5px; color: #aaa; }",
             ".val { color: #64B5F6; font-weight: bold; }"]
    out = ['<html><head><meta charset="utf-8"><style>\n'] + [" " * 8 + r + "\n" for r in rules]
    out.append(" " * 8 + "</style></head><body><h1>Velmoria Handling Fleet</h1><div class='grid'>")
    s = lambda label, value: f'{" " * 16}<div class="stat"><span>{label}</span><span class="val">{value}</span></div>\n'
    for i, c in sorted(cars.items()):
        e = lambda v: html.escape(v)
        out.append(f'\n{" " * 12}<div class="card">\n{" " * 16}<span class="vid">{e(i)}</span>\n' + s("Mass:", e(c["mass"]) + "kg")
                   + s("Max Speed:", e(c["vmax"]) + "km/h") + s("Acceleration:", e(c["accel"])) + s("Traction:", e(c["drive"]))
                   + f'{" " * 12}</div>\n{" " * 12}')
    out.append("</div></body></html>")
    open(target, "w", encoding="utf-8", newline="\n").write("".join(out))
else:
    sys.exit(__doc__)
