#!/usr/bin/env bash
# The shards of one run under the engines that clusters run them with: four
# shards under GNU parallel, four ranks under Open MPI's mpirun and, where a
# private single-node Slurm comes up (as root), a job array of four, one of
# four in steps of two and four tasks of srun. Each shard writes --output 'part-{shard}.lst' (mpirun and
# Slurm with --shard auto); the merge of the parts must be the single sorted
# run byte for byte. Then a check split in four shards, on the tree and on a
# changed copy: the shards' lines together are the single check's and the
# highest of their statuses is its status.
# Usage: check-engines.sh VERLIX
set -euo pipefail
verlix=$(realpath "$1")
work=$(mktemp -d)
slurm_pids=()
cleanup() {
  local pid
  for pid in "${slurm_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # The daemons write into the folder until they are gone.
  for pid in "${slurm_pids[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# A tree of a few hundred files over three levels, names with capitals,
# blanks and bytes outside ASCII among them, and an empty file.
python3 - <<'EOF'
import os, random
random.seed(22)
for i in range(300):
    folder = os.path.join("tree", "d%d" % (i % 7), "Sub %d" % (i % 3)) if i % 4 else "tree"
    os.makedirs(folder, exist_ok=True)
    name = ("File-%03d.dat" if i % 5 else "caf\u00e9 %03d.txt") % i
    with open(os.path.join(folder, name), "wb") as f:
        f.write(random.randbytes(random.randrange(0, 5000)))
open("tree/empty", "wb").close()
EOF
"$verlix" -s "$work/tree/" >single.lst
"$verlix" --format jsonl "$work/tree/" >single.jsonl

# Runs the shards with COMMAND in a fresh folder, then merges the parts and
# compares the merge with the single run's EXPECTED file.
sharded() {  # NAME EXPECTED COMMAND...
  local name=$1 expected=$2
  shift 2
  rm -rf parts && mkdir parts
  (cd parts && "$@")
  local count
  count=$(find parts -name 'part-*' | wc -l)
  [[ $count == 4 ]] || { echo "$name: $count parts, not 4"; ls -la parts; return 1; }
  (cd parts && "$verlix" --merge part-*) >"merged-$name"
  if [[ $expected == *.jsonl ]]; then
    # Unsorted: the same lines, in an order of the parts'.
    cmp <(sort "$expected") <(sort "merged-$name") || { echo "$name: the merge holds other lines"; return 1; }
  else
    cmp "$expected" "merged-$name" || { echo "$name: the merge is not the single run"; return 1; }
  fi
  echo "$name: 4 shards merged into the single run"
}

# GNU parallel numbers the jobs but tells no count, so the shard is given.
sharded parallel single.lst \
  parallel -j4 "'$verlix' --shard {}/4 --output 'part-{shard}.lst' -s '$work/tree/'" ::: 0 1 2 3
sharded parallel-jsonl single.jsonl \
  parallel -j4 "'$verlix' --shard {}/4 --output 'part-{shard}.jsonl' --format jsonl '$work/tree/'" ::: 0 1 2 3

as_root=()
if [[ $(id -u) == 0 ]]; then as_root=(--allow-run-as-root); fi
sharded mpirun single.lst \
  mpirun "${as_root[@]}" --oversubscribe -np 4 "$verlix" --shard auto --output 'part-{shard}.lst' -s "$work/tree/"

# A check of the single listing in four shards: on the tree, and on a copy
# with one file changed and one removed.
cp -a tree copy
printf 'changed' >"copy/d1/Sub 1/File-001.dat"
rm "copy/d2/Sub 2/File-002.dat"
checked() {  # ROOT: the single check's status against the shards' highest
  local root=$1 single_status=0
  "$verlix" --check single.lst --root "$root" >single-check.out 2>/dev/null || single_status=$?
  rm -f check-*.out
  parallel -j4 --joblog joblog "'$verlix' --shard {}/4 --check single.lst --root '$root' >check-{}.out 2>/dev/null" \
    ::: 0 1 2 3 || true
  local highest
  highest=$(awk 'NR > 1 && $7 > most { most = $7 } END { print most + 0 }' joblog)
  [[ $highest == "$single_status" ]] ||
    { echo "check of $root: the shards' highest status is $highest, the single check's $single_status"; return 1; }
  cmp <(sort single-check.out) <(cat check-*.out | sort) ||
    { echo "check of $root: the shards' lines are not the single check's"; return 1; }
  echo "check of $root in 4 shards: status $highest, as the single check's"
}
checked "$work/tree/"
checked "$work/copy/"

# A private single-node Slurm: munge with its own key and socket, the two
# daemons on ports of their own, everything in the scratch folder.
if [[ $(id -u) != 0 ]]; then
  echo "suite note: Slurm left out (its daemons need root)"
  exit 0
fi
mkdir -p slurm/{state,spool,log,munge}
chmod 700 slurm/munge
head -c 1024 /dev/urandom >slurm/munge/munge.key
chmod 400 slurm/munge/munge.key
munged -f --socket="$work/slurm/munge/socket" --key-file="$work/slurm/munge/munge.key" \
  --pid-file="$work/slurm/munge/pid" --log-file="$work/slurm/log/munged.log" --seed-file="$work/slurm/munge/seed"
slurm_pids+=("$(cat slurm/munge/pid)")
port=$((20000 + RANDOM % 20000))
host=$(hostname -s)
cat >slurm/slurm.conf <<EOF
ClusterName=verlix
SlurmctldHost=$host
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
AuthInfo=socket=$work/slurm/munge/socket
CredType=cred/munge
StateSaveLocation=$work/slurm/state
SlurmdSpoolDir=$work/slurm/spool
SlurmctldPidFile=$work/slurm/slurmctld.pid
SlurmdPidFile=$work/slurm/slurmd.pid
SlurmctldLogFile=$work/slurm/log/slurmctld.log
SlurmdLogFile=$work/slurm/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
NodeName=$host CPUs=4 State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$work/slurm/slurm.conf
slurmctld -f "$SLURM_CONF"
slurmd -f "$SLURM_CONF"
for _ in $(seq 1 60); do
  [[ -s slurm/slurmctld.pid && -s slurm/slurmd.pid ]] && break
  sleep 1
done
slurm_pids+=("$(cat slurm/slurmd.pid)" "$(cat slurm/slurmctld.pid)")
up=false
for _ in $(seq 1 60); do
  if sinfo -h -o %T 2>/dev/null | grep -qx idle; then up=true && break; fi
  sleep 1
done
if ! $up; then
  echo "the single-node Slurm did not come up within a minute"
  tail -n 20 slurm/log/*.log
  exit 1
fi
cat >job.sh <<EOF
#!/bin/sh
exec '$verlix' --shard auto --output 'part-{shard}.lst' -s '$work/tree/'
EOF
chmod +x job.sh
sharded slurm-array single.lst sbatch --wait --array=0-3 -o /dev/null "$work/job.sh"
# An array in steps numbers its tasks 0, 2, 4, 6: still four shards.
sharded slurm-array-step single.lst sbatch --wait --array=0-6:2 -o /dev/null "$work/job.sh"
sharded srun single.lst srun -n 4 "$verlix" --shard auto --output 'part-{shard}.lst' -s "$work/tree/"
