// The option scene's menu pages: the root menu, the class records (left
// menu and grid) and the sound options (choose a row, adjust a volume).
// Each page reads this frame's pressed buttons, plays its cue and draws.
#include "data/asset_loader.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/option_local.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_settings.h"

// Runs the root, class-record and sound pages of the option scene, one handler per frame chosen by
// g_GameMode. Each handler first clamps the cursor it reads, then acts on this frame's newly
// pressed buttons from g_PadPressed, plays a cue, writes g_GameMode to pick the next frame's page,
// and finally draws. Menu cursors live in MenuOption(); the sound pages share s_sound. Entering
// the adjust page records the current volume so that backing out can restore it, and the volume
// settings themselves are the global g_BgmVolumeSetting and g_SfxVolumeSetting.
enum {
    kMusicSelectClasses = 5,
    kMusicSelectCourses = 4,
    kMusicSelectLowClassCourses = 3, // classes 0 and 1 have no fourth course
    kMusicSelectLowClassLast = 1,
    kGridRows = 2,
    kSoundRows = 3,
    kSoundRowMusic = 0,
    kSoundRowEffects = 1,
    kSoundRowExit = 2,
};

// Shared by both sound pages and handed out to other option files through OptionSoundState.
static SoundOptionState s_sound;

SoundOptionState *OptionSoundState(void)
{
    return &s_sound;
}

static int32_t Pressed(uint16_t buttons)
{
    // Nonzero when any of the given buttons went down this frame: g_PadPressed holds only new
    // presses, so holding a button acts once.
    return (g_PadPressed & buttons) != 0;
}

// UP and DOWN over rows with wrap; 1 when the row moved.
static int32_t MoveRowWrapped(int32_t *row, int32_t rows)
{
    // UP wins when both are pressed. The wrap adds rows before the modulo, so row 0 moving up over
    // 5 rows gives (0 - 1 + 5) % 5 = 4.
    int32_t step = Pressed(kPadUp) ? -1 : Pressed(kPadDown) ? 1 : 0;
    if (step == 0) {
        return 0;
    }
    *row = (*row + step + rows) % rows;
    PlaySoundCue(kOptionCueMove);
    return 1;
}

void ChooseOptionMusicSelectCourse(void)
{
    g_GrandPrixSeries = 0;
    g_GrandPrixMode = 0;
    g_GrandPrixClass = RandomIndex(kMusicSelectClasses);
    int32_t course = RandomIndex(kMusicSelectCourses);
    // Classes 0 and 1 have only three courses, so drawing the fourth course (index 3) for them
    // draws again with RandomIndex(3).
    if (g_GrandPrixClass <= kMusicSelectLowClassLast && course == kMusicSelectCourses - 1) {
        course = RandomIndex(kMusicSelectLowClassCourses);
    }
    g_CourseIndex = course;
    RequestCourseTextureAssets();
}

void UpdateOptionRootMenu(void)
{
    OptionState *option = MenuOption();
    // Clamped first so that the wrapping step in MoveRowWrapped starts from a row within 0..4.
    option->rootRow = IntClamp(option->rootRow, 0, kOptionRootRows - 1);
    MoveRowWrapped(&option->rootRow, kOptionRootRows);
    if (Pressed(kOptionConfirm)) {
        PlaySoundCue(kOptionCueAccept);
        switch (option->rootRow) {
        case kOptionRootClassRecords:
            option->classRecordRow = 0;
            option->gridColumn = 0;
            option->gridRow = 0;
            g_GameMode = kOptionPageClassMenu;
            break;
        case kOptionRootController:
            BeginControllerConfig(MenuControllerSetup());
            g_GameMode = kOptionPageController;
            break;
        case kOptionRootSound:
            EnterSoundOptionMenu();
            g_GameMode = kOptionPageSoundMenu;
            break;
        case kOptionRootMusicSelect:
            ChooseOptionMusicSelectCourse();
            StartOptionMenuExit(kSceneMusicSelect);
            break;
        // After the clamp only row 4, exit, reaches here; it leaves through the fade.
        default:
            StartOptionMenuExit(kSceneFrontendEntry);
            break;
        }
    } else if (Pressed(kOptionBack)) {
        // At once, without the fade row 4 takes.
        PlaySoundCue(kOptionCueBack);
        g_SceneId = kSceneFrontendEntry;
    }
    DrawOptionRootMenu();
}

void UpdateClassRecordMenu(void)
{
    OptionState *option = MenuOption();
    option->classRecordRow = IntClamp(option->classRecordRow, 0, 1);
    // Acts only when exactly one of UP and DOWN is pressed; the XOR flips between the two rows, so
    // both directions do the same thing.
    if (Pressed(kPadUp) != Pressed(kPadDown)) {
        option->classRecordRow ^= 1;
        PlaySoundCue(kOptionCueMove);
    }
    if (Pressed(kOptionConfirm)) {
        PlaySoundCue(kOptionCueAccept);
        // Row 0 opens the grid; row 1 is exit.
        g_GameMode = option->classRecordRow == 0 ? kOptionPageClassGrid : kOptionPageRoot;
    } else if (Pressed(kOptionBack)) {
        PlaySoundCue(kOptionCueBack);
        g_GameMode = kOptionPageRoot;
    }
    // The detail panel is drawn on this page too, showing the record under the grid cursor left
    // from the last browse.
    DrawClassRecordGrid();
    DrawClassRecordDetail();
}

