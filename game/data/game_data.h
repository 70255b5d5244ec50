#pragma once

// Tables the game needs that the disc does not carry in a form we read.
// Every value here is our own: authored for this project, not taken from
// any release of the game. Each table says which module reads it.

#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

// ---- Mirror badge styles (read by game/render, the rear-view mirror) ----
// The badge style 0..3 of the maker of each of the 13 cars; the last three
// bytes are not read.
enum { kCarMirrorBadgeStyleBytes = 16 };
extern const uint8_t g_CarMirrorBadgeStyles[kCarMirrorBadgeStyleBytes];

// ---- Default race record names (read by game/race/race_records) ----
// The driver names of the five default entries of every lap and race-time
// record table, six upper-case characters each.
enum { kDefaultRecordNameCount = 5, kDefaultRecordNameLength = 6 };
extern const char g_DefaultRecordNames[kDefaultRecordNameCount][kDefaultRecordNameLength + 1];

// ---- Menu dot-pattern overlay (read by game/draw, DrawBitPatternOverlay) ----
// 73 rows of 8 bytes: bytes 0..5 are six rows of 8 dots (bit 7 leftmost),
// byte 7 non-zero marks the end row (row 72 only). Rows 0 and 1 are the two
// fixed patterns, rows 2..71 the animation.
enum {
    kMenuOverlayPatternRows = 73,
    kMenuOverlayPatternRowBytes = 8,
    kMenuOverlayPatternBytes = 6,
    kMenuOverlayEndByte = 7,
};
extern const uint8_t g_MenuOverlayPatternTable[kMenuOverlayPatternRows][kMenuOverlayPatternRowBytes];

// ---- Car makers (read by game/car/car_identity, SetCarMaker) ----
// The names of the four makers in maker-code order. A car catalog names a
// car's maker with exactly one of them; any other name gives code 0.
enum { kCarMakerNameCount = 4 };
extern const char *const g_CarMakerNames[kCarMakerNameCount];

// ---- Rival car models (read by game/car/car_draw) ----
// Per course row (course & 3; custom courses use row 0) the car-model entry
// 0..10 of each rival model number 0..10.
enum { kCarModelCourseRows = 4, kCarModelEntryCount = 11 };
extern const uint8_t g_CarModelByCourse[kCarModelCourseRows][kCarModelEntryCount];
// Per car-model entry: the first of its five models in the track's primary
// model bank (lower body, upper body, single wheel, axle wheels, middle
// distance model) and the CLUT offset its body takes (the per-object flag
// word is offset << 16).
struct CarModelBankEntry {
    int16_t firstModel;
    uint16_t clutOffset;
};
extern const CarModelBankEntry g_CarModelBankTable[kCarModelEntryCount];

// ---- UI script image (read by game/draw, the UI image builder) ----
// One step of an authored draw script; the builder writes its primitive
// descriptor and motion record. Fields by kind:
//   sprite (0, 1, 9): pos x, y; vel x, y; size w, h; u, v; colour; clut;
//     flags; page (kinds 1 and 9).
//   line (10): pos x0, y0, x1, y1; vel of each end; colour; flags.
//   triangle (20): pos x, y; vel x, y; size = second and third corner
//     offsets dx1, dy1, dx2, dy2; colour; flags.
//   quad (30): pos x, y, w, h; vel x, y, w, h; size = texture w, h (the
//     corners' u, v from u, v); colour; clut; flags; page.
// Flags: bits 0..1 entry 0/3/5/702, bit 2 semi-transparent, bit 3
// unmodulated, bits 5..6 the blend mode of lines and triangles.
struct UiAuthoredStep {
    int16_t start;
    int16_t kind;
    int16_t duration;
    int16_t pos[4];
    int16_t vel[4];
    int16_t size[4];
    uint8_t u, v;
    uint8_t r, g, b;
    uint8_t flags, page;
    uint16_t clut;
};
// A script: its steps in order, then end records of its length in frames.
struct UiAuthoredScript {
    const UiAuthoredStep *steps;
    int32_t stepCount;
    int32_t length;
};
// One script for each of the 38 script tables, in the game's table order.
enum { kUiAuthoredScriptCount = 38 };
extern const UiAuthoredScript g_UiAuthoredScripts[kUiAuthoredScriptCount];

// ---- Title-menu label pictures (read by data/title_labels) ----
// 112 x 16 pixels of 4-bit palette indices, two a byte, the even pixel in
// the low nibble; index 4 is the plate.
enum {
    kTitleLabelRetailCount = 5,
    kTitleLabelPictureBytes = 896,
};
extern const uint8_t kTitleLabelRetailPictures[kTitleLabelRetailCount][kTitleLabelPictureBytes];
extern const uint8_t kTitleLabelCustomPicture[kTitleLabelPictureBytes];

