// The menu runtime: one record (private to this module, reached through
// accessors) that holds what the menu-mode screens and the title group keep
// across frames, the screen control calls the screens hand over with, and
// the globals the screens and the menu views share.
//
// Menu mode hosts fourteen screens; the entering screen's transition
// function gets step +20 each frame and the outgoing one's -10. A screen
// number is valid for the control calls when it is 1..13.
#pragma once

#include "game/draw/draw_scripts.h"
#include "tesk/src/platform/gpu_rect.h"

#include <stdint.h>

enum {
    kMenuScreenCount = 14,
    kMenuScreenFirstValid = 1,
    kMenuScreenLast = 13,
    kMenuTransitionEnterStep = 20,
    kMenuTransitionLeaveStep = -10,
    // The draw buffer's third layer (entry 2 of ordering table 0): drawn
    // before the screens' panels in entries 1 and 0, so beneath them.
    kMenuLayerBackPanels = 2,
};

// Menu screens by slot.
enum {
    kMenuScreenCourseSelectEnter = 0,
    kMenuScreenCourseSelect = 1,
    kMenuScreenRanking = 2,
    kMenuScreenCarSelectEnter = 3,
    kMenuScreenCarSelect = 4,
    kMenuScreenCustomize = 5,
    kMenuScreenDesignMode = 6,
    kMenuScreenTeamLogo = 7,
    kMenuScreenLogoSample = 8,
    kMenuScreenTeamName = 9,
    kMenuScreenPaintColor = 10,
    kMenuScreenCarShop = 11,
    kMenuScreenEngineerShop = 12,
    kMenuScreenEmpty = 13,
};

// Steps of the title group (FrontendMenuState.step).
enum {
    kFrontendTitle = 0,
    kFrontendMainMenuOpening = 1,
    kFrontendMainMenuInput = 2,
    kFrontendMainMenuExit = 3,
    kFrontendStepCount = 4,
};

// Main-menu entries.
enum {
    kMainMenuGrandPrix = 0,
    kMainMenuExtraGrandPrix = 1,
    kMainMenuTimeAttack = 2,
    kMainMenuCustom = 3,
    kMainMenuDuel = 4,
    kMainMenuSaveLoad = 5,
    kMainMenuOption = 6,
    kMainMenuEntryCount = 7,
};

// The title and the main menu.
struct FrontendMenuState {
    uint32_t step;           // kFrontend*; above 3 is taken as 0
    int32_t idleFrames;      // frames without input, counted up to 900
    int32_t flags;           // bit 0: the next idle timeout plays the movie
    int32_t cdPauseCountdown; // frames until the CD pauses, -1 none pending
    int32_t cueDelay;        // frames until the title call, 0 none
    int32_t exitCount;       // frames of the main menu's exit fade
    int32_t flashLevel;      // white flash over the title, 0..255
    int32_t openCount;       // frames of the main menu's opening, 0..64
    int32_t selectedEntry;   // kMainMenu*
};

struct CourseSelectState {
    int32_t row;             // 0 go on, 1 class or ranking, 2 save or back
    int32_t promptCountdown;
    int32_t promptValue;     // class chosen, or yes 1 / no 0
    int32_t unused;
    DrawScript dialogScript;
    int32_t curtainPhase;    // 0 closing, 1 opening
    int32_t curtainLevel;    // 0..25
    int32_t cardAngle;       // thousandths of the 12-bit angle unit
    int32_t cardAngleTarget;
    int32_t pendingPlace;    // -1 none
    int32_t shownPlace;
    int32_t settleCounter;
    int32_t shownCourse;
    int32_t pendingCourse;   // -1 none
};

struct ControllerSetupState {
    int16_t digitalPreset; // as the page found them, restored on cancel
    int16_t twistPreset;
    int32_t modelTilt;
    int32_t modelTurn;     // 12-bit units, decays toward 0
    int32_t pulsePhase;
};

struct BrowseArrowsState {
    int32_t level; // 0..25
    int32_t pulsePhase;
};

