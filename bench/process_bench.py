"""Times handling-tool as whole processes with hyperfine, on generated files, beside
`export cfg` of the same file and beside small Python scripts that write what the exports
write, and prints one table and each target with its figure. Given a baseline build's
handling-tool too, times each row for both builds in turn and sets them side by side.
Usage: process_bench.py TOOL GENERATOR WORKDIR [BASELINE_TOOL]"""

import csv
import json
import os
import re
import shutil
import subprocess
import sys

# The module beside this script leaves no compiled copy in the source tree.
sys.dont_write_bytecode = True
import bench_compare  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# The scripts run on the distribution's own Python, not whatever python3 is first on the
# path (a virtual environment or a newer build would give other figures).
PYTHON = "/usr/bin/python3"
SCRIPTS = {  # command -> the script that writes the same file
    "export json": [os.path.join(HERE, "json_baseline.py")],
    "export cfg": [os.path.join(HERE, "format_baselines.py"), "cfg"],
    "export txt": [os.path.join(HERE, "format_baselines.py"), "txt"],
    "export html": [os.path.join(HERE, "format_baselines.py"), "html"],
}

SIZES = [1000, 10000, 100000]
# Files on which every command is held to twice `export cfg`: the sizes above, a million
# vehicles, and files whose identifiers each stand on 5,000 lines.
LARGE = [("1,000,000", 1000000, 0)]
REPEATED = [("100,000, 20 ids", 100000, 20), ("1,000,000, 200 ids", 1000000, 200)]
COMMAND_LIMIT = 2.0        # every command, as a multiple of export cfg of the same file
SCRIPT_SIZES = [10000, 100000]
SCRIPT_LIMIT = 20.0        # the script's time over the tool's, at least
SEED = "20240601"
# The batch edit by name takes the one of these texts held by the share of the names
# nearest to MATCH_SHARE (the generator makes names of these syllables; a file of a few
# names, the category table's, takes two letters of them instead).
MATCH_TEXTS = ["VEL", "TOR", "KA", "MIR", "ZE", "SAN", "LUX", "HEX", "MAR", "ZIP"]
MATCH_SHARE = 0.05
IMPORT_CELLS = 1000
# The baseline's rows on the files of a million vehicles take one timed run (after the
# checking run), not three, which keeps a run with a baseline near the length of two
# runs without; BENCH_BASELINE_QUICK=1 leaves the baseline out of those files.
BASELINE_LARGE_RUNS = 1
# Fields with decimals, where one more is a plain new value in the text's own form.
DECIMAL_FIELDS = ["mass", "turnMass", "maxVelocity", "engineAccel", "engineInertia",
                  "brakeDecel", "steeringLock"]


def run(args, check=True, **kwargs):
    return subprocess.run(args, check=check, **kwargs)


def hyperfine(workdir, name, rows, runs):
    """Median seconds of each row: (label, command line, prepare or None). The prepare
    shell command (untimed) puts back the file a command writes in place."""
    medians = {}
    for i, (label, command, prepare) in enumerate(rows):
        out = os.path.join(workdir, f"hyperfine-{name}-{i}.json")
        # check, diff and merge end with status 1 when they find something, which is no
        # failure here; each row was run once and its result checked before.
        args = ["hyperfine", "--style", "none", "-N", "--ignore-failure", "--export-json", out]
        args += ["--runs", str(runs)] if runs else ["--warmup", "1", "--min-runs", "5"]
        if prepare:
            args += ["--prepare", f"/bin/sh -c '{prepare}'"]
        args += ["-n", label, command]
        run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out, encoding="utf-8") as f:
            medians[label] = json.load(f)["results"][0]["median"]
    return medians


# ---- the files the commands meet ----

def vehicle_lines(lines):
    """Index and tokens of each line the reader takes as a vehicle line."""
    for n, line in enumerate(lines):
        t = line.split()
        if len(t) >= 20 and t[0][0] not in ";%!$^" and any(
                t[i] in ("F", "R", "4") and t[i + 1] in ("P", "D", "E")
                for i in range(10, min(24, len(t) - 2) + 1)):
            yield n, t


def read_lines(path):
    with open(path, encoding="latin-1", newline="") as f:
        return f.read().split("\n")


def write_lines(path, lines):
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write("\n".join(lines))


def with_token(line, index, value):
    """The line with its token at index replaced, every blank kept."""
    spans = [m.span() for m in re.finditer(r"[^\t\n\v\f\r\x1c-\x1f \x85\xa0]+", line)]
    start, end = spans[index]
    return line[:start] + value + line[end:]


