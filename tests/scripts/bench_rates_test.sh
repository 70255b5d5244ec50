#!/usr/bin/env bash
# scripts/bench_rates' figure lines from stamped logs written here, against
# lines worked out by hand: the race's settle time and the rate after it,
# a race's figure ending where its replay begins and the replay's own, a
# race with too few frames (never a negative count), a race not reached,
# a prologue's stall after its first second, and the title and menus
# stretches, the menus without the prologue a new series plays.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/threads"
failures=0

# figure LOG NAME=VALUE...: the figure line of a log.
figure() {
  local log=$1; shift
  local vars=(-v pid=1 -v ticks=100 -v threads="$work/threads") pair
  for pair in "$@"; do vars+=(-v "$pair"); done
  awk "${vars[@]}" -f "$root/scripts/bench_rates.awk" "$log"
}
expect() {
  local what=$1 got=$2 want=$3
  if [ "$got" != "$want" ]; then
    printf 'FAILED: %s\n  got:  %s\n  want: %s\n' "$what" "$got" "$want" >&2
    failures=$((failures + 1))
  fi
}
digest() { printf '%.3f gpu-digest frame=%d count=3 hash=0 codes=\n' "$1" "$2"; }

entry="scenario direct boot entered the race"
race=(name=race from="$entry" entry="race entry" settle=2 target=25 meaning="one every two display frames at 50 Hz")

# Slow at first (a frame every 2 s from 101 to 111), then 25 a second from
# 111 to 116. The window from 109 reaches 111: 1 frame in 2 s. The one from
# 111 reaches 113 with 50 frames: 25 a second, held 11 s after the entry at
# 100. After it: 125 frames in 5 s.
{
  printf '99.000 timing=pal base_hz=50\n100.000 zorv-port: %s\n' "$entry"
  for k in 1 2 3 4 5 6; do digest $((99 + 2 * k)) "$k"; done
  for k in $(seq 7 131); do digest "$(echo "111 + ($k - 6) * 0.04" | bc -l)" "$k"; done
} >"$work/settles.log"
expect "a race that settles" "$(figure "$work/settles.log" "${race[@]}")" \
  "race: the rate held from 11.0 s after race entry (the first 2 s window at 97% of the disc's rate: 25, one every two display frames at 50 Hz); after it 25.0 presented frames a second over 125 frames; the longest frame after the first second 2.00 s: met"

# A race at 20 frames a second, then its replay at 25: race entry at 100,
# the last frame of the scene before (frame 1, scene 4) at 100.05, frames 2
# to 101 (scene 12) 0.05 s apart from 100.10 to 105.05, frames 102 to 201
# (scene 17) 0.04 s apart from 105.09 to 109.05, each after its scene-trace
# line. The race's figure runs from frame 2 to 101: 99 frames in 4.95 s,
# no window held (counting on into the replay, the windows there would
# hold). The replay's starts at its first frame, 0.03 s after its first
# scene line: 99 frames in 3.96 s.
scene() { printf '%.3f scene-frame frame=%d scene=%d timer=0 draws=0\n' "$1" "$2" "$3"; }
{
  printf '100.000 zorv-port: %s\n' "$entry"
  for k in $(seq 1 101); do
    scene "$(echo "100 + $k * 0.05 - 0.01" | bc -l)" "$k" $((k == 1 ? 4 : 12))
    digest "$(echo "100 + $k * 0.05" | bc -l)" "$k"
  done
  for k in $(seq 102 201); do
    scene "$(echo "105.05 + ($k - 101) * 0.04 - 0.03" | bc -l)" "$k" 17
    digest "$(echo "105.05 + ($k - 101) * 0.04" | bc -l)" "$k"
  done
} >"$work/replay.log"
expect "a race and its replay" "$(figure "$work/replay.log" "${race[@]}" scenes=12)" \
  "race: no 2 s window held the disc's rate (25, one every two display frames at 50 Hz) in the 5 s after race entry (99 frames, 20.0 a second; the longest frame after the first second 0.05 s): not met: no thread samples"
