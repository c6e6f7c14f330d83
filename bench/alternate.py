#!/usr/bin/env python3
"""Alternating runs of a benchmark with speed tricks switched on and off.

    bench/alternate.py BENCH_BINARY FILTER ROUNDS CONFIG_A CONFIG_B [CONFIG_C ...] [--taskset CPUS]

Runs the benchmarks matching FILTER with VELMORA_TRICKS=CONFIG_A, then CONFIG_B (and so on), ROUNDS
times over (A B A B ...), and prints for each benchmark and configuration the median over the runs of
the wall time per frame (ms_frame_median, else ms_frame) and of the processor time of all threads per
frame (ms_cpu), the noise of each (the median absolute deviation of the runs, in percent of their
median, the largest of the configurations'), and for each configuration against A in how many rounds
it was faster. A configuration "-" is the default one (every trick on)."""

import json
import os
import statistics
import subprocess
import sys


def run(binary, flt, config, taskset):
    env = dict(os.environ)
    env.pop("VELMORA_TRICKS", None)
    if config != "-":
        env["VELMORA_TRICKS"] = config
    cmd = [binary, "--benchmark_filter=" + flt, "--benchmark_format=json"]
    if taskset:
        cmd = ["taskset", "-c", taskset] + cmd
    out = subprocess.run(cmd, env=env, check=True, capture_output=True, text=True).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(b["name"] + ": " + b.get("error_message", "error"))
        wall = b.get("ms_frame_median", b.get("ms_frame"))
        results[b["name"]] = (wall, b.get("ms_cpu"), b.get("ms_cpu_median"))
    return results


def mad_percent(values):
    m = statistics.median(values)
    return 100 * statistics.median(abs(v - m) for v in values) / m if m else 0


def main():
    args = sys.argv[1:]
    taskset = None
    if "--taskset" in args:
        i = args.index("--taskset")
        taskset = args[i + 1]
        del args[i : i + 2]
    binary, flt, rounds, configs = args[0], args[1], int(args[2]), args[3:]
    runs = {c: [] for c in configs}
    for _ in range(rounds):
        for config in configs:
            runs[config].append(run(binary, flt, config, taskset))
    a = configs[0]
    for name in runs[a][0]:
        wall = {c: [r[name][0] for r in runs[c]] for c in configs}
        cpu = {c: [r[name][1] for r in runs[c]] for c in configs}
        noise = max(mad_percent(wall[c]) for c in configs)
        cpu_noise = max(mad_percent(cpu[c]) for c in configs)
        print(f"{name}: rounds {rounds}, noise {noise:.1f} % (wall), {cpu_noise:.1f} % (cpu)")
        ma, ca = statistics.median(wall[a]), statistics.median(cpu[a])
        for c in configs:
            mb, cb = statistics.median(wall[c]), statistics.median(cpu[c])
            line = (f"  {c:32s} wall {mb:7.2f} ms  cpu {cb:7.2f} ms  cpu/wall {cb / mb:4.2f}"
                    f"  runs {' '.join(f'{v:.2f}' for v in wall[c])}")
            if c != a:
                faster = sum(1 for x, y in zip(wall[a], wall[c]) if y < x)
                less = sum(1 for x, y in zip(cpu[a], cpu[c]) if y < x)
                line += (f"\n  {'':32s} against {a}: wall {100 * (mb - ma) / ma:+.1f} % (faster in {faster}/{rounds}),"
                         f" cpu {100 * (cb - ca) / ca:+.1f} % (less in {less}/{rounds})")
            print(line)
    sys.stdout.flush()


if __name__ == "__main__":
    main()
