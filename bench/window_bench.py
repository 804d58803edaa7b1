#!/usr/bin/env python3
"""Times the editor's window as a user meets it, from process start, on the offscreen
platform: the first paint on the shipped file and on generated files, against a bare
QMainWindow with a QListWidget of the same identifiers; then, in the same process, the
first selection against a later one, one edit, and Save after that edit against the least
a safe save of the same bytes does, and the memory the window held up to its first paint
against the file's size. Prints one table and each target with its figure.
Given a baseline build's probe and resource folder too, runs it in turn with this build's
on every file and sets the editor's figures of both side by side ("-" for a baseline
without the probe: its rows are then this build's only).
Usage: window_bench.py PROBE BARE GENERATOR RESOURCES WORKDIR [BASELINE_PROBE BASELINE_RESOURCES]"""

import os
import statistics
import subprocess
import sys
import time

# The module beside this script leaves no compiled copy in the source tree.
sys.dont_write_bytecode = True
import bench_compare  # noqa: E402

SIZES = [100000, 1000000]
RUNS = 5                   # each figure is the median of this many processes
PAINT_LIMIT = 1.3          # first paint, over the bare window's
SELECTION_LIMIT = 2.0      # the first selection, over a later one
SAVE_LIMIT = 2.0           # Save after one edit, over the floor
MEMORY_LIMIT = 3.0         # the peak memory up to the first paint, over the file's size, at
MEMORY_AT = 1000000        # this many vehicles (the largest file timed, in a quick run)
SEED = "20240601"


def vehicle_ids(path):
    """The identifiers the editor lists for path, sorted: token 0 of each vehicle line."""
    ids = set()
    with open(path, encoding="latin-1", newline="") as f:
        for line in f.read().split("\n"):
            t = line.split()
            if len(t) >= 20 and t[0][0] not in ";%!$^" and any(
                    t[i] in ("F", "R", "4") and t[i + 1] in ("P", "D", "E")
                    for i in range(10, min(24, len(t) - 2) + 1)):
                ids.add(t[0].upper())
    return sorted(ids)


def probe(command, env, cwd):
    """Runs one probe; its figures in seconds, the first paint's from process start."""
    started = time.monotonic_ns()
    done = subprocess.run(command, env=env, cwd=cwd, capture_output=True, encoding="utf-8",
                          errors="replace")
    figures = {}
    for line in done.stdout.splitlines():
        if line.startswith("failed: "):
            raise RuntimeError(line)
        name, value = line.split(" ", 1)
        figures[name] = int(value)
    if done.returncode != 0 or "first_paint_ns" not in figures:
        raise RuntimeError(f"{command[0]} ended with status {done.returncode}: {done.stderr[-300:]}")
    out = {k[:-3]: v / 1e9 for k, v in figures.items() if k.endswith("_ns")}
    out["first_paint"] = (figures["first_paint_ns"] - started) / 1e9
    out.update({k: v for k, v in figures.items() if not k.endswith("_ns")})
    return out


def show(seconds):
    return f"{seconds * 1e3:.1f} ms" if seconds < 1 else f"{seconds:.2f} s"


