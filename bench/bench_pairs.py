"""Runs the benchmark program of this build and that of a baseline build group by group
(every size of one operation), taking turns at which goes first, so that the machine's
drift over the run meets both alike; writes each build's results as one JSON file in the
benchmark program's own form, for bench_table.py.
Usage: bench_pairs.py PROGRAM BASELINE_PROGRAM RESULTS BASELINE_RESULTS LOG [OPTIONS...]
OPTIONS go to both programs (a --benchmark_filter among them picks the rows);
BENCH_BASELINE_REPETITIONS, when set, is the baseline's count of repetitions instead."""

import json
import os
import re
import subprocess
import sys


def listed(program, options, log):
    done = subprocess.run([program, "--benchmark_list_tests=true"] + options, capture_output=True,
                          encoding="utf-8", errors="replace", env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    log.write(done.stdout + done.stderr)
    if done.returncode != 0:
        raise RuntimeError(f"{program} could not list its benchmarks (status {done.returncode})")
    return [line.strip() for line in done.stdout.splitlines() if line.strip()]


def group(name):
    return name.split("/")[0]


def main():
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    programs = sys.argv[1:3]
    outputs = sys.argv[3:5]
    log_path = sys.argv[5]
    options = sys.argv[6:]
    # The last of the same option counts, so the baseline's own count goes after them.
    base_options = options + ([f"--benchmark_repetitions={os.environ['BENCH_BASELINE_REPETITIONS']}"]
                              if os.environ.get("BENCH_BASELINE_REPETITIONS") else [])
    merged = [None, None]
    with open(log_path, "w", encoding="utf-8") as log:
        try:
            names = [listed(p, o, log) for p, o in zip(programs, (options, base_options))]
        except RuntimeError as error:
            print(f"bench: {error}; see {log_path}", file=sys.stderr)
            return 1
        groups = []
        for name in names[0] + names[1]:
            if group(name) not in groups:
                groups.append(group(name))
        for turn, current in enumerate(groups):
            order = [0, 1] if turn % 2 == 0 else [1, 0]
            for build in order:
                mine = [n for n in names[build] if group(n) == current]
                if not mine:
                    continue
                out = outputs[build] + ".part"
                pattern = "^(" + "|".join(re.escape(n) for n in mine) + ")$"
                log.write(f"== {programs[build]}: {current}\n")
                log.flush()
                done = subprocess.run([programs[build]] + (options, base_options)[build] +
                                      [f"--benchmark_filter={pattern}", f"--benchmark_out={out}",
                                       "--benchmark_out_format=json"],
                                      stdout=log, stderr=subprocess.STDOUT,
                                      env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
                if done.returncode != 0:
                    print(f"bench: {programs[build]} failed at {current} (status {done.returncode}); "
                          f"see {log_path}", file=sys.stderr)
                    return 1
                with open(out, encoding="utf-8") as f:
                    part = json.load(f)
                os.remove(out)
                if merged[build] is None:
                    merged[build] = part
                else:
                    merged[build]["benchmarks"] += part.get("benchmarks", [])
    for build in (0, 1):
        with open(outputs[build], "w", encoding="utf-8") as f:
            json.dump(merged[build] or {"benchmarks": []}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