// The engineer shop's (and the car shop's) dialog record.
struct ShopDialogState {
    DrawScript dialogScript;
    int32_t row;         // 0..1
    int32_t countdown;   // frames
    int32_t promptChoice; // 0 no, 1 yes
};

struct PaintColorState {
    int32_t row;    // 0..2
    int32_t colour; // 0..17 on show
    int32_t pulsePhase;
};

struct CustomizeState {
    DrawScript dialogScript;
    int32_t row;
    int32_t countdown;
    int32_t dialogValue; // tire compound 0..4 or transmission 0..1
    int32_t pulsePhase;
};

struct DesignModeState {
    int32_t row; // 0..3
};

struct LogoSampleState {
    DrawScript dialogScript;
    int32_t row;        // 0..2
    int32_t emblem;     // 0..19
    int32_t background; // 0..19
    int32_t shownValue; // 0..19
    int32_t panelSlide; // 0..5
};

struct TeamNameState {
    int32_t panelSlide; // 0..25
    int32_t pulsePhase;
    int32_t letter; // the letter code the spinning letter shows
};

enum {
    kTeamLogoViewSizeFull = 544,
    kTeamLogoPaletteCopy = 15, // entries 1..15
};

struct TeamLogoEditorState {
    DrawScript dialogScript;
    int32_t row;          // 0..2
    int32_t countdown;
    int32_t promptChoice; // 0/1
    int32_t pulsePhase;
    int32_t fade;         // 64..256
    int32_t zoom;         // 0..256
    int32_t viewSize;     // 272..544
    int32_t canvasPanelSlide;  // 0..25
    int32_t palettePanelSlide; // 0..16
    int32_t cursorX, cursorY;  // 0..32 - pen
    int32_t scrollX, scrollY;  // 0..32
    int32_t cursorStyle;       // 0..2
    int32_t savedCursorStyle;
    int32_t penSize;           // 1, 2 or 4
    int32_t colour;            // 1..15
    int32_t paletteOpen;
    int32_t channel;           // 0 red, 1 green, 2 blue
    int32_t repeatCounter;     // 0..23
    int32_t heldDirections;    // the direction buttons held last frame
    int32_t colourEdit;
    int32_t paintingArmed;
    uint16_t paletteCopy[kTeamLogoPaletteCopy];
    uint16_t fadedPalette[16];
    RECT fadedPaletteRect;
};

enum { kCarSpecGraphBars = 4 };

struct CarSpecGraphState {
    int32_t direction; // +3 in, -3 out, 0 off
    int32_t slide;     // 0..96
    int32_t bars[kCarSpecGraphBars]; // 0..96
};

struct CarSelectState {
    DrawScript dialogScript;
    int32_t row;
};

struct CarBrowseState {
    int32_t carShown;
    int32_t firstPurchasable; // -1 none
    int32_t previousCar;      // -1 none
    int32_t nextCar;          // -1 none
    int32_t customCarShown;
    int32_t customCarPending; // -1 none
};

struct RankingState {
    int32_t row; // 0..2
};

struct OptionState {
    int32_t exitScene;
    int32_t rootRow;          // 0..4
    int32_t backgroundHeight; // 0..240
    int32_t classRecordRow;   // 0..1
    int32_t gridColumn;       // 0..5
    int32_t gridRow;          // 0..1
};

struct MenuWidgetState {
    int32_t lightBurstLevel;  // 0..512
    int32_t counterSlide;     // 0..25
    int32_t panelALevel;
    int32_t panelBLevel;
    int32_t panelADirection;
    int32_t panelBDirection;
    int32_t namePlateLevel;   // 0..508
    int32_t namePlateDirection;
    int32_t namePlateCar;
    int32_t plateLevel;       // time-attack plate 0..12
    int32_t plateDirection;
    int32_t hintBarClock;
    int32_t hintBarStep;      // +1 show, -1 hide, 0 off
    int32_t hintBarGlyphs;    // 1: the button glyphs join the hint bar
};

