// Scenes 13..16. The lost-race screen waits for START with g_SceneTimer at
// -1, then uses the timer as the level of its fade to black; the race-end
// screen counts the timer down from 555 and fades its banner over the last
// 255 frames. Both draw over whatever the race left in video memory.
#include "game/race/race_end_screens.h"

#include "data/asset_loader.h"
#include "game/cd/cd_audio.h"
#include "game/draw/draw_2d.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/save/save_data.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_reverb.h"

enum {
    kRaceEndMaxBrightness = 127,
    kLostRaceFadeStep = 2,
    kLostRaceFadeLast = 255, // a timer above it leaves the screen
    kLostRaceReverb = 40,
    kLostRaceBlinkBit = 4,   // of the fade level: the chosen line's colour
    kCueMove = 1,
    kCueAccept = 2,
    // Colour tables.
    kLostRaceClutPlain = 30738,
    kLostRaceClutChosen = 30796,
    kPressStartClut = 30924,
    // The banner: a 160 x 24 sprite from (0, 40) of colour table 12.
    kBannerX = 80,
    kBannerY = 108,
    kBannerWidth = 160,
    kBannerHeight = 24,
    kBannerU = 0,
    kBannerV = 40,
    kBannerClutIndex = 12,
    kBannerPage = 41,
};

static const char kLostRaceCaption[] = "h L O S T  R A C E i";

int32_t RaceEndBrightness(int32_t level)
{
    if (level <= 0) {
        return 0;
    }
    if (level >= kRaceEndFullLevel) {
        return kRaceEndMaxBrightness;
    }
    return level / 2;
}

int32_t UpdateLostRaceChoice(int32_t choice, uint16_t pressed)
{
    if (pressed & kPadDown) {
        return kLostRaceEndRace;
    }
    if ((uint32_t)choice > kLostRaceEndRace || (pressed & kPadUp)) {
        return kLostRaceTryAgain;
    }
    return choice;
}

int32_t LostRaceRetryDigitIndex(int32_t retries)
{
    return retries < 0 ? 0 : retries > kLostRaceRetriesMax ? kLostRaceRetriesMax : retries;
}

int32_t LostRaceExitScene(int32_t choice)
{
    if (choice == kLostRaceEndRace) {
        return kSceneMenuModeEntry;
    }
    return kSceneRaceAgain;
}

int32_t NextLostRaceFadeTimer(int32_t t)
{
    if (t < 0) {
        return 0;
    }
    return t < kLostRaceFadeLast ? t + kLostRaceFadeStep : kRaceEndFullLevel;
}

int32_t NextRaceEndScreenTimer(int32_t t)
{
    if (t <= 0) {
        return 0;
    }
    return t <= kRaceEndScreenFrames ? t - 1 : kRaceEndScreenFrames - 1;
}

int32_t CanSkipRaceEndScreen(int32_t t, uint16_t pressed)
{
    return t > kRaceEndSkipAfter && (pressed & kRaceEndConfirm) != 0;
}

void DrawLostRaceCaption(int32_t level)
{
    GameDrawProportionalTextShaded(40, 64, kLostRaceCaption, kLostRaceClutPlain, RaceEndBrightness(level));
}

void DrawRaceEndBanner(int32_t level)
{
    if (g_DrawBuffer == nullptr) {
        return;
    }
    const int32_t b = RaceEndBrightness(level);
    DrawSprite(&g_DrawBuffer->ot0[0], kBannerX, kBannerY, kBannerWidth, kBannerHeight, kBannerU, kBannerV, b, b, b,
               kBannerClutIndex, 0, 1, kBannerPage);
}

void EnterLostRaceScreen(void)
{
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    SetReverbDepth(kLostRaceReverb, kLostRaceReverb);
    g_SceneId = kSceneLostRace;
    SceneRuntimeLostRace()->choice = kLostRaceTryAgain;
    g_SceneTimer = kLostRaceWaiting;
    DrawLostRaceCaption(kRaceEndFullLevel);
}

