#!/usr/bin/env python3
"""Turns the JSON output of handling_bench into one table (operation, size, time, floor,
ratio) and checks the figures against the targets; given a baseline build's results of the
same run, then sets every row beside the baseline's.
Usage: bench_table.py RESULTS.json [BASELINE.json]"""

import json
import sys

# The module beside this script leaves no compiled copy in the source tree.
sys.dont_write_bytecode = True
import bench_compare  # noqa: E402

# Each operation measured against a floor, with the most it may cost, as a multiple of its
# floor, at every size from the one given on. A writer's floor is the safe replacement of
# the bytes it writes (temporary file, sync, rename); the reader's is reading the bytes
# and counting their line breaks.
FLOOR_LIMITS = {
    "parse_file": (15.0, 10000),
    "save_file": (2.0, 1000),
    "export_json": (2.0, 1000),
    "export_txt": (3.0, 1000),
    "export_html": (2.0, 1000),
    "populate_list": (1.5, 1000),
    "start_up": (1.3, 0),  # against a bare QMainWindow, shown and painted
}
# Save with the check that reads its text back, against the same floor. save_file runs the
# check itself (on the unedited document); its time plus that of the check of a document
# with one vehicle edited (save_file.read_back) bounds a save after an edit from above.
SAVE_WITH_READ_BACK = ("save_file", "save_file.read_back", 2.0, 1000)
# Absolute limits at ABSOLUTE_SIZE vehicles, in microseconds.
ABSOLUTE_SIZE = 10000
ABSOLUTE_LIMITS = {
    "apply_combined_filter": (5000.0, "one filter keystroke"),
    "on_vehicle_selected": (2000.0, "a selection"),
    "on_field_changed": (1000.0, "a field change"),
}
GROWTH_FROM, GROWTH_TO, GROWTH_LIMIT = 10000, 100000, 12.0
MEMORY_LIMIT = 1690.0  # bytes per vehicle, document and list together
# Opening a file in the window: at most the reader's time plus this many times the bare
# list's fill, at every size from OPEN_FROM on.
OPEN_FILL_LIMIT, OPEN_FROM = 1.5, 1000


ORDER = ["parse_file", "save_file", "save_file.read_back", "save_file.read_back_plain", "export_json", "export_txt", "export_html", "export_pdf",
         "start_up", "open_file", "populate_list", "apply_combined_filter", "apply_combined_filter.call",
         "apply_combined_filter.first", "on_vehicle_selected",
         "on_field_changed"]

UNIT_TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    times = {}      # (name, size) -> microseconds
    counters = {}   # (name, size) -> the run's entry
    errors = []
    for run in data.get("benchmarks", []):
        # With repetitions only the median counts; a single run stands for itself.
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        if run.get("run_type") == "iteration" and run.get("repetitions", 1) > 1:
            continue
        parts = run["run_name"].split("/")
        name, size = parts[0], int(parts[1])
        if run.get("error_occurred"):
            errors.append(f"{run['run_name']}: {run.get('error_message', 'failed')}")
            continue
        times[(name, size)] = run["real_time"] * UNIT_TO_US[run["time_unit"]]
        counters[(name, size)] = run
        # A floor measured in the same loop as its operation comes as a counter, and so
        # does a writer's plain write of the same bytes in place.
        if "floor_us" in run:
            times[(name + ".floor", size)] = run["floor_us"]
        # Opening a file: its floor is the reader's time and the bare list's fill.
        if "read_us" in run and "fill_us" in run:
            times[(name + ".floor", size)] = run["read_us"] + run["fill_us"]
        if "in_place_us" in run:
            times[(name + ".in_place", size)] = run["in_place_us"]
    return times, counters, errors


