#!/usr/bin/env bash
# verlix on file systems where every call is a round trip: the slow FUSE
# passthrough of tests/slowfs at 0.2 ms a call, once with the types in its
# directory entries and once without, and sshfs over 127.0.0.1 from a private
# sshd. On each mount every mode must give what it gives on the same tree on
# the local disk, paths aside, status included; then files that change or go
# away on the far side after their directory was listed.
# Usage: check-network-fs.sh BUILD_DIR
# Installs fuse3, libfuse3-dev, sshfs and openssh-server where missing.
# Where /dev/fuse can't be used, prints "suite skipped: REASON" and exits 0.
set -euo pipefail
build=$(realpath "$1")
verlix="$build/verlix"
slowfs="$build/tests/slowfs/verlix_slowfs"

missing=()
command -v fusermount3 >/dev/null || missing+=(fuse3)
pkg-config --exists fuse3 2>/dev/null || missing+=(libfuse3-dev pkg-config)
command -v sshfs >/dev/null || missing+=(sshfs)
[[ -x /usr/sbin/sshd ]] || missing+=(openssh-server)
if ((${#missing[@]} > 0)); then
  apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if ! { exec 3<>/dev/fuse; } 2>/dev/null; then
  echo "suite skipped: /dev/fuse can't be opened here (no FUSE in this container or kernel)"
  exit 0
fi
exec 3>&-
# Built when libfuse3 was there at configure time: configure again if it just came.
if [[ ! -x $slowfs ]]; then
  cmake "$build" >/dev/null
  cmake --build "$build" --target verlix_slowfs >/dev/null
fi

work=$(mktemp -d)
mounts=()
sshd_pid=
cleanup() {
  local mount
  for mount in "${mounts[@]}"; do
    fusermount3 -u "$mount" 2>/dev/null || fusermount3 -uz "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
  done
  if [[ -n $sshd_pid ]]; then kill "$sshd_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# Three levels, names with capitals, blanks and bytes outside ASCII, an
# empty file and folder, text with LF line ends for -a, a name that begins
# with a dot, and files that a listing made with --exclude 'new*' leaves out.
python3 - <<'PY'
import os, random
random.seed(29)
for i in range(90):
    folder = os.path.join("tree", "d%d" % (i % 5), "Sub %d" % (i % 3)) if i % 4 else "tree"
    os.makedirs(folder, exist_ok=True)
    name = ("File-%03d.dat" if i % 6 else "caf\u00e9 %03d.txt") % i
    with open(os.path.join(folder, name), "wb") as f:
        f.write(random.randbytes(random.randrange(0, 9000)) if i % 6 else b"line one\nline two\n" * i)
os.makedirs("tree/empty folder")
open("tree/empty", "wb").close()
open("tree/.hidden", "wb").write(b"never listed")
for name in ("tree/new one.dat", "tree/d1/new two.dat"):
    open(name, "wb").write(b"new since the listing")
PY
cp -a tree copy
"$verlix" --exclude 'new*' -s "$work/tree/" >listing.lst
"$verlix" --exclude 'new*' "$work/tree/" >unsorted.lst
"$verlix" --exclude 'new*' --format sfv "$work/tree/" >listing.sfv
"$verlix" --exclude 'new*' --format bsd "$work/tree/" >listing.bsd
"$verlix" --exclude 'new*' --format jsonl "$work/tree/" >listing.jsonl

# Runs verlix with ARGUMENTS, each {} standing for ROOT, and prints its
# output with ROOT written as <tree>, then its status.
run_at() {  # ROOT ARGUMENTS...
  local root=$1 arguments=() argument status=0
  shift
  for argument; do arguments+=("${argument//\{\}/$root}"); done
  timeout 120 "$verlix" "${arguments[@]}" >output 2>&1 || status=$?
  # A JSON listing's times are those of the far side, to the precision it
  # gives: compared without them; a shard's run and the CRC of its lines
  # follow the paths.
  sed -e "s|$root|<tree>|gI" -e 's/, "mtime": "[^"]*", "ctime": "[^"]*"//' \
    -e 's/, run [0-9a-f]\{8\}$//' -e 's/^\(End of shard .*\), CRC-32 [0-9a-f]*$/\1/' \
    -e '/^{"shard"/s/, "run": "[0-9a-f]*"//' -e '/^{"shard"/s/, "crc32": "[0-9a-f]*"//' output
  echo "status $status"
}

failures=0
# Every mode on MOUNT against the same on the local tree.
compare_modes() {  # NAME MOUNT
  local name=$1 mount=$2 modes=(
    "{}/" "-s {}/" "-a {}/" "-as {}/" "-r {}/" "-d {}/d*" "-l {}/" "--threads 1 {}/" "--threads 16 {}/"
    "--format sfv {}/" "--format jsonl {}/" "--format bsd {}/"
    "--check unsorted.lst --root {}" "--check listing.lst --root {}" "--check listing.sfv --root {}"
    "--check listing.bsd --root {}" "--check listing.jsonl --root {}"
    "--check listing.lst --root {} --new" "--check listing.jsonl --root {} --new"
    "--compare {}/ $work/copy/" "--compare -a {}/ $work/copy/"
    "--shard 0/3 -s {}/" "--shard 1/3 -s {}/" "--shard 2/3 --format jsonl {}/"
  )
  local mode
  for mode in "${modes[@]}"; do
    # shellcheck disable=SC2086 # each mode is a list of words
    run_at "$work/tree" $mode >local-output
    # shellcheck disable=SC2086
    run_at "$mount" $mode >far-output
    if ! diff local-output far-output >difference; then
      echo "$name: verlix $mode differs from the local tree's:"
      head -8 difference
      failures=$((failures + 1))
    fi
  done
  # --reuse of a listing made on the same side takes every CRC unread there.
  "$verlix" --format jsonl "$work/tree/" >reused-local.jsonl
  "$verlix" --format jsonl "$mount/" >reused-far.jsonl
  run_at "$work/tree" --reuse reused-local.jsonl --format jsonl "{}/" >reuse-local
  run_at "$mount" --reuse reused-far.jsonl --format jsonl "{}/" >reuse-far
  if ! diff reuse-local reuse-far >difference || grep -v -e '"reused": true' -e '"skipped"' reuse-far | grep -q path; then
    echo "$name: --reuse differs from the local tree's, or read a file:"
    head -8 difference
    failures=$((failures + 1))
  fi
  # Under a limit of 12 descriptors every thread count gives one thread's
  # output; the sanitizers' runtime needs descriptors of its own.
  local limited=("{}/" "-s {}/" "--reuse reused-far.jsonl --format jsonl {}/")
  [[ $(ldd "$verlix") != *lib[at]san* ]] || limited=()
  for mode in "${limited[@]}"; do
    # shellcheck disable=SC2086
    run_at "$mount" --threads 1 $mode >local-output
    # shellcheck disable=SC2086
    (ulimit -n 12 && run_at "$mount" $mode) >far-output
    if ! diff local-output far-output >difference; then
      echo "$name: verlix $mode under ulimit -n 12 differs from one thread's:"
      head -8 difference
      failures=$((failures + 1))
    fi
  done
  echo "$name: ${#modes[@]} modes, --reuse, and ${#limited[@]} under ulimit -n 12 checked"
}

# Waits up to 10 s for MOUNT to be mounted.
wait_for_mount() {  # MOUNT
  for _ in $(seq 1 100); do
    mountpoint -q "$1" && return 0
    sleep 0.1
  done
  echo "$1 was not mounted within 10 s"
  return 1
}

for types in with without; do
  mount="$work/slow-$types"
  mkdir "$mount"
  mounts+=("$mount")
  options=(--delay-us=200)
  [[ $types == with ]] || options+=(--no-types)
  "$slowfs" "$work/tree" "$mount" "${options[@]}"
  wait_for_mount "$mount"
  compare_modes "slow file system $types types" "$mount"
done

# sshfs from a private sshd on 127.0.0.1, with a port, host key and login
# key of its own; every step is bounded in time.
start_sshd() {
  mkdir -p ssh /run/sshd
  ssh-keygen -q -t ed25519 -N '' -f ssh/host_key
  ssh-keygen -q -t ed25519 -N '' -f ssh/login_key
  cp ssh/login_key.pub ssh/authorized_keys
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat >ssh/sshd_config <<CONFIG
ListenAddress 127.0.0.1
Port $port
HostKey $work/ssh/host_key
AuthorizedKeysFile $work/ssh/authorized_keys
PidFile $work/ssh/sshd.pid
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
Subsystem sftp internal-sftp
CONFIG
  /usr/sbin/sshd -D -e -f "$work/ssh/sshd_config" 2>ssh/sshd.log &
  sshd_pid=$!
  for _ in $(seq 1 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the private sshd did not listen within 10 s:"
  cat ssh/sshd.log
  return 1
}

mount_sshfs() {  # SOURCE MOUNT
  mkdir "$2"
  mounts+=("$2")
  timeout 30 sshfs "$(id -un)@127.0.0.1:$1" "$2" -o "ro,port=$port,IdentityFile=$work/ssh/login_key" \
    -o StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,ConnectTimeout=5 \
    -o ServerAliveInterval=5,ServerAliveCountMax=2,LogLevel=ERROR
  wait_for_mount "$2"
}

# A tree whose far side changes while verlix lists MOUNT of it: once the
# run has a/big open, b/changed gets other bytes of the same size and
# b/gone goes away. Each must then be listed as a run on the local disk
# lists it before or after the change (b/gone perhaps as a file that could
# not be opened, when it went between its listing and its open, or not at
# all), and the rest as either lists it. With "listed", sshfs gives the run
# the listing it kept from before the change: b/changed must be read as it
# is now, and b/gone reported as a file that could not be read.
make_far_tree() {
  rm -rf far && mkdir -p far/a far/b
  truncate -s 4M far/a/big
  head -c 5000 /dev/urandom >far/b/changed
  echo "going" >far/b/gone
  echo "kept" >far/b/kept
}
# Other bytes of the same size, put in place at once, so no reader sees the
# file empty or half written.
change_far_side() {
  head -c 5000 /dev/urandom >changed.new
  mv changed.new far/b/changed
  rm far/b/gone
}
far_side_changes() {  # NAME MOUNT [listed]
  local name=$1 mount=$2 pid status=0 file
  run_at "$work/far" -s "{}/" >before
  if [[ ${3:-} == listed ]]; then
    # sshfs keeps each folder's listing and each file's look for a while:
    # the change comes after the listing the run is given.
    ls -lR "$mount" >/dev/null
    change_far_side
  fi
  timeout 120 "$verlix" -s "$mount/" >changing 2>&1 &
  pid=$!
  # The run is timeout's child.
  local run
  for _ in $(seq 1 2000); do
    [[ ${3:-} != listed ]] && kill -0 "$pid" 2>/dev/null || break
    run=$(pgrep -P "$pid") || continue
    if ls -l "/proc/$run/fd" 2>/dev/null | grep "a/big" >/dev/null; then break; fi
    sleep 0.005
  done
  [[ ${3:-} == listed ]] || change_far_side
  wait "$pid" || status=$?
  run_at "$work/far" -s "{}/" >after
  sed -e "s|$mount|<tree>|gI" changing >got
  local problems=()
  diff <(grep -v -e b/changed -e b/gone after) <(grep -v -e b/changed -e b/gone got; echo "status 0") >/dev/null ||
    problems+=("the files that did not change are not listed as on the local disk")
  for file in b/changed b/gone; do
    if grep "$file" got | grep -qvxF -e "$(grep "$file" before)" -e "$(grep "$file" after || echo none)" \
      -e "Error encountered reading the file <tree>/$file"; then
      problems+=("$file is listed as it never was")
    fi
  done
  [[ $(grep -c b/changed got) == 1 && $status == 0 ]] || problems+=("b/changed is not listed once, or status $status")
  if [[ ${3:-} == listed ]]; then
    grep -qxF "$(grep b/changed after)" got || problems+=("b/changed is not read as it is now")
    grep -qxF "Error encountered reading the file <tree>/b/gone" got || problems+=("b/gone is not reported unreadable")
  fi
  if ((${#problems[@]} > 0)); then
    echo "$name: while the far side changed: ${problems[*]}:"
    cat got
    failures=$((failures + 1))
  fi
  echo "$name: b/changed $(grep -qxF "$(grep b/changed after)" got && echo after ||
    echo before) the change, $(grep -c b/gone got) line for b/gone"
}

make_far_tree
mkdir slow-far
mounts+=("$work/slow-far")
"$slowfs" "$work/far" "$work/slow-far" --delay-us=2000 --no-types
wait_for_mount "$work/slow-far"
far_side_changes "slow file system without types" "$work/slow-far"

start_sshd
mount_sshfs "$work/tree" "$work/sshfs"
compare_modes "sshfs" "$work/sshfs"
make_far_tree
mount_sshfs "$work/far" "$work/sshfs-far"
far_side_changes "sshfs" "$work/sshfs-far"
make_far_tree
far_side_changes "sshfs, listed before the change" "$work/sshfs-far" listed

((failures == 0)) || { echo "$failures modes differed"; exit 1; }
echo "every mode gave on each mount what it gave on the local disk"
