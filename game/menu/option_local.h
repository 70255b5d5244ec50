// The option scene's internal header: the pages, the records the pages
// share and the drawing routines. Only game/menu/option_*.cpp include it.
//
// The scene has eleven pages selected by g_GameMode, one handler each in
// g_NativeGameModeHandlers: 0 the fade, 1 the root menu, 2 and 3 the class
// records, 4 and 5 the sound options, 6 the controller configuration and
// 7..10 the twist controller's calibration.
#pragma once

#include "game/menu/frontend_scenes.h"

#include <stdint.h>

struct ControllerSetupState;
struct PacketTag;

enum {
    kOptionPageFade = 0,
    kOptionPageRoot = 1,
    kOptionPageClassMenu = 2,
    kOptionPageClassGrid = 3,
    kOptionPageSoundMenu = 4,
    kOptionPageSoundAdjust = 5,
    kOptionPageController = 6,
    kOptionPageCalibrationBegin = 7,
    kOptionPageNeutral = 8,
    kOptionPageSteerPlay = 9,
    kOptionPageMaxTwist = 10,
    kOptionPageCount = 11,

    kClassRecordGridColumns = 6,
    kOptionRootRows = 5,
    kOptionRootClassRecords = 0,
    kOptionRootController = 1,
    kOptionRootSound = 2,
    kOptionRootMusicSelect = 3,
    kOptionRootExit = 4,

    kOptionVolumeMax = 15,
    kOptionPresetMax = 7,
    kOptionSettingMax = 3, // steer play and maximum twist

    kOptionConfirm = 0x0860,
    kOptionBack = 0x0090,
    kOptionGridLeave = 0x08F0,

    kOptionCueMove = 1,
    kOptionCueAccept = 2,
    kOptionCueBack = 3,
    kOptionCueBrowse = 8,

    kSceneMusicSelect = 27,
};

// The sound pages' record.
struct SoundOptionState {
    int32_t row;         // 0 music, 1 effects, 2 exit
    int32_t savedVolume; // the volume as adjusting began
};

typedef void (*OptionPage)(void);
// The page table, indexed by g_GameMode.
extern OptionPage g_NativeGameModeHandlers[kOptionPageCount];

// ---- Pages ----
void UpdateOptionMenuFade(void);
void UpdateOptionRootMenu(void);
void UpdateClassRecordMenu(void);
void UpdateClassRecordBrowse(void);
void UpdateSoundOptionMenu(void);
void UpdateSoundSettingAdjust(void);
void UpdateControllerConfigScreen(void);
void BeginTorvaneCalibration(void);
void UpdateTorvaneNeutralScreen(void);
void UpdateTorvaneSteerPlayScreen(void);
void UpdateTorvaneMaxTwistScreen(void);

// ---- What the pages share ----
// The exit scene stored, page 0, fade step +8.
void StartOptionMenuExit(int32_t scene);
void BeginControllerConfig(ControllerSetupState *setup);
void EnterSoundOptionMenu(void);
SoundOptionState *OptionSoundState(void);
// The calibration as it was when page 7 kept it.
void RestoreTorvaneCalibrationSettings(void);
// Music select's draw: class, course and the course textures.
void ChooseOptionMusicSelectCourse(void);

// ---- Drawing (entry 0 of ordering table 0 unless said) ----
struct OptionSheetSprite;
// Entry 0 of ordering table 0, or null without a draw buffer or write
// pointer.
PacketTag *OptionMenuEntry(void);
// One rectangle of an option sheet, unmodulated, at (x, y).
uint8_t *OptionQueueSheetSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, const OptionSheetSprite &sprite,
                                int32_t palette);
void DrawOptionRootMenu(void);
void DrawClassRecordGrid(void);
void DrawClassRecordDetail(void);
void DrawSoundOptionScreen(const SoundOptionState *sound);
void DrawVolumeBar(int32_t volume, int32_t y);
void DrawControllerConfigScreen(ControllerSetupState *setup);
// Into the entry at the cursor; each returns the cursor past what it
// queued.
uint8_t *DrawLeftArrow(PacketTag *entry, uint8_t *cursor, int32_t x, int32_t y, int32_t flash, int32_t pulsePhase);
uint8_t *DrawRightArrow(PacketTag *entry, uint8_t *cursor, int32_t x, int32_t y, int32_t flash, int32_t pulsePhase);
uint8_t *DrawPadConfigSelector(PacketTag *entry, uint8_t *cursor, int32_t x, int32_t y, int32_t preset);
uint8_t *DrawPadConfigDiagram(PacketTag *entry, uint8_t *cursor, int32_t turn);
uint8_t *DrawTorvaneConfigDiagram(PacketTag *entry, uint8_t *cursor, int32_t turn);
// The label boxes and the callout lines of the five callouts of a preset's
// rows; the lines only while the turn is within -15..15.
uint8_t *DrawConfigLabels(uint8_t *cursor, const uint8_t labelRows[5]);
uint8_t *DrawConfigCallouts(uint8_t *cursor, const uint8_t labelRows[5], const uint8_t buttonRows[5], int32_t turn);
void DrawTorvaneNeutralScreen(void);
void DrawTorvaneSteerPlayScreen(int32_t pulsePhase);
void DrawTorvaneMaxTwistScreen(int32_t pulsePhase);
// The turning 3D controller, into ordering table 1.
void DrawControllerSetupScene(const ControllerSetupState *setup, int32_t withButtons);
// The model of a preferred index in a bank of count models: the index when
// the bank holds it, else model 1; -1 when that is missing too.
int32_t OptionControllerModel(int32_t preferred, int32_t count);
