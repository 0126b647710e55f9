#!/usr/bin/env bash
# Checks every #include "…" in src/ against the folders' rules: the data flows
# one way, from the command line down to the platform, so each folder may
# include only the folders below it that it works with, and nothing but
# src/cli/ includes src/cli/. Names each file and include that breaks a rule.
set -euo pipefail
cd "$(dirname "$0")/../src"

# What each folder may include besides itself.
declare -A allowed=(
  [cli]="modes walk format match checksum support platform"
  [modes]="walk parallel format match checksum support platform"
  [walk]="match support platform"
  [parallel]="checksum support platform"
  [format]="checksum support platform"
  [match]="support"
  [checksum]="support platform"
  [support]="platform"
  [platform]=""
)
# Headers that a folder may include only in part of what they offer.
#   format takes the checksum's result types alone; support the platform's path
#   style and the file reading that reads a list whole.
declare -A only=(
  [format:checksum]="checksum/checksum_result.h"
  [support:platform]="platform/platform.h"
)

status=0
while IFS= read -r -d '' file; do
  folder=${file%%/*}
  if [[ -z ${allowed[$folder]+set} ]]; then
    echo "$file: src/$folder/ is not one of the known folders"
    status=1
    continue
  fi
  while IFS= read -r include; do
    target=${include%%/*}
    [[ $include == */* ]] || target=$folder
    # The build's generated headers (the version) belong to the command line.
    [[ $include == cli/version.h && $folder == cli ]] && continue
    [[ $target == "$folder" ]] && continue
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "$file: includes \"$include\", but src/$folder/ may not include src/$target/"
      status=1
    elif [[ -n ${only[$folder:$target]+set} && " ${only[$folder:$target]} " != *" $include "* ]]; then
      echo "$file: includes \"$include\", but src/$folder/ may take only ${only[$folder:$target]} from src/$target/"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cc' -o -name '*.in' \) -printf '%P\0' | sort -z)

if ((status == 0)); then echo "every include in src/ keeps to the folders' rules"; fi
exit $status
