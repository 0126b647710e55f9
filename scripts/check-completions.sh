#!/usr/bin/env bash
# Checks the shell completions in completions/ against the program: `options`
# compares the long options that --help prints from the table of
# src/cli/long_options.cc with those the man page and each completion name,
# and those --help shows with arguments with those the man page does,
# and the values of --format that verlix takes with those each completion
# offers; `bash`, `zsh` and `fish` check what that shell makes of its file.
# Usage: bash scripts/check-completions.sh options|bash|zsh|fish VERLIX
# Exits with 0 when the check passes, 1 when it fails and 77 (skipped) when the
# shell it needs is not installed.
set -euo pipefail
check=$1
verlix=$(realpath "$2")
cd "$(dirname "$0")/.."
man_page=doc/verlix.1
bash_completion=completions/verlix.bash
zsh_completion=completions/_verlix
fish_completion=completions/verlix.fish

failures=0
fail() {
  echo "check-completions: $*" >&2
  failures=$((failures + 1))
}

# Runs the bash completion as bash would for the words given, the last being
# the one completed; prints what it offers, one a line, sorted.
bash_offers() {  # WORD...
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _verlix
  if ((${#COMPREPLY[@]} > 0)); then printf '%s\n' "${COMPREPLY[@]}" | sort; fi
}

# The long options --help lists, one a line, sorted.
help_options() { "$verlix" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p' | sort -u; }

# The long options the man page describes: the tags of its .TP entries that
# begin with --.
man_options() {
  awk 'tag { print } { tag = ($0 == ".TP") }' "$man_page" | sed 's/\\-/-/g' |
    sed -n 's/^\.B[IR]\{0,1\} \(--[a-z0-9-]*\).*/\1/p' | sort -u
}

# The long options that --help and the man page show with what follows them
# (a value, or a mode's arguments): in --help a word after one blank, in the
# man page a word after the tag's name.
help_options_with_arguments() { "$verlix" --help | sed -n 's/^  \(--[a-z0-9-]*\) [^ ].*/\1/p' | sort -u; }
man_options_with_arguments() {
  awk 'tag { print } { tag = ($0 == ".TP") }' "$man_page" | sed 's/\\-/-/g' |
    sed -n 's/^\.B[IR]\{0,1\} \(--[a-z0-9-]*\) .*/\1/p' | sort -u
}

# The long options of each completion, read from its file: the words bash offers
# for "--", the option specifications of zsh's _arguments, fish's -l names.
bash_options() { bash_offers verlix --; }
zsh_options() { sed -n "s/^ *'\(([^)]*)\)\{0,1\}\*\{0,1\}\(--[a-z0-9-]*\)[=[].*/\2/p" "$zsh_completion" | sort -u; }
fish_options() { sed -n 's/^complete -c verlix -l \([a-z0-9-]*\).*/--\1/p' "$fish_completion" | sort -u; }

# The values of --format: those verlix names when it refuses another, and
# those --help and each completion offer.
verlix_formats() {
  local refusal
  refusal=$("$verlix" --format '?' x 2>&1 >/dev/null || true)
  sed 's/.*--format takes//' <<<"$refusal" | grep -o "'[^']*'" | tr -d "'" | sort
}
help_formats() { "$verlix" --help | sed -n 's/^  --format \([a-z]*\) .*/\1/p' | sort; }
bash_formats() { bash_offers verlix --format ''; }
zsh_formats() { sed -n "s/^ *'--format=.*:(\([^)]*\))'.*/\1/p" "$zsh_completion" | tr ' ' '\n' | sort; }
fish_formats() { sed -n "s/^complete -c verlix -l format .*-a '\([^']*\)'.*/\1/p" "$fish_completion" | tr ' ' '\n' | sort; }

# Fails unless every source gives the same lines as the first.
same_sets() {  # WHAT REFERENCE_NAME REFERENCE_FUNCTION [NAME FUNCTION]...
  local what=$1 reference_name=$2 reference
  reference=$($3)
  shift 3
  [[ -n $reference ]] || fail "$reference_name names no $what"
  while (($# > 0)); do
    local differences
    differences=$(diff <(echo "$reference") <($2) |
      sed -n 's/^</  only in '"$reference_name"':/p; s/^>/  only in '"$1"':/p' || true)
    [[ -z $differences ]] || fail "$reference_name and $1 name other $what:
$differences"
    shift 2
  done
}

# Fails unless the bash completion offers, for the words given, the names
# EXPECTED (separated by '|').
expect_bash() {  # EXPECTED WORD...
  local expected=$1
  shift
  local offered
  offered=$(bash_offers "$@" | paste -sd '|')
  [[ $offered == "$expected" ]] || fail "bash offers '$offered' for '$*', not '$expected'"
}

# A folder with a file, a file with a blank in its name and a sub-folder, all
# beginning with 'a', to complete names in.
scratch_folder() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  touch "$scratch/abc.txt" "$scratch/a b.lst"
  mkdir "$scratch/adir"
  cd "$scratch"
}

case $check in
  options)
    # shellcheck source=completions/verlix.bash
    source "$bash_completion"
    # Each option's line in --help says what it does after its arguments.
    undescribed=$("$verlix" --help | grep -E '^  --' | grep -vE '^  --[^ ]+( [^ ]+)*  +[^ ]' || true)
    [[ -z $undescribed ]] || fail "--help lists options without a description:
$undescribed"
    same_sets "long options" --help help_options "the man page" man_options \
      "the bash completion" bash_options "the zsh completion" zsh_options "the fish completion" fish_options
    same_sets "long options with arguments" --help help_options_with_arguments \
      "the man page" man_options_with_arguments
    same_sets "values of --format" verlix verlix_formats "--help" help_formats \
      "the bash completion" bash_formats "the zsh completion" zsh_formats "the fish completion" fish_formats
    ;;
  bash)
    # shellcheck source=completions/verlix.bash
    source "$bash_completion"
    registered=$(complete -p verlix)
    [[ $registered == "complete -F _verlix verlix" ]] || fail "the bash completion registers '$registered'"
    scratch_folder
    expect_bash "--exclude|--exclude-from" verlix --ex
    expect_bash "--check|--compare" verlix -s /data/ --c
    expect_bash "jsonl" verlix --format j
    expect_bash "jsonl" verlix --format = j  # --format=j: bash splits words at '='
    expect_bash "a b.lst|abc.txt|adir" verlix --check a
    expect_bash "a b.lst|abc.txt|adir" verlix --exclude-from = a
    expect_bash "--files-from" verlix --fil
    expect_bash "adir" verlix --check x.lst --root a
    expect_bash "" verlix --exclude a
    expect_bash "" verlix --threads ''
    expect_bash "auto" verlix --shard ''
    expect_bash "auto" verlix --shard = a
    expect_bash "a b.lst|abc.txt|adir" verlix -s a
    expect_bash "a b.lst|abc.txt|adir" verlix --compare adir a
    ;;
  zsh)
    command -v zsh >/dev/null || { echo "zsh is not installed"; exit 77; }
    zsh -n "$zsh_completion" || fail "zsh can't parse $zsh_completion"
    ;;
  fish)
    command -v fish >/dev/null || { echo "fish is not installed"; exit 77; }
    fish -n "$fish_completion" || fail "fish can't parse $fish_completion"
    completion=$(realpath "$fish_completion")
    scratch_folder
    # Fish's own completion of each line, the names alone, sorted and joined by '|'.
    while IFS=';' read -r expected line; do
      offered=$(fish --no-config -c "source '$completion'; complete -C '$line'" | cut -f1 | sort | paste -sd '|')
      [[ $offered == "$expected" ]] || fail "fish offers '$offered' for '$line', not '$expected'"
    done <<'EOF'
--exclude|--exclude-from;verlix --ex
--format=jsonl;verlix --format=j
--shard=auto;verlix --shard=
a b.lst|abc.txt|adir/;verlix --check a
adir/;verlix --root a
;verlix --exclude a
a b.lst|abc.txt|adir/;verlix -s a
EOF
    ;;
  *)
    echo "usage: bash scripts/check-completions.sh options|bash|zsh|fish VERLIX" >&2
    exit 2
    ;;
esac
((failures == 0))
