#!/usr/bin/env python3
# Times whole runs of verlix, its read-only baseline and peer tools with
# hyperfine and prints one table of medians as ratios to each group's
# baseline: the listing, -s, -a, --check, --compare and --reuse, with a warm cache and
# again with a cold one (the group's files dropped from the page cache before
# each run).
# Usage: whole_run.py BUILD_DIR DATA_DIR RUNS [EARLIER_VERLIX]
# EARLIER_VERLIX, another build of verlix, adds its rows beside verlix's, to
# show what a change costs in the same run.
import json
import os
import shlex
import shutil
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
tree_copy = os.path.join(data, "tree-copy")
tiny = os.path.join(data, "tiny")
text_lf = os.path.join(data, "text_lf.txt")
text_crlf = os.path.join(data, "text_crlf.txt")
sparse = os.path.join(data, "sparse.bin")
sparse_data = os.path.join(data, "sparse-data.bin")
cores = os.cpu_count()
scratch = tempfile.mkdtemp()
ROUNDS = 3


def status_of(command):
    return subprocess.run(shlex.split(command), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def ours(name, arguments):
    # verlix with its default thread count and on one thread; the earlier
    # build with its default, where it takes these arguments as this one does.
    rows = [(name, "%s %s" % (verlix, arguments)), (name + ", 1 thread", "%s --threads 1 %s" % (verlix, arguments))]
    if earlier and status_of("%s %s" % (earlier, arguments)) == status_of("%s %s" % (verlix, arguments)):
        rows.append((name + " (earlier)", "%s %s" % (earlier, arguments)))
    return rows


def peers(target, recursive):
    rows = [
        ("rhash --crc32", "rhash -C %s%s" % ("-r " if recursive else "", target)),
        ("cksfv", "cksfv %s%s" % ("-R " if recursive else "", target)),
        ("7-Zip h", "7zz h -scrcCRC32 %s" % target),
        ("python3 zlib", "%s %s" % (zlib_peer, target)),
    ]
    return [(name, command) for name, command in rows if shutil.which(command.split()[0])]


def ascii_mode_works():
    # In ASCII mode both line-end forms give the binary checksum of the CR LF form.
    def crc(*arguments):
        output = subprocess.run([verlix, *arguments], capture_output=True, text=True).stdout
        return output.splitlines()[-1].split()[0]
    return crc("-a", text_lf) == crc(text_crlf) == crc("-a", text_crlf)


def evict(*paths):
    return "vmtouch -q -e " + " ".join(paths)


# The listings that --check reads, made by this build.
unsorted_list, sorted_list = os.path.join(scratch, "unsorted.lst"), os.path.join(scratch, "sorted.lst")
with open(unsorted_list, "w") as out:
    subprocess.run([verlix, tree + "/"], stdout=out, check=True)
with open(sorted_list, "w") as out:
    subprocess.run([verlix, "-s", tree + "/"], stdout=out, check=True)
# An unchanged tree re-listed with --reuse of its own JSON listing, against
# that listing made again: never slower; with the bytes not cached, 0.2 or less.
old_listing = os.path.join(scratch, "old.jsonl")
with open(old_listing, "w") as out:
    subprocess.run([verlix, "--format", "jsonl", tree + "/"], stdout=out, check=True)
reuse = ([("the JSON listing again", "%s --format jsonl %s/" % (verlix, tree))]
         + ours("--reuse, unchanged", "--reuse %s --format jsonl %s/" % (old_listing, tree)))
listings_and_diff = ("verlix -s A; verlix -s B; diff",
                     "bash -c '%s -s %s/ > %s/a; %s -s %s/ > %s/b; diff %s/a %s/b > /dev/null || true'"
                     % (verlix, tree, scratch, verlix, tree_copy, scratch, scratch, scratch))

# (title, commands, what a cold run drops first or None); the first command is the baseline.
big_file = [("baseline (read only)", "%s %s" % (baseline, big))] + ours("verlix", big)
small_files = ([("baseline (read only)", "%s %s" % (baseline, tree))] + ours("verlix", tree + "/")
               + ours("verlix -s", "-s %s/" % tree))
text = [("baseline (read only, LF)", "%s %s" % (baseline, text_lf))] + ours("verlix binary, LF", text_lf)
if ascii_mode_works():
    text += ours("verlix -a, LF", "-a " + text_lf) + ours("verlix -a, CR LF", "-a " + text_crlf)
check = ([("baseline (read only)", "%s %s" % (baseline, tree)), ("the listing again", "%s %s/" % (verlix, tree))]
         + ours("--check, unsorted list", "--check " + unsorted_list)
         + ours("--check, sorted list", "--check " + sorted_list))
compare = ([("baseline (read only)", "%s %s %s" % (baseline, tree, tree_copy)), listings_and_diff]
           + ours("--compare", "--compare %s/ %s/" % (tree, tree_copy)))
groups = [
    ("2 GiB file", big_file + peers(big, False), None),
    ("100,000 small files", small_files + [("verlix, %d threads" % cores, "%s --threads %d %s/" % (verlix, cores, tree))]
     + peers(tree, True), None),
    ("512 MiB text", text, None),
    ("--check, 100,000 files", check, None),
    ("--compare, 2 x 100,000", compare, None),
    ("--reuse, 100,000 files", reuse, None),
]
if os.path.isdir(tiny):
    groups.append(("1,000,000 tiny files", [("baseline (read only)", "%s %s" % (baseline, tiny))]
                   + ours("verlix", tiny + "/") + ours("verlix -s", "-s %s/" % tiny), None))
if os.path.exists(sparse):
    # The holes are not read: the terabyte takes about as long as its data alone.
    # No earlier build: one that reads the holes would take minutes a run.
    groups.append(("1 TiB sparse, 4 MiB data", [
        ("verlix, the 4 MiB of data", "%s %s" % (verlix, sparse_data)),
        ("verlix", "%s %s" % (verlix, sparse)),
        ("verlix, 1 thread", "%s --threads 1 %s" % (verlix, sparse)),
        ("verlix -a", "%s -a %s" % (verlix, sparse)),
    ], None))
if shutil.which("vmtouch"):
    groups += [
        ("2 GiB file, cold", big_file, evict(big)),
        ("100,000 files, cold", small_files, evict(tree)),
        ("512 MiB text, cold", text, evict(text_lf, text_crlf)),
        ("--check, cold", check, evict(tree)),
        ("--compare, cold", compare, evict(tree, tree_copy)),
        ("--reuse, cold", reuse, evict(tree)),
    ]


def peak_mib(command):
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + shlex.split(command), stdout=subprocess.DEVNULL,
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


print("%-24s %-34s %10s %9s %9s" % ("data", "command", "median s", "ratio", "peak MiB"))
for title, commands, prepare in groups:
    medians = time_group(commands, prepare)
    base = medians[commands[0][0]]
    for name, command in commands:
        print("%-24s %-34s %10.3f %9.2f %9.1f" % (title, name, medians[name], medians[name] / base, peak_mib(command)),
              flush=True)
shutil.rmtree(scratch)
