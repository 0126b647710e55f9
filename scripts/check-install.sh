#!/usr/bin/env bash
# Checks what a user gets from a build: `cmake --install` into a scratch prefix
# and a run of the installed verlix, its shell completions, a man page that
# renders without warnings, and the Debian package (which lintian must pass) and
# .tar.gz that cpack makes, each carrying LICENSE's terms in its copyright file.
# Usage: bash scripts/check-install.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

fail() {
  echo "check-install: $*" >&2
  exit 1
}

# The text of the "License: Expat" paragraphs of the Debian copyright file on
# standard input, with the indent and the "." of the empty lines taken off.
expat_text() {
  awk '/^License: Expat$/ { body = 1; next }
       body && /^ / { line = substr($0, 2); print (line == "." ? "" : line); next }
       { body = 0 }'
}
licence_text=$(sed -n '/^Permission is hereby granted/,$p' LICENSE)
[[ -n $licence_text ]] || fail "LICENSE holds no MIT licence text"

# groff renders the man page; dpkg-shlibdeps finds the package's dependencies.
missing=()
command -v groff >/dev/null || missing+=(groff-base)
command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
command -v dpkg-deb >/dev/null || missing+=(dpkg)
command -v lintian >/dev/null || missing+=(lintian)
if ((${#missing[@]} > 0)); then
  echo "check-install: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
[[ -n $version ]] || fail "no project version in $build_dir/CMakeCache.txt; configure first"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
scratch=$(cd "$scratch" && pwd -P)  # verlix prints the physical path

# Install without root into a prefix and run what was installed.
cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
installed=$scratch/prefix/bin/verlix
man_page=$scratch/prefix/share/man/man1/verlix.1.gz
[[ -x $installed ]] || fail "cmake --install put no executable at bin/verlix"
[[ -f $man_page ]] || fail "cmake --install put no man page at share/man/man1/verlix.1.gz"
# Where bash-completion, zsh and fish look for the completions of installed programs.
completions=(share/bash-completion/completions/verlix share/zsh/vendor-completions/_verlix
  share/fish/vendor_completions.d/verlix.fish)
for path in "${completions[@]}"; do
  [[ -f $scratch/prefix/$path ]] || fail "cmake --install put no shell completion at $path"
done

mkdir -p "$scratch/tree/sub"
printf 'abc' >"$scratch/tree/abc.txt"
printf '123456789' >"$scratch/tree/sub/digits"
# -r keeps the first walk out of sub; the lone '-' clears it for the second,
# whose argument names the directory and so lists all of it.
printf '%s\n' \
  ' CRC 32     File Size   Filename' \
  '-------------------------------------------------' \
  "352441c2            3   $scratch/tree/abc.txt" \
  "cbf43926            9   $scratch/tree/sub/digits" >"$scratch/expected"
status=0
(cd "$scratch" && "$installed" -r tree/ - tree/sub) >"$scratch/actual" || status=$?
[[ $status == 0 ]] || fail "installed verlix exited with status $status"
diff -u "$scratch/expected" "$scratch/actual" >&2 || fail "installed verlix printed other bytes than expected"

# Any warning from groff is a fault in the page.
warnings=$(gzip -dc "$man_page" | groff -man -Tutf8 -ww 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "the man page renders with warnings:
$warnings"
gzip -dc "$man_page" | grep -q "^\.TH VERLIX 1 [^ ]* \"verlix $version\"" ||
  fail "the man page's .TH line does not carry version $version"
changelog_version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
[[ $changelog_version == "$version" ]] ||
  fail "packaging/debian/changelog's latest entry is $changelog_version, not $version"

# Both packages, built outside the build tree so nothing stale is checked.
(cd "$build_dir" && cpack -B "$scratch/packages") >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed:
$(cat "$scratch/cpack.log")"
deb=$scratch/packages/verlix_${version}_$(dpkg --print-architecture).deb
tgz=$(find "$scratch/packages" -maxdepth 1 -name "verlix-$version-*.tar.gz")
[[ -f $deb ]] || fail "cpack made no $(basename "$deb")"
[[ -n $tgz ]] || fail "cpack made no verlix-$version-*.tar.gz"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/verlix ./usr/share/man/man1/verlix.1.gz ./usr/share/doc/verlix/copyright \
  ./usr/share/doc/verlix/changelog.gz "${completions[@]/#/./usr/}"; do
  grep -q " $path\$" <<<"$contents" || fail "$(basename "$deb") lacks $path:
$contents"
done
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libstdc++6* ]] ||
  fail "the package's dependencies miss the C or C++ runtime: '$depends'"

# Errors and warnings both fail; the informational tags are printed for the reader.
lintian_status=0
lintian_output=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
lintian_output=$(grep -v '^running with root privileges' <<<"$lintian_output" || true)
echo "lintian $(basename "$deb"):${lintian_output:+$'\n'}$lintian_output"
((lintian_status == 0)) || fail "lintian finds errors or warnings in $(basename "$deb")"

tar_contents=$(tar -tzf "$tgz")
for path in bin/verlix share/man/man1/verlix.1.gz share/doc/verlix/copyright "${completions[@]}"; do
  grep -q "/$path\$" <<<"$tar_contents" || fail "$(basename "$tgz") lacks $path"
done

# Both packages carry LICENSE's terms, in the copyright file's Expat paragraph.
[[ $(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/verlix/copyright | expat_text) == "$licence_text" ]] ||
  fail "the copyright file of $(basename "$deb") does not carry LICENSE's text as its Expat licence"
[[ $(tar -xzOf "$tgz" --wildcards '*/share/doc/verlix/copyright' | expat_text) == "$licence_text" ]] ||
  fail "the copyright file of $(basename "$tgz") does not carry LICENSE's text as its Expat licence"

echo "check-install: install, man page and packages of verlix $version are fine"
