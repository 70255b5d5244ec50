# One figure line of scripts/bench_rates from a run's stamped log ("TIME
# LINE", one a line). The stretch starts at the first line containing from
# (from the start when empty):
#   before > 0: the before digest lines up to that line (the title);
#   settle > 0: from that line on (entry names it), the first window of
#     settle seconds whose rate holds the target, how long after the line
#     it began, the rate from there to the end, and the longest frame after
#     the first second (a race, the replay, the attract demo, the
#     prologue); with scenes (space-separated ids) the stretch holds only
#     the frames from the first of those scenes (from the log's scene-frame
#     lines) to the last before another scene, so a race's figure stops
#     where its replay begins;
#   otherwise: every digest line after it (the menus), except the frames
#     of the scenes in leave (space-separated ids, from the log's
#     scene-frame lines; left names them): the time from or to such a
#     frame is not counted either. A new grand-prix series plays the
#     prologue between the main menu and menu mode, and its track world
#     presents one frame every two display frames: a figure of the menus
#     held to one a display frame leaves it out (it has a figure of its own).
# A figure short of its target names the busiest thread over the stretch
# from the samples in threads ("TIME TID NAME TICKS"; pid is the program's
# own thread, ticks the clock ticks a second).
# Variables: name, from, entry, before, settle, scenes, target, meaning, leave, left, pid,
# ticks, threads.
function held(rate) { return rate >= 0.97 * target }
function count(first, last) { return last >= first ? last - first + 1 : 0 }
# Whether frame f is of one of the scenes in set (from its scene-frame line).
function within(f, set) { return (f in sceneOf) && (sceneOf[f] in set) }
function busiest(from_t, to_t,   s, a, id, secs, share, best, bestShare, game) {
  while ((getline s < threads) > 0) {
    split(s, a, " ")
    if (a[1] <= from_t || !(a[2] in at0)) { at0[a[2]] = a[1]; tick0[a[2]] = a[4] }
    if (a[1] <= to_t + 1 || !(a[2] in at1)) { at1[a[2]] = a[1]; tick1[a[2]] = a[4] }
    named[a[2]] = a[3]
  }
  best = ""; bestShare = -1; game = 0
  for (id in tick1) {
    secs = at1[id] - at0[id]
    share = secs > 0 ? 100 * (tick1[id] - tick0[id]) / (ticks * secs) : 0
    if (id == pid) game = share
    if (share > bestShare) { bestShare = share; best = id }
  }
  if (best == "") return "no thread samples"
  if (best == pid) return sprintf("the game's own thread, busy %.0f%% of the time", bestShare)
  if (named[best] ~ /^llvmpipe/) return sprintf("the software driver's rasteriser threads (%s busy %.0f%% of the time; the game's thread %.0f%%)", named[best], bestShare, game)
  if (named[best] == named[pid]) return sprintf("the software Vulkan driver's submission thread (its vertex and triangle setup), busy %.0f%% of the time; the game's thread %.0f%%", bestShare, game)
  return sprintf("thread %s, busy %.0f%% of the time; the game's thread %.0f%%", named[best], bestShare, game)
}
BEGIN {
  n = 0; mark = -1
  split(leave, ids, " "); for (k in ids) leaving[ids[k]] = 1
  split(scenes, ids, " "); for (k in ids) counted[ids[k]] = 1
}
{ lastTime = $1 }
mark < 0 && from != "" && index($0, from) > 0 { mark = n; markTime = $1 }
/ scene-frame frame=/ { split($3, f, "="); split($4, c, "="); sceneOf[f[2]] = c[2] }
/ gpu-digest frame=/ { split($3, f, "="); t[n] = $1; frame[n] = f[2]; n++ }
END {
  if (from == "") { mark = 0; markTime = n > 0 ? t[0] : 0 }
  if (mark < 0) { printf "%s: not reached before the time limit (the disc's rate: %d)\n", name, target; exit }
  if (settle > 0) {
    if (scenes != "") {
      # The scene's first frame starts the stretch (the scene before may
      # present a frame after the line) and its last one ends it.
      first = -1
      for (i = mark; i < n; i++) {
        if (!(frame[i] in sceneOf)) continue
        if (within(frame[i], counted)) { if (first < 0) first = i }
        else if (first >= 0) break
      }
      if (first < 0) n = mark
      else { mark = first; if (i < n) { n = i; lastTime = t[i - 1] } }
    }
    # The longest gap between digest lines that begins a second or more
    # after the line: a stall once the scene is under way.
    longest = 0
    for (i = mark + 1; i < n; i++) if (t[i - 1] >= markTime + 1 && t[i] - t[i - 1] > longest) longest = t[i] - t[i - 1]
    stall = longest > 0 ? sprintf("; the longest frame after the first second %.2f s", longest) : ""
    # The first window of settle seconds from a digest line on that holds
    # the rate; windows that would reach past the log are not judged.
    start = -1
    for (i = mark; i < n && start < 0; i++) {
      for (j = i + 1; j < n && t[j] - t[i] < settle; j++) {}
      if (j >= n) break
      if (held((frame[j] - frame[i]) / (t[j] - t[i]))) start = i
    }
    last = n - 1
    if (start < 0) {
      frames = (count(mark, last) > 1) ? frame[last] - frame[mark] : 0
      span = (count(mark, last) > 1) ? t[last] - t[mark] : 0
      printf "%s: no %g s window held the disc's rate (%d, %s) in the %.0f s after %s (%d frames%s%s): not met: %s\n",
        name, settle, target, meaning, lastTime - markTime, entry, frames,
        (span > 0 ? sprintf(", %.1f a second", frames / span) : ""), stall, busiest(markTime, lastTime)
      exit
    }
    rate = (frame[last] - frame[start]) / (t[last] - t[start])
    printf "%s: the rate held from %.1f s after %s (the first %g s window at 97%% of the disc's rate: %d, %s); after it %.1f presented frames a second over %d frames%s: %s\n",
      name, t[start] - markTime, entry, settle, target, meaning, rate, frame[last] - frame[start], stall,
      held(rate) ? "met" : "not met: " busiest(t[start], t[last])
    exit
  }
  if (before > 0) { first = mark - before; last = mark - 1 } else { first = mark; last = n - 1 }
  if (first < 0) first = 0
  if (count(first, last) < 11) { printf "%s: too few frames (%d) before the time limit (the disc's rate: %d)\n", name, count(first, last), target; exit }
  span = 0; frames = 0; dropped = 0
  for (i = first + 1; i <= last; i++) {
    if (within(frame[i - 1], leaving) || within(frame[i], leaving)) { dropped += within(frame[i], leaving); continue }
    span += t[i] - t[i - 1]; frames += frame[i] - frame[i - 1]
  }
  if (!(span > 0)) { printf "%s: too few frames (0) before the time limit (the disc's rate: %d)\n", name, target; exit }
  rate = frames / span
  away_part = dropped > 0 ? sprintf(", %d frames of %s left out", dropped, left) : ""
  line = sprintf("%s: %.1f presented frames a second over %d frames%s (the disc's rate: %d, %s): ", name, rate, frames, away_part, target, meaning)
  print line (held(rate) ? "met" : "not met: " busiest(t[first], t[last]))
}