// The retries the screen shows and uses up: none without course progress.
static int32_t LostRaceRetries(void)
{
    return g_CourseProgress != nullptr ? g_CourseProgress->retriesLeft : 0;
}

// While waiting: move the choice; START takes it and uses up a retry. 1 when
// the chosen line shows its highlight this frame.
static int32_t WaitForLostRaceChoice(LostRaceSceneState *s)
{
    const int32_t choice = UpdateLostRaceChoice(s->choice, g_PadPressed);
    if (choice != s->choice) {
        PlaySoundCue(kCueMove);
    }
    s->choice = choice;
    if ((g_PadPressed & kPadStart) == 0) {
        return 1;
    }
    PlaySoundCue(kCueAccept);
    if (choice == kLostRaceEndRace) {
        RequestSelectBgmAssets();
    }
    g_SceneTimer = 0;
    if (g_CourseProgress != nullptr && g_CourseProgress->retriesLeft > 0) {
        g_CourseProgress->retriesLeft--;
    }
    return 0;
}

// After the choice: fade to black and leave. 1 when the chosen line shows
// its highlight this frame.
static int32_t FadeOutLostRace(const LostRaceSceneState *s)
{
    g_SceneTimer = NextLostRaceFadeTimer(g_SceneTimer);
    DrawFullscreenFadeTile(g_SceneTimer, kDraw2dPageDarken);
    if (g_SceneTimer > kLostRaceFadeLast) {
        g_SceneId = LostRaceExitScene(s->choice);
    }
    return (g_SceneTimer & kLostRaceBlinkBit) != 0;
}

static void DrawLostRaceChoices(int32_t choice, int32_t highlight)
{
    const int32_t chosenClut = highlight ? kLostRaceClutChosen : kLostRaceClutPlain;
    DrawProportionalText(106, 104, "TRY AGAIN", choice == kLostRaceTryAgain ? chosenClut : kLostRaceClutPlain);
    DrawProportionalText(112, 120, "END RACE", choice == kLostRaceEndRace ? chosenClut : kLostRaceClutPlain);
    DrawProportionalText(118, 184, "CHANCE", kLostRaceClutPlain);
    const char digit[2] = {(char)('0' + LostRaceRetryDigitIndex(LostRaceRetries())), 0};
    DrawProportionalText(190, 184, digit, kLostRaceClutPlain);
    DrawText8x8(88, 208, "PRESS START BUTTON", kPressStartClut);
    DrawLostRaceCaption(kRaceEndFullLevel);
}

void UpdateLostRaceScreen(void)
{
    LostRaceSceneState *s = SceneRuntimeLostRace();
    const int32_t highlight = g_SceneTimer == kLostRaceWaiting ? WaitForLostRaceChoice(s) : FadeOutLostRace(s);
    DrawLostRaceChoices(s->choice, highlight);
}

void EnterRaceEndScreen(void)
{
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    g_SceneId = kSceneRaceEnd;
    g_SceneTimer = kRaceEndScreenFrames;
    DrawRaceEndBanner(g_SceneTimer);
}

// A confirm early on cuts the wait to the banner's fade; at 0 the class's
// rounds start over (a grand prix) and the menus return.
void UpdateRaceEndScreen(void)
{
    g_SceneTimer = NextRaceEndScreenTimer(g_SceneTimer);
    if (CanSkipRaceEndScreen(g_SceneTimer, g_PadPressed)) {
        StartCdVolumeFade(kRaceEndSkipCdFade);
        g_SceneTimer = kRaceEndSkipTimer;
    } else if (g_SceneTimer == 0) {
        RequestSelectBgmAssets();
        if (g_CourseProgress != nullptr) {
            ResetCourseProgressState(g_CourseProgress, g_GrandPrixClass);
        }
        g_SceneId = kSceneMenuModeEntry;
    }
    DrawRaceEndBanner(g_SceneTimer);
}
