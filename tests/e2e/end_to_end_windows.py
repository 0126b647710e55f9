#!/usr/bin/env python3
"""End-to-end cases of the Windows build, run under Wine on trees made from
the Linux side (making files from inside Wine is slow). Each case compares
the whole standard output, standard error and exit status byte for byte.

    python3 tests/e2e/end_to_end_windows.py WINE VERLIX_EXE [LINUX_VERLIX]

WINE is the wine64 program; a prefix must be running (WINEPREFIX, with
WINEDEBUG=-all and one persistent wineserver: scripts/test-windows.sh sets
that up). With LINUX_VERLIX the same tree is also listed by the Linux build
and the two listings are compared.

Z: is the Linux root under Wine. Wine delivers a directory's entries in
case-insensitive upper-case order, "." and ".." first, so unsorted
expectations follow that order; no two names of one directory differ only
in case.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import zlib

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

    def case(self, name, arguments, cwd, output, status=0, errors="", command=None):
        result = subprocess.run(command or self.command(arguments), cwd=cwd, capture_output=True, timeout=120)
        self.expect(name, (result.stdout, result.stderr, result.returncode),
                    (text_bytes(output), text_bytes(errors), status))

    def case_with_drive_directory(self, name, drive_directory, arguments, cwd, output, status=0, errors=""):
        """Runs verlix from cmd, which has made `drive_directory` its drive's
        current directory before changing back to `cwd`. A drive keeps such a
        directory of its own only in a process that went there, and passes it
        on to the processes it starts. The arguments go through cmd as they
        are: none may hold a blank or end in a backslash."""
        line = f"cd /d {drive_directory} && cd /d {windows_path(cwd)} && {windows_path(self.exe)} {' '.join(arguments)}"
        self.case(name, arguments, cwd, output, status, errors, [self.wine, "cmd", "/c", line])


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
        # A drive alone, or before a name or a relative directory, is that
        # drive's current directory: the current directory on its own drive,
        # the one the process inherited on another, the root where it has none.
        run.case("a drive never made current is its root", ["-r", "V:"], base, HEADER + listing(TOP_LISTING, "V:\\"))
        run.case("a drive's root is named with the case of its letter as typed", ["-r", "v:"], base,
                 HEADER + listing(TOP_LISTING, "v:\\"))
        run.case("a rooted directory takes the current directory's drive", ["\\sub\\*.c"], root,
                 HEADER + "9b596e9d            7   V:\\sub\\inner.c\n")
        inner_x = os.path.join(root, "x")
        run.case("the current drive alone is the current directory", ["-r", "v:"], inner_x,
                 HEADER + "fbdb2615            1   V:\\x\\y.ini\n")
        run.case("the current drive before a name is the current directory", ["v:y.ini"], inner_x,
                 HEADER + "fbdb2615            1   V:\\x\\y.ini\n")
        run.case_with_drive_directory("another drive alone is its own current directory", "V:\\sub", ["v:"], base,
                                      HEADER + listing(SUB_LISTING, "V:\\sub\\"))
        run.case_with_drive_directory("another drive before a name", "V:\\sub", ["v:inner.c"], base,
                                      HEADER + "9b596e9d            7   V:\\sub\\inner.c\n")
        run.case_with_drive_directory("another drive before a relative directory", "V:\\sub",
                                      ["V:Deeper\\*.c"], base,
                                      HEADER + "74dc6a9d            2   V:\\sub\\Deeper\\z.c\n")
        # The list of a check is found the same way, and its names in its folder.
        sfv = os.path.join(root, "sub", "list.sfv")
        make_tree(root, {"sub/list.sfv": b"inner.c 9B596E9D\r\n"})
        try:
            run.case_with_drive_directory("a check's list on another drive before a name", "V:\\sub",
                                          ["--check", "v:list.sfv"], base, "inner.c: OK\n")
        finally:
            os.unlink(sfv)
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


# Two trees for --compare and --check: B is A's copy with some names in
# another case, some contents changed, a file gone, one new and a file that
# became a directory. No file only in A has the size of one only in B.
PAIR_TREE = {
    "A/changed.txt": b"abc",
    "B/changed.txt": b"abd",
    "A/empty": b"",
    "B/EMPTY": b"",
    "A/grown.log": b"abc",
    "B/grown.log": b"abcd",
    "A/kind": b"k",
    "B/kind/inner": b"i",
    "A/Notes.TXT": b"v1",
    "B/notes.txt": b"v2",
    "A/old.txt": b"old",
    "B/new.txt": b"brand new",
    "A/README": b"read me",
    "B/Readme": b"read me",
    "A/same.txt": b"abc",
    "B/same.txt": b"abc",
    "A/Sub/Deep/y.c": b"yy",
    "B/sub/DEEP/y.c": b"yy",
    "A/Sub/x.c": b"x",
    "B/sub/X.C": b"x",
}

# Pairs go by their path ignoring case, in that order, and a line names A's path.
PAIR_DIFFERENCES = """\
differs: A 352441c2 3, B ab40d461 3   changed.txt
differs: A -------- 3, B -------- 4   grown.log
file in A, directory in B   kind
only in B   new.txt
differs: A 6962ccb5 2, B f06b9d0f 2   Notes.TXT
only in A   old.txt
compared 8 files: 4 differ, 1 only in A, 1 only in B, 0 moved, 0 errors
"""

# A listed in Wine's order, then sorted; {T} is the folder of A and B.
PAIR_A_LISTING = """\
352441c2            3   {T}A\\changed.txt
Skipping file empty - size is zero bytes in length
352441c2            3   {T}A\\grown.log
0862575d            1   {T}A\\kind
6962ccb5            2   {T}A\\Notes.TXT
3f5dd4e5            3   {T}A\\old.txt
7b7278e1            7   {T}A\\README
352441c2            3   {T}A\\same.txt
96fd19d8            2   {T}A\\Sub\\Deep\\y.c
8cdc1683            1   {T}A\\Sub\\x.c
"""

PAIR_A_SORTED_LISTING = """\
352441c2            3   {t}a\\changed.txt
Skipping file {t}a\\empty - size is zero bytes in length
352441c2            3   {t}a\\grown.log
0862575d            1   {t}a\\kind
6962ccb5            2   {t}a\\notes.txt
3f5dd4e5            3   {t}a\\old.txt
7b7278e1            7   {t}a\\readme
352441c2            3   {t}a\\same.txt
96fd19d8            2   {t}a\\sub\\deep\\y.c
8cdc1683            1   {t}a\\sub\\x.c
"""

# The sorted listing of A checked against B: names are found ignoring case.
CHECK_OF_B = """\
{T}B\\changed.txt: FAILED
{T}B\\empty: OK
{T}B\\grown.log: FAILED
{T}B\\kind: UNREADABLE
{T}B\\notes.txt: FAILED
{T}B\\old.txt: MISSING
{T}B\\readme: OK
{T}B\\same.txt: OK
{T}B\\sub\\deep\\y.c: OK
{T}B\\sub\\x.c: OK
"""

CHECK_OF_B_ERRORS = """\
verlix: {T}B\\kind: not a regular file
verlix: 5 of 10 files OK, 3 FAILED, 1 MISSING, 1 UNREADABLE, 0 OUTSIDE ROOT; 0 lines not checked (0 AMBIGUOUS), 0 malformed, 0 excluded
"""

# An SFV file as a Windows tool writes one: CR LF, backslashes, lower-case
# hex, names in another case than on disk.
HANDMADE_SFV = (
    b"; checksums of the copy\r\n"
    b"SAME.TXT 352441c2\r\n"
    b"Sub\\Deep\\Y.C 96fd19d8\r\n"
    b"changed.txt 352441C2\r\n"
    b"old.txt 3F5DD4E5\r\n"
    b"empty 00000000\r\n"
    b"readme 7b7278e1\r\n"
)


def project_version():
    cmake_lists = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    with open(cmake_lists, encoding="utf-8") as f:
        return re.search(r"project\(verlix VERSION (\S+)", f.read()).group(1)


def output_to_file(run, name, arguments, cwd, path, output):
    """A case whose standard output goes to a new file at `path`: compares
    what the file then holds, standard error and the status."""
    with open(path, "wb") as f:
        result = subprocess.run(run.command(arguments), cwd=cwd, stdout=f, stderr=subprocess.PIPE, timeout=120)
    with open(path, "rb") as f:
        written = f.read()
    run.expect(name, (written, result.stderr, result.returncode), (text_bytes(output), b"", 0))


def compare_cases(run, pair):
    """--compare of the two trees of `pair`, by paths relative to it."""
    run.case("--compare pairs names that differ only in case as one", ["--compare", "A", "B"], pair,
             PAIR_DIFFERENCES, 1)
    run.case("--compare of directories that differ only in the case of their names", ["--compare", "A\\Sub", "B\\SUB"],
             pair, "compared 2 files: 0 differ, 0 only in A, 0 only in B, 0 moved, 0 errors\n")
    for threads in ("1", "4"):
        run.case(f"--compare --threads {threads}", ["--compare", "--threads", threads, "A", "B"], pair,
                 PAIR_DIFFERENCES, 1)
    run.case("--compare leaves out on both sides what --exclude matches, ignoring case",
             ["--compare", "--exclude", "*.txt", "--exclude", "grown.log", "--exclude", "kind", "--exclude",
              "sub\\deep", "A", "B"], pair, "compared 3 files: 0 differ, 0 only in A, 0 only in B, 0 moved, 0 errors\n")


def check_cases(run, pair):
    """--check of a listing and an SFV file that verlix wrote to files, and of
    an SFV file written by hand; lists and --root relative to `pair`."""
    tree = windows_path(pair) + "\\"
    output_to_file(run, "a listing written to a file", [tree + "A\\"], pair, os.path.join(pair, "a.lst"),
                   HEADER + listing(PAIR_A_LISTING, tree))
    run.case("--check of its own listing; an unsorted Skipping line names no file to check", ["--check", "a.lst"],
             pair, listing("""\
{T}A\\changed.txt: OK
{T}A\\grown.log: OK
{T}A\\kind: OK
{T}A\\Notes.TXT: OK
{T}A\\old.txt: OK
{T}A\\README: OK
{T}A\\same.txt: OK
{T}A\\Sub\\Deep\\y.c: OK
{T}A\\Sub\\x.c: OK
""", tree), 0, "verlix: 9 of 9 files OK, 0 FAILED, 0 MISSING, 0 UNREADABLE; 1 lines not checked (0 AMBIGUOUS), "
                   "0 malformed, 0 excluded\n")
    output_to_file(run, "a sorted listing written to a file", ["-s", tree + "A\\"], pair,
                   os.path.join(pair, "a-sorted.lst"), HEADER + listing(PAIR_A_SORTED_LISTING, tree))
    for threads in ([], ["--threads", "4"]):
        run.case(" ".join(["--check", *threads, "of a lowercased listing against a copy with --root"]),
                 ["--check", "a-sorted.lst", *threads, "--root", "B"], pair, listing(CHECK_OF_B, tree), 1,
                 listing(CHECK_OF_B_ERRORS, tree))
    run.case("--check leaves out and counts what --exclude matches below the listing's top directory",
             ["--check", "a-sorted.lst", "--root", "B", "--exclude", "kind", "--exclude", "*.TXT", "--exclude",
              "sub\\deep"], pair, listing("""\
{T}B\\empty: OK
{T}B\\grown.log: FAILED
{T}B\\readme: OK
{T}B\\sub\\x.c: OK
""", tree), 1, "verlix: 3 of 4 files OK, 1 FAILED, 0 MISSING, 0 UNREADABLE, 0 OUTSIDE ROOT; "
        "0 lines not checked (0 AMBIGUOUS), 0 malformed, 6 excluded\n")

    output_to_file(run, "--format sfv -s keeps the names' case and writes backslashes",
                   ["--format", "sfv", "-s", tree + "A\\"], pair, os.path.join(pair, "a.sfv"), f"""\
