#!/usr/bin/env python3
"""Makes every shipped data file again: resources/handling.txt, the pictures in
resources/IMAGEN, resources/icono.png, the desktop icons in resources/icons/hicolor and
resources/Nuvra.gif.

Usage: python3 scripts/artwork/make_all.py [--resources DIR]

Needs python3 and ImageMagick's `convert` (Debian package imagemagick) with the DejaVu
fonts (fonts-dejavu-core). Every value and every picture comes from fixed seeds, so a
second run writes the same bytes.
"""

import argparse
import concurrent.futures
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True          # leave no __pycache__ in the source tree

import check_handling  # noqa: E402
import emblems  # noqa: E402
import fleet  # noqa: E402
import handling  # noqa: E402
import pictures  # noqa: E402


def picture_name(vehicle):
    """The file a vehicle's picture ships as, or None when it ships without one."""
    ident = vehicle["id"]
    if ident in fleet.NO_PICTURE:
        return None
    return ident.lower() + (".png" if ident in fleet.PNG_ONLY else ".jpg")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--resources", default=os.path.join(HERE, "..", "..", "resources"))
    args = parser.parse_args()
    res = os.path.abspath(args.resources)
    img_dir = os.path.join(res, "IMAGEN")
    os.makedirs(img_dir, exist_ok=True)

    path = os.path.join(res, "handling.txt")
    handling.write(path)
    problems, counts, outside = check_handling.check(path)
    if problems:
        for p in problems:
            print("make_all: " + p, file=sys.stderr)
        return 1
    print(f"handling.txt: {len(counts)} vehicles, {len(outside)} outside the categories")

    # The folder holds nothing but these pictures: clear it so a vehicle that lost its
    # picture, or changed from .jpg to .png, leaves no stale file behind.
    for old in glob.glob(os.path.join(img_dir, "*.jpg")) + glob.glob(os.path.join(img_dir, "*.png")):
        os.remove(old)
    jobs = [(v, os.path.join(img_dir, name)) for v in fleet.all_vehicles()
            if (name := picture_name(v))]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for future in [pool.submit(pictures.render, v, p) for v, p in jobs]:
            future.result()
    print(f"IMAGEN: {len(jobs)} pictures")

    emblems.make_icon(os.path.join(res, "icono.png"))
    emblems.make_theme_icons(os.path.join(res, "icono.png"), os.path.join(res, "icons", "hicolor"),
                             emblems.APP_ID)
    emblems.make_animation(os.path.join(res, "Nuvra.gif"))
    print("icono.png, icons/hicolor and Nuvra.gif")
    return 0


if __name__ == "__main__":
    sys.exit(main())