struct MenuRuntime {
    int32_t currentScreen;  // 0..13
    int32_t enteringScreen; // 1..13, -1 none
    int32_t outgoingScreen; // 1..13, -1 none
    int32_t outgoingProgress;
    int32_t screenState[kMenuScreenCount];
    int32_t transitionLevel[kMenuScreenCount];
    CourseSelectState courseSelect;
    ControllerSetupState controllerSetup;
    BrowseArrowsState browseArrows;
    ShopDialogState engineerShop;
    PaintColorState paintColor;
    CustomizeState customize;
    DesignModeState designMode;
    LogoSampleState logoSample;
    TeamNameState teamName;
    TeamLogoEditorState teamLogo;
    CarSpecGraphState carSpecGraph;
    CarSelectState carSelect;
    CarBrowseState carBrowse;
    RankingState ranking;
    OptionState option;
    FrontendMenuState frontend;
    MenuWidgetState widgets;
};

// ---- The record and its parts ----
MenuRuntime *MenuRuntimeCurrent(void);
CourseSelectState *MenuCourseSelect(void);
ControllerSetupState *MenuControllerSetup(void);
BrowseArrowsState *MenuBrowseArrows(void);
ShopDialogState *MenuEngineerShop(void);
PaintColorState *MenuPaintColor(void);
CustomizeState *MenuCustomize(void);
DesignModeState *MenuDesignMode(void);
LogoSampleState *MenuLogoSample(void);
TeamNameState *MenuTeamName(void);
TeamLogoEditorState *MenuTeamLogo(void);
CarSpecGraphState *MenuCarSpecGraph(void);
CarSelectState *MenuCarSelect(void);
CarBrowseState *MenuCarBrowse(void);
RankingState *MenuRanking(void);
OptionState *MenuOption(void);
FrontendMenuState *MenuFrontend(void);
// Named as its record: callers write `struct MenuWidgetState` for the type.
struct MenuWidgetState *MenuWidgetState(void);

// ---- Screen control; an invalid screen leaves the record as it is ----
void MenuActivateScreen(int32_t screen);
void MenuActivateEnteringScreen(int32_t current, int32_t entering);
void MenuBeginExit(int32_t screen);
int32_t MenuOutgoingProgress(void);
// 0 for a screen above 13.
int32_t MenuRuntimeScreenState(int32_t screen);
void MenuRuntimeSetScreenState(int32_t screen, int32_t value);
// Clears the record; no entering or outgoing screen, every dialog script
// the empty one, the car browse's purchasable, previous, next and pending
// cars -1. Screen 0 sets up course select on the first menu frame.
void MenuRuntimeReset(void);

// ---- Globals the screens and the menu views share ----
extern int32_t g_MenuViewAngle;        // thousandths; 500000 after set-up
extern int32_t g_MenuViewAngleTarget;
extern int32_t g_MenuViewOffset;       // thousandths, 0..250000
extern int32_t g_MenuViewOffsetTarget;
extern int32_t g_CarSwapFromIndex;
extern int32_t g_CarSwapToIndex;       // -1 no swap pending
extern int32_t g_MenuOverlayPattern;   // the overlay drawn at the end of a menu frame
extern int32_t GameMenuBusy;           // the current screen's sub-state, 0 idle
extern int32_t g_UiScriptProgress;     // clock of the screen's main script
extern int32_t g_UiScriptProgress2;    // clock of its dialog script

// ---- Screen tables ----
typedef void (*MenuScreenUpdate)(void);
typedef int32_t (*MenuScreenTransition)(int32_t *level, int32_t step);
// Writable, as the scene table is, so a test can install screens.
extern MenuScreenUpdate g_MenuScreenUpdate[kMenuScreenCount];
extern MenuScreenTransition g_MenuScreenDraw[kMenuScreenCount];

typedef void (*FrontendStep)(void);
extern FrontendStep g_FrontendDrawHandlers[kFrontendStepCount];