; Generated by verlix {project_version()}
changed.txt 352441C2
empty 00000000
grown.log 352441C2
kind 0862575D
Notes.TXT 6962CCB5
old.txt 3F5DD4E5
README 7B7278E1
same.txt 352441C2
Sub\\Deep\\y.c 96FD19D8
Sub\\x.c 8CDC1683
""")
    run.case("--check of its own SFV file with --root", ["--check", "a.sfv", "--root", "A"], pair, """\
changed.txt: OK
empty: OK
grown.log: OK
kind: OK
Notes.TXT: OK
old.txt: OK
README: OK
same.txt: OK
Sub\\Deep\\y.c: OK
Sub\\x.c: OK
""")
    with open(os.path.join(pair, "B", "copy.sfv"), "wb") as f:
        f.write(HANDMADE_SFV)
    run.case("--check of an SFV file finds its names in its folder, ignoring case", ["--check", "B\\copy.sfv"], pair,
             """\
SAME.TXT: OK
Sub\\Deep\\Y.C: OK
changed.txt: FAILED
old.txt: MISSING
empty: OK
readme: OK
""", 1, "verlix: 4 of 6 files OK, 1 FAILED, 1 MISSING, 0 UNREADABLE; 0 lines not checked (0 AMBIGUOUS), "
        "0 malformed, 0 excluded\n")


def format_cases(run, base, tree):
    """--format sfv and jsonl, exclusions and thread counts on the listing's tree."""
    root = os.path.join(base, "t")
    run.case("--format sfv names files below the directory given, in Wine's order", ["--format", "sfv", tree], base,
             f"""\
; Generated by verlix {project_version()}
a.txt 352441C2
B.TXT CBF43926
empty.dat 00000000
lf.txt 12BA0BE6
Mixed.Case.Txt 97F56B28
PCdir\\p.bin 29058C73
PCfile.txt BA5D5BEB
readme.txt2 8CDC1683
sub\\Deeper\\z.c 74DC6A9D
sub\\inner.c 9B596E9D
x\\y.ini FBDB2615
x.y\\name E101F268
x.y\\name. 7808A3D2
\u00c9lan.txt 356AADF6
\U0001f3b5.mp3 CFBDFA14
""")
    # JSON doubles each backslash, of the tree's own path too: {T} stands for it so escaped.
    json_tree = tree.replace("\\", "\\\\")
    run.case("--format jsonl writes an object per file, names outside ASCII as UTF-8", ["--format", "jsonl", tree],
             base, listing(with_times("""\
{"path": "{T}a.txt", "size": 3, "crc32": "352441c2"}
{"path": "{T}B.TXT", "size": 9, "crc32": "cbf43926"}
{"path": "{T}empty.dat", "skipped": "empty"}
{"path": "{T}lf.txt", "size": 8, "crc32": "12ba0be6"}
{"path": "{T}Mixed.Case.Txt", "size": 6, "crc32": "97f56b28"}
{"path": "{T}PCdir\\\\p.bin", "size": 256, "crc32": "29058c73"}
{"path": "{T}PCfile.txt", "size": 2, "crc32": "ba5d5beb"}
{"path": "{T}readme.txt2", "size": 1, "crc32": "8cdc1683"}
{"path": "{T}sub\\\\Deeper\\\\z.c", "size": 2, "crc32": "74dc6a9d"}
{"path": "{T}sub\\\\inner.c", "size": 7, "crc32": "9b596e9d"}
{"path": "{T}x\\\\y.ini", "size": 1, "crc32": "fbdb2615"}
{"path": "{T}x.y\\\\name", "size": 1, "crc32": "e101f268"}
{"path": "{T}x.y\\\\name.", "size": 1, "crc32": "7808a3d2"}
{"path": "{T}\u00c9lan.txt", "size": 2, "crc32": "356aadf6"}
{"path": "{T}\U0001f3b5.mp3", "size": 4, "crc32": "cfbdfa14"}
""", root), json_tree))
    run.case("--format jsonl writes the messages as objects",
             ["--format", "jsonl", "-x", tree + "a.txt", tree + "nowhere\\", tree + "*.zip"], base, listing(with_times("""\
{"message": "Invalid option 'x' ignored"}
{"path": "{T}a.txt", "size": 3, "crc32": "352441c2"}
{"directory": "{T}nowhere\\\\", "error": "unable to locate the directory: File not found."}
{"directory": "{T}", "error": "no files matching", "pattern": "*.zip"}
""", root), json_tree))

    run.case("--exclude matches names ignoring case, and paths with either separator",
             ["--exclude", "*.txt", "--exclude", "sub\\Deeper", "--exclude", "PCdir/*", tree], base,
             HEADER + listing("""\
Skipping file empty.dat - size is zero bytes in length
8cdc1683            1   {T}readme.txt2
9b596e9d            7   {T}sub\\inner.c
fbdb2615            1   {T}x\\y.ini
e101f268            1   {T}x.y\\name
7808a3d2            1   {T}x.y\\name.
cfbdfa14            4   {T}\U0001f3b5.mp3
""", tree))
    with open(os.path.join(base, "exclusions.txt"), "wb") as f:
        f.write(b"# what a Windows editor writes\r\n*.TXT\r\n\r\nx.y\r\n")
    run.case("--exclude-from reads a file with CR LF line ends", ["--exclude-from", "exclusions.txt", tree], base,
             HEADER + listing("""\
Skipping file empty.dat - size is zero bytes in length
29058c73          256   {T}PCdir\\p.bin
8cdc1683            1   {T}readme.txt2
74dc6a9d            2   {T}sub\\Deeper\\z.c
9b596e9d            7   {T}sub\\inner.c
fbdb2615            1   {T}x\\y.ini
cfbdfa14            4   {T}\U0001f3b5.mp3
""", tree))

    for threads in ("1", "4"):
        run.case(f"--threads {threads} lists in walk order", ["--threads", threads, tree], base,
                 HEADER + listing(FULL_LISTING, tree))
    run.case("--threads 4 with -s", ["--threads", "4", "-s", tree], base, HEADER + listing(SORTED_LISTING, tree))


