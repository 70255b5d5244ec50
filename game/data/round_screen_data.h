#pragma once

// Names the round screen and the result headings print. Every value here is
// our own: authored for this project, not taken from any release of the
// game; a car catalog or a content option may replace them later. All
// upper case: in the game's fonts the lower-case letters select label
// glyphs.

enum {
    kBgmTrackNameCount = 11, // 0 the random choice, 1..10 the tracks
    kCourseNameCount = 4,
    kGrandPrixNameCount = 11, // 0..5 grand prix, 6..10 extra grand prix
};

// ---- Race music titles (read by game/race/round_screen, the chooser) ----
extern const char *const g_BgmTrackNames[kBgmTrackNameCount];

// ---- Disc course names (read by game/race/result_headings) ----
extern const char *const g_CourseNames[kCourseNameCount];

// ---- Grand-prix names (read by game/race/result_headings) ----
extern const char *const g_GrandPrixNames[kGrandPrixNameCount];