// ---- Terrain cell scan offsets (read by game/draw, the visible-cell scan) ----
// Nine table sectors of 64 cell offsets {dx, dz}, the cells to try in order
// for a camera heading in that sector; sector k looks along heading
// k x 128, direction (rsin, rcos) in (x, z). Sector 0 opens with the
// game's own first 13 entries; everything else is ours, built once by one
// rule: of the cells with |dx|, |dz| <= 7 whose centre lies within 50
// degrees of the heading or within 1.5 cells, take (0, 0), then the cells on
// the heading line at distances 1, -1, 2 .. 7 (rounded half away from zero,
// each once), then the rest by distance, then by angle from the heading,
// the side of positive dx rcos - dz rsin first; keep the first 64.
enum {
    kCellScanSectors = 9,
    kCellScanEntries = 64,
};
extern const int8_t g_CellScanOffsets[kCellScanSectors][kCellScanEntries][2];

// ---- Sound cue tables (read by game/sound, the numbered cues) ----
enum { kSoundCueFrontEndRows = 30, kSoundCueRaceRows = 70 };
struct SoundCueRow {
    int32_t volume;   // 0..128
    int32_t bankSlot; // 0..3
    int32_t program;
    int32_t tone1;
    int32_t tone2;
};
extern const SoundCueRow g_SoundCueParams[kSoundCueFrontEndRows];
extern const SoundCueRow g_SoundCueParams2[kSoundCueRaceRows];

// ---- Starting grid slots (read by game/rival, BuildStartingGrid) ----
// Rival i's car model number, or -1 for no car; entry 11 is not read. Race
// entry reads the race slots, the track scenes the attract slots. Not const:
// a scenario writes its own race grid over the first eleven before the race.
enum { kGridSlotCount = 12 };
extern int32_t g_RaceGridSlots[kGridSlotCount];
extern int32_t g_AttractGridSlots[kGridSlotCount];

// ---- Camera start values (read by game/camera, InitGameCamera) ----
// The view parameters the one-time start gives the game camera beside its
// position and rotation: the chase preset, the orbit view's yaw and
// distance (the look-behind view's distance) and no nearest track camera.
struct CameraStartValues {
    int32_t chaseKind;
    int32_t orbitYaw;
    int32_t orbitDistance;
    int32_t nearest;
};
extern const CameraStartValues g_CameraStartValues;

// ---- Start countdown board (read by game/race, DrawStartCountdown) ----
// 16 rows of 32 dots: bit k of a row is the dot of column k, drawn at
// x 205 - 3k (bit 31 leftmost). A set bit is a lit dot. Glyph 0 is never
// shown; glyphs 1, 2 and 3 are the big digits 3, 2 and 1.
enum { kCountdownGlyphCount = 4, kCountdownRows = 16, kCountdownColumns = 32 };
extern const uint32_t g_CountdownGlyphTable[kCountdownGlyphCount][kCountdownRows];
// The start signal: the letters G and O.
extern const uint32_t g_CountdownDigitPatterns[kCountdownRows];

// ---- Built-in tachometer layout (read by game/race, BuildTachoNeedleQuad) ----
// The layout a car whose specification carries none that makes sense gets:
// the dial where the HUD's dial descriptor puts it, a 40-pixel needle
// sweeping from -1365 (0 rpm) to 1365 (10,000 rpm).
struct TachoLayout {
    int16_t centreX, centreY;
    int16_t dialX, dialY;   // offsets from the centre
    int16_t speedX, speedY;
    int16_t gearX, gearY;
    int16_t shiftX, shiftY;
    uint8_t tipLength, tipHalfWidth, tailLength, tailHalfWidth;
    int16_t angleAt0, angleAt10000; // 12-bit angle units
    uint8_t normal[3], alternate[3]; // needle colours, red green blue
};
extern const TachoLayout g_BuiltInTachoLayout;

// ---- Menu lighting (read by game/menu, InitMenuMode) ----
// The colour and light matrices the menus' 3D views are lit with: the
// track's own, so a car in the showroom looks as it does on the course.
extern const GteMatrix g_MenuColorMatrix;
extern const GteMatrix g_MenuLightMatrix;

// ---- Course labels of track asset ids (read by modern/asset_id) ----
// One word per course 0..3 that mods name a retail track by, followed by
// its class digit ("track.second2.course"): lower-case letters only, so the
// digit stays unambiguous, at most 14 characters. A lasting interface for
// mod authors: never rename one.
enum { kCourseLabelCount = 4, kCourseLabelMaxLength = 14 };
extern const char *const g_CourseLabels[kCourseLabelCount];