def pieces_case(run, base):
    """A file large enough to be read in pieces by several threads at once."""
    pieces = os.path.join(base, "pieces")
    # A period that no piece's size is a multiple of, so every piece differs.
    size = (20 << 20) + 5
    make_tree(pieces, {"big.bin": (bytes(range(251)) * (size // 251 + 1))[:size]})
    directory = windows_path(pieces) + "\\"
    for threads in ("1", "4"):
        run.case(f"a file of 20 MiB with --threads {threads}", ["--threads", threads, directory], base,
                 HEADER + f"0c268cef     20971525   {directory}big.bin\n")
def sparse_case(run, base):
    """A sparse file, holes at its start and end, gives the CRC of every byte
    whether the volume under Wine tells its holes or not."""
    sparse = os.path.join(base, "sparse")
    os.makedirs(sparse)
    size, runs = 40 << 20, [(5 << 20, b"data" * 1000), (21 << 20, bytes(range(32, 256)) * 4096)]
    crc, at = 0, 0
    with open(os.path.join(sparse, "holes.bin"), "wb") as out:
        for offset, data in runs:
            out.seek(offset)
            out.write(data)
            crc = zlib.crc32(data, zlib.crc32(bytes(offset - at), crc))
            at = offset + len(data)
        out.truncate(size)
    crc = zlib.crc32(bytes(size - at), crc)
    directory = windows_path(sparse) + "\\"
    for arguments in (["--threads", "1"], ["--threads", "4"], ["-a"]):
        run.case(f"a sparse file with {' '.join(arguments)}", arguments + [directory], base,
                 HEADER + f"{crc:08x} {size:12}   {directory}holes.bin\n")


def files_from_case(run, base, root, tree):
    """--files-from takes names from the current directory, with either
    separator, LF or CR LF line ends, or NUL-separated with --null."""
    lists = {"lines": b"a.txt\r\nsub/inner.c\nsub\\Deeper\\z.c\nmissing.txt\n",
             "names": b"sub\\inner.c\0a.txt\0"}
    for name, text in lists.items():
        with open(os.path.join(base, name), "wb") as out:
            out.write(text)
    a, inner = f"352441c2            3   {tree}a.txt\n", f"9b596e9d            7   {tree}sub\\inner.c\n"
    run.case("--files-from lists the names in their order", ["--files-from", "..\\lines"], root,
             HEADER + a + inner + f"74dc6a9d            2   {tree}sub\\Deeper\\z.c\n"
             + f"No files matching filespec 'missing.txt' in directory {tree}\n", 8)
    run.case("--files-from with --null", ["--null", "--files-from", "..\\names"], root, HEADER + inner + a)


def utc(nanoseconds):
    """A file time as JSON lines give it: RFC 3339 in UTC, to Windows' 100 ns."""
    nanoseconds -= nanoseconds % 100
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(nanoseconds // 10**9)) + ".%09dZ" % (nanoseconds % 10**9)


def with_times(template, root):
    """The JSON lines of `template` whose files were read, each with the
    "mtime" and "ctime" of its file below `root` ({T} in the template)."""
    lines = []
    for line in template.splitlines(keepends=True):
        if '"size": ' in line:
            relative = line.split('"{T}', 1)[1].split('"', 1)[0].replace("\\\\", "/")
            status = os.stat(os.path.join(root, relative))
            line = line.replace("}\n", f', "mtime": "{utc(status.st_mtime_ns)}", "ctime": "{utc(status.st_ctime_ns)}"}}\n')
        lines.append(line)
    return "".join(lines)


def json_times_case(run, base, root, tree):
    """JSON lines give the last-write and change times of the open file, in
    UTC, to the system's 100 ns."""
    status = os.stat(os.path.join(root, "a.txt"))
    run.case("JSON lines give a file's times from its handle", ["--format", "jsonl", tree + "a.txt"], base,
             f'{{"path": {json.dumps(tree + "a.txt")}, "size": 3, "crc32": "352441c2", '
             f'"mtime": "{utc(status.st_mtime_ns)}", "ctime": "{utc(status.st_ctime_ns)}"}}\n')


def reuse_case(run, base):
    """--reuse takes the CRC of a file whose size and times, from a handle
    opened for attributes alone, equal its old line's: a doctored old listing
    (CR LF, as redirected) gives its wrong CRCs back; a file whose
    last-write time moved is read."""
    folder = os.path.join(base, "reuse")
    make_tree(folder, {"a.txt": b"abc", "b.txt": b"abcd"})
    tree = windows_path(folder) + "\\"
    old = subprocess.run(run.command(["--format", "jsonl", "-s", tree]), cwd=base, capture_output=True,
                         timeout=120).stdout.decode()
    doctored = old.replace("352441c2", "deadbeef").replace("ed82cd11", "0badf00d")
    with open(os.path.join(base, "old.jsonl"), "wb") as f:
        f.write(doctored.encode())
    reused = doctored.replace("\r\n", "\n").replace("}\n", ', "reused": true}\n')
    for threads in ("1", "4"):
        run.case(f"--reuse takes the old CRCs unread with --threads {threads}",
                 ["--threads", threads, "--reuse", "old.jsonl", "--format", "jsonl", "-s", tree], base, reused)
    run.case("--reuse leaves the plain listing as it is", ["--reuse", "old.jsonl", "-s", tree], base,
             HEADER + f"deadbeef            3   {tree.lower()}a.txt\n0badf00d            4   {tree.lower()}b.txt\n")
    status = os.stat(os.path.join(folder, "a.txt"))
    os.utime(os.path.join(folder, "a.txt"), ns=(status.st_atime_ns, status.st_mtime_ns + 10**9))
    status = os.stat(os.path.join(folder, "a.txt"))
    first, second = reused.splitlines(keepends=True)
    read_again = (f'{{"path": {json.dumps(tree.lower() + "a.txt")}, "size": 3, "crc32": "352441c2", '
                  f'"mtime": "{utc(status.st_mtime_ns)}", "ctime": "{utc(status.st_ctime_ns)}"}}\n')
    run.case("--reuse reads a file whose last-write time moved",
             ["--threads", "4", "--reuse", "old.jsonl", "--format", "jsonl", "-s", tree], base, read_again + second)


def corrupt_case(run, base):
    """--check of a JSON listing (CR LF, as redirected) checks OK on the same
    tree, and tells a file whose bytes changed under its listed size and
    last-write time, CORRUPT, from one written since, FAILED."""
    folder = os.path.join(base, "corrupt")
    make_tree(folder, {"a.txt": b"abc", "B.txt": b"abcd"})
    tree = windows_path(folder) + "\\"
    listed = subprocess.run(run.command(["--format", "jsonl", "-s", tree]), cwd=base, capture_output=True,
                            timeout=120).stdout
    with open(os.path.join(base, "corrupt.jsonl"), "wb") as f:
        f.write(listed)
    run.case("--check of a JSON listing", ["--check", "corrupt.jsonl"], base,
             f"{tree.lower()}a.txt: OK\n{tree.lower()}b.txt: OK\n")
    for name, contents, moved in (("a.txt", b"abd", 0), ("B.txt", b"abce", 10**9)):
        path = os.path.join(folder, name)
        status = os.stat(path)
        with open(path, "wb") as f:
            f.write(contents)
        os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns + moved))
    run.case("--check of a JSON listing tells corruption from change", ["--check", "corrupt.jsonl"], base,
             f"{tree.lower()}a.txt: CORRUPT\n{tree.lower()}b.txt: FAILED\n", 1,
             "verlix: 0 of 2 files OK, 1 FAILED, 1 CORRUPT, 0 MISSING, 0 UNREADABLE; 0 lines not checked "
             "(0 AMBIGUOUS), 0 malformed, 0 excluded\n")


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

    def files_of(text):
        # The shard line's fingerprint and the closing line's CRC are of the path arguments, which differ.
        return sorted(line for line in text.splitlines() if not line.startswith(("Shard ", "End of shard ")))

    for index, part in enumerate(parts):
        with open(os.path.join(base, part), "rb") as f:
            windows = f.read().decode().replace("\r\n", "\n").replace(tree.lower(), root.lower() + "/")
        linux = subprocess.run([linux_verlix, "--shard", f"{index}/3", "-s", root + "/"], cwd=base,
                               capture_output=True, timeout=120).stdout.decode()
        run.expect(f"shard {index} holds the files the Linux build's shard {index} holds",
                   (files_of(windows.replace("\\", "/")), b"", 0), (files_of(linux), b"", 0))


def main():
    wine, exe = sys.argv[1], os.path.abspath(sys.argv[2])
    linux_verlix = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    run = Runner(wine, exe)
    with tempfile.TemporaryDirectory(prefix="verlix-windows-") as base:
        root, tree = listing_cases(run, base)
        status_cases(run, base, tree)
        json_times_case(run, base, root, tree)
        long_path_case(run, base)
        special_files_case(run, base)
        format_cases(run, base, tree)
        pieces_case(run, base)
        sparse_case(run, base)
        files_from_case(run, base, root, tree)
        reuse_case(run, base)
        corrupt_case(run, base)
        pair = os.path.join(base, "pair")
        make_tree(pair, PAIR_TREE)
        compare_cases(run, pair)
        # The check writes its lists into the pair's folders, so it comes after the compare.
        check_cases(run, pair)
        shards_case(run, base, root, tree, linux_verlix)
        if linux_verlix:
            same_as_linux_case(run, base, root, tree, linux_verlix)
    print(f"end_to_end_windows: {run.cases - run.failures} of {run.cases} cases passed")
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
