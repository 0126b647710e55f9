#!/usr/bin/env python3
"""End-to-end cases of the Windows build, run under Wine on trees made from
the Linux side (making files from inside Wine is slow). Each case compares
the whole standard output, standard error and exit status byte for byte.

    python3 tests/end_to_end_windows.py WINE VERLIX_EXE [LINUX_VERLIX]

WINE is the wine64 program; a prefix must be running (WINEPREFIX, with
WINEDEBUG=-all and one persistent wineserver: scripts/test-windows.sh sets
that up). With LINUX_VERLIX the same tree is also listed by the Linux build
and the two listings are compared.

Z: is the Linux root under Wine. Wine delivers a directory's entries in
case-insensitive upper-case order, "." and ".." first, so unsorted
expectations follow that order; no two names differ only in case.
"""
import os
import subprocess
import sys
import tempfile
import time

HEADER = " CRC 32     File Size   Filename\n-------------------------------------------------\n"

USAGE = (
    "Syntax: VERLIX -<options> <filename/directory>\n\n"
    "Options: a - Read files using ASCII mode instead of binary mode\n"
    "         d - Wildcard path specified is for directories, not files\n"
    "             Ex: -d D:\\PC* will CRC all directory names matching PC*\n"
    "         l - Print the output in lowercase\n"
    "         r - Don't recurse through sub directories\n"
    "         s - Sort all filenames\n"
    "             Note: Output will be printed in lowercase\n"
    "\nNote: The option '-r' will override '-d'"
    "\n      The option '-a' is designed for converting Unix LF characters\n"
)

# The tree every listing case walks: relative path -> contents, or None for a
# directory. "link" is a symbolic link to "sub".
TREE = {
    "a.txt": b"abc",
    "B.TXT": b"123456789",
    "Mixed.Case.Txt": b"Mixed\n",
    "empty.dat": b"",
    "lf.txt": b"one\ntwo\n",
    "readme.txt2": b"x",
    "\u00c9lan.txt": "\u00c9".encode(),
    "\U0001f3b5.mp3": b"note",
    "sub/inner.c": b"int x;\n",
    "sub/Deeper/z.c": b"z\n",
    "PCdir/p.bin": bytes(range(256)),
    "PCfile.txt": b"pc",
    "x/.cfg": b"cfg",
    "x/y.ini": b"y",
    "x.y/name.": b"n",
    "x.y/name": b"m",
}

# The tree's listing in Wine's order: {T} stands for the directory given,
# ending in a separator. Names that begin with a dot are never listed, a
# link to a directory is neither listed nor entered, and a sub-directory's
# files come where its entry does.
FULL_LISTING = """\
352441c2            3   {T}a.txt
cbf43926            9   {T}B.TXT
Skipping file empty.dat - size is zero bytes in length
12ba0be6            8   {T}lf.txt
97f56b28            6   {T}Mixed.Case.Txt
29058c73          256   {T}PCdir\\p.bin
ba5d5beb            2   {T}PCfile.txt
8cdc1683            1   {T}readme.txt2
74dc6a9d            2   {T}sub\\Deeper\\z.c
9b596e9d            7   {T}sub\\inner.c
fbdb2615            1   {T}x\\y.ini
e101f268            1   {T}x.y\\name
7808a3d2            1   {T}x.y\\name.
356aadf6            2   {T}\u00c9lan.txt
cfbdfa14            4   {T}\U0001f3b5.mp3
"""

# Without recursion: the files of the top directory only.
TOP_LISTING = """\
352441c2            3   {T}a.txt
cbf43926            9   {T}B.TXT
Skipping file empty.dat - size is zero bytes in length
12ba0be6            8   {T}lf.txt
97f56b28            6   {T}Mixed.Case.Txt
ba5d5beb            2   {T}PCfile.txt
8cdc1683            1   {T}readme.txt2
356aadf6            2   {T}\u00c9lan.txt
cfbdfa14            4   {T}\U0001f3b5.mp3
"""

