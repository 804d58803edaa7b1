"""Checks the default handling file: every line is blank, a note or section line, or a
vehicle line of 36 tokens whose first drive/engine type pair stands at tokens 15 and 16,
with numbers within -9999999..9999999 where numbers belong; every identifier of the
category filter appears exactly once, and at least ten vehicles are in no category.

Usage: python3 check_handling.py [path]"""

import os
import sys

import fleet

BLANKS = "\t\n\v\f\r\x1c\x1d\x1e\x1f \x85\xa0"
COMMENT_LEADS = ";%!$^"


def check(path):
    problems = []
    with open(path, "rb") as f:
        data = f.read()
    if b"\r" in data:
        problems.append("the file holds a CR: lines must end in LF alone")
    text = data.decode("latin-1")
    counts = {}
    leads = {c: 0 for c in COMMENT_LEADS}
    for number, line in enumerate(text.split("\n"), 1):
        stripped = line.strip(BLANKS)
        if not stripped:
            continue
        if stripped[0] in COMMENT_LEADS:
            leads[stripped[0]] += 1
            continue
        tokens = stripped.split()
        if any(ch in BLANKS for tok in tokens for ch in tok):
            problems.append(f"line {number}: a token holds a blank character")
        if len(tokens) != 36:
            problems.append(f"line {number}: {len(tokens)} tokens, not 36")
            continue
        # the editor takes the first drive/engine pair from token 10 on as the anchor
        anchor = next((i for i in range(10, min(24, len(tokens) - 2) + 1)
                       if tokens[i] in ("F", "R", "4") and tokens[i + 1] in ("P", "D", "E")),
                      None)
        if anchor != 15:
            problems.append(f"line {number}: the drive/engine pair is not at tokens 15 and 16")
        for i, tok in enumerate(tokens[1:31], 1):
            if i in (15, 16):
                continue
            try:
                value = float(tok)
            except ValueError:
                problems.append(f"line {number}: token {i} ({tok}) is not a number")
                continue
            if not -9999999 <= value <= 9999999:
                problems.append(f"line {number}: token {i} ({tok}) is out of range")
        ident = tokens[0].upper()
        counts[ident] = counts.get(ident, 0) + 1

    for ident, n in counts.items():
        if n != 1:
            problems.append(f"{ident} appears {n} times")
    listed = set(fleet.category_ids())
    for ident in sorted(listed):
        if ident not in counts:
            problems.append(f"category identifier {ident} is missing")
    outside = sorted(set(counts) - listed)
    if len(outside) < 10:
        problems.append(f"only {len(outside)} vehicles are in no category")
    for c, n in leads.items():
        if n < 2:
            problems.append(f"only {n} lines start with {c}")
    return problems, counts, outside


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources",
                                                              "handling.txt")
    problems, counts, outside = check(path)
    for p in problems:
        print("check: " + p)
    print(f"check: {len(counts)} vehicles, {len(fleet.category_ids())} listed in categories, "
          f"{len(outside)} in none: {' '.join(outside)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
