#!/usr/bin/env bash
# A build folder configured against one dependency cache keeps building after
# that cache is removed and another one takes its place, and after the recipe
# number changes: the set-up configures it afresh against the prefix in force.
# The same when the compiler asked for is not the one the folder was made with.
# The caches here are links to the real prefix, so nothing is rebuilt.
set -euo pipefail
root=$1
real_prefix=$2
real_fonts=$3
[ -f "$real_prefix/.complete" ] || { echo "no complete dependency prefix at '$real_prefix'" >&2; exit 1; }
[ -f "$real_fonts/.complete" ] || { echo "no complete font cache at '$real_fonts'" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/scripts/setup.sh"

fail() { echo "FAILED: $*" >&2; exit 1; }

# Points the prefix and font folder that the set-up names under cache folder
# $1 at the real ones.
use_cache() {
  export XDG_CACHE_HOME=$1
  local named; named=$(zv_deps_prefix)
  mkdir -p "$(dirname "$named")"
  ln -s "$real_prefix" "$named"
  zv_ensure_deps
  [ "$ZV_DEPS_PREFIX" = "$named" ] || fail "set-up chose $ZV_DEPS_PREFIX, expected $named"
  named=$(zv_fonts_dir)
  [ -e "$named" ] || ln -s "$real_fonts" "$named"
  zv_ensure_fonts
  [ "$ZV_FONTS_DIR" = "$named" ] || fail "set-up chose fonts $ZV_FONTS_DIR, expected $named"
}

# build WHY [CMake definitions...]: configures (or keeps) the folder and
# builds two things that read the caches: a file compiled against the
# dependencies' headers and the fonts embedded from the font folder. A whole
# library each time took two minutes of the suite for the same proof.
build() {
  local why=$1; shift
  (zv_ensure_build "$work/build" Debug -DZV_BUILD_TESTS=OFF "$@" \
     --target tesk/src/platform/CMakeFiles/zv_tesk_platform.dir/tesk_log_sdl.cpp.o port/base/embedded_font_data.cpp) \
    2>"$work/build.log" \
    || { cat "$work/build.log" >&2; fail "build after: $why"; }
  [ "$(zv_build_prefix "$work/build")" = "$ZV_DEPS_PREFIX" ] || fail "build folder not moved to $ZV_DEPS_PREFIX ($why)"
  [ "$(zv_build_cached "$work/build" ZV_FONTS_DIR)" = "$ZV_FONTS_DIR" ] || fail "build folder not moved to $ZV_FONTS_DIR ($why)"
}

stale() {
  ! grep -q "$1" "$work/build/CMakeCache.txt" || fail "the build folder still names $1 ($2)"
}

use_cache "$work/first"
build "first configuration"

rm -rf "$work/first"
use_cache "$work/second"
build "cache removed and another in its place"
stale "$work/first" "cache removed"
grep -q "reconfigur\|afresh" "$work/build.log" || fail "no fresh configuration was announced"

ZV_DEPS_RECIPE=$((ZV_DEPS_RECIPE + 1))
use_cache "$work/second"
build "recipe number raised"
old_recipe="deps-r$((ZV_DEPS_RECIPE - 1))-"
stale "$old_recipe" "recipe number raised"

# An unchanged prefix keeps the folder as it is.
build "nothing changed"
! grep -q "afresh" "$work/build.log" || fail "configured afresh although nothing changed"

# A folder made with the default compiler, asked for clang, is made again
# with clang; asked again, it is kept.
clang=$(command -v clang++) || fail "no clang++"
[ "$(zv_build_cached "$work/build" CMAKE_CXX_COMPILER)" != "$clang" ] || fail "the folder was made with clang already"
build "compiler changed" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
[ "$(zv_build_cached "$work/build" CMAKE_CXX_COMPILER)" = "$clang" ] || fail "the folder still builds with $(zv_build_cached "$work/build" CMAKE_CXX_COMPILER)"
grep -q "compiler changed" "$work/build.log" || fail "no fresh configuration was announced for the compiler"
build "same compiler again" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
! grep -q "afresh" "$work/build.log" || fail "configured afresh although the compiler is the same"
