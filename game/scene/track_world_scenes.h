// The scenes that run over the track world: the attract demo (29, 30), the
// music select (27, 28) and the prologue (31, 32). The computer cars drive
// the course while the camera follows one of them; each scene keeps its
// state in its view of the scene runtime area. The step functions are pure
// so the scenes' timing can be checked without a frame.
#pragma once

#include <stdint.h>

enum {
    kTrackWorldCameraMask = 255,  // the camera car may change when timer AND this is 0
    kTrackWorldCameraCarMax = 10, // cars 0..10
    kAttractCameraCarMax = 3,     // the demo follows one of cars 0..3
    kTrackWorldLoadTimerMax = 10000,
    kAttractRaceFrames = 1800,
    kAttractExitFadeFrame = 1740,
    kAttractOpeningWashFrames = 60,
    kPrologueFrames = 1280,
    kPrologueCameraCuts = 11,
    kPrologueWorldFirst = 16,
    kPrologueWorldLast = 1054,
};

struct PrologueCameraCut {
    int32_t frame, car;
};
// The prologue's camera cuts in frame order, the last row (0, 0) a stop.
extern const PrologueCameraCut g_PrologueCameraCuts[kPrologueCameraCuts];

// Scene handlers.
void EnterBgmSelectScreen(void);   // 27
void UpdateBgmSelectScene(void);   // 28
void EnterAttractDemo(void);       // 29
void UpdateAttractDemoScene(void); // 30
void EnterPrologue(void);          // 31
void TickPrologueStep(void);       // 32

// One frame of the track world behind these scenes: the cars, the camera
// on g_CameraCarIndex, the environment and every drawer.
void UpdateAndDrawAttractWorld(void);
// The camera car for this frame: a new candidate on frames where
// g_SceneTimer AND mask is 0 and the texture swap is idle, taken only when
// its section needs the current car's texture page; else car, reduced to
// 0 when above 3 (attract) or 10 (music select).
int32_t CycleAttractCameraCar(int32_t mask, int32_t car);
int32_t CycleBgmSelectCameraCar(int32_t mask, int32_t car);

// The pieces of that frame the prologue runs on its own: the cars and the
// camera (the camera car reduced to 0..10 first); then sky, terrain, course
// objects and presentation scenery.
void StepTrackWorldCamera(void);
void DrawTrackWorldBackdrop(int32_t sceneryUpdate, int32_t withAnimated);

// Installs the track texture pack that a finished load left between the
// asset base and its image block, when it lies inside the asset area; 1
// when it went in, 0 for no load.
int InstallLoadedTrackTextures(const struct AssetLoadTransaction *load);
// The track data load: 1 loaded, 0 still running, -1 failed.
int32_t TrackDataLoadState(void);

// Step functions.
int32_t TrackWorldClamp(int32_t value, int32_t low, int32_t high);
int32_t NextAttractLoadTimer(int32_t timer); // timer + 1 within 0..10000
int32_t NextBgmSelectTimer(int32_t timer);   // timer + 1 within 0..10000
int32_t NextAttractRaceTimer(int32_t timer); // timer + 1 within 0..1800
int32_t NextPrologueTimer(int32_t timer);    // timer + 1 within 0..1280
// The title's brightness 0..127: while loading (step 0) 4 x timer - delay,
// while running the fade level. The logo and caption use delay 15, the
// course strip 256.
int32_t AttractTitleFadeLevel(int32_t step, int32_t timer, int32_t fadeLevel, int32_t delay);
// The wash over the opening 60 frames (321 - 11 x timer) and after frame
// 1740 (5 x timer - 8700), each 0..255 and 0 outside its frames.
int32_t AttractOpeningWashLevel(int32_t timer);
int32_t AttractClosingWashLevel(int32_t timer);
int32_t ShouldStartAttractExitFade(int32_t timer);  // timer 1740
int32_t ShouldReturnFromAttractDemo(int32_t timer); // timer 1800 or more
int32_t PrologueCameraIndex(int32_t car);           // car 0..10, else 0
int32_t PrologueCameraCutIndex(int32_t index);      // 0..10
// A text row's grey level by its screen row y: 127 on rows 96..144, fading
// to 0 over 64 rows above and below.
int32_t PrologueLineIntensity(int32_t y);
int32_t IsPrologueWorldActive(int32_t timer); // timer 16..1054

// The attract title (logo, caption, course strip) and the music select bar.
void DrawAttractTitle(int32_t step, int32_t timer);
void DrawBgmSelectBar(const struct BgmSelectSceneState *state);
void UpdateBgmSelectBar(struct BgmSelectSceneState *state);
