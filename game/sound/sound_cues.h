// The numbered sound cues of the menus (front-end table, rows 0..29) and of
// the race (race table, rows 0..69, with the announcer from row 25).
#pragma once

#include <stdint.h>

enum {
    kSoundCueSharedFirst = 15,
    kSoundCueSharedLast = 17,
    kSoundCueAnnouncerFirst = 25,
    kSoundCueAnnouncerAlways1 = 43,
    kSoundCueAnnouncerAlways2 = 61,
};

// A cue of the active table; nothing without one.
void PlaySoundCue(int32_t cue);
// A front-end cue whatever table is active.
void PlayMainSoundCue(int32_t cue);