# Sorted by the bytes of the lowercased path, which is what is printed: '.'
# sorts before '\\', so x.y\\ comes before x\\.
SORTED_LISTING = """\
352441c2            3   {t}a.txt
cbf43926            9   {t}b.txt
Skipping file {t}empty.dat - size is zero bytes in length
12ba0be6            8   {t}lf.txt
97f56b28            6   {t}mixed.case.txt
29058c73          256   {t}pcdir\\p.bin
ba5d5beb            2   {t}pcfile.txt
8cdc1683            1   {t}readme.txt2
74dc6a9d            2   {t}sub\\deeper\\z.c
9b596e9d            7   {t}sub\\inner.c
e101f268            1   {t}x.y\\name
7808a3d2            1   {t}x.y\\name.
fbdb2615            1   {t}x\\y.ini
356aadf6            2   {t}\u00c9lan.txt
cfbdfa14            4   {t}\U0001f3b5.mp3
"""

SUB_LISTING = """\
74dc6a9d            2   {T}Deeper\\z.c
9b596e9d            7   {T}inner.c
"""


def make_tree(root, files):
    for relative, contents in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(contents)


def windows_path(linux_path):
    return "Z:" + linux_path.replace("/", "\\")


def text_bytes(text):
    """The bytes of a text as the standard streams carry it: CR LF line ends, UTF-8."""
    return text.replace("\n", "\r\n").encode()


def listing(template, directory):
    return template.replace("{T}", directory).replace("{t}", directory.lower())


class Runner:
    def __init__(self, wine, exe):
        self.wine = wine
        self.exe = exe
        self.cases = 0
        self.failures = 0

    def command(self, arguments):
        return [self.wine, self.exe, *arguments]

    def expect(self, name, got, want):
        """Compares (standard output, standard error, status) with what is wanted."""
        self.cases += 1
        if got == want:
            return
        self.failures += 1
        print(f"FAILED: {name}")
        for label, g, w in zip(("standard output", "standard error", "status"), got, want):
            if g != w:
                print(f"  {label}:\n    want {w!r}\n    got  {g!r}")

    def case(self, name, arguments, cwd, output, status=0, errors=""):
        result = subprocess.run(self.command(arguments), cwd=cwd, capture_output=True, timeout=120)
        self.expect(name, (result.stdout, result.stderr, result.returncode),
                    (text_bytes(output), text_bytes(errors), status))


def listing_cases(run, base):
    root = os.path.join(base, "t")
    make_tree(root, TREE)
    os.symlink("sub", os.path.join(root, "link"))
    tree = windows_path(root) + "\\"

    run.case("a directory lists its tree; names outside ASCII come out as UTF-8", [tree], base,
             HEADER + listing(FULL_LISTING, tree))
    run.case("-r lists the top directory only", ["-r", tree], base, HEADER + listing(TOP_LISTING, tree))
    run.case("-s sorts by the lowercased path and opens each file by its path", ["-s", tree], base,
             HEADER + listing(SORTED_LISTING, tree))
    # The system's matching would also select readme.txt2 through its short name READ~1.TXT.
    run.case("-l and a pattern that ignores case and never matches short names", ["-l", tree + "*.TXT"], base,
             HEADER + listing("""\
352441c2            3   {t}a.txt
cbf43926            9   {t}b.txt
12ba0be6            8   {t}lf.txt
97f56b28            6   {t}mixed.case.txt
ba5d5beb            2   {t}pcfile.txt
356aadf6            2   {t}\u00c9lan.txt
""", tree))
    run.case("-a counts each LF as CR LF and shows the size on disk", ["-a", tree + "lf.txt"], base,
             HEADER + f"e3ca44a0            8   {tree}lf.txt\n")
    run.case("-d lists the directories the pattern selects in full", ["-d", tree + "PC*"], base,
             HEADER + listing("29058c73          256   {T}PCdir\\p.bin\nba5d5beb            2   {T}PCfile.txt\n", tree))
    run.case("a name that begins with a dot selects the whole directory", [tree + "x\\.cfg"], base,
             HEADER + f"fbdb2615            1   {tree}x\\y.ini\n")
    run.case("a pattern that ends in a dot matches only that name", [tree + "x.y\\name."], base,
             HEADER + f"7808a3d2            1   {tree}x.y\\name.\n")
    run.case("an argument outside ASCII arrives whole", [tree + "\u00c9*"], base,
             HEADER + f"356aadf6            2   {tree}\u00c9lan.txt\n")
    forward = tree.replace("\\", "/")
    run.case("forward slashes separate and stay as typed", [forward + "sub/*.c"], base,
             HEADER + f"9b596e9d            7   {forward}sub/inner.c\n")
    run.case("a rooted directory without a drive is on the current drive", [tree[2:] + "sub\\"], base,
             HEADER + listing(SUB_LISTING, tree + "sub\\"))
    run.case("a drive-relative directory is placed in the drive's current directory", ["Z:sub\\"], root,
             HEADER + listing(SUB_LISTING, tree + "sub\\"))
    run.case("a link to a directory named as the argument is listed through the link", [tree + "link"], base,
             HEADER + listing(SUB_LISTING, tree + "link\\"))

    # Drive-level rows on a drive of the prefix's own that holds the tree.
    drive = os.path.join(os.environ["WINEPREFIX"], "dosdevices", "v:")
    os.symlink(root, drive)
    try:
        run.case("a drive alone lists its root", ["-r", "V:"], base, HEADER + listing(TOP_LISTING, "V:\\"))
        run.case("a drive is used with the case of its letter as typed", ["-r", "v:"], base,
                 HEADER + listing(TOP_LISTING, "v:\\"))
        run.case("a rooted directory takes the current directory's drive", ["\\sub\\*.c"], root,
                 HEADER + "9b596e9d            7   V:\\sub\\inner.c\n")
        run.case("a drive before a name alone means that drive's root", ["v:y.ini"], os.path.join(root, "x"),
                 HEADER + "No files matching filespec 'y.ini' in directory v:\\\n")
    finally:
        os.unlink(drive)
    return root, tree


