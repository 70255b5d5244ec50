// The race HUD: lap-time stack with lap markers, split times, race position,
// time remaining, tachometer with needle, gear and speed digits, the
// wrong-way warning, the label sprites and the start countdown board, plus
// the time panel of the prize screens and the small time texts.
//
// Everything goes into entry 0 of ordering table 0 of this frame's context,
// except the countdown board, which goes into entry 1 (behind entry 0).
// The label, marker and dial sprites and the 1,024 countdown dots are built
// once per race in static slots kept per frame parity and only patched
// before being linked; nothing is allocated per frame.
#pragma once

#include "game/draw/draw_2d.h"
#include "game/data/game_data.h"

#include <stdint.h>

enum {
    kHudLapMarkerCount = 6,
    kHudDescCountFull = 12,      // grand prix and custom race
    kHudDescCountTimeTrial = 11, // time attack
    kHudFirstLabelDesc = 6,      // label k is descriptor entry 6 + k
    kHudLabelCountFull = 6,
    kHudLabelCountTimeTrial = 5,
    kCountdownStripTiles = kCountdownRows * kCountdownColumns,
    kTimeTextSize = 9, // m'ss"mmm and the terminator
};

extern const HudSpriteDesc g_RaceHudSpriteDescsGp[kHudDescCountFull];
extern const HudSpriteDesc g_RaceHudSpriteDescsTimeTrial[kHudDescCountTimeTrial];
// The dial; BuildTachoNeedleQuad writes the car's dial position into it.
extern HudSpriteDesc g_TachoNeedleSprite;
// The needle's four points around its pivot: tail left, tip left, tail
// right, tip right.
struct TachoNeedlePoint {
    int16_t x, y;
};
extern TachoNeedlePoint g_TachoNeedleQuad[4];
// The tachometer layout of the race's car (its own or the built-in one).
extern TachoLayout g_TachoLayout;
// Countdown dot colours [bank][bit] as 0x00BBGGRR: bank 0 the digits, bank
// 1 the start signal; bit 1 is the dim colour.
extern const uint32_t g_CountdownCellColors[2][2];
// The two dot strips, one per frame parity, each linked into one chain.
extern TilePacket g_TileStripBuffers[2][kCountdownStripTiles];


// ---- Once per race ----
// The HUD slots of both frame contexts from the full (grand prix, custom
// race) or the time-attack table.
void BuildRaceHudPrims(int32_t full);
// The car's needle quad and dial position (at player car start-up); reads
// the tachometer layout from g_CarSpec or falls back to the built-in one.
void BuildTachoNeedleQuad(void);
// Both countdown strips; waits for drawing to finish first.
void BuildTileStrips(void);

// ---- Per frame ----
void DrawRaceHudLabels(int32_t full);
void DrawLapTimes(int32_t bestLapMs);
struct RaceSceneState;
// The split display of the race's state.
void DrawSplitTimes(const RaceSceneState *split);
void DrawSplitIndicator(int32_t sector, int32_t sign);
void DrawRacePosition(void);
void DrawTimeRemaining(int32_t frames);
// rpm with the shift light (0 or 1); colour mode 0 normal, 1 going dark
// over level frames, 2 dark, 3 coming back.
void DrawTachometer(int32_t rpm, int32_t shiftLight, int32_t mode, int32_t level);
void DrawSpeedDigits(int32_t x, int32_t y, int32_t value);
void DrawHudDigit(PacketTag *entry, int32_t x, int32_t y, int32_t digit, int32_t clut);
void DrawStartCountdown(int32_t frame);
void DrawWrongWayWarning(void);
// The prize screens' time panel: the race total (g_RaceTotalTime) and the
// player's laps.
void DrawRaceTimePanel(int32_t y);
void DrawTimeValue(int32_t x, int32_t y, int32_t value, int32_t clut, int32_t unitsPerSecond);
void DrawMinuteSecondTime(int32_t x, int32_t y, int32_t frames, int32_t clut);

// ---- Rules ----
// m'ss"mmm of a value in units per second; dashes for a negative value or
// units <= 0; 9'59"999 from 600 seconds on.
void FormatTimeValue(char text[kTimeTextSize], int32_t value, int32_t unitsPerSecond);
// mm'ss" of frames at 25 a second, 0'00" to 99'59".
void FormatMinuteSecondTime(char text[kTimeTextSize], int32_t frames);

struct StartCountdownTiming {
    int32_t visible; // 0 below frame 105 and from 300 on
    int32_t step;    // 0..4, -1 while the board slides away
    int32_t wipe;    // 0..8
};
StartCountdownTiming CalculateStartCountdownTiming(int32_t frame);
// Writes row 0..15 of this frame parity's strip for the step and wipe.
void BuildStartCountdownRow(int32_t step, int32_t row, int32_t wipe);
// The board's offset after this frame (0 for steps >= 0, sliding up by 16
// a frame for step -1, not below -240).
int32_t AdvanceStartCountdownBoard(int32_t step);
int32_t StartCountdownBoardOffset(void);
struct StartCountdownLamp {
    int32_t clut;
    int32_t level;
};
StartCountdownLamp BuildStartCountdownLamp(int32_t step, int32_t frame, int32_t lamp);
// The strip of this frame's parity: 1 on odd frames.
int32_t CountdownTileBufferIndex(void);

int32_t NextRaceAnimationTimer(int32_t t);
int16_t NextRaceFadeTimer(int16_t t);

// Reads a tachometer layout from a 352-byte car specification; 1 when it
// makes sense (centre and every offset point on the 320 x 240 screen, the
// two angles different), else 0 with the layout untouched.
int32_t ReadTachoLayout(const uint8_t *spec, TachoLayout *layout);