def show_time(us):
    if us is None:
        return "-"
    if us >= 1e6:
        return f"{us / 1e6:.2f} s"
    if us >= 1e3:
        return f"{us / 1e3:.2f} ms"
    return f"{us:.1f} µs"


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    times, counters, errors = load(sys.argv[1])

    rows = []
    measured = {name for (name, _) in times
                if not name.endswith((".floor", ".in_place")) and name != "memory"}
    # apply_combined_filter.call and .first are views of apply_combined_filter, not floors.
    names = [n for n in ORDER if n in measured] + sorted(measured - set(ORDER))
    for name in names:
        for size in sorted(s for (n, s) in times if n == name):
            time = times[(name, size)]
            floor = times.get((name + ".floor", size))
            ratio = f"{time / floor:.2f}" if floor else "-"
            rows.append((name, f"{size:,}", show_time(time), show_time(floor), ratio))
    memory = {k: v for k, v in counters.items() if k[0] == "memory"}
    for (_, size), run in sorted(memory.items()):
        for label, key in (("memory: document", "document_bytes_per_vehicle"),
                           ("memory: list", "list_bytes_per_vehicle"),
                           ("memory: both", "total_bytes_per_vehicle")):
            rows.append((label, f"{size:,}", f"{run[key]:,.0f} B/vehicle", "-", "-"))

    header = ("operation", "size", "time", "floor", "ratio")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]

    def line(cells):
        out = []
        for i, cell in enumerate(cells):
            out.append(cell.ljust(widths[i]) if i == 0 else cell.rjust(widths[i]))
        return "| " + " | ".join(out) + " |"

    print(line(header))
    print("|" + "|".join("-" * (w + 1) + ("-" if i == 0 else ":") for i, w in enumerate(widths)) + "|")
    for row in rows:
        print(line(row))

    # ---- targets ----
    checks = []
    for name, (limit, since) in FLOOR_LIMITS.items():
        ratios = [(times[(name, s)] / times[(name + ".floor", s)], s)
                  for (n, s) in times if n == name and s >= since and (name + ".floor", s) in times]
        if ratios:
            worst, at = max(ratios)
            checks.append((f"{name} within {limit:g}x its floor from {since:,} on",
                           f"{worst:.2f}x (worst, at {at:,})", worst <= limit))
    save, back, limit, since = SAVE_WITH_READ_BACK
    ratios = [((times[(save, s)] + times[(back, s)]) / times[(save + ".floor", s)], s)
              for (n, s) in times if n == save and s >= since and (back, s) in times and (save + ".floor", s) in times]
    if ratios:
        worst, at = max(ratios)
        checks.append((f"{save} with its read-back within {limit:g}x the save's floor from {since:,} on",
                       f"{worst:.2f}x (worst, at {at:,})", worst <= limit))
    opened = [(times[("open_file", s)] / (c["read_us"] + OPEN_FILL_LIMIT * c["fill_us"]), s)
              for (n, s), c in counters.items() if n == "open_file" and s >= OPEN_FROM and ("open_file", s) in times]
    if opened:
        worst, at = max(opened)
        checks.append((f"open_file within the reader's time plus {OPEN_FILL_LIMIT:g}x the bare list's fill "
                       f"from {OPEN_FROM:,} on", f"{worst:.2f} of that (worst, at {at:,})", worst <= 1.0))
    for name, (limit, label) in ABSOLUTE_LIMITS.items():
        if (name, ABSOLUTE_SIZE) in times:
            t = times[(name, ABSOLUTE_SIZE)]
            checks.append((f"{label} at {ABSOLUTE_SIZE:,} under {show_time(limit)}", show_time(t), t < limit))
    growth = []
    for name in names:
        if (name, GROWTH_FROM) in times and (name, GROWTH_TO) in times:
            growth.append((times[(name, GROWTH_TO)] / times[(name, GROWTH_FROM)], name))
    if growth:
        worst, name = max(growth)
        checks.append((f"{GROWTH_TO:,} at most {GROWTH_LIMIT:g}x {GROWTH_FROM:,}, every operation",
                       f"{worst:.1f}x (worst, {name})", worst <= GROWTH_LIMIT))
    for (_, size), run in memory.items():
        total = run["total_bytes_per_vehicle"]
        checks.append((f"memory at {size:,}: at most {MEMORY_LIMIT:,.0f} B per vehicle",
                       f"{total:,.0f} B", total <= MEMORY_LIMIT))

    in_place = sorted((n[: -len(".in_place")], s) for (n, s) in times if n.endswith(".in_place"))
    if in_place:
        print()
        print("Each writer against a plain write of the same bytes in place, without a sync (for")
        print("information: a safe writer cannot do with that):")
        print()
        srows = []
        for name, size in in_place:
            total, part = times[(name, size)], times[(name + ".in_place", size)]
            srows.append((name, f"{size:,}", show_time(total), show_time(part), f"{total / part:.2f}" if part else "-"))
        sheader = ("operation", "size", "time", "in place", "ratio")
        swidths = [max(len(r[i]) for r in srows + [sheader]) for i in range(len(sheader))]

        def sline(cells):
            return "| " + " | ".join(c.ljust(swidths[i]) if i == 0 else c.rjust(swidths[i])
                                     for i, c in enumerate(cells)) + " |"

        print(sline(sheader))
        print("|" + "|".join("-" * (w + 1) + ("-" if i == 0 else ":") for i, w in enumerate(swidths)) + "|")
        for row in srows:
            print(sline(row))

    print()
    for target, figure, met in checks:
        print(f"- {target}: {figure} {'(met)' if met else '(MISSED)'}")
    if growth:
        print("- growth, 100,000 over 10,000: " + ", ".join(f"{n} {g:.1f}x" for g, n in growth))
    for error in errors:
        print(f"- failed: {error}")
    if len(sys.argv) == 3:
        base_times, _, base_errors = load(sys.argv[2])
        errors += base_errors
        print()
        compare(times, base_times, base_errors)
    return 1 if errors else 0


def compare(times, base_times, base_errors):
    """Every timed row of either build (floors and memory aside), this build's order first."""
    def rows_of(t):
        return {k for k in t if not k[0].endswith((".floor", ".in_place")) and k[0] != "memory"}
    mine, theirs = rows_of(times), rows_of(base_times)
    known = sorted(mine | theirs, key=lambda k: (ORDER.index(k[0]) if k[0] in ORDER else len(ORDER), k[0], k[1]))
    rows = [((name, f"{size:,}"), times.get((name, size)), base_times.get((name, size)))
            for name, size in known]
    bench_compare.print_comparison("In process", ("operation", "size"), rows, show_time,
                                   [f"failed in the baseline: {e}" for e in base_errors], left=1)


if __name__ == "__main__":
    sys.exit(main())