def status_cases(run, base, tree):
    run.case("no argument shows the usage", [], base, USAGE, 1)
    run.case("one option argument alone shows the usage", ["-a"], base, USAGE, 1)
    run.case("an invalid option letter is reported and ignored", ["-x", tree + "a.txt"], base,
             HEADER + f"Invalid option 'x' ignored\n352441c2            3   {tree}a.txt\n")
    run.case("a path that ends in two backslashes", [tree + "\\\\"], base,
             HEADER + "An invalid backslash character was detected in the filepath.\n", 2)
    run.case("a path that begins with a dot", [".x"], base, HEADER + "Relative paths are not supported.\n", 3)
    run.case("an option argument with no path after it", [tree + "a.txt", "-a"], base,
             HEADER + f"352441c2            3   {tree}a.txt\nFilepath argument missing.\n", 4)
    with open("/dev/full", "wb") as full:
        result = subprocess.run(run.command([tree]), cwd=base, stdout=full, stderr=subprocess.PIPE, timeout=120)
    run.expect("a failed write ends the run with a message", (b"", result.stderr, result.returncode),
               (b"", text_bytes("verlix: error writing to standard output: Disk full.\n"), 5))

    # Wine reports the closed pipe as ERROR_PIPE_NOT_CONNECTED.
    many = os.path.join(base, "many")
    make_tree(many, {f"an-empty-file-with-a-long-name-{i:05}": b"" for i in range(3000)})
    process = subprocess.Popen(run.command([windows_path(many) + "\\"]), cwd=base, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    first = process.stdout.read(len(HEADER))
    process.stdout.close()
    errors = process.stderr.read()
    process.wait(timeout=120)
    run.expect("a reader that goes away ends the run quietly", (first, errors, process.returncode),
               (text_bytes(HEADER)[: len(HEADER)], b"", 5))

    # The directory the run started in is removed while a large file is read.
    big = os.path.join(base, "big")
    os.makedirs(big)
    with open(os.path.join(big, "sparse"), "wb") as f:
        f.truncate(2 << 30)
    start = os.path.join(base, "start")
    os.makedirs(start)
    process = subprocess.Popen(run.command([windows_path(big) + "\\"]), cwd=start, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    wait_until_open(process.pid, os.path.join(big, "sparse"))
    os.rmdir(start)
    output, errors = process.communicate(timeout=120)
    run.expect("a starting directory that is gone at the end gives 255", (output, errors, process.returncode),
               (text_bytes(HEADER + f"4dbdf21c   2147483648   {windows_path(big)}\\sparse\n"), b"", 255))


def wait_until_open(pid, path, seconds=60):
    """Returns once the process `pid` has `path` open."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            for fd in os.listdir(f"/proc/{pid}/fd"):
                if os.readlink(f"/proc/{pid}/fd/{fd}") == path:
                    return
        except OSError:
            pass
        time.sleep(0.01)
    raise TimeoutError(f"{path} was never opened")


def long_path_case(run, base):
    directory = os.path.join(base, "long", *[letter * 60 for letter in "abcde"])
    make_tree(directory, {"deep.txt": b"deep"})
    path = windows_path(directory) + "\\deep.txt"
    assert len(path) > 300
    run.case("a path longer than 260 characters", [windows_path(base) + "\\long\\"], base,
             HEADER + f"9393585d            4   {path}\n")


def special_files_case(run, base):
    special = os.path.join(base, "special")
    make_tree(special, {"plain": b"plain"})
    os.mkfifo(os.path.join(special, "fifo"))
    os.symlink("nowhere", os.path.join(special, "dangling"))
    os.symlink("plain", os.path.join(special, "filelink"))
    directory = windows_path(special) + "\\"
    # Through Z: a FIFO is a file of size 0, a link to a file that file, and a
    # link that leads nowhere is not there at all.
    run.case("a FIFO, a link to a file and a dangling link", [directory], base, HEADER + f"""\
Skipping file fifo - size is zero bytes in length
192062cf            5   {directory}filelink
192062cf            5   {directory}plain
""")


def same_as_linux_case(run, base, root, tree, linux_verlix):
    """The Linux build's listing of the tree holds the same lines, apart from
    the path style and the line ends; each system lists in its own order."""
    windows = subprocess.run(run.command([tree]), cwd=base, capture_output=True, timeout=120).stdout
    linux = subprocess.run([linux_verlix, root + "/"], cwd=base, capture_output=True, timeout=120).stdout
    as_posix = windows.decode().replace("\r\n", "\n").replace(tree, root + "/").replace("\\", "/")
    run.expect("the Linux build lists the same lines", (sorted(as_posix.splitlines()), b"", 0),
               (sorted(linux.decode().splitlines()), b"", 0))


def shards_case(run, base, root, tree, linux_verlix):
    """Three shards write their parts with --output (CR LF, as redirected), the
    merge of the parts is the sorted listing, and with the Linux build at
    hand each shard holds the files the Linux build's shard of that number holds."""
    for index in range(3):
        subprocess.run(run.command(["--shard", f"{index}/3", "--output", "part-{shard}.lst", "-s", tree]), cwd=base,
                       capture_output=True, timeout=120, check=True)
    parts = [f"part-{index}.lst" for index in range(3)]
    leftovers = [name for name in os.listdir(base) if name.endswith(".partial")]
    run.expect("parts are put in place whole", (sorted(name for name in os.listdir(base) if name in parts),
                                                leftovers, 0), (parts, [], 0))
    run.case("the merge of the parts is the sorted listing", ["--merge", *parts], base,
             HEADER + listing(SORTED_LISTING, tree))
    run.case("a run that ends part-way leaves nothing under the name of --output",
             ["--output", "x.lst", tree + "a.txt", "-a"], base, "", 4,
             "verlix: x.lst is not written, as the run did not come to its end (status 4)\n")
    if not linux_verlix:
        return
    for index, part in enumerate(parts):
        with open(os.path.join(base, part), "rb") as f:
            windows = f.read().decode().replace("\r\n", "\n").replace(tree.lower(), root.lower() + "/")
        linux = subprocess.run([linux_verlix, "--shard", f"{index}/3", "-s", root + "/"], cwd=base,
                               capture_output=True, timeout=120).stdout.decode()
        run.expect(f"shard {index} holds the files the Linux build's shard {index} holds",
                   (sorted(windows.replace("\\", "/").splitlines()), b"", 0), (sorted(linux.splitlines()), b"", 0))


def main():
    wine, exe = sys.argv[1], os.path.abspath(sys.argv[2])
    linux_verlix = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    run = Runner(wine, exe)
    with tempfile.TemporaryDirectory(prefix="verlix-windows-") as base:
        root, tree = listing_cases(run, base)
        status_cases(run, base, tree)
        long_path_case(run, base)
        special_files_case(run, base)
        shards_case(run, base, root, tree, linux_verlix)
        if linux_verlix:
            same_as_linux_case(run, base, root, tree, linux_verlix)
    print(f"end_to_end_windows: {run.cases - run.failures} of {run.cases} cases passed")
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