void UpdateClassRecordBrowse(void)
{
    OptionState *option = MenuOption();
    const int32_t lastColumn = kClassRecordGridColumns - 1;
    option->gridColumn = IntClamp(option->gridColumn, 0, lastColumn);
    option->gridRow = IntClamp(option->gridRow, 0, kGridRows - 1);
    // Kept from before the moves so that a single cue can be played if anything changed.
    const int32_t column = option->gridColumn, row = option->gridRow;
    // Rows do not wrap: UP only from row 1, DOWN only from row 0.
    if (Pressed(kPadUp) && option->gridRow == 1) {
        option->gridRow = 0;
    }
    if (Pressed(kPadDown) && option->gridRow == 0) {
        option->gridRow = 1;
    }
    const int32_t step = (Pressed(kPadRight) ? 1 : 0) - (Pressed(kPadLeft) ? 1 : 0);
    // Columns wrap: LEFT at column 0 gives (0 - 1 + 6) % 6 = 5, which then forces row 0.
    option->gridColumn = (option->gridColumn + step + kClassRecordGridColumns) % kClassRecordGridColumns;
    // The last column has a cell in the first row only.
    if (option->gridColumn == lastColumn) {
        option->gridRow = 0;
    }
    if (option->gridColumn != column || option->gridRow != row) {
        PlaySoundCue(kOptionCueMove);
    }
    if (Pressed(kOptionGridLeave)) {
        PlaySoundCue(kOptionCueAccept);
        g_GameMode = kOptionPageClassMenu;
    }
    DrawClassRecordGrid();
    DrawClassRecordDetail();
}

void EnterSoundOptionMenu(void)
{
    // Only the row is reset; savedVolume is set each time an adjustment begins.
    s_sound.row = kSoundRowMusic;
}

static int32_t *SoundRowVolume(int32_t row)
{
    // Any row other than music maps to the effects volume, so callers check for the exit row
    // first.
    return row == kSoundRowMusic ? &g_BgmVolumeSetting : &g_SfxVolumeSetting;
}

static void ClampSoundSettings(void)
{
    g_BgmVolumeSetting = IntClamp(g_BgmVolumeSetting, 0, kOptionVolumeMax);
    g_SfxVolumeSetting = IntClamp(g_SfxVolumeSetting, 0, kOptionVolumeMax);
    s_sound.row = IntClamp(s_sound.row, 0, kSoundRows - 1);
}

void UpdateSoundOptionMenu(void)
{
    ClampSoundSettings();
    MoveRowWrapped(&s_sound.row, kSoundRows);
    if (Pressed(kOptionConfirm)) {
        PlaySoundCue(kOptionCueAccept);
        if (s_sound.row == kSoundRowExit) {
            g_GameMode = kOptionPageRoot;
        } else {
            // Kept so that BACK on the adjust page can restore this value.
            s_sound.savedVolume = *SoundRowVolume(s_sound.row);
            g_GameMode = kOptionPageSoundAdjust;
        }
    } else if (Pressed(kOptionBack)) {
        PlaySoundCue(kOptionCueBack);
        g_GameMode = kOptionPageRoot;
    }
    DrawSoundOptionScreen(&s_sound);
}

void UpdateSoundSettingAdjust(void)
{
    ClampSoundSettings();
    // Guards against reaching this page on the exit row, which has no volume.
    if (s_sound.row != kSoundRowMusic && s_sound.row != kSoundRowEffects) {
        g_GameMode = kOptionPageSoundMenu;
    } else if (Pressed(kOptionConfirm)) {
        PlaySoundCue(kOptionCueAccept);
        g_GameMode = kOptionPageSoundMenu;
    } else if (Pressed(kOptionBack)) {
        PlaySoundCue(kOptionCueBack);
        *SoundRowVolume(s_sound.row) = IntClamp(s_sound.savedVolume, 0, kOptionVolumeMax);
        g_GameMode = kOptionPageSoundMenu;
    } else {
        int32_t *volume = SoundRowVolume(s_sound.row);
        const int32_t step = (Pressed(kPadRight) ? 1 : 0) - (Pressed(kPadLeft) ? 1 : 0);
        // Clamped with no wrap; the cue plays only on a real change, so pressing RIGHT at 15 is
        // silent.
        const int32_t next = IntClamp(*volume + step, 0, kOptionVolumeMax);
        if (next != *volume) {
            *volume = next;
            PlaySoundCue(kOptionCueMove);
        }
    }
    // Every frame of the page, so a change is heard at once.
    ApplyAudioSettings();
    DrawSoundOptionScreen(&s_sound);
}
