// The scenario's state and what its files share: the settings
// (scenario_settings.cpp), the per-frame control (scenario_control.cpp), the
// car placement at the race start (scenario_place.cpp) and the direct boot
// into a race (scenario_control_boot.cpp).
#pragma once

#include <stdint.h>

struct CarState;
struct CourseProgress;

enum {
    kScenarioRivalCount = 11,
    kScenarioAfterFinishMenu = 0,
    kScenarioAfterFinishRepeat = 1,
    kScenarioAfterFinishExit = 2,
    kScenarioDirectBootInRace = 6, // the direct boot's last step: the race is entered
};

// The scenes the scenario knows by id.
enum {
    kScenarioSceneBootLogo = 1,
    kScenarioSceneFrontend = 4, // title and main menu
    kScenarioSceneMovie = 5,
    kScenarioSceneMenu = 8,
    kScenarioSceneRaceEntry = 11,
    kScenarioSceneRace = 12,
    kScenarioSceneLostRace = 14, // TRY AGAIN or END RACE
    kScenarioSceneReplay = 17, // the first results scene
    kScenarioScenePrizeMoney = 19,
    kScenarioSceneResultsLast = 21,
    kScenarioScenePrologue = 32,
};

enum {
    kScenarioGridTextLimit = 256,       // "race.grid" is shorter
    kScenarioRivalPointsTextLimit = 512, // "start.rival_track_points" is shorter
    kScenarioCameraViews = 3,            // "start.camera" 0..2
};

struct ScenarioState {
    int32_t initialised;
    int32_t enabled;
    int32_t mode;         // 1 grand prix, 0 time attack
    int32_t series;       // 0 grand prix, 1 extra grand prix
    int32_t classIndex;   // 0..5
    int32_t course;       // 0..39; 8 and above custom courses
    int32_t courseSet;    // "race.course" was given
    int32_t car;          // 0..12
    int32_t transmission; // -1 as saved, 0 automatic, 1 manual
    int32_t variant;      // -1 as saved, else the tune-up stage
    int32_t selectionApplied;
    int32_t mainMenuEntrySet;
    int32_t afterFinish; // kScenarioAfterFinish*
    int32_t finished;
    int32_t resultsSeen;
    int32_t exitRequested;
    int32_t grid[kScenarioRivalCount]; // rival slot values, -1 no car
    int32_t gridSet;
    int32_t gridApplied;
    int32_t playerStartPoint;                       // -1 none
    int32_t rivalStartPoints[kScenarioRivalCount]; // -1 keep
    int32_t rivalStartCount;
    int32_t startsSet;
    int32_t startsApplied;
    int32_t freeze;
    int32_t exactX;
    int32_t exactZ;
    int32_t exactHeading; // -1 keep, else a 12-bit angle
    int32_t exactStartSet;
    int32_t directBoot;
    int32_t directBootStep; // 0..6
    int32_t skipSequences;
    int32_t lastScene;
    int32_t lastFrontendStep;
    int32_t lastMenuScreen;
    int32_t phaseFrames;
    int32_t framesSinceConfirm;
    // Direct-boot bookkeeping: the last non-zero asset-load state seen.
    int32_t lastAssetLoadState;
    // The exact start that lies on no segment has been reported.
    int32_t exactStartReported;
    // "start.camera", -1 keep the game's view.
    int32_t startCamera;
    // A race was entered: in the grand-prix modes later ones follow the
    // game's rounds.
    int32_t raceEntered;
};

extern ScenarioState g_ScenarioState;

// The course value the selection stands for: courses 4..7 are read as
// course & 3 (the series setting carries the series bit); custom courses
// keep their number in the direct boot and take the series through the
// menus.
int32_t ScenarioCourseValue(int32_t directBoot);
// The first unplaced round of the class (its course 0..3) in the course
// progress, or -1 when there is none (no record, the class complete).
int32_t ScenarioNextRound(const CourseProgress *progress, int32_t classIndex);
// The race selection globals from the scenario (not the car row). In the
// grand-prix modes the class and course are the scenario's for the first
// race only (the course only when "race.course" was given); otherwise the
// class stays the game's and the course is the class's next round.
void ScenarioApplySelection(int32_t directBoot);
// Transmission and variant into the player car's row of the car table in
// use, unless they are as saved; nothing without a car table.
void ScenarioApplyCarRow(void);
void ScenarioWriteLaunchSelection(void);
// The custom rival grid into the race's grid slots, once per race.
void ScenarioApplyGrid(void);

// The settings, once on the first frame: the scenario is enabled only when
// "race.enabled" is on.
void ScenarioReadSettings(void);
// 1 and the grid set for 11 rival slot values; 0 for "default", an absent
// or empty value and a refused one (reported).
int ScenarioParseGrid(const char *value);
// A "start.rival_track_points" list: 1 with up to 11 points (-1 keep) and
// their count, 0 for a refused list (nothing written).
int ScenarioParseRivalPoints(const char *value, int32_t points[kScenarioRivalCount], int32_t *count);
void ScenarioParseTrackStarts(void);
// At the race start, and again each frame while frozen (silently).
void ScenarioApplyRaceStart(void);
void ScenarioFreezeStarts(void);
int ScenarioPlaceCar(CarState *car, int32_t point);
void ScenarioPlaceExact(void);
void ScenarioDirectBoot(void);
// "race.logo_sample": the sample team logo the direct boot composes, -1 for
// none (and for a refused value, reported).
int32_t DirectBootLogoSample(void);

// Back to the state before the first frame.
void ScenarioResetForTests(void);
