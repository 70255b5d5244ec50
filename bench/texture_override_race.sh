#!/usr/bin/env bash
# What one large texture override costs on screen: the program on a builder
# disc, unpaced (TESK_TEST_UNPACED=1), in a window on $DISPLAY, driven by the
# autopilot through a time-attack race on course 1, from race entry (the
# scenario's "entered the race" line) to race timer 400 (stop.scene=12
# stop.timer=400), without a mod and with one whose only entry is a
# 4,096 x 4,096 PNG over the course's terrain material 0
# (track.second1.terrain.material.0, the texture most of the screen shows).
# The runs alternate, RUNS of each (default 3); the figure is the ratio of
# the medians, target at most 1.15. The override is decoded, uploaded and
# drawn within the timed stretch, as in play.
# Usage: bench/texture_override_race.sh PROGRAM DISC_BUILDER [RUNS]
set -euo pipefail
program=$1 builder=$2 runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$builder" --archive-assets --music 16 --outputs cue "$work/disc" >/dev/null 2>&1
cue="$work/disc/cue/Zorv Vekan (Test).cue"
mkdir -p "$work/mod/textures" "$work/nomod"
# Colour bars and a moving pattern: detail at every level of the chain.
ffmpeg -v error -f lavfi -i testsrc2=size=4096x4096 -frames:v 1 "$work/mod/textures/course.png"
cat >"$work/mod/mod.toml" <<'TOML'
[mod]
id = "bench-course"
schema_version = 1

[textures]
"track.second1.terrain.material.0" = "textures/course.png"
TOML
printf '[boot]\ndirect = 1\n[race]\nmode = time-attack\ncourse = 1\n[autopilot]\nenabled = 1\nspeed = 8000\nlaps = 99\n' \
  >"$work/race.ini"

# Seconds from race entry to the program's end, for the mods folder given.
zv_override_run() {
  local mods=$1 line entry=""
  local start
  while IFS= read -r line; do
    case $line in *"scenario direct boot entered the race"*) entry=$EPOCHREALTIME ;; esac
    case $line in *"native texture override"*) printf '  %s\n' "$line" >&2 ;; esac
  done < <(TESK_TEST_UNPACED=1 XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
             timeout 300 "$program" --set "disc.image=$cue" --set diagnostics.log=/dev/stderr \
             --set "mods.directory=$mods" --scenario "$work/race.ini" --set stop.scene=12 --set stop.timer=400 2>&1)
  start=${entry:-}
  [ -n "$start" ] || { echo "texture_override_race: the race was not entered" >&2; exit 1; }
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f\n", b - a }'
}

plain=() modded=()
for ((i = 0; i < runs; i++)); do
  plain+=("$(zv_override_run "$work/nomod")")
  modded+=("$(zv_override_run "$work/mod")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
a=$(median "${plain[@]}") b=$(median "${modded[@]}")
load=$(cut -d' ' -f1 /proc/loadavg)
awk -v a="$a" -v b="$b" -v p="${plain[*]}" -v m="${modded[*]}" -v load="$load" 'BEGIN {
  printf "texture override race (race entry to timer 400, unpaced): %.2f s without the mod, %.2f s with a 4096x4096 course override: %.2fx (target 1.15x; runs %s / %s; load %s)\n",
    a, b, b / a, p, m, load }'