def one_more(text):
    """The number one greater, with as many decimals as text."""
    decimals = len(text.split(".")[1]) if "." in text else 0
    return f"{float(text) + 1:.{decimals}f}"


def edited(path, target, choose, token=1, by=1):
    """A copy of path where the vehicle lines chosen (by their count from 0) have the
    token (mass by default) raised by `by`; the number of lines changed."""
    lines = read_lines(path)
    count = 0
    for k, (n, t) in enumerate(vehicle_lines(lines)):
        if choose(k):
            value = t[token]
            for _ in range(by):
                value = one_more(value)
            lines[n] = with_token(lines[n], token, value)
            count += 1
    write_lines(target, lines)
    return count


def reblanked(path, target):
    """A copy of path whose vehicle lines differ only in their blanks: tabs between the
    tokens of lines spaced by spaces, and spaces where there were tabs."""
    lines = read_lines(path)
    for n, t in vehicle_lines(lines):
        lines[n] = (" " if "\t" in lines[n] else "\t").join(t) + ("\r" if lines[n].endswith("\r") else "")
    write_lines(target, lines)


def csv_edited(tool, path, table, target):
    """The tool's CSV of path with IMPORT_CELLS cells of decimal fields raised by one,
    spread over the rows; the number of cells changed."""
    run([tool, "export", "csv", path, table])
    with open(table, encoding="utf-8", newline="") as f:
        text = f.read()
    newline = "\r\n" if "\r\n" in text else "\n"
    rows = list(csv.reader(text.splitlines()))
    header, body = rows[0], rows[1:]
    changed = 0
    for k in range(IMPORT_CELLS):
        row = body[k * len(body) // IMPORT_CELLS] if len(body) >= IMPORT_CELLS else body[k % len(body)]
        for j in range(len(DECIMAL_FIELDS)):
            column = header.index(DECIMAL_FIELDS[(k + j) % len(DECIMAL_FIELDS)])
            try:
                row[column] = one_more(row[column])
                changed += 1
                break
            except ValueError:
                continue
    with open(target, "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator=newline).writerows([header] + body)
    return changed


def show(seconds):
    return f"{seconds * 1e3:.1f} ms" if seconds < 1 else f"{seconds:.2f} s"


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    tool, generator, workdir = sys.argv[1:4]
    baseline = sys.argv[4] if len(sys.argv) == 5 else None
    baseline_quick = bool(os.environ.get("BENCH_BASELINE_QUICK"))
    os.makedirs(workdir, exist_ok=True)

    def generated(vehicles, distinct=0):
        path = os.path.join(workdir, f"handling-{vehicles}-{distinct}.cfg")
        if not os.path.exists(path):
            run([generator, str(vehicles), path, SEED, str(distinct)])
        return path

    # A script counts only if it writes what the tool writes (the report's date aside).
    small = generated(1000)
    for command, script in SCRIPTS.items():
        ours, theirs = os.path.join(workdir, "tool.out"), os.path.join(workdir, "script.out")
        run([tool] + command.split() + [small, ours])
        run([PYTHON] + script + [small, theirs])
        with open(ours, "rb") as a, open(theirs, "rb") as b:
            same = [l for i, l in enumerate(a.read().split(b"\n")) if i != 1 or command != "export txt"] == \
                   [l for i, l in enumerate(b.read().split(b"\n")) if i != 1 or command != "export txt"]
        if not same:
            print(f"process_bench: {' '.join(script)} and handling-tool {command} write different "
                  f"files for {small}", file=sys.stderr)
            return 1

    def rows_for(path, distinct, with_scripts):
        """(label, command, prepare, statuses, check of the output) of every row. The
        commands that write in place work on a copy that prepare puts back, so that each
        run meets the same file; set and merge then take a backup, as a user's run does."""
        base = os.path.splitext(path)[0]
        out = os.path.join(workdir, "out")
        work = base + ".work.cfg"

        def restore(source):
            return f"cp -f {source} {work} && sync"

        changed = base + ".changed.cfg"
        every_tenth = edited(path, changed, lambda k: k % 10 == 0)
        blanks = base + ".blanks.cfg"
        reblanked(path, blanks)
        ids = [t[0] for _, t in vehicle_lines(read_lines(path))]
        vehicle = ids[0]
        names = {i.upper() for i in ids}
        records = len(names)
        texts = [t for t in MATCH_TEXTS if any(t in n for n in names)] or \
            sorted({n[i:i + 2] for n in names for i in range(len(n) - 1)})
        match = min(texts, key=lambda t: abs(sum(t in n for n in names) / len(names) - MATCH_SHARE))
        matched = sum(match in n for n in names)
        # Changes and differences are listed one a line, "... OLD -> NEW".
        lines = lambda n: (lambda o: sum(" -> " in l for l in o.splitlines()) == n, f"{n:,} changes")
        rows = [
            ("export cfg", f"{tool} export cfg {path} {out}.cfg", None, {0}, None),
            ("export json", f"{tool} export json {path} {out}.json", None, {0}, None),
            ("export txt", f"{tool} export txt {path} {out}.txt", None, {0}, None),
            ("export html", f"{tool} export html {path} {out}.html", None, {0}, None),
            ("export csv", f"{tool} export csv {path} {out}.csv", None, {0}, None),
            # The generated files hold short lines and odd values, so check reports.
            ("check", f"{tool} check {path}", None, {1}, (lambda o: "findings" in o, "findings")),
            ("diff, 10 % edited", f"{tool} diff {path} {changed}", None, {1},
             lines(every_tenth) if not distinct else (lambda o: o != "", "differences")),
            ("diff, blanks only", f"{tool} diff {path} {blanks}", None, {0}, lines(0)),
            ("get", f"{tool} get {path} {vehicle} mass", None, {0}, (lambda o: o.startswith("mass="), "mass=")),
            ("set", f"{tool} set {work} {vehicle} mass=1000", restore(path), {0}, None),
            ("set --all", f"{tool} set {work} --all mass*=1.1", restore(path), {0}, lines(records)),
            ("set --match", f"{tool} set {work} --match {match} mass*=1.1", restore(path), {0},
             lines(matched)),
        ]
        if not distinct:
            # Each side changes a tenth of the vehicles, a tenth of those the same value
            # differently (a conflict), the rest their own vehicles.
            ours = base + ".ours.cfg"
            theirs, theirs_tmp = base + ".theirs.cfg", base + ".theirs-1.cfg"
            edited(path, ours, lambda k: k % 10 == 0)
            edited(path, theirs_tmp, lambda k: k % 10 == 5 and k % 100 != 5, token=12)
            conflicts = edited(theirs_tmp, theirs, lambda k: k % 100 == 0, by=2)
            rows.append(("merge", f"{tool} merge {path} {work} {theirs}", restore(ours), {1},
                         (lambda o, n=conflicts: sum(": base " in l and ", theirs " in l for l in o.splitlines()) == n,
                          f"{conflicts:,} conflicts")))
            table, changed_table = base + ".csv", base + ".edited.csv"
            cells = csv_edited(tool, path, table, changed_table)
            rows.append(("import csv", f"{tool} import csv {work} {changed_table}", restore(path), {0},
                         lines(cells)))
        else:
            # The exports only meet fewer records.
            rows = [r for r in rows if not r[0].startswith("export ") or r[0] == "export cfg"]
        if with_scripts:
            for command, script in SCRIPTS.items():
                rows.append((f"script: {command}", " ".join([PYTHON] + script + [path, f"{out}-script"]),
                             None, {0}, None))
        return rows

    def verify(label, file_label, command, prepare, statuses, expect):
        """Runs a row once: it must end as it should and print what it should, or its
        figure would time an error or another case. What went wrong, or None."""
        if prepare:
            run(["/bin/sh", "-c", prepare])
        done = run(command.split(), check=False, capture_output=True, encoding="utf-8", errors="replace")
        problem = None
        if done.returncode not in statuses:
            problem = f"ended with status {done.returncode}: {done.stderr.strip()[:300]}"
        elif expect and not expect[0](done.stdout):
            problem = f"did not print {expect[1]} (printed {len(done.stdout.splitlines()):,} lines)"
        return problem

    rows = []      # (file label, command, seconds)
    figures = {}   # (file label, command) -> seconds
    base_figures = {}  # the same of the baseline's rows
    notes = []     # why a row has no baseline figure
    files = [(f"{n:,}", n, 0) for n in SIZES]
    # BENCH_QUICK=1 leaves out the files of a million vehicles (minutes each).
    quick = bool(os.environ.get("BENCH_QUICK"))
    files += REPEATED[:1] if quick else LARGE + REPEATED
    for label, vehicles, distinct in files:
        print(f"process_bench: {label}", file=sys.stderr)
        path = generated(vehicles, distinct)
        table = rows_for(path, distinct, distinct == 0 and vehicles <= max(SCRIPT_SIZES))
        for name, command, prepare, statuses, expect in table:
            problem = verify(name, label, command, prepare, statuses, expect)
            if problem:
                print(f"process_bench: {name} at {label} {problem}", file=sys.stderr)
                return 1
        # The baseline's rows are this build's with its tool; the scripts are the same for both.
        base_table = []
        if baseline and not (baseline_quick and vehicles >= 1000000):
            for name, command, prepare, statuses, expect in table:
                if not command.startswith(tool + " "):
                    continue
                command = baseline + command[len(tool):]
                problem = verify(name, label, command, prepare, statuses, expect)
                if problem:
                    notes.append(f"{name} at {label}: the baseline {problem}; not timed")
                else:
                    base_table.append((name, command, prepare))
        # Each figure is the median of its runs: at least three of the seconds-long ones.
        runs = 3 if vehicles >= 100000 else 0
        base_runs = BASELINE_LARGE_RUNS if vehicles >= 1000000 else runs
        times = {}
        for i, (name, command, prepare, _, _) in enumerate(table):
            # Row by row, taking turns at which build goes first.
            base_row = [r for r in base_table if r[0] == name]
            turns = [("this", [(name, command, prepare)], runs), ("baseline", base_row, base_runs)]
            for build, row, n in (turns if i % 2 == 0 else turns[::-1]):
                if row:
                    got = hyperfine(workdir, f"{vehicles}-{distinct}-{build}-{i}", row, n)
                    if build == "this":
                        times.update(got)
                    else:
                        base_figures.update({(label, k): v for k, v in got.items()})
        for command, seconds in times.items():
            rows.append((label, command, seconds))
            figures[(label, command)] = seconds

    header = ("file (vehicles)", "command", "time", "/ export cfg", "script / this")
    out = []
    for label, command, seconds in rows:
        cfg = figures.get((label, "export cfg"))
        script = figures.get((label, f"script: {command}"))
        out.append((label, command, show(seconds),
                    f"{seconds / cfg:.2f}" if cfg and not command.startswith("script") else "-",
                    f"{script / seconds:.1f}" if script else "-"))
    widths = [max(len(r[i]) for r in out + [header]) for i in range(len(header))]
    line = lambda cells: "| " + " | ".join(c.ljust(widths[i]) if i < 2 else c.rjust(widths[i])
                                          for i, c in enumerate(cells)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 1) + ("-" if i < 2 else ":") for i, w in enumerate(widths)) + "|")
    for row in out:
        print(line(row))
    print()

    timed = "; ".join(label for label, _, _ in files)
    if quick:
        timed += " (quick: the files of 1,000,000 vehicles were not timed)"
    worst = max(((seconds / figures[(label, "export cfg")], label, command)
                 for label, command, seconds in rows
                 if not command.startswith("script") and command != "export cfg"))
    print(f"- every command within {COMMAND_LIMIT:g}x export cfg of the same file, on {timed}: "
          f"{worst[0]:.2f}x (worst, {worst[2]} at {worst[1]}) "
          f"{'(met)' if worst[0] <= COMMAND_LIMIT else '(MISSED)'}")
    for command in SCRIPTS:
        ratios = [(figures[(f'{n:,}', f'script: {command}')] / figures[(f'{n:,}', command)], n)
                  for n in SCRIPT_SIZES]
        least, at = min(ratios)
        print(f"- {command} at least {SCRIPT_LIMIT:g}x faster than its script at "
              f"{', '.join(f'{n:,}' for n in SCRIPT_SIZES)}: {least:.1f}x (least, at {at:,}) "
              f"{'(met)' if least >= SCRIPT_LIMIT else '(MISSED)'}")
    if baseline:
        print()
        compared = [((label, command), figures.get((label, command)), base_figures.get((label, command)))
                    for label, command, _ in rows if not command.startswith("script")]
        if baseline_quick and not quick:
            notes.append("quick baseline: the baseline was not timed on the files of 1,000,000 vehicles")
        elif not quick:
            notes.append(f"the baseline's figures at 1,000,000 vehicles are of {BASELINE_LARGE_RUNS} "
                         f"run{'s' if BASELINE_LARGE_RUNS != 1 else ''} each, this build's of 3")
        bench_compare.print_comparison("Whole processes", ("file (vehicles)", "command"), compared,
                                       show, notes, describe=lambda key: f"{key[1]} at {key[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
