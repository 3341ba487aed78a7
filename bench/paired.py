#!/usr/bin/env python3
"""The verdict of one figure from its paired rounds.

    paired.py pairs FILE TARGET [--speed]
        FILE: one round a line, "OURS FLOOR" (times, or any cost where less is better).
    paired.py gbench JSON OURS_NAME FLOOR_NAME FIELD TARGET [--speed]
        The k-th repetition of OURS_NAME paired with the k-th of FLOOR_NAME from a Google
        Benchmark JSON written without --benchmark_report_aggregates_only. FIELD is "ms"
        (real time) or a counter; FLOOR_NAME may be a number, the same floor every round.

Each round's ratio is OURS / FLOOR (FLOOR / OURS with --speed: how many times faster we
are). TARGET is "<= 1.30" or ">= 0.80". Prints one line:

    OURS_MEDIAN FLOOR_MEDIAN RATIO_MEDIAN Q1 Q3 ROUNDS VERDICT

The spread is the interquartile range of the rounds' ratios. PASS when all of it meets
the target, SHORT when none of it does, NOISY when the target lies within it: the
machine's load moved the figure too much to tell. Fewer than five rounds, or a round
that measured nothing (zero or missing), is SHORT: a figure must show its work.
"""
import json
import statistics
import sys

MIN_ROUNDS = 5
SCALE_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def quartiles(values):
    values = sorted(values)
    if len(values) == 1:
        return values[0], values[0]
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def verdict(q1, q3, target, rounds):
    op, bound = target.split()
    bound = float(bound)
    if rounds < MIN_ROUNDS:
        return "SHORT"
    if op == "<=":
        return "PASS" if q3 <= bound else ("SHORT" if q1 > bound else "NOISY")
    return "PASS" if q1 >= bound else ("SHORT" if q3 < bound else "NOISY")


def report(pairs, target, speed):
    if not pairs or any(o <= 0 or f <= 0 for o, f in pairs):
        print("0 0 0 0 0 %d SHORT" % len(pairs))
        return
    ratios = [(f / o) if speed else (o / f) for o, f in pairs]
    q1, q3 = quartiles(ratios)
    ours = statistics.median(o for o, _ in pairs)
    floor = statistics.median(f for _, f in pairs)
    print("%.6g %.6g %.2f %.2f %.2f %d %s" % (
        ours, floor, statistics.median(ratios), q1, q3, len(pairs),
        verdict(q1, q3, target, len(pairs))))


def from_pairs_file(path):
    pairs = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 2:
                pairs.append((float(fields[0]), float(fields[1])))
    return pairs


def repetitions(runs, name, field):
    out = []
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        if run.get("run_name", run["name"]) not in (name, name + "/manual_time",
                                                      name + "/real_time"):
            continue
        if run.get("error_occurred"):
            return None
        if field == "ms":
            value = run["real_time"] * SCALE_TO_MS[run["time_unit"]]
        else:
            value = run.get(field)
        out.append((run.get("repetition_index", 0), value if value is not None else 0))
    return [v for _, v in sorted(out)]


def from_gbench(path, ours_name, floor_name, field):
    try:
        runs = json.load(open(path))["benchmarks"]
    except (OSError, ValueError, KeyError):
        return []
    ours = repetitions(runs, ours_name, field)
    try:
        floor = [float(floor_name)] * len(ours or [])
    except ValueError:
        floor = repetitions(runs, floor_name, field)
    if not ours or not floor:
        return []
    return list(zip(ours, floor))


def main(argv):
    speed = "--speed" in argv
    argv = [a for a in argv if a != "--speed"]
    if len(argv) == 4 and argv[1] == "pairs":
        report(from_pairs_file(argv[2]), argv[3], speed)
    elif len(argv) == 7 and argv[1] == "gbench":
        report(from_gbench(argv[2], argv[3], argv[4], argv[5]), argv[6], speed)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
