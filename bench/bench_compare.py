"""This build beside a baseline build measured in the same run: one table per group of rows
(this build, the baseline, the ratio of the two, ok or SLOWER) and one target line. The
bench scripts import it when scripts/bench is given a baseline; it prints nothing else."""

import os

# A row is slower when this build takes more than this many times the baseline's time.
SLOWER_LIMIT = 1.25


def baseline_name():
    """The baseline's name as scripts/bench gives it (its revision), for the headings."""
    name = os.environ.get("BENCH_BASELINE_NAME")
    return f"the baseline ({name})" if name else "the baseline"


def markdown_table(header, rows, left):
    """A Markdown table with the first `left` columns left-aligned, the rest right."""
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(c.ljust(widths[i]) if i < left else c.rjust(widths[i])
                                 for i, c in enumerate(cells)) + " |"

    out = [line(header),
           "|" + "|".join("-" * (w + 1) + ("-" if i < left else ":") for i, w in enumerate(widths)) + "|"]
    out += [line(r) for r in rows]
    return "\n".join(out)


def verdict(this, base):
    if this is None:
        return "only the baseline"
    if base is None:
        return "only this build"
    return "(ok)" if this <= SLOWER_LIMIT * base else "(SLOWER)"


def print_comparison(title, keys, rows, show, notes=(), left=None, describe=" at ".join):
    """Prints the comparison of rows: (key cells, this build's figure or None, the
    baseline's or None), with show() turning a figure into text, then the target line.
    notes are lines printed after the table (why a row has one build only); the first
    `left` columns are left-aligned (all the key cells by default); describe(key) names
    the worst row in the target line."""
    name = baseline_name()
    table = []
    compared = []
    for key, this, base in rows:
        ratio = f"{this / base:.2f}" if this is not None and base else "-"
        table.append(tuple(key) + (show(this) if this is not None else "-",
                                   show(base) if base is not None else "-", ratio, verdict(this, base)))
        if this is not None and base:
            compared.append((this / base, describe(key)))
    print(f"{title}, this build against {name} in the same run:")
    print()
    print(markdown_table(tuple(keys) + ("this build", "baseline", "ratio", ""), table,
                         len(keys) if left is None else left))
    print()
    for note in notes:
        print(f"- {note}")
    only = sum(1 for _, this, base in rows if this is None or base is None)
    if compared:
        worst, at = max(compared)
        slower = sum(1 for r, _ in compared if r > SLOWER_LIMIT)
        print(f"- no row slower than {SLOWER_LIMIT:g}x {name}: "
              f"{worst:.2f}x (worst, {at}); {slower} of {len(compared)} rows slower"
              + (f", {only} in one build only" if only else "")
              + (" (met)" if slower == 0 else " (MISSED)"))
    else:
        print(f"- no row slower than {SLOWER_LIMIT:g}x {name}: no row in both builds")