expect "the replay after a race" "$(figure "$work/replay.log" name=replay from=" scene=17 timer=" \
  entry="the replay's start" scenes=17 settle=2 target=25 meaning="one every two display frames at 50 Hz")" \
  "replay: the rate held from 0.0 s after the replay's start (the first 2 s window at 97% of the disc's rate: 25, one every two display frames at 50 Hz); after it 25.0 presented frames a second over 99 frames; the longest frame after the first second 0.04 s: met"

# Three frames 30 s apart, cut off at 195: no window holds; 2 frames in 60 s.
{
  printf '100.000 zorv-port: %s\n' "$entry"
  digest 130 1; digest 160 2; digest 190 3
  printf '195.000 zorv-port: frame timing\n'
} >"$work/slow.log"
expect "a race with three frames" "$(figure "$work/slow.log" "${race[@]}")" \
  "race: no 2 s window held the disc's rate (25, one every two display frames at 50 Hz) in the 95 s after race entry (2 frames, 0.0 a second; the longest frame after the first second 30.00 s): not met: no thread samples"

# Entered, then nothing presented before the cut at 145.
printf '100.000 zorv-port: %s\n145.000 zorv-port: frame timing\n' "$entry" >"$work/none.log"
expect "a race without frames" "$(figure "$work/none.log" "${race[@]}")" \
  "race: no 2 s window held the disc's rate (25, one every two display frames at 50 Hz) in the 45 s after race entry (0 frames): not met: no thread samples"
expect "a race not reached" "$(figure "$work/slow.log" name=race from="never seen" settle=2 target=25 meaning=m)" \
  "race: not reached before the time limit (the disc's rate: 25)"

# A prologue from 200: 20 frames to 200.80, a 1.5 s stall within its first
# second (not counted), 25 a second from 202.30 (frame 21, where the first
# window holds) to 206.30, a 1 s stall, 25 a second from 207.30 to 209.30
# (frame 172). After frame 21: 151 frames in 7 s, 21.6 a second.
{
  printf '200.000 scene-frame frame=1 scene=32 timer=1\n'
  for k in $(seq 1 20); do digest "$(echo "200 + $k * 0.04" | bc -l)" "$k"; done
  for k in $(seq 21 121); do digest "$(echo "202.3 + ($k - 21) * 0.04" | bc -l)" "$k"; done
  for k in $(seq 122 172); do digest "$(echo "207.3 + ($k - 122) * 0.04" | bc -l)" "$k"; done
} >"$work/prologue.log"
expect "a prologue with a stall" "$(figure "$work/prologue.log" name=prologue from=" scene=32 timer=" \
  entry="the prologue's start" settle=2 target=25 meaning="one every two display frames at 50 Hz")" \
  "prologue: the rate held from 2.3 s after the prologue's start (the first 2 s window at 97% of the disc's rate: 25, one every two display frames at 50 Hz); after it 21.6 presented frames a second over 151 frames; the longest frame after the first second 1.00 s: not met: no thread samples"

# The menus: 50 frames a second over 1 s after the confirm; the title has
# no frame before it. Four frames after it are too few.
confirm="scenario confirm scene=4 phase=0"
{
  printf '10.000 zorv-port: %s\n' "$confirm"
  for k in $(seq 1 51); do digest "$(echo "10 + $k * 0.02" | bc -l)" "$k"; done
} >"$work/menus.log"
every="one a display frame at 50 Hz"
expect "the menus" "$(figure "$work/menus.log" name=menus from="$confirm" target=50 meaning="$every")" \
  "menus: 50.0 presented frames a second over 50 frames (the disc's rate: 50, one a display frame at 50 Hz): met"
expect "no title" "$(figure "$work/menus.log" name=title from="$confirm" before=40 target=50 meaning="$every")" \
  "title: too few frames (0) before the time limit (the disc's rate: 50)"
head -n 5 "$work/menus.log" >"$work/short.log"
expect "short menus" "$(figure "$work/short.log" name=menus from="$confirm" target=50 meaning="$every")" \
  "menus: too few frames (4) before the time limit (the disc's rate: 50)"

# The menus of a new series with the prologue between them: 50 frames in
# 1 s in the main menu (frames 1 to 51), the prologue's set-up and track
# world (frames 52 to 61, scenes 31 and 32) a frame every 0.1 s, then 50
# frames in 1 s in menu mode (62 to 112). Leaving out the prologue and the
# steps into and out of it: 100 frames in 2 s; all of it would be 111
# frames in 3.02 s, 36.8 a second.
{
  printf '10.000 zorv-port: %s\n' "$confirm"
  for k in $(seq 1 51); do scene "$(echo "10 + $k * 0.02 - 0.01" | bc -l)" "$k" 4; digest "$(echo "10 + $k * 0.02" | bc -l)" "$k"; done
  for k in $(seq 52 61); do
    scene "$(echo "11.02 + ($k - 51) * 0.1 - 0.01" | bc -l)" "$k" $((k == 52 ? 31 : 32))
    digest "$(echo "11.02 + ($k - 51) * 0.1" | bc -l)" "$k"
  done
  for k in $(seq 62 112); do scene "$(echo "12.02 + ($k - 61) * 0.02 - 0.01" | bc -l)" "$k" 8; digest "$(echo "12.02 + ($k - 61) * 0.02" | bc -l)" "$k"; done
} >"$work/prologue_menus.log"
expect "the menus around a prologue" "$(figure "$work/prologue_menus.log" name=menus from="$confirm" target=50 \
  meaning="$every" leave="31 32" left="the prologue")" \
  "menus: 50.0 presented frames a second over 100 frames, 10 frames of the prologue left out (the disc's rate: 50, one a display frame at 50 Hz): met"
expect "the menus with the prologue counted" "$(figure "$work/prologue_menus.log" name=menus from="$confirm" target=50 \
  meaning="$every")" \
  "menus: 36.8 presented frames a second over 111 frames (the disc's rate: 50, one a display frame at 50 Hz): not met: no thread samples"

[ "$failures" -eq 0 ] || exit 1
echo "bench_rates figures: all as worked out"
