#!/usr/bin/env bash
# scripts/run --help and -h print how to start the program (the program's
# own usage, port/usage.txt) and leave with status 0 at once: no set-up, no
# build, no program started. The script runs
# from a copy of the tree's scripts/ whose release build is current and is a
# stand-in program, with stand-ins for the set-up's and build's tools first
# on the PATH; each stand-in notes that it ran, and nothing in the tree or
# the cache folder may change.
set -euo pipefail
root=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

tree=$work/tree
export XDG_CACHE_HOME=$work/cache
mkdir -p "$tree/scripts" "$tree/port" "$tree/build/release" "$work/bin"
cp "$root/scripts/run" "$root/scripts/setup.sh" "$tree/scripts/"
cp "$root/port/usage.txt" "$tree/port/"
ran=$work/ran
stand_in() {
  printf '#!/bin/sh\necho "%s $*" >> "%s"\n' "$1" "$ran" > "$2"
  chmod +x "$2"
}
stand_in zorv-vekan "$tree/build/release/zorv-vekan"
for tool in cmake ninja ccache apt-get dpkg dpkg-query npm git Xvfb; do
  stand_in "$tool" "$work/bin/$tool"
done
# The build is current: its stamp names the cached prefix and fonts, which
# are complete, and nothing in the tree is newer.
prefix=$(. "$tree/scripts/setup.sh" && zv_deps_prefix)
fonts=$(. "$tree/scripts/setup.sh" && zv_fonts_dir)
mkdir -p "$prefix" "$fonts"
touch "$prefix/.complete" "$fonts/.complete"
echo "$prefix $fonts" > "$tree/build/release/.zv-built"
touch -d '+1 minute' "$tree/build/release/.zv-built"

listing() { find "$tree" "$XDG_CACHE_HOME" | sort; }
before=$(listing)
run() { PATH="$work/bin:$PATH" "$tree/scripts/run" "$@"; }

check_help() {
  local out=$work/out err=$work/err status=0
  run "$@" >"$out" 2>"$err" || status=$?
  [ "$status" = 0 ] || fail "'$*' left with status $status"
  [ ! -s "$err" ] || fail "'$*' wrote on standard error: $(cat "$err")"
  cmp -s "$out" "$root/port/usage.txt" || fail "'$*' does not print the usage: $(cat "$out")"
  [ "$(wc -l < "$out")" -le 24 ] || fail "'$*' takes more than a screen"
  [ ! -e "$ran" ] || fail "'$*' started: $(cat "$ran")"
  [ "$(listing)" = "$before" ] || fail "'$*' changed the tree or the cache: $(diff <(echo "$before") <(listing) || true)"
}

check_help --help
check_help -h
check_help --set disc.image=game.cue --help
check_help --config my.ini -h

# The value of an option asks for no help: the current build's program runs
# with the arguments.
run --config --help >/dev/null || fail "'--config --help' failed"
[ "$(cat "$ran")" = "zorv-vekan --config --help" ] || fail "'--config --help' ran: $(cat "$ran")"
echo "run help: ok"
