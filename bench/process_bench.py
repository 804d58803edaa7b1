#!/usr/bin/env python3
"""Times handling-tool as whole processes with hyperfine, on generated files, beside
`export cfg` of the same file and beside json_baseline.py, and prints one table and each
target with its figure. Usage: process_bench.py TOOL GENERATOR WORKDIR"""

import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BASELINE = os.path.join(HERE, "json_baseline.py")

SIZES = [1000, 10000, 100000]
# Files on which every command is held to twice `export cfg`: the sizes above, a million
# vehicles, and files whose identifiers each stand on 5,000 lines.
LARGE = [("1,000,000", 1000000, 0)]
REPEATED = [("100,000, 20 ids", 100000, 20), ("1,000,000, 200 ids", 1000000, 200)]
COMMAND_LIMIT = 2.0        # every command, as a multiple of export cfg of the same file
SCRIPT_SIZES = [10000, 100000]
SCRIPT_LIMIT = 20.0        # the script's time over the tool's, at least
SCRIPT_COMMANDS = ["check", "export cfg", "export json", "export txt", "export html"]


def run(args, check=True, **kwargs):
    return subprocess.run(args, check=check, **kwargs)


def hyperfine(workdir, name, commands, runs):
    """Median seconds of each command (a dict from label to command line)."""
    out = os.path.join(workdir, f"hyperfine-{name}.json")
    # check and diff end with status 1 when they find something, which is no failure here.
    args = ["hyperfine", "--style", "none", "-N", "--ignore-failure", "--export-json", out]
    args += ["--runs", str(runs)] if runs else ["--warmup", "1", "--min-runs", "5"]
    for label, command in commands.items():
        args += ["-n", label, command]
    run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out, encoding="utf-8") as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}


def show(seconds):
    return f"{seconds * 1e3:.1f} ms" if seconds < 1 else f"{seconds:.2f} s"


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tool, generator, workdir = sys.argv[1:]
    os.makedirs(workdir, exist_ok=True)

    def generated(vehicles, distinct=0):
        path = os.path.join(workdir, f"handling-{vehicles}-{distinct}.cfg")
        if not os.path.exists(path):
            run([generator, str(vehicles), path, "20240601", str(distinct)])
        return path

    # The script counts only if it writes what the tool writes.
    small = generated(1000)
    ours, theirs = os.path.join(workdir, "tool.json"), os.path.join(workdir, "script.json")
    run([tool, "export", "json", small, ours])
    run([sys.executable, BASELINE, small, theirs])
    if run(["cmp", "-s", ours, theirs], check=False).returncode != 0:
        print(f"process_bench: json_baseline.py and handling-tool write different JSON for {small}",
              file=sys.stderr)
        return 1

    def commands(path, with_script):
        edited = path + ".edit.cfg"
        shutil.copyfile(path, edited)
        with open(path, encoding="latin-1") as f:
            vehicle = next(line.split()[0] for line in f
                           if len(line.split()) >= 20 and line.split()[0][0] not in ";%!$^")
        out = os.path.join(workdir, "out")
        table = {
            "export cfg": f"{tool} export cfg {path} {out}.cfg",
            "export json": f"{tool} export json {path} {out}.json",
            "export txt": f"{tool} export txt {path} {out}.txt",
            "export html": f"{tool} export html {path} {out}.html",
            "check": f"{tool} check {path}",
            "diff": f"{tool} diff {path} {edited}",
            "get": f"{tool} get {path} {vehicle} mass",
            "set": f"{tool} set {edited} {vehicle} mass=1000",
        }
        if with_script:
            table["script"] = f"{sys.executable} {BASELINE} {path} {out}-script.json"
        return table

    rows = []      # (file label, command, seconds)
    figures = {}   # (file label, command) -> seconds
    files = [(f"{n:,}", n, 0) for n in SIZES]
    # BENCH_QUICK=1 leaves out the files of a million vehicles (a minute or two each).
    files += REPEATED[:1] if os.environ.get("BENCH_QUICK") else LARGE + REPEATED
    for label, vehicles, distinct in files:
        print(f"process_bench: {label}", file=sys.stderr)
        # Fewer runs where one takes seconds; each figure is the median of its runs.
        runs = 1 if vehicles >= 1000000 else 3 if vehicles >= 100000 else 0
        table = commands(generated(vehicles, distinct), distinct == 0 and vehicles <= max(SCRIPT_SIZES))
        if distinct:
            # Repeated identifiers change what check, diff, get and set meet; the exports
            # only meet fewer records.
            table = {k: v for k, v in table.items() if not k.startswith("export ") or k == "export cfg"}
        times = hyperfine(workdir, f"{vehicles}-{distinct}", table, runs)
        for command, seconds in times.items():
            rows.append((label, command, seconds))
            figures[(label, command)] = seconds

    header = ("file (vehicles)", "command", "time", "/ export cfg", "script / this")
    table = []
    for label, command, seconds in rows:
        cfg = figures.get((label, "export cfg"))
        script = figures.get((label, "script"))
        table.append((label, command, show(seconds),
                      f"{seconds / cfg:.2f}" if cfg and command != "script" else "-",
                      f"{script / seconds:.1f}" if script and command in SCRIPT_COMMANDS else "-"))
    widths = [max(len(r[i]) for r in table + [header]) for i in range(len(header))]
    line = lambda cells: "| " + " | ".join(c.ljust(widths[i]) if i < 2 else c.rjust(widths[i])
                                          for i, c in enumerate(cells)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 1) + ("-" if i < 2 else ":") for i, w in enumerate(widths)) + "|")
    for row in table:
        print(line(row))
    print()

    worst = max(((seconds / figures[(label, "export cfg")], label, command)
                 for label, command, seconds in rows if command not in ("script", "export cfg")))
    print(f"- every command within {COMMAND_LIMIT:g}x export cfg of the same file, 1,000 to 1,000,000 "
          f"vehicles and repeated identifiers: {worst[0]:.2f}x (worst, {worst[2]} at {worst[1]}) "
          f"{'(met)' if worst[0] <= COMMAND_LIMIT else '(MISSED)'}")
    for command in SCRIPT_COMMANDS:
        ratios = [(figures[(f'{n:,}', 'script')] / figures[(f'{n:,}', command)], n) for n in SCRIPT_SIZES]
        least, at = min(ratios)
        print(f"- {command} at least {SCRIPT_LIMIT:g}x faster than the script at "
              f"{', '.join(f'{n:,}' for n in SCRIPT_SIZES)}: {least:.1f}x (least, at {at:,}) "
              f"{'(met)' if least >= SCRIPT_LIMIT else '(MISSED)'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