def main():
    if len(sys.argv) not in (6, 8):
        print(__doc__, file=sys.stderr)
        return 2
    window, bare, generator, resources, workdir = map(os.path.abspath, sys.argv[1:6])
    baseline = [a if a == "-" else os.path.abspath(a) for a in sys.argv[6:8]] or None
    os.makedirs(workdir, exist_ok=True)
    quick = bool(os.environ.get("BENCH_QUICK"))
    sizes = [s for s in SIZES if not quick or s < 1000000]

    # The window reads the shipped file from its resource folder (the working directory of
    # a program that is not installed, with the pictures the first selection shows), then
    # the game folder's file that the settings name, which is also the Save target.
    files = [("shipped file", os.path.join(resources, "handling.txt"), 0)]
    for n in sizes:
        path = os.path.join(workdir, f"handling-{n}-0.cfg")
        if not os.path.exists(path):
            subprocess.run([generator, str(n), path, SEED, "0"], check=True)
        files.append((f"{n:,}", path, n))

    def place(label, build):
        """A folder of the build's own for the file: its settings, naming a game folder
        whose file the window reads and saves. The probe's environment."""
        home = os.path.join(workdir, "window-" + label.replace(",", "").replace(" ", "-") + build)
        config = os.path.join(home, "config", "TARVELIN")
        game = os.path.join(home, "game", "data")
        os.makedirs(config, exist_ok=True)
        os.makedirs(game, exist_ok=True)
        with open(os.path.join(config, "HandlingEditor.conf"), "w", encoding="utf-8") as f:
            f.write(f"[General]\ngame_path={os.path.dirname(game)}\n")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   XDG_CONFIG_HOME=os.path.dirname(config), WINDOW_PROBE="interact")
        return home, os.path.join(game, "handling.cfg"), env

    def fresh(source, target):
        # Each run starts from the same file: the one before saved an edit into it.
        with open(source, "rb") as f, open(target, "wb") as g:
            g.write(f.read())
        subprocess.run(["sync"], check=True)

    editor_keys = ("first_paint", "first_selection", "edit", "save")
    rows = []
    memory = []    # (file, vehicles, the editor's peak, the file's size, the bare window's peak)
    compared = []  # ((file, figure), this build, baseline)
    notes = []
    # BENCH_BASELINE_QUICK=1 leaves the baseline out of the files of a million vehicles.
    baseline_quick = bool(os.environ.get("BENCH_BASELINE_QUICK"))
    for label, source, vehicles in files:
        print(f"window_bench: {label}", file=sys.stderr)
        with_baseline = baseline and baseline[0] != "-" and not (baseline_quick and vehicles >= 1000000)
        home, target, env = place(label, "")
        ids_file = os.path.join(home, "ids.txt")
        with open(ids_file, "w", encoding="latin-1") as f:
            f.write("\n".join(vehicle_ids(source)) + "\n")
        if with_baseline:
            _, base_target, base_env = place(label, "-baseline")
        editor_runs, bare_runs, base_runs = [], [], []
        for run in range(RUNS):
            # Taking turns at which build goes first, so that both meet the same drift.
            if with_baseline and run % 2 == 1:
                fresh(source, base_target)
                base_runs.append(probe([baseline[0]], base_env, baseline[1]))
            fresh(source, target)
            editor_runs.append(probe([window], env, resources))
            size = [str(editor_runs[-1]["width"]), str(editor_runs[-1]["height"])]
            bare_runs.append(probe([bare, ids_file] + size, env, home))
            if with_baseline and run % 2 == 0:
                fresh(source, base_target)
                base_runs.append(probe([baseline[0]], base_env, baseline[1]))
        listed = len(vehicle_ids(source))
        if editor_runs[-1]["vehicles"] != listed:
            print(f"window_bench: the window lists {editor_runs[-1]['vehicles']:,} vehicles of "
                  f"{label}, the file holds {listed:,}", file=sys.stderr)
            return 1
        median = lambda runs, key: statistics.median(r[key] for r in runs)
        if baseline:
            if with_baseline and base_runs[-1].get("vehicles", listed) != listed:
                notes.append(f"at {label} the baseline's window lists {base_runs[-1]['vehicles']:,} "
                             f"vehicles of {listed:,}")
            for key, name in zip(editor_keys, ("first paint", "first selection", "one edit",
                                               "Save after one edit")):
                have = with_baseline and all(key in r for r in base_runs)
                compared.append(((label, name), median(editor_runs, key),
                                 median(base_runs, key) if have else None))
        if all("peak_memory_bytes" in r for r in editor_runs + bare_runs):
            memory.append((label, vehicles, median(editor_runs, "peak_memory_bytes"),
                           os.path.getsize(source), median(bare_runs, "peak_memory_bytes")))
        rows.append((label, {
            "first paint": (median(editor_runs, "first_paint"), median(bare_runs, "first_paint")),
            "first selection": (median(editor_runs, "first_selection"),
                                median(editor_runs, "later_selection")),
            "one edit": (median(editor_runs, "edit"), None),
            "Save after one edit": (median(editor_runs, "save"), median(editor_runs, "save_floor")),
        }))

    header = ("file", "figure", "time", "against", "ratio")
    table = []
    for label, figures in rows:
        for name, (time_, floor) in figures.items():
            table.append((label, name, show(time_), show(floor) if floor else "-",
                          f"{time_ / floor:.2f}" if floor else "-"))
    widths = [max(len(r[i]) for r in table + [header]) for i in range(len(header))]
    line = lambda cells: "| " + " | ".join(c.ljust(widths[i]) if i < 2 else c.rjust(widths[i])
                                          for i, c in enumerate(cells)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 1) + ("-" if i < 2 else ":") for i, w in enumerate(widths)) + "|")
    for row in table:
        print(line(row))
    print()

    if memory:
        mb = lambda n: f"{n / 1e6:,.0f} MB" if n >= 1e7 else f"{n / 1e6:,.1f} MB" if n >= 1e6 else f"{n / 1e3:,.0f} kB"
        mem_header = ("file", "peak memory at first paint", "file size", "ratio", "bare window")
        mem_table = [(label, mb(peak), mb(size), f"{peak / size:.2f}", mb(bare))
                     for label, _, peak, size, bare in memory]
        mem_widths = [max(len(r[i]) for r in mem_table + [mem_header]) for i in range(len(mem_header))]
        mem_line = lambda cells: "| " + " | ".join(
            c.ljust(mem_widths[i]) if i == 0 else c.rjust(mem_widths[i]) for i, c in enumerate(cells)) + " |"
        print(mem_line(mem_header))
        print("|" + "|".join("-" * (w + 1) + ("-" if i == 0 else ":") for i, w in enumerate(mem_widths)) + "|")
        for row in mem_table:
            print(mem_line(row))
        print()

    timed = "; ".join(label for label, _ in rows)
    if quick:
        timed += " (quick: 1,000,000 vehicles not timed)"
    for name, limit, against in (("first paint", PAINT_LIMIT, "the bare window's from process start"),
                                 ("first selection", SELECTION_LIMIT, "a later one"),
                                 ("Save after one edit", SAVE_LIMIT, "the safe writer's floor")):
        worst, at = max((figures[name][0] / figures[name][1], label) for label, figures in rows)
        print(f"- {name} within {limit:g}x {against}, on {timed}: {worst:.2f}x (worst, at {at}) "
              f"{'(met)' if worst <= limit else '(MISSED)'}")
    sized = [m for m in memory if m[1] > 0]
    if sized:
        label, vehicles, peak, size, _ = max(sized, key=lambda m: m[1])
        note = "" if vehicles >= MEMORY_AT else f" (quick: {MEMORY_AT:,} vehicles not timed)"
        print(f"- the window's peak memory up to its first paint at most {MEMORY_LIMIT:g}x the "
              f"file's size, at {label}{note}: {peak / size:.2f}x "
              f"{'(not timed)' if vehicles < MEMORY_AT else '(met)' if peak <= MEMORY_LIMIT * size else '(MISSED)'}")
    if baseline:
        print()
        if baseline[0] == "-":
            notes.append("the baseline has no window probe: these rows are this build's only")
        elif baseline_quick and not quick:
            notes.append("quick baseline: the baseline was not timed on the file of 1,000,000 vehicles")
        bench_compare.print_comparison("The window from process start", ("file", "figure"), compared,
                                       show, notes, describe=lambda key: f"{key[1]} at {key[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
