# Bash completion for verlix: the long options, the values of --format and --shard, and
# file names where an option or a path argument takes one. Installed as
# share/bash-completion/completions/verlix, where bash-completion loads it.

_verlix() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # Bash splits words at '=' by default, so "--format=js" arrives as the
  # three words "--format", "=" and "js".
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  case $prev in
    --format)
      mapfile -t COMPREPLY < <(compgen -W "listing sfv jsonl bsd" -- "$cur")
      return
      ;;
    --check | --exclude-from | --files-from | --reuse | --output | --merge)
      _verlix_paths -f
      return
      ;;
    --root)
      _verlix_paths -d
      return
      ;;
    --shard)
      mapfile -t COMPREPLY < <(compgen -W "auto" -- "$cur")  # or I/N, which has nothing to offer
      return
      ;;
    --exclude | --threads | --new-pattern)
      COMPREPLY=()  # a pattern or a number: nothing to offer
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--compare --check --root --quiet --format --exclude --exclude-from
      --one-file-system --files-from --null --progress --threads --new --new-pattern --ignore-missing --reuse --shard --output --merge --read-twice --help --version" -- "$cur")
  else
    _verlix_paths -f
  fi
}

# Offers the names of files and folders (-f) or of folders alone (-d) that
# begin with $cur, quoted and with a '/' after a folder's name.
_verlix_paths() {  # -f | -d
  compopt -o filenames 2>/dev/null  # fails only when called outside completion
  mapfile -t COMPREPLY < <(compgen "$1" -- "$cur")
}

complete -F _verlix verlix
