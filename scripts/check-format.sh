#!/usr/bin/env bash
# Fails when clang-format would change a C++ file that git tracks: the layout
# is .clang-format's, so a change that only reformats never rides along with
# another. Installs Debian's clang-format when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang-format >/dev/null
fi
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror
