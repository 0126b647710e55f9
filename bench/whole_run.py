#!/usr/bin/env python3
# Times whole runs of verlix, its read-only baseline and peer tools with
# hyperfine and prints one table of medians as ratios to the baseline.
# Usage: whole_run.py BUILD_DIR DATA_DIR RUNS [EARLIER_VERLIX]
# EARLIER_VERLIX, another build of verlix, adds its rows beside verlix's, to
# show what a change costs in the same run.
import json
import shutil
import os
import statistics
import subprocess
import sys
import tempfile

build, data, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
earlier = sys.argv[4] if len(sys.argv) > 4 else None
here = os.path.dirname(os.path.abspath(__file__))
verlix = os.path.join(build, "verlix")
baseline = os.path.join(build, "bench", "verlix_read_baseline")
zlib_peer = "python3 " + os.path.join(here, "zlib_crc.py")
big = os.path.join(data, "big.bin")
tree = os.path.join(data, "tree")
text_lf = os.path.join(data, "text_lf.txt")
text_crlf = os.path.join(data, "text_crlf.txt")
ROUNDS = 3


def ascii_mode_works():
    # In ASCII mode both line-end forms give the binary checksum of the CR LF form.
    def crc(*arguments):
        output = subprocess.run([verlix, *arguments], capture_output=True, text=True).stdout
        return output.splitlines()[-1].split()[0]
    return crc("-a", text_lf) == crc(text_crlf) == crc("-a", text_crlf)


def peers(target, recursive):
    return [
        ("rhash --crc32", "rhash -C %s%s" % ("-r " if recursive else "", target)),
        ("cksfv", "cksfv %s%s" % ("-R " if recursive else "", target)),
        ("7-Zip h", "7zz h -scrcCRC32 %s" % target),
        ("python3 zlib", "%s %s" % (zlib_peer, target)),
    ]


def ours(name, arguments):
    # verlix with its default thread count (one where the disk says it is
    # rotational, as virtual disks often do), on one thread and on eight.
    rows = [(name, "%s %s" % (verlix, arguments)), (name + ", 1 thread", "%s --threads 1 %s" % (verlix, arguments)),
            (name + ", 8 threads", "%s --threads 8 %s" % (verlix, arguments))]
    if earlier:
        rows.append((name + " (earlier)", "%s %s" % (earlier, arguments)))
    return rows


tiny = os.path.join(data, "tiny")
groups = [
    ("2 GiB file", [("baseline (read only)", "%s %s" % (baseline, big))] + ours("verlix", big) + peers(big, False)),
    ("100,000 small files", [("baseline (read only)", "%s %s" % (baseline, tree))] + ours("verlix", tree + "/")
     + ours("verlix -s", "-s %s/" % tree) + peers(tree, True)),
]
text = ([("baseline (read only, LF)", "%s %s" % (baseline, text_lf))] + ours("verlix binary, LF", text_lf)
        + ours("verlix binary, CR LF", text_crlf))
if ascii_mode_works():
    text += ours("verlix -a, LF", "-a " + text_lf) + ours("verlix -a, CR LF", "-a " + text_crlf)
groups.append(("512 MiB text", text))
if os.path.isdir(tiny):
    groups.append(("1,000,000 tiny files", [("baseline (read only)", "%s %s" % (baseline, tiny))]
                   + ours("verlix", tiny + "/") + ours("verlix -s", "-s %s/" % tiny)))
# Cold cache: each run starts with the data evicted from the page cache.
cold = []
if shutil.which("vmtouch"):
    for title, target, argument in (("2 GiB file, cold", big, big), ("100,000 files, cold", tree, tree + "/")):
        cold.append((title, [("baseline (read only)", "%s %s" % (baseline, target))] + ours("verlix", argument),
                     "vmtouch -q -e %s" % target))


def peak_mib(command):
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command.split(), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    return int(result.stderr.strip().splitlines()[-1]) / 1024


def time_group(commands, prepare=None):
    # Rounds of a few runs each, so that a slow spell of the machine falls on every command.
    times = {name: [] for name, _ in commands}
    per_round = max(2, (runs + ROUNDS - 1) // ROUNDS)
    for _ in range(ROUNDS):
        with tempfile.NamedTemporaryFile(suffix=".json") as report:
            options = ["--prepare", prepare] if prepare else ["--warmup", "1"]
            run = subprocess.run(["hyperfine", "-N", "--style", "none", "--runs", str(per_round)] + options
                                 + ["--export-json", report.name] + [command for _, command in commands],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                sys.exit("hyperfine failed:\n" + run.stderr)
            results = json.load(open(report.name))["results"]
        for (name, _), result in zip(commands, results):
            times[name] += result["times"]
    return {name: statistics.median(values) for name, values in times.items()}


print("%-22s %-34s %10s %9s %9s" % ("data", "command", "median s", "ratio", "peak MiB"))
for title, commands, prepare in [(t, c, None) for t, c in groups] + cold:
    medians = time_group(commands, prepare)
    base = medians[commands[0][0]]
    for name, command in commands:
        print("%-22s %-34s %10.3f %9.2f %9.1f" % (title, name, medians[name], medians[name] / base, peak_mib(command)))
